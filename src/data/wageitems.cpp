/*
 * Reads a month's wage items and the base set's from TGZSet, builds and parses the GZn/KKn item
 * column names, and supplies tax, group and attendance captions. loadItemSet reads both lists in
 * ID order into an ItemSet. Its rows() and enabledRows() use the month's rows unless the month has
 * none, then filter by side and stable-sort by SortIdx. ItemShortfall turns the items a template
 * cannot print into message lines.
 */
#include "wageitems.h"

#include "datamodule.h"
#include "monthkey.h"


#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Returns the rows in ID order, an empty list when the key has no rows, and no value when the
// reader cannot be made, is invalid or stops with an error.
std::optional<QList<ItemDefinition>> readRows(const TDM &dm, const QString &key)
{
    // Read at every list load: one round trip to a server, not a prepared
    // statement's three.
    const std::unique_ptr<RowReader> row = dm.dialect().rowReader(
        dm.ADOLocal(),
        u"Select ID, GZMonth, GZField1, GZType, SortIdx, GZName, ShowStu, CalcStr, TaxStu, DeclareCol "
        "from TGZSet where GZMonth=? Order by ID"_s,
        {key});
    if (!row || !row->isValid())
        return std::nullopt;
    // Whole numbers as QVariant::toInt() reads them: rounded.
    const auto integer = [&row](int column) { return int(qRound64(row->number(column))); };
    QList<ItemDefinition> rows;
    while (row->next()) {
        ItemDefinition item;
        // Column indexes follow the select list, so a column added or moved there must be matched
        // here.
        item.id = integer(0);
        item.gzMonth = row->text(1);
        item.gzField1 = row->text(2);
        item.gzType = integer(3);
        item.sortIdx = integer(4);
        item.gzName = row->text(5);
        item.showStu = integer(6);
        // Keep NULL apart from "", so an untouched formula is never rewritten.
        item.calcStr = row->text(7);
        item.taxStu = integer(8);
        item.declareColumn = row->text(9);
        rows.append(item);
    }
    // An error after some rows fails the whole read instead of returning a partial set.
    if (row->error().isValid())
        return std::nullopt;
    return rows;
}

// The rows of a side, in the order given.
QList<ItemDefinition> sideRows(const QList<ItemDefinition> &rows, ItemSide side)
{
    QList<ItemDefinition> result;
    for (const ItemDefinition &row : rows) {
        if (row.side() == side)
            result.append(row);
    }
    return result;
}

// The rows of a side that pass "keep", in SortIdx order (ID order among equals).
template<typename Keep>
QList<ItemDefinition> sortedRows(const QList<ItemDefinition> &rows, ItemSide side, Keep keep)
{
    QList<ItemDefinition> result = sideRows(rows, side);
    result.removeIf([&](const ItemDefinition &row) { return !keep(row); });
    // Stable, so ID order survives among equal SortIdx: rows ID3/SortIdx 2, ID5/SortIdx 2 and
    // ID7/SortIdx 1 come out as ID7, ID3, ID5.
    std::stable_sort(result.begin(), result.end(),
                     [](const ItemDefinition &a, const ItemDefinition &b) { return a.sortIdx < b.sortIdx; });
    return result;
}

} // namespace

QString itemPrefix(ItemSide side)
{
    return side == ItemSide::Earning ? u"GZ"_s : u"KK"_s;
}

QString itemColumnName(ItemSide side, int n)
{
    // n is not checked: 31 gives "GZ31", which parseItemColumn rejects.
    return itemPrefix(side) + QString::number(n);
}

// A matching two-letter prefix decides the side; the rest must be one or two ASCII digits without
// a leading zero and no more than the side's maximum. "kk12" gives Deduction 12; "GZ0", "GZ",
// "GZ123" and "KK16" give no value.
std::optional<ItemColumnRef> parseItemColumn(const QString &field)
{
    // Read on every item of every record computed: no copies of the text.
    const auto isLetter = [&](qsizetype at, char upper) {
        // The bound keeps a short text such as "G" from being read past its end; upper + 32 is the
        // ASCII lower-case letter.
        return at < field.size() && (field.at(at) == QLatin1Char(upper) || field.at(at) == QLatin1Char(upper + 32));
    };
    for (ItemSide side : kItemSides) {
        const char letter = side == ItemSide::Earning ? 'G' : 'K';
        const char second = side == ItemSide::Earning ? 'Z' : 'K';
        if (!isLetter(0, letter) || !isLetter(1, second))
            continue;
        // "GZ07" or "GZ+7" would be another column name to the database.
        const qsizetype digits = field.size() - 2;
        if (digits < 1 || digits > 2 || field.at(2) == u'0')
            return std::nullopt;
        int number = 0;
        for (qsizetype at = 2; at < field.size(); ++at) {
            const char16_t c = field.at(at).unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            number = number * 10 + (c - u'0');
        }
        if (number > maxItems(side))
            return std::nullopt;
        return ItemColumnRef{side, number};
    }
    return std::nullopt;
}

