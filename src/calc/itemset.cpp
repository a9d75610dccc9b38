/*
 * Each ItemDefinitionModel keeps two copies of its rows: the edited list and a snapshot of what
 * was loaded or last stored. setItems resets both copies, setItem and setTax change only the
 * edited list, and changedItems compares the two row by row. ItemDefinitionSet fills both sides
 * from loadItemSet, switching to the base set's rows when the month has no earning rows of its
 * own. save writes each changed row through saveModel inside one transaction that first checks
 * that the month is still open. Only after that transaction succeeds does acceptChanges copy the
 * edits into the snapshots, so a failed save leaves every edit pending.
 */
#include "itemset.h"

#include "data/datamodule.h"
#include "data/monthclose.h"
#include "data/monthkey.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString enabledText(int showStu)
{
    // ShowStu 0 alone means enabled; any other value is shown as disabled.
    return showStu == 0 ? u"启用"_s : u"禁用"_s;
}

ItemDefinitionModel::ItemDefinitionModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ItemDefinitionModel::setItems(const QList<ItemDefinition> &items)
{
    // Both copies are replaced inside one reset, so views fetch the rows again and changedItems is
    // empty right afterwards.
    beginResetModel();
    m_items = items;
    m_stored = items;
    endResetModel();
}

bool ItemDefinitionModel::setItem(int row, const QString &name, const QString &formula, int enabledIndex)
{
    if (row < 0 || row >= m_items.size())
        return false;
    ItemDefinition &item = m_items[row];
    item.gzName = name;
    // The same formula text keeps a NULL column NULL.
    if (formula != item.calcStr)
        item.calcStr = formula;
    // A ShowStu other than 0 or 1 survives an unchanged index, so an untouched row does not count
    // as edited; a changed non-zero index becomes 1.
    if (enabledIndex != item.enabledIndex())
        item.showStu = enabledIndex == 0 ? 0 : 1;
    // The whole row is signalled because the name, formula and enabled text may all have changed.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

bool ItemDefinitionModel::setTax(int row, int taxStu, const QString &declareColumn)
{
    if (row < 0 || row >= m_items.size())
        return false;
    ItemDefinition &item = m_items[row];
    // A deduction is never a bonus; only deductions feed a declaration column.
    item.taxStu = item.side() == ItemSide::Deduction && taxStu == int(ItemTax::Bonus) ? 0 : taxStu;
    // For an earning the declareColumn argument is ignored and the row keeps its value.
    if (item.side() == ItemSide::Deduction)
        item.declareColumn = declareColumn;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

QList<ItemDefinition> ItemDefinitionModel::changedItems() const
{
    QList<ItemDefinition> changed;
    // Rows are paired by index; setItem and setTax never add rows, so both lists keep the length
    // setItems gave them.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (!(m_items.at(i) == m_stored.at(i)))
            changed.append(m_items.at(i));
    }
    return changed;
}

int ItemDefinitionModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

int ItemDefinitionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemDefinitionModel::data(const QModelIndex &index, int role) const
{
    // An invalid or out-of-range index gets an empty variant for every role.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ItemDefinition &item = m_items.at(index.row());
    if (role == Qt::TextAlignmentRole) {
        if (index.column() == SortIdxColumn || index.column() == ShowStuColumn || index.column() == TaxStuColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Long formulas are cut off in the grid; the tip shows them whole.
    if (role == Qt::ToolTipRole && index.column() == CalcStrColumn && !item.calcStr.trimmed().isEmpty())
        return item.calcStr;
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case SortIdxColumn:
        return item.sortIdx;
    case NameColumn:
        return item.gzName;
    case ShowStuColumn:
        return enabledText(item.showStu);
    case CalcStrColumn:
        return item.calcStr;
    case TaxStuColumn:
        return itemTaxText(item.taxStu);
    case IdColumn:
        return item.id;
    case FieldColumn:
        return item.gzField1;
    case TypeColumn:
        return item.gzType;
    default:
        return {};
    }
}

QVariant ItemDefinitionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The titles follow the Column enum order; a section past the list gets an empty string from
    // value().
    static const QStringList titles = {u"序号"_s, u"工资项目名称"_s, u"是否启用"_s, u"计算公式"_s, u"计税方式"_s, u"ID"_s, u"GZField1"_s, u"GZType"_s};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

ItemDefinitionSet::ItemDefinitionSet(TDM &dm)
    : m_dm(dm)
{
}

bool ItemDefinitionSet::load(const QString &month)
{
    const std::optional<ItemSet> set = loadItemSet(m_dm, month);
    const bool own = set && set->hasOwnRows(ItemSide::Earning);
    // After a fall-back the base key is kept, so save checks the closed state of the set actually
    // loaded; a failed load keeps the requested month.
    m_month = set && !own ? baseMonthKey() : month;
    for (ItemSide side : kItemSides)
        model(side).setItems(!set ? QList<ItemDefinition>() : own ? set->monthRows(side) : set->baseRows(side));
    return set.has_value();
}

bool ItemDefinitionSet::saveModel(const ItemDefinitionModel &model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const ItemDefinition &item = model.item(row);
        const ItemDefinition &stored = model.storedItem(row);
        if (item == stored)
            continue;
        // Only the columns the user changed, as a batch update of the edited fields would.
        QStringList assignments;
        QVariantList values;
        if (item.gzName != stored.gzName) {
            assignments.append(u"GZName=?"_s);
            values.append(item.gzName);
        }
        if (item.showStu != stored.showStu) {
            assignments.append(u"ShowStu=?"_s);
            values.append(item.showStu);
        }
        if (item.calcStr != stored.calcStr) {
            assignments.append(u"CalcStr=?"_s);
            // A cleared formula is stored as NULL, like the rows the program creates.
            values.append(item.calcStr.isEmpty() ? QVariant() : QVariant(item.calcStr));
        }
        if (item.taxStu != stored.taxStu) {
            assignments.append(u"TaxStu=?"_s);
            values.append(item.taxStu);
        }
        if (item.declareColumn != stored.declareColumn) {
            assignments.append(u"DeclareCol=?"_s);
            values.append(item.declareColumn);
        }
        // Rows that differ only in fields not compared above write nothing.
        if (assignments.isEmpty())
            continue;
        // The ID fills the final placeholder of the where clause.
        values.append(item.id);
        // A row deleted meanwhile would otherwise lose the edit without a word.
        const WriteResult updated =
            m_dm.ExecSQL(u"Update TGZSet Set "_s + assignments.join(u", "_s) + u" where ID=?"_s, values);
        // Any result other than exactly one affected row fails the whole save, so an edit to a
        // deleted row is never lost silently.
        if (!updated || updated.rowsAffected != 1)
            return false;
    }
    return true;
}

bool ItemDefinitionSet::save()
{
    if (!m_dm.isOpen())
        return false;
    // Nothing edited succeeds without opening a transaction.
    if (!isModified())
        return true;
    // The items of a closed month name and sum what was paid; read under the
    // write lock, so a month another user closes meanwhile is refused.
    if (!m_dm.inTransaction([this] {
            // Short-circuited in order: the closed check first, then earnings, then deductions;
            // any false fails the transaction.
            return !isMonthClosed(m_dm, m_month) && saveModel(m_earnings) && saveModel(m_deductions);
        }))
        return false;
    // The snapshots move only after the commit, so the next changedItems compares against what the
    // database now holds.
    m_earnings.acceptChanges();
    m_deductions.acceptChanges();
    return true;
}

} // namespace quor
