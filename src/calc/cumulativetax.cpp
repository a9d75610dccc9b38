#include "cumulativetax.h"

#include "detailrecord.h"
#include "wagecalc.h"

#include "data/datamodule.h"
#include "data/monthclose.h"
#include "data/monthops.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

long double toCents(long double value)
{
    return std::round(value * 100) / 100;
}

// The months 1..month of a year as keys, for "GZMonth in (...)".
QVariantList monthKeysUpTo(int year, int month)
{
    QVariantList keys;
    for (int m = 1; m <= month; ++m)
        keys.append(yearMonthKey(year, m));
    return keys;
}

QString placeholders(qsizetype count)
{
    return QStringList(count, u"?"_s).join(u',');
}

// Whole cents, as an integer.
qint64 centsOf(long double amount)
{
    return qint64(std::llround(amount * 100));
}

// max(0, taxable × rate − quick deduction − withheld), rounded half away from
// zero on the exact product: in whole cents and hundredths of a percent, so a
// product ending in half a cent (3,937.50 × 3 % = 118.125) does not depend on
// its binary form.
long double annualTaxDue(const QList<TaxBracket> &brackets, long double taxable, long double withheld)
{
    const qint64 taxableCents = centsOf(taxable);
    const TaxBracket *bracket = nullptr;
    for (const TaxBracket &b : brackets) {
        if (taxableCents <= centsOf(b.ynsTotal)) {
            bracket = &b;
            break;
        }
    }
    // Above every bound there is no rate: nothing is due, as with the monthly table.
    const qint64 rateHundredths = bracket ? qint64(std::llround(bracket->slRate * 100)) : 0;
    const qint64 subtracted = (bracket ? centsOf(bracket->sqkcs) : 0) + centsOf(withheld);
    // Cents × 10,000.
    const qint64 scaled = taxableCents * rateHundredths - subtracted * 10000;
    if (scaled <= 0)
        return 0;
    return static_cast<long double>((scaled + 5000) / 10000) / 100;
}

} // namespace

bool isTaxFormula(const QString &formula)
{
    return formula == WageCalculation::taxFormula() || formula == cumulativeTaxFormula();
}

double SpecialDeduction::total() const
{
    long double sum = 0;
    for (double amount : amounts)
        sum += amount;
    return double(toCents(sum));
}

const QStringList &specialDeductionTitles()
{
    static const QStringList titles = {u"子女教育"_s, u"3岁以下婴幼儿照护"_s, u"继续教育"_s,
                                       u"住房贷款利息"_s, u"住房租金"_s, u"赡养老人"_s};
    return titles;
}

const QStringList &specialDeductionColumns()
{
    static const QStringList columns = {u"ZNJY"_s, u"YEZH"_s, u"JXJY"_s, u"ZFDK"_s, u"ZFZJ"_s, u"SYLR"_s};
    return columns;
}

double specialDeductionFor(const QList<SpecialDeduction> &rows, int month)
{
    const SpecialDeduction *applies = nullptr;
    for (const SpecialDeduction &row : rows) {
        if (row.fromMonth <= month && (!applies || row.fromMonth > applies->fromMonth))
            applies = &row;
    }
    return applies ? applies->total() : 0;
}

CumulativeFigures cumulativeTax(const YearToDate &earlier, int month, double thisTaxable,
                                const QList<TaxBracket> &annualBrackets)
{
    int first = month;
    for (int m : earlier.months)
        first = std::min(first, m);

    long double basic = 0;
    if (earlier.options.sixtyThousand)
        basic = kAnnualBasicDeduction;
    else if (earlier.options.firstJob)
        basic = kMonthlyBasicDeduction * month;
    else
        basic = kMonthlyBasicDeduction * (month - first + 1);
    long double special = 0;
    for (int m = first; m <= month; ++m)
        special += specialDeductionFor(earlier.deductions, m);

    CumulativeFigures figures;
    const long double taxable =
        toCents(static_cast<long double>(earlier.taxablePay) + thisTaxable - basic - special);
    figures.taxable = double(taxable);
    figures.withheldBefore = double(toCents(earlier.withheld));
    figures.tax = double(annualTaxDue(annualBrackets, taxable, figures.withheldBefore));
    return figures;
}

YearToDateReader::YearToDateReader(const TDM &dm)
    : m_dm(dm)
{
}

