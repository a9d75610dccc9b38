#pragma once

#include "command.h"

namespace quor::cli {

// "pos --month KEY [--selected-ids ID…] [--pdf FILE [--roll MM]]": writes
// tmp.Txt with the receipt-printer slips of the month's list, or of the records
// with those IDs, as the POS command of the main window does; with --pdf also
// prints it as the POS window does onto a roll of MM millimetres (58).
int runPos(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
