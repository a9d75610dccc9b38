#pragma once

#include "command.h"

namespace quor::cli {

// "import --month KEY --file F [--sheet NAME] [--dry-run]": adds every data
// row of a worksheet as a new record of the month, its columns mapped onto the
// record list's columns by their captions, as "从Excel导入" does. Prints how
// many rows were imported and each dropped row with why. --dry-run prints the
// sheet as read (CSV: the header row, then the data rows) on standard output
// and the mapping on standard error, and writes nothing.
int runImport(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
