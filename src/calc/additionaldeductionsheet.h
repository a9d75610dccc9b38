#pragma once

#include "cumulativetax.h"

#include <functional>
#include <optional>

namespace quor {

// Rows of special additional deductions from a worksheet read as texts: the
// first row names the columns, "编码" (or "职员编码", "工号") the employee
// code and the seven kinds their amounts (a title containing 子女教育, 婴幼儿,
// 继续教育, 住房贷款, 住房租金, 赡养老人 or 养老金); an optional "起始月份" the month
// from which they apply (1 otherwise). Rows without a code are skipped. No
// value, and *problem says why, when there is no code column or a cell that
// should hold a number does not. The sheet has "rowCount" rows and
// "columnCount" columns; "cell" gives the text of one, counted from 0.
std::optional<QList<SpecialDeduction>>
specialDeductionsFromSheet(qsizetype rowCount, qsizetype columnCount,
                           const std::function<QString(qsizetype row, qsizetype column)> &cell, int year,
                           QString *problem);

} // namespace quor
