#pragma once

#include <QString>

namespace quor {

// File name of the n-th slip of a month (n from 1): "0001_张三.xls". Characters
// a file name cannot hold here or on Windows, where the slips also travel,
// become "_", so every employee gets a file. Generation and mailing both find
// the slips through this one function.
QString slipFileName(int number, const QString &empName);

// The slip in "folder" (separated by '/' or '\').
QString slipFilePath(const QString &folder, int number, const QString &empName);

// The slip workbook template, relative to the program folder ("RPT\GZBill.xls"),
// for the attendance print mode and the numbers of visible deduction and earning items.
QString slipTemplateName(int printDays, int visibleDeductions, int visibleEarnings);

} // namespace quor
