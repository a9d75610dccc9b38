#pragma once

#include "data/wagelistview.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QAbstractItemModel;

namespace quor {

class TablePreview;

// One column of a list as it is on screen.
struct GridColumn
{
    QString title;   // levels joined by "|", the upper first
    int width = 0;   // pixels
    int align = 0;   // 0 left, 1 centre, 2 right
    bool visible = true;
    QString footer;  // the footer cell as shown: a fixed text, a sum or a count
};

// A list as it is on screen: its columns and the cells as displayed (formats
// applied), and whether it shows a footer row.
struct GridSnapshot
{
    QList<GridColumn> columns;
    QList<QStringList> rows;
    int rowHeight = 0;
    bool hasFooter = false;
};

// The columns and displayed cells of a model: titles from its horizontal
// header, cells from its display texts, alignment from the first row (left
// when it has none), footers from the footer role when "withFooter".
// "widths" and "hidden" are the view's, by column; missing entries count 0 and
// shown. "rows", when given, takes those rows in that order.
GridSnapshot snapshotOf(const QAbstractItemModel &model, const QList<int> &widths, const QList<bool> &hidden,
                        int rowHeight, bool withFooter, const std::optional<QList<int>> &rows = std::nullopt);

// Widths for a snapshot without a view: the wider of the lower title and the
// widest cell, at 12-pixel text.
void fitColumnWidths(GridSnapshot &grid);

// Fills a preview with a list: the title, each column's width (0 when hidden,
// its cells still filled), alignment and title split into as many header rows
// as the deepest title has levels, the cells of every row, and the footer
// row after the data when the list shows one.
void ReadyData1(TablePreview &preview, const QString &title, const GridSnapshot &grid);

// The number of record-list columns the detail print narrows: GZ1 … GZ30,
// YFTotal, KK1 and KK2.
inline constexpr int kDetailPrintColumns = 33;

// Width of an item column in the detail print: 13 pixels a character of the
// lower title, at least 26; a "合计" column keeps "current".
int detailPrintWidth(const QString &title, int current);

// Applies the detail print widths to the 33 columns from the list's GZ1 on.
void applyDetailPrintWidths(GridSnapshot &grid, const WageListView &list);

// The title of the detail print: the company name and the list heading.
QString detailPrintTitle(const QString &entName, const QString &month);

// The selected-rows print: the shown columns only, the snapshot's rows and
// its footer row when it has one, the list heading in the page header.
void fillSelectedRowsPreview(TablePreview &preview, const GridSnapshot &grid, const QString &heading);

} // namespace quor
