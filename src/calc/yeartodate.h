#pragma once

#include "cumulativetax.h"

#include <QMap>
#include <QVariantList>

#include <functional>

class QSqlRecord;

namespace quor {

class StoreDialect;
class TDM;

// The condition on TGZ that finds the employee's records: " and " + a test on
// the code (letter case and surrounding blanks aside), or on the name (blanks
// aside) among records without a code; its value is appended.
QString employeeCondition(const StoreDialect &dialect, const CumulativeRecord &record, QVariantList &params);

// How many records of the months the employee has; no value, and "failure"
// names the cause, when they cannot be counted.
std::optional<int> employeeRecordCount(const TDM &dm, const QStringList &months, const CumulativeRecord &record,
                                       QString *failure = nullptr);

// The problem of "count" records of a month with one name and no code.
QString sameNameProblem(const QString &month, const QString &name, int count);

// Reads the figures of the other records from the database. The item sets of
// the months (which columns are earnings, deductions and the tax item) are
// read once per reader.
class YearToDateReader
{
public:
    explicit YearToDateReader(const TDM &dm);
    // No value when the database could not be read.
    std::optional<YearToDate> read(const CumulativeRecord &record, YearMonth ym);
    // The figures of a stored record as it stands (its tax item as stored, in
    // CumulativeFigures::tax), for slips: no value when its month does not
    // compute "[&累计个税]" or is not yyyyMM, or on a read failure.
    std::optional<CumulativeFigures> storedFigures(int recordId);
    // The same of a record read with all its fields ("Select * from TGZ"):
    // a month that does not compute "[&累计个税]" costs no query.
    std::optional<CumulativeFigures> storedFigures(const QSqlRecord &record);

private:
    struct MonthColumns
    {
        QStringList earnings;
        QStringList deductions;
        QString tax; // empty: the month has no tax item
        bool cumulative = false;
        bool taxCounted = false; // the tax item is among the deductions
        // Σ earnings − (deductions − the tax item) of a record.
        long double taxablePay(const std::function<double(const QString &)> &amount) const;
    };
    const MonthColumns *columns(const QString &month);

    const TDM &m_dm;
    QMap<QString, MonthColumns> m_columns;
};

// What the calculation needs from outside for "[&累计个税]" and "[&年终奖个税]".
struct CumulativeSources
{
    std::function<QList<TaxBracket>()> annualBrackets;
    std::function<std::optional<YearToDate>(const CumulativeRecord &, YearMonth)> yearToDate;
    std::function<QList<TaxBracket>()> bonusBrackets;
};
// All read from the database; the brackets once.
CumulativeSources databaseCumulativeSources(const TDM &dm);

} // namespace quor