// Rebuilt from the parsed parts, so the result is always upper case: "gz7" gives "GZ7".
QString itemColumn(const QString &field)
{
    const std::optional<ItemColumnRef> column = parseItemColumn(field);
    return column ? itemColumnName(column->side, column->number) : QString();
}

QString itemTaxText(int taxStu)
{
    // Every value other than 1 and 2, NULL read as 0 among them, gets the taxable text.
    switch (taxStu) {
    case int(ItemTax::Outside):
        return u"免税/税后扣除"_s;
    case int(ItemTax::Bonus):
        return u"全年一次性奖金"_s;
    default:
        return u"应税/税前扣除"_s;
    }
}

QString itemGroupCaption(ItemSide side)
{
    return side == ItemSide::Earning ? u"应发工资"_s : u"应扣/代扣工资"_s;
}

ItemSet::ItemSet(const QString &month, QList<ItemDefinition> monthRows, QList<ItemDefinition> baseRows)
    : m_month(month)
    , m_monthRows(std::move(monthRows))
    , m_baseRows(std::move(baseRows))
{
}

bool ItemSet::hasOwnRows(std::optional<ItemSide> side) const
{
    // With a side given, rows of the other side alone make this false.
    return !monthRows(side).isEmpty();
}

QList<ItemDefinition> ItemSet::monthRows(std::optional<ItemSide> side) const
{
    return side ? sideRows(m_monthRows, *side) : m_monthRows;
}

QList<ItemDefinition> ItemSet::baseRows(std::optional<ItemSide> side) const
{
    return side ? sideRows(m_baseRows, *side) : m_baseRows;
}

// A month with rows of its own never borrows from the base set: a side whose
// items are all switched off has no items, not the base set's.
QList<ItemDefinition> ItemSet::rows(ItemSide side) const
{
    const auto all = [](const ItemDefinition &) { return true; };
    // The choice is made on the month's rows of both sides: a month with deduction rows only has
    // no earning rows here.
    return sortedRows(m_monthRows.isEmpty() ? m_baseRows : m_monthRows, side, all);
}

QList<ItemDefinition> ItemSet::enabledRows(ItemSide side) const
{
    const auto enabled = [](const ItemDefinition &row) { return row.enabled(); };
    // Disabled month rows are filtered after the choice, so they never bring the base set back.
    return sortedRows(m_monthRows.isEmpty() ? m_baseRows : m_monthRows, side, enabled);
}

std::optional<ItemSet> loadItemSet(const TDM &dm, const QString &month)
{
    if (!dm.isOpen())
        return std::nullopt;
    std::optional<QList<ItemDefinition>> monthRows = readRows(dm, month);
    if (!monthRows)
        return std::nullopt;
    std::optional<QList<ItemDefinition>> baseRows = readRows(dm, baseMonthKey());
    if (!baseRows)
        return std::nullopt;
    return ItemSet(month, std::move(*monthRows), std::move(*baseRows));
}

AttendanceMode::AttendanceMode(int printDays, const QString &pieceUnit)
    : m_printDays(printDays)
    , m_pieceUnit(pieceUnit)
{
}

bool AttendanceMode::listsAttendance() const
{
    // None or any value outside 1..3 lists no attendance.
    return m_printDays >= DayRate && m_printDays <= PieceRate;
}

QString AttendanceMode::listDaysTitle() const
{
    return m_printDays == PieceRate ? u"出勤数"_s : u"出勤天数"_s;
}

QString AttendanceMode::daysCaption() const
{
    return m_printDays == PieceRate ? u"完工件数"_s : u"出勤天数"_s;
}

QString AttendanceMode::rateCaption() const
{
    // An unknown mode takes the per-day caption; PieceRate appends the unit as given.
    switch (m_printDays) {
    case HourRate:
        return u"工资/小时"_s;
    case PieceRate:
        return u"工资/"_s + m_pieceUnit;
    default:
        return u"工资/天"_s;
    }
}

bool AttendanceMode::entersHours() const
{
    // Hours are entered in HourRate and also in None or any unknown value.
    return m_printDays != DayRate && m_printDays != PieceRate;
}

QStringList ItemShortfall::lines() const
{
    QStringList lines;
    const QString joined = u"，以下项目不会打印："_s;
    // With shared slots, one line lists earnings then deductions against earningRoom, and
    // deductionRoom is not used.
    if (shared) {
        if (!isEmpty())
            lines.append(u"模板只能容纳 %1 个项目（应发与应扣合计）"_s.arg(earningRoom) + joined
                         + (earnings + deductions).join(u"、"_s));
        return lines;
    }
    if (!earnings.isEmpty())
        lines.append(u"模板只能容纳 %1 个应发项目"_s.arg(earningRoom) + joined + earnings.join(u"、"_s));
    if (!deductions.isEmpty())
        lines.append(u"模板只能容纳 %1 个应扣项目"_s.arg(deductionRoom) + joined + deductions.join(u"、"_s));
    return lines;
}

} // namespace quor
