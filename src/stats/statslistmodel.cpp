/*
 * Holds one statistics list for a Qt table view and sorts its rows in memory. Each row keeps its
 * text values and its number values in two separate lists, and slotsOf maps every column to its
 * position in one of them. The model caches that map in m_slots so that cellText, number and the
 * footer sums can find a value by column. setColumns, setRows and close each recompute the footer
 * texts and refresh the header, because the footer row is served as horizontal header data.
 * sortStatsRows turns each key column into one double per row and stable-sorts an index over them.
 */
#include "statslistmodel.h"

#include "common/collation.h"
#include "common/listroles.h"
#include "common/numtext.h"
#include "exchange/listexport.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Numbers the text columns and the number columns separately, in column order; the row number
// column gets -1 because its value comes from the row's position. Example: RowNumber, Text, Text,
// Number, Text give -1, 0, 1, 0, 2.
QList<int> slotsOf(const QList<StatsColumn> &columns)
{
    QList<int> slots;
    int texts = 0;
    int numbers = 0;
    for (const StatsColumn &column : columns) {
        switch (column.kind) {
        case StatsColumn::Text:
            slots.append(texts++);
            break;
        case StatsColumn::Number:
            slots.append(numbers++);
            break;
        case StatsColumn::RowNumber:
            slots.append(-1);
            break;
        }
    }
    return slots;
}

QString statsNumberText(double value)
{
    // NULL, held as NaN, shows as an empty cell; every other number shows with two decimals.
    return std::isnan(value) ? QString() : formatFixed(value, 2);
}

} // namespace

void sortStatsRows(QList<StatsRow> &rows, const QList<StatsColumn> &columns, const QList<int> &keys,
                   Qt::SortOrder order)
{
    // Zero or one row is already in order.
    if (rows.size() < 2)
        return;
    const QList<int> slots = slotsOf(columns);
    // One number per row and key: a text's rank in pinyin order (worked out
    // once per distinct text), a number's value with NULL before every number.
    std::vector<std::vector<double>> values;
    for (int column : keys) {
        // Keys outside the columns, and the row number column, are skipped without error, so a key
        // list may name columns the page lacks.
        if (column < 0 || column >= columns.size() || columns.at(column).kind == StatsColumn::RowNumber)
            continue;
        const int slot = slots.at(column);
        std::vector<double> value(rows.size());
        if (columns.at(column).kind == StatsColumn::Text) {
            QStringList texts;
            texts.reserve(rows.size());
            for (const StatsRow &row : std::as_const(rows))
                texts.append(row.texts.at(slot));
            const QList<int> ranks = collationRanks(texts);
            for (qsizetype i = 0; i < rows.size(); ++i)
                value[i] = ranks.at(i);
        } else {
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const double number = rows.at(i).numbers.at(slot);
                // Every comparison with NaN is false, which would break the strict ordering
                // stable_sort needs. Minus infinity makes NULLs equal to one another, first in
                // ascending order and last in descending order.
                value[i] = std::isnan(number) ? -std::numeric_limits<double>::infinity() : number;
            }
        }
        values.push_back(std::move(value));
    }
    // When every key was skipped, the rows keep their order.
    if (values.empty())
        return;
    const bool ascending = order == Qt::AscendingOrder;
    std::vector<int> index(rows.size());
    for (int i = 0; i < int(index.size()); ++i)
        index[i] = i;
    // Sorting indices keeps each key's values lined up with the rows' old positions. The first key
    // that differs decides; rows equal on every key compare false, so they keep their earlier
    // order.
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
        for (const std::vector<double> &value : values) {
            if (value[a] != value[b])
                return ascending ? value[a] < value[b] : value[b] < value[a];
        }
        return false;
    });
    QList<StatsRow> sorted;
    sorted.reserve(rows.size());
    for (int i : index)
        sorted.append(std::move(rows[i]));
    rows = std::move(sorted);
}

void sortStatsRows(QList<StatsRow> &rows, const QList<StatsColumn> &columns, int column, Qt::SortOrder order)
{
    sortStatsRows(rows, columns, QList<int>{column}, order);
}

StatsListModel::StatsListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void StatsListModel::setColumns(const QList<StatsColumn> &columns)
{
    // Same shape means the same fields and kinds in the same order. Only captions, visibility or
    // footers differ then, so the rows and slots stay valid and the list stays open without a
    // reset.
    const bool sameShape = columns.size() == m_columns.size()
                        && std::equal(columns.cbegin(), columns.cend(), m_columns.cbegin(),
                                      [](const StatsColumn &a, const StatsColumn &b) {
                                          return a.field == b.field && a.kind == b.kind;
                                      });
    if (sameShape) {
        m_columns = columns;
        updateFooters();
        if (!m_columns.isEmpty())
            Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
        return;
    }
    // A different shape would leave the rows out of step with the new slots, so the list is
    // emptied and stays closed until its next query.
    beginResetModel();
    m_columns = columns;
    m_slots = slotsOf(m_columns);
    m_rows.clear();
    m_open = false;
    updateFooters();
    endResetModel();
}

