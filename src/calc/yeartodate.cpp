/*
 * Reads an employee's earlier wage records of a year from TGZ to give the year-to-date taxable pay
 * and tax withheld that cumulative income tax needs. YearToDateReader works out once per month
 * string which columns make up the taxable pay and which one holds the tax, from that month's
 * displayed items. read() sums those columns over the employee's other records of months 1..month,
 * matched by code or, without a code, by name, and adds the special deductions and options only
 * for a coded employee. storedFigures() rebuilds the figures of a saved record, and
 * databaseCumulativeSources() wraps a reader and lazily loaded bracket tables into the callbacks a
 * WageCalculation uses.
 */
#include "yeartodate.h"

#include "detailrecord.h"
#include "additionaldeductions.h"
#include "wagecalc.h"

#include "data/datamodule.h"
#include "data/storedialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The months 1..month of a year as keys, for "GZMonth in (...)".
QVariantList monthKeysUpTo(int year, int month)
{
    // Month 3 gives three keys, for months 1, 2 and 3 of the year.
    QVariantList keys;
    for (int m = 1; m <= month; ++m)
        keys.append(yearMonthKey(year, m));
    return keys;
}

QString placeholders(qsizetype count)
{
    // A count of 3 gives "?,?,?", one placeholder per month key.
    return QStringList(count, u"?"_s).join(u',');
}

} // namespace

YearToDateReader::YearToDateReader(const TDM &dm)
    : m_dm(dm)
{
}

const YearToDateReader::MonthColumns *YearToDateReader::columns(const QString &month)
{
    // Column sets are cached per month text for the reader's lifetime; a month whose items cannot
    // be loaded is not cached and is tried again on the next call.
    const auto found = m_columns.constFind(month);
    if (found != m_columns.constEnd())
        return &found.value();
    const std::optional<DisplayedItems> items = loadDisplayedItems(m_dm, month);
    if (!items)
        return nullptr;
    MonthColumns columns;
    // Only the items of the taxable pay; the bonus and its tax are taxed apart.
    for (const WageItem &item : items->earnings) {
        if (item.taxStu == int(ItemTax::Taxable))
            columns.earnings.append(item.field);
    }
    for (const WageItem &item : items->deductions) {
        // Only the first deduction with a tax formula becomes the tax column; taxCounted records
        // whether that item also counts as taxable, so taxablePay can add its own amount back.
        if (columns.tax.isEmpty() && isTaxFormula(item.formula)) {
            columns.tax = item.field;
            columns.cumulative = item.formula == cumulativeTaxFormula();
            columns.taxCounted = item.taxStu == int(ItemTax::Taxable);
        }
        // Taxable deductions lower the taxable pay, except the bonus-tax item, because the bonus
        // is taxed apart.
        if (item.taxStu == int(ItemTax::Taxable) && item.formula != bonusTaxFormula())
            columns.deductions.append(item.field);
    }
    return &m_columns.insert(month, columns).value();
}

QString sameNameProblem(const QString &month, const QString &name, int count)
{
    // The month, the count and the trimmed name are set into the Chinese message, which asks for
    // employee codes.
    return u"月度["_s + month + u"]有 "_s + QString::number(count) + u" 条姓名为["_s + name.trimmed()
        + u"]而没有职员编码的工资记录，累计预扣个人所得税无法区分他们是否为同一人，没有计算他们的个人所得税。"_s
        + u"请为他们填写职员编码。"_s;
}

QString employeeCondition(const StoreDialect &dialect, const CumulativeRecord &record, QVariantList &params)
{
    // Without a code the name finds the employee, among the records without one.
    if (record.byName()) {
        // The employee's value is appended after whatever the caller has already put in params, so
        // this condition must be the last part added to the SQL.
        params.append(record.empName.trimmed());
        return u" and "_s + dialect.trimmedText(u"EmpCode"_s) + u"='' and "_s
            + dialect.caseBlindEquals(dialect.trimmedText(u"EmpName"_s));
    }
    params.append(record.empCode.trimmed());
    return u" and "_s + dialect.caseBlindEquals(dialect.trimmedText(u"EmpCode"_s));
}

std::optional<int> employeeRecordCount(const TDM &dm, const QStringList &months, const CumulativeRecord &record,
                                       QString *failure)
{
    // The month keys are the first parameters, matching the placeholders of the in-list;
    // employeeCondition appends the employee's value after them.
    QVariantList params(months.cbegin(), months.cend());
    const QString sql = u"Select Count(*) from TGZ where GZMonth in ("_s + placeholders(months.size()) + u")"_s
        + employeeCondition(dm.dialect(), record, params);
    const Lookup count = dm.GetDataBySQL(sql, params);
    if (count.failed()) {
        if (failure)
            *failure = count.failureText();
        return std::nullopt;
    }
    return count.value.toInt();
}

long double YearToDateReader::MonthColumns::taxablePay(const std::function<double(const QString &)> &amount) const
{
    long double taxable = 0;
    // Example: earnings 5000 and 300, deductions 800 that include a counted tax of 100, give 5300
    // − 800 + 100 = 4600.
    for (const QString &column : earnings)
        taxable += amount(column);
    for (const QString &column : deductions)
        taxable -= amount(column);
    // The tax item is among the deductions it is computed from: its own amount does not count.
    if (taxCounted)
        taxable += amount(tax);
    return taxable;
}

