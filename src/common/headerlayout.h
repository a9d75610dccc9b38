#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace quor {

// Column titles with several levels are written "upper|lower|…", the upper
// level first. A title has one level more than it has "|".
int titleLevelCount(const QString &title);

// A title split into "levels" header rows: each row takes the text up to the
// next "|"; the last part fills every further row, so a one-level title stands
// in all rows and "应发工资|基本工资" gives 应发工资, 基本工资, 基本工资 … .
QStringList titleLevels(const QString &title, int levels);

// The run [first, last] of positions around "index" that share its key: shown
// neighbours with the same key join it, positions not shown are passed over.
// An empty key stands alone.
std::pair<int, int> sharedSpan(int count, int index, const std::function<bool(int)> &shown,
                               const std::function<QString(int)> &key);

// One drawn cell of a multi-row header.
struct HeaderCell
{
    int row = 0;
    int rowSpan = 1;
    int firstColumn = 0;
    int lastColumn = 0;
    QString text;
};

// The cells of a header whose columns have the given levels (one list per
// column, all of the same length) and are shown or not. In each row,
// neighbouring shown columns whose titles agree down to that row share one
// cell; a cell whose text repeats in the rows below it reaches down over them.
// Columns not shown get no cell.
QList<HeaderCell> headerCells(const QList<QStringList> &levels, const QList<bool> &shown);

} // namespace quor
