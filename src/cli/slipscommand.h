#pragma once

#include "command.h"

namespace quor::cli {

// "slips --month KEY --out DIR": the electronic wage slips of a month.
int runSlips(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