const YearToDateReader::MonthColumns *YearToDateReader::columns(const QString &month)
{
    const auto found = m_columns.constFind(month);
    if (found != m_columns.constEnd())
        return &found.value();
    const std::optional<DisplayedItems> items = loadDisplayedItems(m_dm, month);
    if (!items)
        return nullptr;
    MonthColumns columns;
    for (const WageItem &item : items->earnings)
        columns.earnings.append(item.field);
    for (const WageItem &item : items->deductions) {
        columns.deductions.append(item.field);
        if (columns.tax.isEmpty() && isTaxFormula(item.formula)) {
            columns.tax = item.field;
            columns.cumulative = item.formula == cumulativeTaxFormula();
        }
    }
    return &m_columns.insert(month, columns).value();
}

QString sameNameProblem(const QString &month, const QString &name, int count)
{
    return u"月度["_s + month + u"]有 "_s + QString::number(count) + u" 条姓名为["_s + name.trimmed()
        + u"]而没有职员编码的工资记录，累计预扣个人所得税无法区分他们是否为同一人，没有计算他们的个人所得税。"_s
        + u"请为他们填写职员编码。"_s;
}

QString employeeCondition(const StoreDialect &dialect, const CumulativeRecord &record, QVariantList &params)
{
    // Without a code the name finds the employee, among the records without one.
    if (record.byName()) {
        params.append(record.empName.trimmed());
        return u" and "_s + dialect.trimmedText(u"EmpCode"_s) + u"='' and "_s
            + dialect.caseBlindEquals(dialect.trimmedText(u"EmpName"_s));
    }
    params.append(record.empCode.trimmed());
    return u" and "_s + dialect.caseBlindEquals(dialect.trimmedText(u"EmpCode"_s));
}

QMap<QString, QString> employeeNamesOfYear(const TDM &dm, int year)
{
    QMap<QString, QString> names;
    QSqlQuery query(dm.ADOLocal());
    if (!runQuery(query, u"Select EmpCode, EmpName from TGZ where GZMonth like ? Order by GZMonth, ID"_s,
                  {QString(QString::number(year) + u"__"_s)}))
        return names;
    while (query.next())
        names.insert(query.value(0).toString().trimmed().toUpper(), query.value(1).toString());
    return names;
}

std::optional<int> employeeRecordCount(const TDM &dm, const QStringList &months, const CumulativeRecord &record,
                                       QString *failure)
{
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

std::optional<YearToDate> YearToDateReader::read(const CumulativeRecord &record, YearMonth ym)
{
    YearToDate result;
    QSqlQuery query(m_dm.ADOLocal());
    const QVariantList keys = monthKeysUpTo(ym.year, ym.month);
    QString sql = u"Select * from TGZ where GZMonth in ("_s + placeholders(keys.size()) + u") and ID<>?"_s;
    QVariantList params = keys;
    params.append(record.id);
    sql += employeeCondition(m_dm.dialect(), record, params);
    if (!runQuery(query, sql, params))
        return std::nullopt;
    long double taxable = 0;
    long double withheld = 0;
    QMap<int, int> recordsByMonth; // with the record itself in its month
    recordsByMonth[ym.month] = 1;
    while (query.next()) {
        const QString month = query.value(u"GZMonth"_s).toString();
        const std::optional<YearMonth> recordMonth = parseYearMonth(month);
        const MonthColumns *set = recordMonth ? columns(month) : nullptr;
        if (!set)
            return std::nullopt;
        ++recordsByMonth[recordMonth->month];
        const auto amount = [&query](const QString &column) { return query.value(column).toDouble(); };
        for (const QString &column : set->earnings)
            taxable += amount(column);
        for (const QString &column : set->deductions)
            taxable -= amount(column);
        if (!set->tax.isEmpty()) {
            taxable += amount(set->tax);
            withheld += amount(set->tax);
        }
        result.months.insert(recordMonth->month);
    }
    result.taxablePay = double(toCents(taxable));
    result.withheld = double(toCents(withheld));
    if (record.byName() && !record.empName.trimmed().isEmpty()) {
        for (auto it = recordsByMonth.cbegin(); it != recordsByMonth.cend(); ++it) {
            if (it.value() > 1) {
                result.problem = sameNameProblem(yearMonthKey(ym.year, it.key()), record.empName, it.value());
                break;
            }
        }
    }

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
        result.options = options.value(record.empCode.trimmed().toUpper());
    }
    return result;
}

std::optional<CumulativeFigures> YearToDateReader::storedFigures(int recordId)
{
    QSqlQuery query(m_dm.ADOLocal());
    if (!runQuery(query, u"Select * from TGZ where ID=?"_s, {recordId}) || !query.next())
        return std::nullopt;
    return storedFigures(query.record());
}

