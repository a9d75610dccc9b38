#pragma once

#include "command.h"

namespace quor::cli {

// "print --month KEY --what sheets|slips [--selected-ids 3,7,9] --pdf FILE":
// prints a month's records as the record list shows them after loading, all
// or the records of the given IDs, into a PDF file. Exits 0, or 1 when the
// month, a record or a template is missing or the file cannot be written.
int runPrint(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
