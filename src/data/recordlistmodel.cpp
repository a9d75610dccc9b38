/*
 * A table model over one month's wage records for the record list. Each column maps onto a
 * WageRecord text or amount field by an offset from the start of its run. Titles and visibility
 * are kept per column and rebuilt for a month by ReadyGrid. load replaces the records and sorts
 * them. Sorting permutes the records in place and remaps persistent indexes. Footer sums are
 * computed lazily, and recordsChanged is called after each change to the records. deleteRows
 * removes records in a database transaction before it touches the list.
 */
#include "recordlistmodel.h"

#include "common/collation.h"
#include "common/inifile.h"
#include "common/listroles.h"
#include "common/numtext.h"
#include "common/permute.h"
#include "datamodule.h"
#include "monthclose.h"
#include "wageitems.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

using Col = RecordListModel::Column;

// The list shows the TGZ columns in table order, with the row number after the ID.
static_assert(Col::ColZWName - Col::ColGZMonth == WageRecord::ZWName - WageRecord::GZMonth);
// These checks keep the amount run and the second text run lined up with WageRecord's order, which
// the offset arithmetic in textOf and amountOf depends on.
static_assert(Col::ColGZTotal - Col::ColWorkDays == WageRecord::GZTotal - WageRecord::WorkDays);
static_assert(Col::ColIDNo - Col::ColQM == WageRecord::IDNo - WageRecord::QM);

// Text columns form two runs: month through title, then signature/remark through the ID number.
bool isTextColumn(int column)
{
    return (column >= Col::ColGZMonth && column <= Col::ColZWName) || (column >= Col::ColQM && column <= Col::ColIDNo);
}

// The first run maps by its offset from ColGZMonth. The second run is shifted to start at
// WageRecord::QM, so ColQM gives WageRecord::QM.
WageRecord::Text textOf(int column)
{
    return WageRecord::Text(column <= Col::ColZWName ? column - Col::ColGZMonth
                                                     : WageRecord::QM + column - Col::ColQM);
}

bool isAmountColumn(int column)
{
    return column >= Col::ColWorkDays && column <= Col::ColGZTotal;
}

// This is meaningful only for amount columns; ColWorkDays gives Amount 0.
WageRecord::Amount amountOf(int column)
{
    return WageRecord::Amount(column - Col::ColWorkDays);
}

// The hours column and the daily-rate column carry no footer sum. Attendance days and every column
// from the first earning item to net pay do.
bool hasSum(int column)
{
    return column == Col::ColWorkDays || (column >= Col::ColGZ1 && column <= Col::ColGZTotal);
}

int firstItemColumn(ItemSide side)
{
    return side == ItemSide::Earning ? Col::ColGZ1 : Col::ColKK1;
}

} // namespace

// Ten fixed titles fill columns 0 to 9. Each side then gets its item columns followed by a total
// column, and the tail titles start at ColGZTotal. A '|' separates the group caption from the
// column title and becomes a line break in the tooltip.
RecordListModel::RecordListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    const QStringList fixed = {u"ID"_s, u"序号"_s, u"月度"_s, u"部门"_s, u"职员编码"_s, u"姓名"_s, u"职务"_s,
                               u"出勤天数"_s, u"出勤小时"_s, u"工资标准"_s};
    for (int column = 0; column < fixed.size(); ++column)
        m_titles[column] = fixed.at(column);
    for (ItemSide side : kItemSides) {
        const QString group = itemGroupCaption(side) + u'|';
        for (int n = 0; n < maxItems(side); ++n)
            m_titles[firstItemColumn(side) + n] = group + u"工资项目"_s;
        m_titles[firstItemColumn(side) + maxItems(side)] = group + u"合计"_s;
    }
    const QStringList tail = {u"实发工资"_s, u"签名/备注"_s, u"手机号"_s, u"银行帐号"_s, u"电子邮件地址"_s, u"证件类型"_s,
                               u"证件号码"_s, u"登记时间"_s};
    for (int i = 0; i < tail.size(); ++i)
        m_titles[ColGZTotal + i] = tail.at(i);

    // Everything starts visible, then the ID, the attendance columns, the ID document and all item
    // columns are hidden until ReadyGrid decides for a month.
    m_visible.set();
    m_visible.reset(ColID);
    m_visible.reset(ColWorkDays);
    m_visible.reset(ColHourCount);
    m_visible.reset(ColOneDayMOney);
    // The ID document is needed for the tax declaration, not every day.
    m_visible.reset(ColIDType);
    m_visible.reset(ColIDNo);
    for (ItemSide side : kItemSides) {
        for (int n = 0; n < maxItems(side); ++n)
            m_visible.reset(firstItemColumn(side) + n);
    }
}