std::optional<CumulativeFigures> YearToDateReader::storedFigures(const QSqlRecord &stored)
{
    const QString month = stored.value(u"GZMonth"_s).toString();
    const std::optional<YearMonth> ym = parseYearMonth(month);
    const MonthColumns *set = ym ? columns(month) : nullptr;
    if (!set || !set->cumulative)
        return std::nullopt;
    long double taxable = 0;
    for (const QString &column : set->earnings)
        taxable += stored.value(column).toDouble();
    for (const QString &column : set->deductions)
        taxable -= stored.value(column).toDouble();
    const double tax = stored.value(set->tax).toDouble();
    taxable += tax;
    const CumulativeRecord record{month, stored.value(u"EmpCode"_s).toString(), stored.value(u"EmpName"_s).toString(),
                                  stored.value(u"ID"_s).toInt()};
    const std::optional<YearToDate> earlier = read(record, *ym);
    if (!earlier || !earlier->problem.isEmpty())
        return std::nullopt;
    // The bound of no bracket matters: only the taxable pay and what was withheld are asked for.
    CumulativeFigures figures = cumulativeTax(*earlier, ym->month, double(toCents(taxable)), {});
    figures.tax = tax;
    return figures;
}

CumulativeSources databaseCumulativeSources(const TDM &dm)
{
    auto reader = std::make_shared<YearToDateReader>(dm);
    auto brackets = std::make_shared<std::optional<QList<TaxBracket>>>();
    CumulativeSources sources;
    sources.annualBrackets = [&dm, brackets] {
        if (!*brackets)
            *brackets = loadTaxBrackets(dm, nullptr, TaxTable::Annual);
        return **brackets;
    };
    sources.yearToDate = [reader](const CumulativeRecord &record, YearMonth ym) { return reader->read(record, ym); };
    return sources;
}

QList<SpecialDeduction> loadSpecialDeductions(const TDM &dm, int year, bool *ok)
{
    QList<SpecialDeduction> rows;
    QSqlQuery query(dm.ADOLocal());
    const bool success = runQuery(query,
                                  u"Select ID, EmpCode, GZYear, FromMonth, "_s + specialDeductionColumns().join(u',')
                                      + u" from TZXKC where GZYear=? Order by EmpCode, FromMonth"_s,
                                  {year});
    while (success && query.next()) {
        SpecialDeduction row;
        row.id = query.value(0).toInt();
        row.empCode = query.value(1).toString();
        row.year = query.value(2).toInt();
        row.fromMonth = query.value(3).toInt();
        for (int k = 0; k < SpecialDeduction::kKinds; ++k)
            row.amounts[k] = query.value(4 + k).toDouble();
        rows.append(row);
    }
    if (ok)
        *ok = success;
    return rows;
}

QMap<QString, CumulativeOptions> loadCumulativeOptions(const TDM &dm, int year, bool *ok)
{
    QMap<QString, CumulativeOptions> options;
    QSqlQuery query(dm.ADOLocal());
    const bool success =
        runQuery(query, u"Select EmpCode, LJ6W, FirstJob from TZXKCEmp where GZYear=?"_s, {year});
    while (success && query.next()) {
        options.insert(query.value(0).toString().trimmed().toUpper(),
                       {query.value(1).toInt() != 0, query.value(2).toInt() != 0});
    }
    if (ok)
        *ok = success;
    return options;
}

bool storeSpecialDeduction(TDM &dm, const SpecialDeduction &row)
{
    return dm.inTransaction([&] {
        if (!dm.ExecSQL(u"Delete from TZXKC where (ID=? or (EmpCode=? and GZYear=? and FromMonth=?))"_s,
                        {row.id, row.empCode.trimmed(), row.year, row.fromMonth}))
            return false;
        QVariantList values = {row.empCode.trimmed(), row.year, row.fromMonth};
        for (double amount : row.amounts)
            values.append(amount);
        return dm.ExecSQL(u"Insert into TZXKC (EmpCode, GZYear, FromMonth, "_s + specialDeductionColumns().join(u',')
                              + u") values ("_s + placeholders(values.size()) + u')',
                          values).ok;
    }).ok;
}

bool deleteSpecialDeduction(TDM &dm, int id)
{
    return dm.ExecSQL(u"Delete from TZXKC where ID=?"_s, {id}).ok;
}

bool storeCumulativeOptions(TDM &dm, const QString &empCode, int year, const CumulativeOptions &options)
{
    return dm.inTransaction([&] {
        if (!dm.ExecSQL(u"Delete from TZXKCEmp where EmpCode=? and GZYear=?"_s, {empCode.trimmed(), year}))
            return false;
        if (!options.sixtyThousand && !options.firstJob)
            return true;
        return dm.ExecSQL(u"Insert into TZXKCEmp (EmpCode, GZYear, LJ6W, FirstJob) values (?, ?, ?, ?)"_s,
                          {empCode.trimmed(), year, int(options.sixtyThousand), int(options.firstJob)}).ok;
    }).ok;
}

