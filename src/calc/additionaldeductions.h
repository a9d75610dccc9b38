#pragma once

#include "cumulativetax.h"

#include <QMap>

namespace quor {

class TDM;

// The special additional deductions and options of one year, as the dialog edits them.
// The newest name of each employee code (upper case, blanks aside) of the year's months.
QMap<QString, QString> employeeNamesOfYear(const TDM &dm, int year);
QList<SpecialDeduction> loadSpecialDeductions(const TDM &dm, int year, bool *ok = nullptr);
QMap<QString, CumulativeOptions> loadCumulativeOptions(const TDM &dm, int year, bool *ok = nullptr);
// Inserts or replaces the row of (code, year, fromMonth).
bool storeSpecialDeduction(TDM &dm, const SpecialDeduction &row);
bool deleteSpecialDeduction(TDM &dm, int id);
bool storeCumulativeOptions(TDM &dm, const QString &empCode, int year, const CumulativeOptions &options);

} // namespace quor
