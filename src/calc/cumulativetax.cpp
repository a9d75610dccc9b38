/*
 * Computes the cumulative withholding of income tax on wages and the separate tax on an annual
 * bonus from a list of tax brackets. The tax arithmetic is done in whole cents and hundredths of a
 * percent. cumulativeTax builds the taxable pay of the year so far in this order: the earlier
 * records' pay, plus this record's pay, less the basic deduction, less the special deductions. For
 * the special deductions, each month from the employee's first month up to this one takes the row
 * with the greatest fromMonth not after it. The tax found for that taxable pay is then reduced by
 * what earlier records withheld.
 */
#include "cumulativetax.h"

#include "wagecalc.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

long double toCents(long double value)
{
    // std::round rounds halves away from zero, for example 0.125 × 100 = 12.5 → 13 → 0.13.
    return std::round(value * 100) / 100;
}

namespace {

// Whole cents, as an integer.
qint64 centsOf(long double amount)
{
    // llround also rounds halves away from zero, and the amount in cents must fit a qint64.
    return qint64(std::llround(amount * 100));
}

// max(0, taxable × rate − quick deduction − withheld), rounded half away from
// zero on the exact product: in whole cents and hundredths of a percent, so a
// product ending in half a cent (3,937.50 × 3 % = 118.125) does not depend on
// its binary form. Without a bracket there is no rate: nothing is due.
long double taxDue(const TaxBracket *bracket, qint64 taxableCents, long double withheld)
{
    // A rate of 3 gives 300 here, so a product in cents carries a factor of 10,000. For example,
    // 393,750 cents × 300 = 118,125,000, and (118,125,000 + 5,000) / 10,000 = 11,813 cents, which
    // is 118.13.
    const qint64 rateHundredths = bracket ? qint64(std::llround(bracket->slRate * 100)) : 0;
    const qint64 subtracted = (bracket ? centsOf(bracket->sqkcs) : 0) + centsOf(withheld);
    // Cents × 10,000.
    const qint64 scaled = taxableCents * rateHundredths - subtracted * 10000;
    // Only positive values reach the rounding below, so adding half and dividing down there rounds
    // half away from zero.
    if (scaled <= 0)
        return 0;
    return static_cast<long double>((scaled + 5000) / 10000) / 100;
}

// The first bracket whose bound, times "periods", is not below the amount.
const TaxBracket *bracketFor(const QList<TaxBracket> &brackets, qint64 amountCents, int periods)
{
    for (const TaxBracket &b : brackets) {
        // Brackets are tried in list order and the first whose scaled bound reaches the amount
        // wins, so the list order decides the result. Past every bound the result is null and
        // taxDue gives 0.
        if (amountCents <= centsOf(b.ynsTotal) * periods)
            return &b;
    }
    return nullptr;
}

} // namespace

bool isTaxFormula(const QString &formula)
{
    return formula == WageCalculation::taxFormula() || formula == cumulativeTaxFormula();
}

bool isAnyTaxFormula(const QString &formula)
{
    return isTaxFormula(formula) || formula == bonusTaxFormula();
}

double bonusTax(const QList<TaxBracket> &brackets, double bonus)
{
    // The bonus against 12 × the bound: B ÷ 12 ≤ bound without rounding the quotient.
    const qint64 bonusCents = centsOf(bonus);
    // With 12 periods, a bonus of 36,000.00 (3,600,000 cents) meets a bound of 3,000.00 exactly,
    // because 300,000 × 12 = 3,600,000.
    return double(taxDue(bracketFor(brackets, bonusCents, 12), bonusCents, 0));
}

double SpecialDeduction::total() const
{
    // The sum is kept in long double and rounded to cents only once, at the end.
    long double sum = 0;
    for (double amount : amounts)
        sum += amount;
    return double(toCents(sum));
}

