/*
 * Splits two-level column captions at the first bar, finds columns by field name in any letter
 * case, and turns the list's selection into print marks on the records themselves, so
 * markedRecords can later collect them in list order.
 */
#include "wagelistview.h"

namespace quor {

QString WageListColumn::upperCaption() const
{
    // Only the first bar splits: "a|b|c" gives "a" above and "b|c" below.
    const qsizetype bar = caption.indexOf(u'|');
    return bar < 0 ? QString() : caption.left(bar);
}

QString WageListColumn::lowerCaption() const
{
    const qsizetype bar = caption.indexOf(u'|');
    return bar < 0 ? caption : caption.mid(bar + 1);
}

int WageListView::columnOf(const QString &field) const
{
    for (int column = 0; column < columns.size(); ++column) {
        if (columns.at(column).field.compare(field, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

QList<int> WageListView::markSelection()
{
    QList<int> rows;
    for (int row : std::as_const(selectedRows)) {
        // Out-of-range and repeated rows are dropped; the order of first selection is kept.
        if (row >= 0 && row < records.size() && !rows.contains(row))
            rows.append(row);
    }
    if (rows.isEmpty() && currentRow >= 0 && currentRow < records.size())
        rows.append(currentRow);
    for (WageRecord &record : records)
        record.selectStu = 0;
    for (int row : std::as_const(rows))
        records[row].selectStu = 1;
    return rows;
}

QList<WageRecord> WageListView::markedRecords() const
{
    QList<WageRecord> marked;
    for (const WageRecord &record : records) {
        if (record.selectStu != 0)
            marked.append(record);
    }
    return marked;
}

} // namespace quor
