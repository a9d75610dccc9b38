#pragma once

#include "taxrules.h"

#include "data/monthkey.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QSqlRecord;

namespace quor {

class StoreDialect;
class TDM;

// The cumulative withholding of income tax on wages (formula "[&累计个税]"):
// each month the tax of the year so far on the pay of the year so far, less
// what the earlier months withheld.

inline constexpr double kMonthlyBasicDeduction = 5000;
inline constexpr double kAnnualBasicDeduction = 60000;

inline QString cumulativeTaxFormula() { return QStringLiteral("[&累计个税]"); }
// Either tax token: the item that holds a record's income tax.
bool isTaxFormula(const QString &formula);

// The monthly amounts of the special additional deductions of an employee in a
// year, from month fromMonth on (until a row with a later fromMonth).
struct SpecialDeduction
{
    static constexpr int kKinds = 6;
    int id = 0;
    QString empCode;
    int year = 0;
    int fromMonth = 1;
    std::array<double, kKinds> amounts{};

    double total() const;
};
// 子女教育, 3岁以下婴幼儿照护, 继续教育, 住房贷款利息, 住房租金, 赡养老人.
const QStringList &specialDeductionTitles();
// The TZXKC columns of the amounts, in the order of the titles.
const QStringList &specialDeductionColumns();
// The monthly total that applies in a month: the row of the greatest fromMonth
// not after it; 0 before the first row.
double specialDeductionFor(const QList<SpecialDeduction> &rows, int month);

// Per employee and year: the basic deduction of 60,000 from January, and the
// first job of the year whose 5,000 a month count from January.
struct CumulativeOptions
{
    bool sixtyThousand = false;
    bool firstJob = false;
};

// The record whose tax is computed: its month, the employee (by code, by name
// when there is no code) and its ID (below 1 for a record not stored yet).
struct CumulativeRecord
{
    QString month;
    QString empCode;
    QString empName;
    int id = 0;

    bool byName() const { return empCode.trimmed().isEmpty(); }
    bool operator==(const CumulativeRecord &) const = default;
};

// The condition on TGZ that finds the employee's records: " and " + a test on
// the code (letter case and surrounding blanks aside), or on the name (blanks
// aside) among records without a code; its value is appended.
QString employeeCondition(const StoreDialect &dialect, const CumulativeRecord &record, QVariantList &params);

// How many records of the months the employee has; no value, and "failure"
// names the cause, when they cannot be counted.
std::optional<int> employeeRecordCount(const TDM &dm, const QStringList &months, const CumulativeRecord &record,
                                       QString *failure = nullptr);

// What the employee's other records of the year up to and including the month hold.
struct YearToDate
{
    double taxablePay = 0; // Σ gross − (deductions − tax item) of those records
    double withheld = 0;   // Σ their tax items
    QSet<int> months;      // the months of those records
    QList<SpecialDeduction> deductions; // the employee's rows of the year, by fromMonth
    CumulativeOptions options;
    // Why the tax cannot be computed, for the user: two records of one month with
    // this name and no code could be two people.
    QString problem;
};

// The problem of "count" records of a month with one name and no code.
QString sameNameProblem(const QString &month, const QString &name, int count);

struct CumulativeFigures
{
    double taxable = 0;        // cumulative taxable pay of the year up to and including the month
    double tax = 0;            // the tax of this record, to cents, never below 0
    double withheldBefore = 0; // by the other records of the year up to the month
};

// The cumulative figures of a record whose own taxable pay is thisTaxable. The
// 5,000 a month and the special deductions count the months of employment at
// this employer: from the employee's first month of the year with a record to
// this month, months without a record (unpaid leave) included. The first job of
// the year counts the 5,000 from January; the option of 60,000 takes it at once.
CumulativeFigures cumulativeTax(const YearToDate &earlier, int month, double thisTaxable,
                                const QList<TaxBracket> &annualBrackets);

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
    };
    const MonthColumns *columns(const QString &month);

    const TDM &m_dm;
    QMap<QString, MonthColumns> m_columns;
};

// What the calculation needs from outside for "[&累计个税]".
struct CumulativeSources
{
    std::function<QList<TaxBracket>()> annualBrackets;
    std::function<std::optional<YearToDate>(const CumulativeRecord &, YearMonth)> yearToDate;
};
// Both read from the database; the brackets once.
CumulativeSources databaseCumulativeSources(const TDM &dm);

// The special additional deductions and options of one year, as the dialog edits them.
// The newest name of each employee code (upper case, blanks aside) of the year's months.
QMap<QString, QString> employeeNamesOfYear(const TDM &dm, int year);
QList<SpecialDeduction> loadSpecialDeductions(const TDM &dm, int year, bool *ok = nullptr);
QMap<QString, CumulativeOptions> loadCumulativeOptions(const TDM &dm, int year, bool *ok = nullptr);
// Inserts or replaces the row of (code, year, fromMonth).
bool storeSpecialDeduction(TDM &dm, const SpecialDeduction &row);
bool deleteSpecialDeduction(TDM &dm, int id);
bool storeCumulativeOptions(TDM &dm, const QString &empCode, int year, const CumulativeOptions &options);

// Rows of special additional deductions from a worksheet read as texts: the
// first row names the columns, "编码" (or "职员编码", "工号") the employee
// code and the six kinds their amounts (a title containing 子女教育, 婴幼儿,
// 继续教育, 住房贷款, 住房租金 or 赡养老人); an optional "起始月份" the month
// from which they apply (1 otherwise). Rows without a code are skipped. No
// value, and *problem says why, when there is no code column or a cell that
// should hold a number does not. The sheet has "rowCount" rows and
// "columnCount" columns; "cell" gives the text of one, counted from 0.
std::optional<QList<SpecialDeduction>>
specialDeductionsFromSheet(qsizetype rowCount, qsizetype columnCount,
                           const std::function<QString(qsizetype row, qsizetype column)> &cell, int year,
                           QString *problem);

// The open months of the year after the month that exist, in order. Closed
// months are never recomputed, so they are left out. Each of these has no
// value, and "failure" names the cause, when a month cannot be read: a month
// left out unseen would keep a wrong tax.
std::optional<QStringList> laterMonthsOfYear(const TDM &dm, const QString &month, QString *failure = nullptr);
// The open months of a year from "fromMonth" on that exist, in order.
std::optional<QStringList> monthsOfYear(const TDM &dm, int year, int fromMonth = 1, QString *failure = nullptr);
// The closed months of a year, in order.
std::optional<QStringList> closedMonthsOfYear(const TDM &dm, int year, QString *failure = nullptr);
// Whether an item set of the month (or its base fallback) computes "[&累计个税]".
bool monthUsesCumulativeTax(const TDM &dm, const QString &month);

} // namespace quor