void StatsListModel::setRows(QList<StatsRow> rows)
{
    beginResetModel();
    // Each row's texts and numbers must follow this model's slots; cellText and number index them
    // without checks.
    m_rows = std::move(rows);
    m_open = true;
    updateFooters();
    endResetModel();
    // Sums and counts are header data, so this signal repaints the footer; the statistics window
    // also re-sizes its columns on it.
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

void StatsListModel::close()
{
    beginResetModel();
    m_rows.clear();
    m_open = false;
    updateFooters();
    endResetModel();
    if (!m_columns.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int StatsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatsListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

Qt::Alignment StatsListModel::alignment(const StatsColumn &column)
{
    return column.kind == StatsColumn::Text ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
}

QString StatsListModel::cellText(int row, int column) const
{
    const StatsColumn &c = m_columns.at(column);
    switch (c.kind) {
    case StatsColumn::RowNumber:
        // Numbers follow the current row order, so after a sort they count from 1 again.
        return QString::number(row + 1);
    case StatsColumn::Text:
        return m_rows.at(row).texts.at(m_slots.at(column));
    case StatsColumn::Number:
        return statsNumberText(m_rows.at(row).numbers.at(m_slots.at(column)));
    }
    return {};
}

double StatsListModel::number(int row, int column) const
{
    // Text and row number columns answer NaN, the same as a NULL.
    if (m_columns.at(column).kind != StatsColumn::Number)
        return std::numeric_limits<double>::quiet_NaN();
    return m_rows.at(row).numbers.at(m_slots.at(column));
}

QVariant StatsListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(m_columns.at(index.column())));
    default:
        return {};
    }
}

QVariant StatsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns go to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).title;
    case FooterTextRole:
        return m_footers.value(section);
    case FooterAlignmentRole: {
        const StatsColumn &c = m_columns.at(section);
        // The "合计" caption is centred, a count is right-aligned, and a sum or an empty footer
        // follows its column's alignment.
        return QVariant::fromValue(c.footer == StatsFooter::Total ? Qt::AlignCenter | Qt::AlignVCenter
                                   : c.footer == StatsFooter::Count ? Qt::AlignRight | Qt::AlignVCenter
                                                                    : alignment(c));
    }
    default:
        return QAbstractTableModel::headerData(section, orientation, role);
    }
}

QString StatsListModel::footerText(int column) const
{
    return m_footers.value(column);
}

void StatsListModel::updateFooters()
{
    // Sums are kept rather than added up at every repaint of a long list; one
    // pass over the rows adds every column.
    std::vector<double> sums;
    // A closed list has no sums: counts and sums stay blank, but a Total caption still shows.
    if (m_open) {
        for (const StatsRow &row : std::as_const(m_rows)) {
            // The sums grow to the longest row's number list, so a row with more numbers than
            // earlier rows never indexes past the end.
            sums.resize(std::max(sums.size(), std::size_t(row.numbers.size())), 0.0);
            for (qsizetype i = 0; i < row.numbers.size(); ++i) {
                const double value = row.numbers.at(i);
                // NULLs add nothing, so a column of only NULLs sums to 0.00.
                if (!std::isnan(value))
                    sums[i] += value;
            }
        }
    }
    m_footers.clear();
    for (int column = 0; column < m_columns.size(); ++column) {
        QString text;
        switch (m_columns.at(column).footer) {
        case StatsFooter::None:
            break;
        case StatsFooter::Total:
            text = u"合计"_s;
            break;
        case StatsFooter::Count:
            if (m_open)
                text = QString::number(m_rows.size());
            break;
        case StatsFooter::Sum:
            if (m_open && m_columns.at(column).kind == StatsColumn::Number) {
                const std::size_t slot = std::size_t(m_slots.at(column));
                // A slot beyond the sums, as in an open list with no rows, shows 0.00; such a
                // list's count shows 0.
                text = formatFixed(slot < sums.size() ? sums.at(slot) : 0.0, 2);
            }
            break;
        }
        m_footers.append(text);
    }
}

void StatsListModel::sortBy(int column, Qt::SortOrder order)
{
    // A closed list has no rows to sort.
    if (!m_open)
        return;
    // A layout change rather than a reset keeps the list open and its columns as they are, while
    // views redraw the rows in their new order.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    sortStatsRows(m_rows, m_columns, column, order);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

ExportList StatsListModel::exportList() const
{
    ExportList list;
    for (const StatsColumn &column : m_columns)
        list.columns.append({column.title, column.field, column.visible, {}});
    list.rows.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        QVariantList values;
        values.reserve(m_columns.size());
        for (int column = 0; column < m_columns.size(); ++column) {
            const StatsColumn &c = m_columns.at(column);
            if (c.kind == StatsColumn::RowNumber) {
                // The row number goes out as an integer counting from 1, in the current order.
                values.append(row + 1);
            } else if (c.kind == StatsColumn::Text) {
                values.append(cellText(row, column));
            } else {
                // As shown, to the cent: a sum of many stored amounts carries binary noise (97582.81999999998).
                const double value = number(row, column);
                // A NULL goes out as an empty QVariant, so its cell stays blank rather than
                // showing zero.
                values.append(std::isnan(value) ? QVariant() : QVariant(formatFixed(value, 2).toDouble()));
            }
        }
        list.rows.append(values);
    }
    return list;
}

} // namespace quor
