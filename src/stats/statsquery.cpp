#include "statsquery.h"

#include "statslistmodel.h"

#include "data/datamodule.h"
#include "data/storedialect.h"
#include "data/wageitems.h"

#include <QSet>

#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

StatsColumn textColumn(const QString &field, const QString &title, StatsFooter footer = StatsFooter::None)
{
    return {field, title, StatsColumn::Text, true, footer};
}

StatsColumn numberColumn(const QString &field, const QString &title, bool visible = true,
                         StatsFooter footer = StatsFooter::Sum)
{
    return {field, title, StatsColumn::Number, visible, footer};
}

// The item columns and the two group totals, captioned from the item set:
// the k-th item of a side titles the k-th column of its group.
void appendItemColumns(QList<StatsColumn> &columns, const ItemSet *items, const QString &prefix)
{
    for (ItemSide side : kItemSides) {
        const QString group = itemGroupCaption(side) + u'|';
        const int first = int(columns.size());
        for (int n = 1; n <= maxItems(side); ++n)
            columns.append(numberColumn(prefix + itemColumnName(side, n), group + u"工资项目"_s));
        bool anyShown = true;
        if (items) {
            const QList<ItemDefinition> rows = items->rows(side);
            for (int k = 0; k < rows.size() && k < maxItems(side); ++k) {
                StatsColumn &column = columns[first + k];
                column.title = group + rows.at(k).gzName;
                column.visible = rows.at(k).enabled();
            }
            anyShown = false;
            for (int k = first; k < int(columns.size()); ++k)
                anyShown = anyShown || columns.at(k).visible;
        }
        const QString total = side == ItemSide::Earning ? u"YFTotal"_s : u"KKTotal"_s;
        // Only the deduction total goes when no deduction shows.
        columns.append(numberColumn(prefix + total, group + u"合计"_s, side == ItemSide::Earning || anyShown));
    }
}

// The fields of the shown columns: a hidden column shows nothing, so its
// values are not read.
QString selectList(const QList<StatsColumn> &columns)
{
    QStringList fields;
    for (const StatsColumn &column : columns) {
        if (column.kind != StatsColumn::RowNumber && column.visible)
            fields.append(column.field);
    }
    return fields.isEmpty() ? u"*"_s : fields.join(u',');
}

} // namespace

QString statsPageCaption(StatsPage page)
{
    switch (page) {
    case StatsPage::Records:
        return u"综合统计"_s;
    case StatsPage::Departments:
        return u"按部门统计"_s;
    case StatsPage::Employees:
        return u"按部门/职员统计"_s;
    }
    return {};
}

QString monthCondition(const QStringList &months, QVariantList &params)
{
    if (months.isEmpty())
        return {};
    QString condition;
    for (const QString &month : months) {
        condition += u" Or GZMonth=?"_s;
        params.append(month);
    }
    return u'(' + condition.mid(3) + u')';
}

QString employeeSumSelect(const QList<StatsColumn> &columns)
{
    // An employee's ID document is the same in every month; an empty one in
    // some month does not hide the one entered in another.
    QList<std::pair<QString, QString>> aggregates = {
        {u"IDType"_s, u"Max(IDType)"_s},         {u"IDNo"_s, u"Max(IDNo)"_s},
        {u"WorkDays"_s, u"Sum(WorkDays)"_s},     {u"OneDayMOney"_s, u"Max(OneDayMOney)"_s},
        {u"HourCount"_s, u"Sum(HourCount)"_s},   {u"AGZTotal"_s, u"Sum(GZTotal)"_s},
    };
    for (int n = 1; n <= kMaxEarningItems; ++n)
        aggregates.append({u"AGZ%1"_s.arg(n), u"Sum(GZ%1)"_s.arg(n)});
    aggregates.append({u"AYFTotal"_s, u"Sum(YFTotal)"_s});
    for (int n = 1; n <= kMaxDeductionItems; ++n)
        aggregates.append({u"AKK%1"_s.arg(n), u"Sum(KK%1)"_s.arg(n)});
    aggregates.append({u"AKKTotal"_s, u"Sum(KKTotal)"_s});

    // A hidden column shows nothing: summing it for 24 months of a large
    // staff is most of the query's work.
    QSet<QString> hidden;
    for (const StatsColumn &column : columns) {
        if (!column.visible)
            hidden.insert(column.field);
    }
    QString sql = u"Select DepartName,EmpCode,EmpName"_s;
    for (const auto &[field, aggregate] : std::as_const(aggregates)) {
        if (!hidden.contains(field))
            sql += u',' + aggregate + u" as "_s + field;
    }
    return sql + u" from TGZ where "_s;
}

QString statsSql(StatsPage page, const QStringList &months, const RecordFilters &filters, QVariantList &params,
                 const QList<StatsColumn> &columns)
{
    const QString condition = monthCondition(months, params);
    switch (page) {
    case StatsPage::Records: {
        // Ordered by month, department and name in memory (pinyin order), not by the database.
        return u"Select "_s + selectList(columns) + u" from TGZ where "_s + condition + recordFilterSql(filters, params);
    }
    case StatsPage::Departments:
        return u"Select DepartName,Sum(GZTotal) as GZTotal from TGZ where "_s + condition
             + u" Group by DepartName Order by DepartName"_s;
    case StatsPage::Employees:
        return employeeSumSelect(columns) + condition + recordFilterSql(filters, params)
             + u" Group by DepartName,EmpCode,EmpName Order by DepartName,EmpCode,EmpName"_s;
    }
    return {};
}