const QStringList &specialDeductionTitles()
{
    static const QStringList titles = {u"子女教育"_s,     u"3岁以下婴幼儿照护"_s, u"继续教育"_s, u"住房贷款利息"_s,
                                       u"住房租金"_s,     u"赡养老人"_s,          u"个人养老金"_s};
    return titles;
}

const QStringList &specialDeductionColumns()
{
    static const QStringList columns = {u"ZNJY"_s, u"YEZH"_s, u"JXJY"_s, u"ZFDK"_s, u"ZFZJ"_s, u"SYLR"_s, u"GRYL"_s};
    return columns;
}

namespace {

const SpecialDeduction *specialDeductionRowFor(const QList<SpecialDeduction> &rows, int month)
{
    const SpecialDeduction *applies = nullptr;
    for (const SpecialDeduction &row : rows) {
        // The comparison is strict, so of two rows with the same fromMonth the first in the list
        // is kept.
        if (row.fromMonth <= month && (!applies || row.fromMonth > applies->fromMonth))
            applies = &row;
    }
    return applies;
}

} // namespace

double specialDeductionFor(const QList<SpecialDeduction> &rows, int month)
{
    const SpecialDeduction *applies = specialDeductionRowFor(rows, month);
    return applies ? applies->total() : 0;
}

std::array<double, SpecialDeduction::kKinds> cumulativeSpecialDeductions(const QList<SpecialDeduction> &rows,
                                                                         int first, int month)
{
    std::array<long double, SpecialDeduction::kKinds> sums{};
    // Every month from first to month counts, including months with no record; a month before the
    // earliest row adds nothing.
    for (int m = first; m <= month; ++m) {
        if (const SpecialDeduction *row = specialDeductionRowFor(rows, m)) {
            for (int k = 0; k < SpecialDeduction::kKinds; ++k)
                sums[k] += row->amounts[k];
        }
    }
    // The cap applies to the summed year, for example 1,500 a month × 12 = 18,000 → 12,000.
    sums[SpecialDeduction::Pension] = std::min<long double>(sums[SpecialDeduction::Pension], kAnnualPensionCap);
    std::array<double, SpecialDeduction::kKinds> result{};
    for (int k = 0; k < SpecialDeduction::kKinds; ++k)
        result[k] = double(toCents(sums[k]));
    return result;
}

QString excludedCombination(const SpecialDeduction &row)
{
    if (row.amounts[SpecialDeduction::HousingLoan] > 0 && row.amounts[SpecialDeduction::HousingRent] > 0)
        return u"住房贷款利息和住房租金不能同时扣除"_s;
    return {};
}

CumulativeFigures cumulativeTax(const YearToDate &earlier, int month, double thisTaxable,
                                const QList<TaxBracket> &annualBrackets)
{
    // first is the earliest month that earlier records hold, or this month when they hold none.
    int first = month;
    for (int m : earlier.months)
        first = std::min(first, m);

    long double basic = 0;
    // The sixty-thousand option takes precedence over the first-job option. Otherwise, with month
    // 5 and first 3, the deduction is 3 × 5,000 = 15,000.
    if (earlier.options.sixtyThousand)
        basic = kAnnualBasicDeduction;
    else if (earlier.options.firstJob)
        basic = kMonthlyBasicDeduction * month;
    else
        basic = kMonthlyBasicDeduction * (month - first + 1);
    long double special = 0;
    for (double amount : cumulativeSpecialDeductions(earlier.deductions, first, month))
        special += amount;

    CumulativeFigures figures;
    const long double taxable =
        toCents(static_cast<long double>(earlier.taxablePay) + thisTaxable - basic - special);
    figures.taxable = double(taxable);
    figures.withheldBefore = double(toCents(earlier.withheld));
    const qint64 taxableCents = centsOf(taxable);
    // The withheld figure passed in has already been rounded to cents, so taxDue returns only what
    // remains due for this record.
    figures.tax = double(taxDue(bracketFor(annualBrackets, taxableCents, 1), taxableCents, figures.withheldBefore));
    return figures;
}

} // namespace quor
