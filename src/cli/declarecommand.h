#pragma once

#include "command.h"

namespace quor::cli {

// "declare --month KEY --out FILE.xlsx [--allow-stale]": writes the import
// workbook of the tax bureau's withholding client for the month and prints its
// name and the number of rows; employees without an ID number are listed on
// the error stream, the file is written all the same. Exits 1 when the
// database, the month or the file fails.
int runDeclare(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