QList<StatsColumn> statsColumns(StatsPage page, const ItemSet *items, const AttendanceMode &mode)
{
    QList<StatsColumn> columns;
    switch (page) {
    case StatsPage::Records:
        columns = {
            {u"SortIdx"_s, u"序号"_s, StatsColumn::RowNumber, true, StatsFooter::Total},
            textColumn(u"GZMonth"_s, u"月度"_s),
            textColumn(u"DepartName"_s, u"部门"_s),
            textColumn(u"EmpCode"_s, u"职员编码"_s),
            textColumn(u"EmpName"_s, u"姓名"_s, StatsFooter::Count),
            textColumn(u"ZWName"_s, u"职务"_s),
            numberColumn(u"WorkDays"_s, mode.listDaysTitle(), mode.listsAttendance()),
            numberColumn(u"HourCount"_s, u"出勤小时"_s, mode.listsHours(), StatsFooter::None),
            numberColumn(u"OneDayMOney"_s, u"工资标准"_s, mode.listsAttendance(), StatsFooter::None),
        };
        appendItemColumns(columns, items, {});
        columns.append(numberColumn(u"GZTotal"_s, u"实发工资"_s));
        break;
    case StatsPage::Departments:
        columns = {textColumn(u"DepartName"_s, u"部门"_s, StatsFooter::Total), numberColumn(u"GZTotal"_s, u"实发工资"_s)};
        break;
    case StatsPage::Employees:
        columns = {
            textColumn(u"DepartName"_s, u"部门"_s),
            textColumn(u"EmpCode"_s, u"职员编码"_s),
            textColumn(u"EmpName"_s, u"姓名"_s, StatsFooter::Count),
            // The year's figures per employee go with the ID document into the tax reconciliation.
            textColumn(u"IDType"_s, u"证件类型"_s),
            textColumn(u"IDNo"_s, u"证件号码"_s),
            numberColumn(u"WorkDays"_s, u"出勤数"_s),
            numberColumn(u"OneDayMOney"_s, u"工资标准"_s, true, StatsFooter::None),
            numberColumn(u"HourCount"_s, u"出勤小时"_s, false, StatsFooter::None),
        };
        appendItemColumns(columns, items, u"A"_s);
        columns.append(numberColumn(u"AGZTotal"_s, u"实发工资"_s));
        break;
    }
    return columns;
}

std::optional<QList<StatsRow>> loadStatsRows(const TDM &dm, StatsPage page, const QStringList &months,
                                             const RecordFilters &filters, const QList<StatsColumn> &columns)
{
    if (!dm.isOpen() || months.isEmpty())
        return std::nullopt;
    QVariantList params;
    const QString sql = statsSql(page, months, filters, params, columns);
    // Many thousands of rows: read through the store's own means.
    const std::unique_ptr<RowReader> reader = dm.dialect().rowReader(dm.ADOLocal(), sql, params);
    if (!reader || !reader->isValid())
        return std::nullopt;

    // Where each text and number column is in the result.
    QList<int> texts;
    QList<int> numbers;
    QList<bool> sums; // Sum() of the grouping pages: over items empty in every record it is 0, not empty
    for (const StatsColumn &column : columns) {
        if (column.kind == StatsColumn::Text) {
            texts.append(reader->indexOf(column.field));
        } else if (column.kind == StatsColumn::Number) {
            numbers.append(reader->indexOf(column.field));
            sums.append(page != StatsPage::Records
                        && column.field.compare(u"OneDayMOney"_s, Qt::CaseInsensitive) != 0);
        }
    }
    constexpr double kNull = std::numeric_limits<double>::quiet_NaN();
    QList<StatsRow> rows;
    while (reader->next()) {
        StatsRow row;
        row.texts.reserve(texts.size());
        for (int index : std::as_const(texts))
            row.texts.append(index < 0 ? QString() : reader->text(index));
        row.numbers.resize(numbers.size());
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const int index = numbers.at(i);
            // A column not read (hidden) stays empty.
            row.numbers[i] = index < 0                ? kNull
                           : !reader->isNull(index) ? reader->number(index)
                           : sums.at(i)             ? 0.0
                                                    : kNull;
        }
        rows.append(std::move(row));
    }
    if (reader->error().isValid())
        return std::nullopt;

    // The database orders Chinese texts by code point; the lists show them in
    // pinyin order, the first key deciding first.
    QStringList keys;
    switch (page) {
    case StatsPage::Records:
        keys = {u"GZMonth"_s, u"DepartName"_s, u"EmpName"_s};
        break;
    case StatsPage::Departments:
        keys = {u"DepartName"_s};
        break;
    case StatsPage::Employees:
        keys = {u"DepartName"_s, u"EmpCode"_s, u"EmpName"_s};
        break;
    }
    QList<int> keyColumns;
    for (const QString &key : std::as_const(keys)) {
        for (int column = 0; column < columns.size(); ++column) {
            if (columns.at(column).field == key)
                keyColumns.append(column);
        }
    }
    sortStatsRows(rows, columns, keyColumns, Qt::AscendingOrder);
    return rows;
}

} // namespace quor
