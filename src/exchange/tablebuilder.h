#pragma once

#include "spreadsheet.h"

namespace quor {

// Collects the cells of one sheet in any order into the rows of a SheetTable.
class TableBuilder
{
public:
    TableBuilder(QString name, qsizetype maxColumns) : m_maxColumns(maxColumns)
    {
        m_table.name = std::move(name);
    }

    void set(qsizetype row, qsizetype column, const QString &text)
    {
        if (text.isEmpty() || row < 0 || column < 0 || column >= m_maxColumns)
            return;
        if (m_table.rows.size() <= row)
            m_table.rows.resize(row + 1);
        QStringList &cells = m_table.rows[row];
        if (cells.size() <= column)
            cells.resize(column + 1);
        cells[column] = text;
    }

    SheetTable take()
    {
        // Cells are only set with text, so the rows already end at their last
        // text; trailing rows without any are dropped.
        while (!m_table.rows.isEmpty() && m_table.rows.last().isEmpty())
            m_table.rows.removeLast();
        return std::move(m_table);
    }

private:
    SheetTable m_table;
    qsizetype m_maxColumns;
};

} // namespace quor
