#pragma once

#include "command.h"

namespace quor::cli {

// "mail --month KEY --dir DIR [--format pdf|xls] [--all]": mails each
// employee of a month his or her slip from DIR with the settings of comm.ini;
// without --all only those the send log has no successful send of the same
// slip for.
int runMail(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
