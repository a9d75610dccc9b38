/*
 * Holds the wage months read from TGZMonth, highest ID first, as a two-column table: a running row
 * number and the month key, with a lock decoration and a tooltip on closed months. load() replaces
 * the whole list under a model reset. appendMonth, renameMonth, setClosed and removeMonth change
 * single rows with the matching model signals, so views stay in step without another read. rowOf
 * looks up a row by its key.
 */
#include "monthlistmodel.h"

#include "data/datamodule.h"
#include "data/monthkey.h"

#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

MonthListModel::MonthListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

bool MonthListModel::load(const TDM &dm)
{
    // The reset brackets the whole read; on a closed database the list ends empty and false is
    // returned.
    beginResetModel();
    m_months.clear();
    bool ok = false;
    if (dm.isOpen()) {
        QSqlQuery query(dm.ADOLocal());
        readForward(query);
        // Every column: a database not yet updated has no JZStu, and its months are open.
        ok = query.exec(u"select * from  TGZMonth Order by ID Desc"_s);
        // indexOf gives -1 when the column is absent, and then every month reads as open.
        const int closedColumn = query.record().indexOf(u"JZStu"_s);
        while (ok && query.next()) {
            m_months.append({query.value(u"ID"_s).toInt(), valueText(query.value(u"GZMonth"_s)),
                             closedColumn >= 0 && query.value(closedColumn).toInt() != 0});
        }
        // A query that fails partway leaves no partial list behind.
        if (!ok)
            m_months.clear();
    }
    endResetModel();
    return ok;
}

int MonthListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_months.size());
}

int MonthListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MonthListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (role == Qt::DisplayRole) {
        if (index.column() == NumberColumn)
            return index.row() + 1;
        return m_months.at(index.row()).key;
    }
    if (role == Qt::TextAlignmentRole && index.column() == NumberColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    // Both the decoration and the tooltip appear only on the month column of a closed month.
    if (index.column() == MonthColumn && m_months.at(index.row()).closed) {
        if (role == Qt::DecorationRole)
            return m_closedIcon;
        if (role == Qt::ToolTipRole)
            return u"已结账"_s;
    }
    return {};
}

QVariant MonthListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList titles = {u"编号"_s, u"发放月度"_s};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void MonthListModel::appendMonth(const Month &month)
{
    // The new row goes after the last one: with 3 rows, first and last are both 3.
    beginInsertRows({}, rowCount(), rowCount());
    m_months.append(month);
    endInsertRows();
}

void MonthListModel::renameMonth(int row, const QString &key)
{
    // Callers pass a row in range; only the month cell changes, so only it is signalled.
    m_months[row].key = key;
    Q_EMIT dataChanged(index(row, MonthColumn), index(row, MonthColumn));
}

void MonthListModel::setClosed(int row, bool closed)
{
    m_months[row].closed = closed;
    Q_EMIT dataChanged(index(row, MonthColumn), index(row, MonthColumn));
}

void MonthListModel::removeMonth(int row)
{
    beginRemoveRows({}, row, row);
    m_months.removeAt(row);
    endRemoveRows();
    // Row numbers after the removed row changed.
    if (row < rowCount())
        Q_EMIT dataChanged(index(row, NumberColumn), index(rowCount() - 1, NumberColumn));
}

int MonthListModel::rowOf(const QString &key) const
{
    for (int row = 0; row < m_months.size(); ++row) {
        // The first matching row wins.
        if (sameMonthKey(m_months.at(row).key, key))
            return row;
    }
    return -1;
}

} // namespace quor
