#pragma once

#include "command.h"

namespace quor::cli {

// "backup [--to FILE]": writes a backup archive of the DB folder, by default
// Bak/yyyyMMdd.GZBK of the program folder. Exits 0, or 1 with the message when
// the database is damaged or the archive cannot be written.
int runBackup(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
