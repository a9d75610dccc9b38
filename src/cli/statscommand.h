#pragma once

#include "command.h"

namespace quor::cli {

// "stats --months A,B --page 1|2|3 [--depart T] [--name T] [--code T] [--csv | --excel FILE]":
// the rows of one page of "工资统计" over the months (the first is the leading
// month), with the captions of its visible columns and its footer row,
// tab-separated or as CSV; or the page's styled export ("发送Excel") written
// to FILE (.xls or .xlsx). Exits 1 when the database, a query or the file fails.
int runStats(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
