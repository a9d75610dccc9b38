#pragma once

#include "command.h"

namespace quor::cli {

// "stats --months A,B --page 1|2|3 [--depart T] [--name T] [--code T] [--csv]":
// the rows of one page of "工资统计" over the months (the first is the leading
// month), with the captions of its visible columns and its footer row,
// tab-separated or as CSV. Exits 1 when the database or a query fails.
int runStats(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
