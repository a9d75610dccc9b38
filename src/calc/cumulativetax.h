#pragma once

#include "taxrules.h"

#include "data/monthkey.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QSqlRecord;

namespace quor {

// The cumulative withholding of income tax on wages (formula "[&累计个税]"):
// each month the tax of the year so far on the pay of the year so far, less
// what the earlier months withheld.

inline constexpr double kMonthlyBasicDeduction = 5000;
inline constexpr double kAnnualBasicDeduction = 60000;

inline QString cumulativeTaxFormula() { return QStringLiteral("[&累计个税]"); }
// The tax of the annual one-off bonus taxed apart, beside either of the others.
inline QString bonusTaxFormula() { return QStringLiteral("[&年终奖个税]"); }
// Either tax token on pay: the item that holds a record's income tax.
bool isTaxFormula(const QString &formula);
// Any of the three tax tokens.
bool isAnyTaxFormula(const QString &formula);

// Rounded to whole cents, half away from zero.
long double toCents(long double value);

// The monthly amounts of the special additional deductions of an employee in a
// year, from month fromMonth on (until a row with a later fromMonth). The
// private pension (个人养老金) is deducted likewise, up to 12,000 a year.
struct SpecialDeduction
{
    enum Kind { ChildEducation, Infant, ContinuingEducation, HousingLoan, HousingRent, Elderly, Pension };
    static constexpr int kKinds = 7;
    int id = 0;
    QString empCode;
    int year = 0;
    int fromMonth = 1;
    std::array<double, kKinds> amounts{};

    double total() const;
};
inline constexpr double kAnnualPensionCap = 12000;
// 子女教育, 3岁以下婴幼儿照护, 继续教育, 住房贷款利息, 住房租金, 赡养老人, 个人养老金.
const QStringList &specialDeductionTitles();
// The TZXKC columns of the amounts, in the order of the titles.
const QStringList &specialDeductionColumns();
// The monthly total that applies in a month: the row of the greatest fromMonth
// not after it; 0 before the first row.
double specialDeductionFor(const QList<SpecialDeduction> &rows, int month);
// Each kind added up over the months first..month, to cents; the pension no
// more than its annual cap.
std::array<double, SpecialDeduction::kKinds> cumulativeSpecialDeductions(const QList<SpecialDeduction> &rows,
                                                                         int first, int month);
// What the rules exclude in a row, for the user; empty when nothing: the
// interest of a housing loan is not deducted together with a rent.
QString excludedCombination(const SpecialDeduction &row);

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

// The tax of an annual one-off bonus taxed apart: the bonus ÷ 12 chooses the
// bracket (the first whose bound is not below it), tax = bonus × rate − quick
// deduction, to the cent half away from zero, never below 0; 0 above every bound.
double bonusTax(const QList<TaxBracket> &brackets, double bonus);

} // namespace quor
