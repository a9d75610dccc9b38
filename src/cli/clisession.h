#pragma once

#include "command.h"

#include "data/session.h"

#include <memory>

namespace quor::cli {

// The session of a command on the folder's database, with the parameters
// loaded; null (the data module has said why) when the database cannot be opened.
std::unique_ptr<Session> openSession(const CommandContext &context, Messages &messages);

} // namespace quor::cli
