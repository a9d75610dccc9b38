#pragma once

#include "statsquery.h"

#include <QAbstractTableModel>

namespace quor {

struct ExportList;

// Stable sort of statistics rows by one column: texts in pinyin order, numbers
// by value with NULLs first in ascending order. The row number column does not sort.
void sortStatsRows(QList<StatsRow> &rows, const QList<StatsColumn> &columns, int column, Qt::SortOrder order);
// The same by several columns at once, the first deciding first, as if sorted
// by each in turn from the last.
void sortStatsRows(QList<StatsRow> &rows, const QList<StatsColumn> &columns, const QList<int> &keys,
                   Qt::SortOrder order);

// One statistics list: its columns, its rows once its query has run (the list
// is "open"), the row numbers, the footer row and the in-memory sort.
// Numbers, sums and counts show with two decimals, sums and counts as the
// footer's header data (FooterTextRole).
class StatsListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit StatsListModel(QObject *parent = nullptr);

    void setColumns(const QList<StatsColumn> &columns);
    const QList<StatsColumn> &columns() const { return m_columns; }
    const StatsColumn &column(int column) const { return m_columns.at(column); }

    // Shows the rows of a query; the list is open afterwards.
    void setRows(QList<StatsRow> rows);
    // Empties the list and closes it.
    void close();
    bool isOpen() const { return m_open; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    QString cellText(int row, int column) const;
    // A number cell; NaN for NULL or a column that holds no number.
    double number(int row, int column) const;
    QString footerText(int column) const;
    static Qt::Alignment alignment(const StatsColumn &column);

    void sortBy(int column, Qt::SortOrder order);

    // The list for a spreadsheet: the columns with their captions and
    // visibility, and each row's values (numbers as numbers).
    ExportList exportList() const;

private:
    void updateFooters();

    QList<StatsColumn> m_columns;
    QList<int> m_slots; // per column, its index in a row's texts or numbers
    QList<StatsRow> m_rows;
    QStringList m_footers;
    bool m_open = false;
};

} // namespace quor
