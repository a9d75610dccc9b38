#pragma once

#include "command.h"

namespace quor::cli {

// "recalc --month KEY": recomputes every record of the month as the record
// editor does and prints the month's totals. Exits 0, or 1 (nothing stored)
// when a calculation fails, the month does not exist or the database refuses.
int runRecalc(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