bool RecordListModel::isChoosableColumn(int column)
{
    return column == ColZWName || (column >= ColQM && column <= ColLOGTime);
}

// The header signal fires only when a choosable column actually changes state.
void RecordListModel::setColumnVisible(int column, bool visible)
{
    if (!isChoosableColumn(column) || m_visible.test(column) == visible)
        return;
    m_visible.set(column, visible);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

namespace {
const QString kChosenSection = u"RecordList"_s;
}

// A missing key leaves the column as it is. Only the value "1" shows a column; any other value
// hides it.
void RecordListModel::recallChosenColumns(const QString &file)
{
    const IniFile ini(file);
    for (int column = 0; column < ColumnCount; ++column) {
        if (isChoosableColumn(column) && ini.hasKey(kChosenSection, fieldName(column)))
            setColumnVisible(column, ini.value(kChosenSection, fieldName(column)) == u"1"_s);
    }
}

// Every choosable column is written, shown or not. The result is whether the ini file could be
// saved.
bool RecordListModel::rememberChosenColumns(const QString &file) const
{
    IniFile ini(file);
    for (int column = 0; column < ColumnCount; ++column) {
        if (isChoosableColumn(column))
            ini.setValue(kChosenSection, fieldName(column), m_visible.test(column) ? u"1"_s : u"0"_s);
    }
    return ini.save();
}

Qt::Alignment RecordListModel::columnAlignment(int column)
{
    if (isAmountColumn(column) || column == ColSortIdx || column == ColID)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Returns an empty string for a column backed by no field.
QString RecordListModel::fieldName(int column)
{
    if (column == ColID)
        return u"ID"_s;
    if (column == ColSortIdx)
        return u"SortIdx"_s;
    if (isTextColumn(column))
        return WageRecord::fieldName(textOf(column));
    if (isAmountColumn(column))
        return WageRecord::fieldName(amountOf(column));
    return column == ColLOGTime ? u"LOGTime"_s : QString();
}

// A case-insensitive linear search over the field names; -1 when no column matches.
int RecordListModel::GetCol(const QString &field)
{
    for (int column = 0; column < ColumnCount; ++column) {
        if (fieldName(column).compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

// When the item set cannot be loaded, the item titles and visibility are left as they were,
// attendance is still applied, and the result is false.
bool RecordListModel::ReadyGrid(const TDM &dm, const QString &month, int printDays)
{
    // The k-th item of each side, in SortIdx order, goes to the k-th column of its group.
    const std::optional<ItemSet> items = loadItemSet(dm, month);
    if (items) {
        for (ItemSide side : kItemSides) {
            const QList<ItemDefinition> rows = items->rows(side);
            const QString group = itemGroupCaption(side) + u'|';
            const int first = firstItemColumn(side);
            bool anyEnabled = false;
            for (int k = 0; k < maxItems(side); ++k) {
                // A column past the set's rows shows no item, whatever the month before showed.
                const bool item = k < rows.size();
                m_titles[first + k] = group + (item ? rows.at(k).gzName : u"工资项目"_s);
                m_visible.set(first + k, item && rows.at(k).enabled());
                anyEnabled = anyEnabled || (item && rows.at(k).enabled());
            }
            // The deduction total shows only if at least one deduction item is enabled. The
            // earnings total keeps its visibility.
            if (side == ItemSide::Deduction)
                m_visible.set(ColKKTotal, anyEnabled);
        }
    }

    const AttendanceMode mode(printDays);
    m_visible.set(ColWorkDays, mode.listsAttendance());
    m_visible.set(ColHourCount, mode.listsHours());
    m_visible.set(ColOneDayMOney, mode.listsAttendance());
    m_titles[ColWorkDays] = mode.listDaysTitle();

    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    return items.has_value();
}

// Print marks are cleared on load. m_loadedPrintMarks records whether any loaded record had one
// set.
bool RecordListModel::load(const TDM &dm, const QString &month, const RecordFilters &filters)
{
    std::optional<QList<WageRecord>> records = loadWageRecords(dm, month, filters);
    if (!records)
        return false;
    m_loadedPrintMarks = false;
    for (WageRecord &record : *records) {
        m_loadedPrintMarks = m_loadedPrintMarks || record.selectStu != 0;
        record.selectStu = 0;
    }

    beginResetModel();
    m_month = month;
    m_records = std::move(*records);
    recordsChanged();
    endResetModel();
    // Departments and names in the order a Chinese reader expects (pinyin).
    sortRows(ColEmpName, Qt::AscendingOrder);
    // Both sorts are stable, so sorting by department after name leaves names in order within each
    // department. Neither sort is stored in m_sort.
    sortRows(ColDepartName, Qt::AscendingOrder);
    return true;
}

void RecordListModel::clear()
{
    beginResetModel();
    m_month.clear();
    m_records.clear();
    recordsChanged();
    endResetModel();
}

// Cells from the daily rate through net pay are redrawn, and their headers too, since the footer
// sums change format with decimals.
void RecordListModel::setShowDecimals(bool showDecimals)
{
    if (m_showDecimals == showDecimals)
        return;
    m_showDecimals = showDecimals;
    if (!m_records.isEmpty())
        Q_EMIT dataChanged(index(0, ColOneDayMOney), index(rowCount() - 1, ColGZTotal), {Qt::DisplayRole});
    Q_EMIT headerDataChanged(Qt::Horizontal, ColOneDayMOney, ColGZTotal);
}

int RecordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int RecordListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// The row number comes from the row's position (row 0 shows 1); it is not stored. Days show two
// decimals, hours one, and other amounts follow the decimals setting. A null amount shows empty.
QString RecordListModel::cellText(const WageRecord &record, int column, int row) const
{
    if (column == ColID)
        return QString::number(record.id);
    if (column == ColSortIdx)
        return QString::number(row + 1);
    if (isTextColumn(column))
        return record.text(textOf(column));
    if (column == ColLOGTime)
        return record.logTime.isValid() ? record.logTime.toString(u"yy-MM-dd hh:mm"_s) : QString();
    const WageRecord::Amount a = amountOf(column);
    if (record.isNull(a))
        return {};
    const double value = record.value(a);
    if (column == ColWorkDays)
        return formatFixed(value, 2);
    if (column == ColHourCount)
        return formatFixed(value, 1);
    return formatAmount(value, m_showDecimals);
}

QVariant RecordListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(m_records.at(index.row()), column, index.row());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(columnAlignment(column));
    default:
        return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_titles.at(section);
    case Qt::ToolTipRole:
        return QString(m_titles.at(section)).replace(u'|', u'\n');
    case FooterTextRole:
        return footerText(section);
    case FooterAlignmentRole:
        return QVariant::fromValue(columnAlignment(section));
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

// The row-number column shows the total label, and the name column shows the record count, for
// example "12条".
QString RecordListModel::footerText(int column) const
{
    if (column == ColSortIdx)
        return u"合计"_s;
    if (column == ColEmpName)
        return QString::number(m_records.size()) + u"条"_s;
    if (!hasSum(column))
        return {};
    // All summed columns are added in one pass over the records and cached. The days sum then
    // shows one decimal, although its cells show two.
    if (!m_sums) {
        // Each record once, every column at a time: a large month's records
        // do not fit the processor's cache.
        std::array<double, ColumnCount> sums{};
        std::vector<std::pair<int, WageRecord::Amount>> summed;
        for (int c = 0; c < ColumnCount; ++c) {
            if (hasSum(c))
                summed.emplace_back(c, amountOf(c));
        }
        for (const WageRecord &r : m_records) {
            for (const auto &[c, amount] : summed)
                sums[std::size_t(c)] += r.value(amount);
        }
        m_sums = sums;
    }
    const double sum = (*m_sums)[std::size_t(column)];
    return column == ColWorkDays ? formatFixed(sum, 1) : formatAmount(sum, m_showDecimals);
}

// row must be a valid row; at() asserts it.
double RecordListModel::amount(int row, int column) const
{
    return m_records.at(row).value(amountOf(column));
}

// A linear search by record ID; -1 when the ID is not in the list.
int RecordListModel::rowOfId(int id) const
{
    for (int row = 0; row < m_records.size(); ++row) {
        if (m_records.at(row).id == id)
            return row;
    }
    return -1;
}

void RecordListModel::sortBy(int column, Qt::SortOrder order)
{
    m_sort = {column, order};
    sortRows(column, order);
}

// A negative column means no sort was chosen, and nothing happens.
void RecordListModel::applySort(Sort sort)
{
    if (sort.column >= 0)
        sortBy(sort.column, sort.order);
}

void RecordListModel::sortRows(int column, Qt::SortOrder order)
{
    // The row-number column has no order of its own, and fewer than two rows need no sort.
    if (column == ColSortIdx || m_records.size() < 2)
        return;
    QList<int> rows(m_records.size());
    std::iota(rows.begin(), rows.end(), 0);
    const bool ascending = order == Qt::AscendingOrder;
    // Compares by key; NULLs come first in ascending order.
    const auto stableSort = [&](auto less) {
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return ascending ? less(a, b) : less(b, a); });
    };

    if (isTextColumn(column)) {
        // Ranks of the distinct texts: a month repeats few departments and names.
        QStringList texts;
        texts.reserve(m_records.size());
        for (const WageRecord &r : std::as_const(m_records))
            texts.append(r.text(textOf(column)));
        // Texts are compared by their collation ranks instead of as strings. For example, a month
        // with 500 rows but 8 departments ranks only those 8 texts.
        const QList<int> ranks = collationRanks(texts);
        texts.clear();
        stableSort([&](int a, int b) { return ranks.at(a) < ranks.at(b); });
    } else if (isAmountColumn(column)) {
        const WageRecord::Amount i = amountOf(column);
        stableSort([&](int a, int b) {
            const WageRecord &x = m_records.at(a), &y = m_records.at(b);
            // A null amount sorts before a non-null one, and two nulls are equal.
            if (x.isNull(i) || y.isNull(i))
                return x.isNull(i) && !y.isNull(i);
            return x.value(i) < y.value(i);
        });
    } else if (column == ColLOGTime) {
        stableSort([&](int a, int b) { return m_records.at(a).logTime < m_records.at(b).logTime; });
    } else {
        // Any other column sorts by record ID.
        stableSort([&](int a, int b) { return m_records.at(a).id < m_records.at(b).id; });
    }

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // rows[i] is the old row now at position i; newRowOf inverts that. For rows = [2,0,1], old row
    // 2 goes to 0, old row 0 to 1 and old row 1 to 2.
    QList<int> newRowOf(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        newRowOf[rows.at(i)] = i;
    permuteInPlace(m_records, rows);
    recordsChanged(); // sums are added in list order
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(newRowOf.at(old.row()), old.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Totals are copied only when the counts match and the list is not empty. Rows are matched by
// position, and a row whose ID differs is skipped.
void RecordListModel::showTotals(const QList<WageRecord> &records)
{
    if (records.size() != m_records.size() || m_records.isEmpty())
        return;
    for (qsizetype row = 0; row < m_records.size(); ++row) {
        if (records.at(row).id != m_records.at(row).id)
            continue;
        for (WageRecord::Amount total : {WageRecord::YFTotal, WageRecord::KKTotal, WageRecord::GZTotal})
            m_records[row].setValue(total, records.at(row).value(total));
    }
    recordsChanged();
    Q_EMIT dataChanged(index(0, ColYFTotal), index(rowCount() - 1, ColGZTotal), {Qt::DisplayRole});
}

// Rows are sorted and de-duplicated first. An empty list succeeds without touching the database.
bool RecordListModel::deleteRows(TDM &dm, QList<int> rows, QString *failure)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return true;
    std::optional<QString> refusal;
    QSqlError removeError;
    const WriteResult deleted = dm.inTransaction([&] {
        // Another user may have closed the month since the list was shown.
        refusal = closedMonthRefusal(dm, m_month);
        if (refusal)
            return false;
        QSqlQuery remove(dm.ADOLocal());
        bool ok = remove.prepare(u"Delete from TGZ where ID=?"_s);
        // The first failed delete stops the loop, and the transaction's result is then false.
        for (int row = 0; ok && row < rows.size(); ++row) {
            remove.addBindValue(m_records.at(rows.at(row)).id);
            ok = remove.exec();
        }
        if (!ok)
            removeError = remove.lastError();
        return ok;
    });
    if (!deleted) {
        // Empty when the cause tells nothing the caller's words do not.
        const WriteResult why = removeError.isValid() ? dm.failedWrite(removeError) : deleted;
        // A closed-month refusal is reported first. Otherwise the delete's own error is described,
        // or nothing when its cause says no more than the caller's words.
        if (failure)
            *failure = refusal ? *refusal : failureReason(why.cause).isEmpty() ? QString() : why.failureText();
        return false;
    }
    // Rows are removed from the highest index down, so the indexes still to be removed stay valid;
    // rows [1,3] remove 3, then 1.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        beginRemoveRows({}, *it, *it);
        m_records.removeAt(*it);
        recordsChanged();
        endRemoveRows();
    }
    // Row numbers below the removed rows changed.
    if (!m_records.isEmpty())
        Q_EMIT dataChanged(index(0, ColSortIdx), index(rowCount() - 1, ColSortIdx), {Qt::DisplayRole});
    return true;
}

// The view gets a copy of the records and, for each column, its field name, title and visibility.
WageListView RecordListModel::listView(int currentRow, const QList<int> &selectedRows) const
{
    WageListView view;
    view.month = m_month;
    view.records = m_records;
    view.columns.reserve(ColumnCount);
    for (int column = 0; column < ColumnCount; ++column)
        view.columns.append({fieldName(column), m_titles.at(column), m_visible.test(column)});
    view.showDecimals = m_showDecimals;
    view.currentRow = currentRow;
    view.selectedRows = selectedRows;
    return view;
}

} // namespace quor
