#pragma once

#include <QString>

namespace quor {

class TDM;

// File name of the n-th slip of a month (n from 1): "0001_张三.xls". Characters
// a file name cannot hold here or on Windows, where the slips also travel,
// become "_", so every employee gets a file. Generation and mailing both find
// the slips through this one function. A PDF slip ends in ".pdf".
QString slipFileName(int number, const QString &empName, const QString &extension = QStringLiteral("xls"));

// The slip in "folder" (separated by '/' or '\').
QString slipFilePath(const QString &folder, int number, const QString &empName,
                     const QString &extension = QStringLiteral("xls"));

// The slip workbook template, relative to the program folder ("RPT\GZBill.xls"),
// for the attendance print mode and the numbers of visible deduction and earning items.
QString slipTemplateName(int printDays, int visibleDeductions, int visibleEarnings);

// The template for a month: its visible items counted in its own item set, or in
// the base set when it has none, and PrintDays as stored now. Empty, with the
// cause in "failure", when PrintDays cannot be read.
QString slipTemplateForMonth(const TDM &dm, const QString &month, QString *failure = nullptr);

} // namespace quor