std::optional<QList<SpecialDeduction>>
specialDeductionsFromSheet(qsizetype rowCount, qsizetype columnCount,
                           const std::function<QString(qsizetype row, qsizetype column)> &cell, int year,
                           QString *problem)
{
    const auto fail = [problem](const QString &text) {
        if (problem)
            *problem = text;
        return std::nullopt;
    };
    static const QStringList kindKeys = {u"子女教育"_s, u"婴幼儿"_s, u"继续教育"_s,
                                         u"住房贷款"_s, u"住房租金"_s, u"赡养老人"_s};
    QStringList titles;
    for (qsizetype c = 0; c < columnCount; ++c)
        titles.append(cell(0, c));
    int codeColumn = -1;
    int monthColumn = -1;
    std::array<int, SpecialDeduction::kKinds> kindColumns;
    kindColumns.fill(-1);
    for (int c = 0; c < titles.size(); ++c) {
        const QString title = titles.at(c).simplified().remove(u' ');
        if (codeColumn < 0 && (title == u"编码"_s || title == u"职员编码"_s || title == u"工号"_s))
            codeColumn = c;
        else if (monthColumn < 0 && title == u"起始月份"_s)
            monthColumn = c;
        for (int k = 0; k < SpecialDeduction::kKinds; ++k) {
            if (kindColumns[k] < 0 && title.contains(kindKeys.at(k)))
                kindColumns[k] = c;
        }
    }
    if (codeColumn < 0)
        return fail(u"工作表的第一行没有“编码”列，无法导入专项附加扣除。"_s);

    QList<SpecialDeduction> result;
    for (qsizetype r = 1; r < rowCount; ++r) {
        SpecialDeduction row;
        row.empCode = cell(r, codeColumn).trimmed();
        if (row.empCode.isEmpty())
            continue;
        row.year = year;
        const auto number = [&](int column, double *value) {
            if (column < 0)
                return true;
            const QString text = cell(r, column).trimmed();
            bool ok = true;
            *value = text.isEmpty() ? 0 : text.toDouble(&ok);
            return ok && *value >= 0;
        };
        double from = 1;
        if (!number(monthColumn, &from) || from < 1 || from > 12 || from != std::floor(from))
            return fail(u"第"_s + QString::number(r + 1) + u"行的起始月份不是1到12的整数。"_s);
        row.fromMonth = int(from);
        for (int k = 0; k < SpecialDeduction::kKinds; ++k) {
            if (!number(kindColumns[k], &row.amounts[k]))
                return fail(u"第"_s + QString::number(r + 1) + u"行的“"_s + titles.value(kindColumns[k])
                            + u"”不是有效的金额。"_s);
        }
        result.append(row);
    }
    return result;
}

namespace {

std::optional<QStringList> existingMonthsOfYear(const TDM &dm, int year, int fromMonth, bool closed,
                                                QString *failure)
{
    QStringList months;
    for (int m = std::max(1, fromMonth); m <= 12; ++m) {
        const QString key = yearMonthKey(year, m);
        const Lookup stored = storedMonthKey(dm, key);
        const MonthClosed state = stored.found() ? isMonthClosed(dm, key) : MonthClosed{};
        const QString cause = stored.failed() ? stored.failureText() : state.failure;
        if (!cause.isEmpty()) {
            if (failure)
                *failure = cause;
            return std::nullopt;
        }
        if (stored.found() && state.closed == closed)
            months.append(key);
    }
    return months;
}

} // namespace

std::optional<QStringList> monthsOfYear(const TDM &dm, int year, int fromMonth, QString *failure)
{
    return existingMonthsOfYear(dm, year, fromMonth, false, failure);
}

std::optional<QStringList> closedMonthsOfYear(const TDM &dm, int year, QString *failure)
{
    return existingMonthsOfYear(dm, year, 1, true, failure);
}

std::optional<QStringList> laterMonthsOfYear(const TDM &dm, const QString &month, QString *failure)
{
    const std::optional<YearMonth> ym = parseYearMonth(month);
    return ym ? monthsOfYear(dm, ym->year, ym->month + 1, failure) : QStringList();
}

bool monthUsesCumulativeTax(const TDM &dm, const QString &month)
{
    const std::optional<DisplayedItems> items = loadDisplayedItems(dm, month);
    if (!items)
        return false;
    return std::any_of(items->deductions.cbegin(), items->deductions.cend(),
                       [](const WageItem &item) { return item.formula == cumulativeTaxFormula(); });
}

} // namespace quor
