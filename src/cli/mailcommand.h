#pragma once

#include "command.h"

namespace quor::cli {

// "mail --month KEY --dir DIR": mails each employee of a month his or her
// slip from DIR with the settings of comm.ini.
int runMail(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
