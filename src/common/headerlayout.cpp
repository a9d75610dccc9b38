/*
 * Splits "|"-separated column titles into header rows and lays those rows out as merged header
 * cells. headerCells reads the per-column level lists and joins neighbouring shown columns row by
 * row through sharedSpan, keyed by each column's title path. It then stretches each cell downward
 * while the same columns keep the same text. A covered grid keeps later rows from drawing a cell
 * again under one that already reaches over them.
 */
#include "headerlayout.h"

#include <algorithm>

namespace quor {

int titleLevelCount(const QString &title)
{
    // Counts bars, not text: "" and "a" both give one level, "a|b|c" gives three.
    return int(title.count(u'|')) + 1;
}

QStringList titleLevels(const QString &title, int levels)
{
    QStringList rows;
    QString rest = title;
    for (int row = 0; row < levels; ++row) {
        const qsizetype bar = rest.indexOf(u'|');
        if (bar < 0) {
            rows.append(rest);
            // rest is left unchanged here, so the last part is appended again for each remaining
            // row.
            continue;
        }
        rows.append(rest.left(bar));
        rest = rest.mid(bar + 1);
    }
    return rows;
}

std::pair<int, int> sharedSpan(int count, int index, const std::function<bool(int)> &shown,
                               const std::function<QString(int)> &key)
{
    int first = index, last = index;
    const QString own = key(index);
    // In headerCells a column whose top text is empty has an empty first-row key, so it never
    // merges in row 0.
    if (own.isEmpty())
        return {first, last};
    // Each walk stops at the first shown neighbour with a different key. Hidden positions inside
    // the run are passed over, so the returned span may include them.
    for (int i = index - 1; i >= 0; --i) {
        if (!shown(i))
            continue;
        if (key(i) != own)
            break;
        first = i;
    }
    for (int i = index + 1; i < count; ++i) {
        if (!shown(i))
            continue;
        if (key(i) != own)
            break;
        last = i;
    }
    return {first, last};
}

QList<HeaderCell> headerCells(const QList<QStringList> &levels, const QList<bool> &shown)
{
    const int columns = int(levels.size());
    int rows = 0;
    // Rows is the longest list, and text() reads missing rows as empty.
    for (const QStringList &l : levels)
        rows = std::max(rows, int(l.size()));
    const auto text = [&](int column, int row) {
        return row < levels.at(column).size() ? levels.at(column).at(row) : QString();
    };
    // A column's key in a row is its title down to that row, so cells of
    // different groups with the same lower text stay apart.
    const auto key = [&](int column, int row) {
        QStringList path;
        for (int r = 0; r <= row; ++r)
            path.append(text(column, r));
        return path.join(u'|');
    };
    const auto isShown = [&](int column) { return column < shown.size() && shown.at(column); };
    const auto spanAt = [&](int column, int row) {
        return sharedSpan(columns, column, isShown, [&](int c) { return key(c, row); });
    };

    // Rows are visited top-down, so a cell reaching down always marks its lower rows before they
    // are visited.
    QList<QList<bool>> covered(rows, QList<bool>(columns, false));
    QList<HeaderCell> cells;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (!isShown(column) || covered[row][column])
                continue;
            const auto [first, last] = spanAt(column, row);
            int span = 1;
            // Reach down while every column of the cell repeats its text and
            // the row below would group the same columns.
            for (int below = row + 1; below < rows; ++below) {
                // For example, columns 0 and 1 titled "A|x" and "A|y" give [0,1] in row 0. In row
                // 1 spanAt(0,1) is [0,0], which differs, so the A cell keeps span 1.
                bool same = spanAt(first, below) == std::pair(first, last);
                for (int c = first; same && c <= last; ++c)
                    same = !isShown(c) || text(c, below) == text(c, row);
                if (!same)
                    break;
                ++span;
            }
            for (int r = row; r < row + span; ++r) {
                for (int c = first; c <= last; ++c)
                    covered[r][c] = true;
            }
            cells.append({row, span, first, last, text(column, row)});
        }
    }
    return cells;
}

} // namespace quor
