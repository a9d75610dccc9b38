#pragma once

#include "spreadsheet.h"

#include <atomic>

namespace quor {

// Cells shared by the threads that read pieces of one sheet. Each draws them
// in lots, so that together they never hold more than one reader would.
class CellPool
{
public:
    explicit CellPool(qint64 cells) : m_left(cells) {}

    // At least "need" cells, up to "lot"; 0 when fewer than "need" are left,
    // and the pool is dry from then on.
    qint64 draw(qint64 need, qint64 lot)
    {
        qint64 left = m_left.load(std::memory_order_relaxed);
        for (;;) {
            if (left < need) {
                m_dry.store(true, std::memory_order_relaxed);
                return 0;
            }
            const qint64 take = std::min(std::max(need, lot), left);
            if (m_left.compare_exchange_weak(left, left - take, std::memory_order_relaxed))
                return take;
        }
    }
    bool dry() const { return m_dry.load(std::memory_order_relaxed); }
    qint64 left() const { return m_left.load(std::memory_order_relaxed); }

private:
    std::atomic<qint64> m_left;
    std::atomic<bool> m_dry{false};
};

// What is left of a workbook's limits while it is read.
struct ReadBudget
{
    qint64 cells = kMaxWorkbookCells;
    qint64 bytes = kMaxWorkbookBytes;
    // Set from another thread to stop the reading: nothing more is granted.
    const StopFlag *stop = nullptr;
    // Where more cells come from once "cells" is spent (a piece of a sheet).
    CellPool *pool = nullptr;

    bool stopped() const { return stop && stop->requested(); }
    // False (and nothing taken) when that much is more than is left.
    bool takeBytes(qint64 n)
    {
        if (n < 0 || n > bytes || stopped())
            return false;
        bytes -= n;
        return true;
    }
    bool takeCells(qint64 n)
    {
        if (n < 0 || stopped())
            return false;
        if (n > cells) {
            // A lot at a time: threads do not meet on the pool for every cell.
            const qint64 drawn = pool ? pool->draw(n - cells, 4096) : 0;
            if (drawn == 0)
                return false;
            cells += drawn;
        }
        cells -= n;
        return true;
    }
};

// A workbook with its index read: sheets are read on request, each from a
// copy of the budget the index left.
class WorkbookSource
{
public:
    virtual ~WorkbookSource() = default;
    virtual QStringList sheetNames() const = 0;
    virtual std::optional<SheetTable> readSheet(qsizetype index, ReadBudget &budget, QString *error) const = 0;

    ReadBudget left;
};

// Collects the cells of one sheet in any order; a later cell at the same place
// replaces an earlier one. Each cell with text is taken from the budget.
class TableBuilder
{
public:
    TableBuilder(QString name, qsizetype maxColumns, ReadBudget &budget)
        : m_name(std::move(name)), m_maxColumns(maxColumns), m_budget(budget)
    {
    }

    // "number" is the value of a number cell whose text writes it plainly.
    void set(qsizetype row, qsizetype column, QString text, std::optional<double> number = std::nullopt)
    {
        if (m_overflowed || text.isEmpty() || row < 0 || column < 0 || column >= m_maxColumns)
            return;
        if (!m_budget.takeCells(1)) {
            m_overflowed = true;
            return;
        }
        if (!m_cells.isEmpty()) {
            const SheetCell &last = m_cells.last();
            m_sorted = m_sorted && (last.row < row || (last.row == row && last.column < column));
        }
        m_cells.append(SheetCell{row, column, std::move(text), number});
    }

    // A formula cell that holds no computed value.
    void markUncomputed(qsizetype row, qsizetype column)
    {
        if (row >= 0 && column >= 0 && column < m_maxColumns && m_budget.takeCells(1))
            m_uncomputed.append(SheetCell{row, column, QString(), std::nullopt});
    }

    // Whether the workbook holds more cells than it may; the reader stops then.
    bool overflowed() const { return m_overflowed; }

    // The cells of a piece read after everything set here, as if they had
    // been set here in their order (the piece has taken them from the budget).
    void append(TableBuilder &&piece)
    {
        if (!piece.m_cells.isEmpty()) {
            const SheetCell &first = piece.m_cells.first();
            m_sorted = m_sorted && piece.m_sorted
                && (m_cells.isEmpty() || m_cells.last().row < first.row
                    || (m_cells.last().row == first.row && m_cells.last().column < first.column));
            if (m_cells.isEmpty())
                m_cells = std::move(piece.m_cells);
            else
                m_cells.append(std::move(piece.m_cells));
        }
        m_uncomputed.append(std::move(piece.m_uncomputed));
        m_overflowed = m_overflowed || piece.m_overflowed;
    }

    SheetTable take()
    {
        if (!m_sorted) {
            std::stable_sort(m_cells.begin(), m_cells.end(), [](const SheetCell &a, const SheetCell &b) {
                return a.row != b.row ? a.row < b.row : a.column < b.column;
            });
            // The last of the cells at one place wins, as it would in a grid.
            QList<SheetCell> unique;
            unique.reserve(m_cells.size());
            for (SheetCell &cell : m_cells) {
                if (!unique.isEmpty() && unique.last().row == cell.row && unique.last().column == cell.column)
                    unique.last() = std::move(cell);
                else
                    unique.append(std::move(cell));
            }
            m_cells = std::move(unique);
        }
        SheetTable table = SheetTable::fromSortedCells(std::move(m_name), std::move(m_cells));
        table.uncomputedFormulas = std::move(m_uncomputed);
        return table;
    }

private:
    QString m_name;
    qsizetype m_maxColumns;
    ReadBudget &m_budget;
    QList<SheetCell> m_cells;
    QList<SheetCell> m_uncomputed;
    bool m_sorted = true;
    bool m_overflowed = false;
};

} // namespace quor