std::optional<YearToDate> YearToDateReader::read(const CumulativeRecord &record, YearMonth ym)
{
    YearToDate result;
    QSqlQuery query(m_dm.ADOLocal());
    const QVariantList keys = monthKeysUpTo(ym.year, ym.month);
    // ID<>? leaves out the record being computed, so its shown values are not counted with the
    // stored ones.
    QString sql = u"Select * from TGZ where GZMonth in ("_s + placeholders(keys.size()) + u") and ID<>?"_s;
    QVariantList params = keys;
    params.append(record.id);
    sql += employeeCondition(m_dm.dialect(), record, params);
    if (!runQuery(query, sql, params))
        return std::nullopt;
    long double taxable = 0;
    long double withheld = 0;
    QMap<int, int> recordsByMonth; // with the record itself in its month
    // The record itself counts once in its own month, so a single other same-name record in that
    // month brings the count to 2.
    recordsByMonth[ym.month] = 1;
    while (query.next()) {
        const QString month = query.value(u"GZMonth"_s).toString();
        const std::optional<YearMonth> recordMonth = parseYearMonth(month);
        // A record whose month is not yyyyMM, or whose month's items cannot be loaded, abandons
        // the whole read.
        const MonthColumns *set = recordMonth ? columns(month) : nullptr;
        if (!set)
            return std::nullopt;
        ++recordsByMonth[recordMonth->month];
        const auto amount = [&query](const QString &column) { return query.value(column).toDouble(); };
        taxable += set->taxablePay(amount);
        // A month without a tax item adds nothing to what was withheld.
        if (!set->tax.isEmpty())
            withheld += amount(set->tax);
        result.months.insert(recordMonth->month);
    }
    // Both sums are rounded to cents before they are returned.
    result.taxablePay = double(toCents(taxable));
    result.withheld = double(toCents(withheld));
    // For a name-matched employee, the first month in ascending order with more than one record
    // sets the problem; the figures are still returned with it.
    if (record.byName() && !record.empName.trimmed().isEmpty()) {
        for (auto it = recordsByMonth.cbegin(); it != recordsByMonth.cend(); ++it) {
            if (it.value() > 1) {
                result.problem = sameNameProblem(yearMonthKey(ym.year, it.key()), record.empName, it.value());
                break;
            }
        }
    }

    // Special deductions and options are matched by employee code only, so a record found by name
    // gets none.
    if (!record.byName()) {
        bool ok = false;
        for (const SpecialDeduction &row : loadSpecialDeductions(m_dm, ym.year, &ok)) {
            if (row.empCode.trimmed().compare(record.empCode.trimmed(), Qt::CaseInsensitive) == 0)
                result.deductions.append(row);
        }
        if (!ok)
            return std::nullopt;
        const QMap<QString, CumulativeOptions> options = loadCumulativeOptions(m_dm, ym.year, &ok);
        if (!ok)
            return std::nullopt;
        // Options are keyed by the trimmed upper-case code; an employee without an entry gets
        // default options.
        result.options = options.value(record.empCode.trimmed().toUpper());
    }
    return result;
}

std::optional<CumulativeFigures> YearToDateReader::storedFigures(int recordId)
{
    QSqlQuery query(m_dm.ADOLocal());
    // No record with that ID gives no figures.
    if (!runQuery(query, u"Select * from TGZ where ID=?"_s, {recordId}) || !query.next())
        return std::nullopt;
    return storedFigures(query.record());
}

std::optional<CumulativeFigures> YearToDateReader::storedFigures(const QSqlRecord &stored)
{
    const QString month = stored.value(u"GZMonth"_s).toString();
    const std::optional<YearMonth> ym = parseYearMonth(month);
    const MonthColumns *set = ym ? columns(month) : nullptr;
    // Only records whose month computes the tax by the cumulative formula have stored figures.
    if (!set || !set->cumulative)
        return std::nullopt;
    const long double taxable = set->taxablePay([&stored](const QString &column) { return stored.value(column).toDouble(); });
    const double tax = stored.value(set->tax).toDouble();
    const CumulativeRecord record{month, stored.value(u"EmpCode"_s).toString(), stored.value(u"EmpName"_s).toString(),
                                  stored.value(u"ID"_s).toInt()};
    const std::optional<YearToDate> earlier = read(record, *ym);
    // A same-name ambiguity gives no figures rather than figures that may mix two people.
    if (!earlier || !earlier->problem.isEmpty())
        return std::nullopt;
    // The bound of no bracket matters: only the taxable pay and what was withheld are asked for.
    CumulativeFigures figures = cumulativeTax(*earlier, ym->month, double(toCents(taxable)), {});
    // The tax is taken as stored, not as the figures would compute it.
    figures.tax = tax;
    return figures;
}

CumulativeSources databaseCumulativeSources(const TDM &dm)
{
    // The reader is shared with the callback, so its cache of month columns lives as long as the
    // sources; dm is captured by reference and must outlive them.
    auto reader = std::make_shared<YearToDateReader>(dm);
    auto brackets = std::make_shared<std::optional<QList<TaxBracket>>>();
    CumulativeSources sources;
    sources.annualBrackets = [&dm, brackets] {
        // The annual brackets are loaded on the first call and reused by every later call.
        if (!*brackets)
            *brackets = loadTaxBrackets(dm, nullptr, TaxTable::Annual);
        return **brackets;
    };
    sources.yearToDate = [reader](const CumulativeRecord &record, YearMonth ym) { return reader->read(record, ym); };
    auto bonus = std::make_shared<std::optional<QList<TaxBracket>>>();
    sources.bonusBrackets = [&dm, bonus] {
        if (!*bonus)
            *bonus = loadTaxBrackets(dm, nullptr, TaxTable::Bonus);
        return **bonus;
    };
    return sources;
}

} // namespace quor
