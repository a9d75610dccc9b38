/*
 * Turns one wage record into the placeholder and value pairs of its slip, and writes such pairs
 * into template cells. loadSlipItems orders the month's item set, or the base set when the month
 * has no rows, by gzType and then sortIdx. slipReplacements takes those items and a record: the
 * fixed placeholders come first, then one name pair and one amount pair for each item.
 * replaceFirstPlaceholder applies a single pair to a single cell.
 */
#include "slipplaceholders.h"

#include "data/idnumber.h"

#include "common/numtext.h"
#include "data/datamodule.h"
#include "data/wageitems.h"

#include <QSqlRecord>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

double amount(const QSqlRecord &record, const QString &field)
{
    return record.value(field).toDouble(); // NULL and missing count as 0
}

} // namespace

std::optional<QList<SlipItem>> loadSlipItems(const TDM &dm, const QString &month)
{
    // The month's own set, or the base set when it has no row at all; earnings first, each side by position.
    const std::optional<ItemSet> set = loadItemSet(dm, month);
    if (!set)
        return std::nullopt;
    QList<ItemDefinition> rows = set->hasOwnRows() ? set->monthRows() : set->baseRows();
    // stable_sort keeps the loaded order among rows with equal gzType and sortIdx.
    std::stable_sort(rows.begin(), rows.end(), [](const ItemDefinition &a, const ItemDefinition &b) {
        return std::pair(a.gzType, a.sortIdx) < std::pair(b.gzType, b.sortIdx);
    });
    QList<SlipItem> items;
    items.reserve(rows.size());
    for (const ItemDefinition &row : std::as_const(rows))
        items.append({row.gzField1, row.gzName, row.enabled()});
    return items;
}

QList<SlipReplacement> slipReplacements(const QSqlRecord &record, const QList<SlipItem> &items,
                                        const SlipContext &context, int number,
                                        const std::optional<SlipYearToDate> &yearToDate)
{
    // showFloat reaches formatAmount for the totals and item amounts only. OneDayMOney is always
    // formatted with 0 decimals, and the two cumulative figures always with 2.
    const bool decimals = context.showFloat;
    // Without year-to-date figures, both cumulative placeholders read "-".
    QList<SlipReplacement> list{
        {u"[单位名称]"_s, context.entName},
        {u"[EmpName]"_s, record.value(u"EmpName"_s).toString()},
        {u"[EmpCode]"_s, record.value(u"EmpCode"_s).toString()},
        {u"[Desp]"_s, record.value(u"QM"_s).toString()},
        {u"[GZMonth]"_s, context.month},
        {u"[WorkDays]"_s, valueText(record.value(u"WorkDays"_s))},
        {u"[HourCount]"_s, valueText(record.value(u"HourCount"_s))},
        {u"[OneDayMOney]"_s, formatFixed(amount(record, u"OneDayMOney"_s), 0)},
        {u"[SortIdx]"_s, QString::number(number)},
        {u"[YFTotal]"_s, formatAmount(amount(record, u"YFTotal"_s), decimals)},
        {u"[KKTotal]"_s, formatAmount(amount(record, u"KKTotal"_s), decimals)},
        {u"[GZTotal]"_s, formatAmount(amount(record, u"GZTotal"_s), decimals)},
        {u"[累计应纳税所得额]"_s, yearToDate ? formatFixed(yearToDate->taxable, 2) : u"-"_s},
        {u"[累计已扣税额]"_s, yearToDate ? formatFixed(yearToDate->withheld, 2) : u"-"_s},
        // A slip travels by mail: never the whole ID number.
        {u"[IDNoMasked]"_s, maskedIdNumber(record.value(u"IDNo"_s).toString())},
    };
    for (const SlipItem &item : items) {
        QString nameKey;
        // Only fields whose first two letters are GZ or KK, in either case, get placeholders; any
        // other field is skipped.
        if (item.field.startsWith(u"GZ"_s, Qt::CaseInsensitive))
            nameKey = u"工资项目"_s;
        else if (item.field.startsWith(u"KK"_s, Qt::CaseInsensitive))
            nameKey = u"扣款项目"_s;
        else
            continue;
        // Example: field "gz12" gives k "12" and prefix "GZ". Then "[工资项目12]" carries the item
        // name and "[GZ12]" the amount read from field "gz12". A hidden item puts "-" in both.
        const QString k = item.field.mid(2);
        const QString prefix = item.field.left(2).toUpper();
        list.append({u'[' + nameKey + k + u']', item.visible ? item.name : u"-"_s});
        list.append({u'[' + prefix + k + u']',
                     item.visible ? formatAmount(amount(record, item.field), decimals) : u"-"_s});
    }
    return list;
}

QString placeholderValue(const QString &value)
{
    // A blank value becomes "-" so that a placeholder never leaves an empty cell. A value with
    // other text keeps its surrounding blanks, untrimmed.
    return value.trimmed().isEmpty() ? u"-"_s : value;
}

bool replaceFirstPlaceholder(QString &cell, const QString &placeholder, const QString &value)
{
    const qsizetype at = cell.indexOf(placeholder);
    // An empty placeholder would match at position 0 of any cell, so it is refused. Only the first
    // occurrence is replaced; a second one stays in the cell.
    if (placeholder.isEmpty() || at < 0)
        return false;
    cell.replace(at, placeholder.size(), placeholderValue(value));
    return true;
}

} // namespace quor
