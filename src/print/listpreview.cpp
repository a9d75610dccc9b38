/*
 * Turns a list model into a GridSnapshot of column titles, widths, alignment codes, footer texts
 * and displayed cell strings, then fills a TablePreview from such a snapshot. Widths come either
 * from the view or, through fitColumnWidths, from measured text; the detail print narrows its item
 * columns before the fill. The preview is filled in a fixed sequence: shape first (type, row
 * height, counts), then each column's width and title, then the header row count once the deepest
 * title is known, then the cells. Titles carry their levels separated by '|', and only the part
 * after the first bar is measured.
 */
#include "listpreview.h"

#include "tablepreview.h"

#include "common/headerlayout.h"
#include "common/listroles.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Maps a Qt alignment to the preview's code: 0 when AlignLeft is set or no horizontal flag is, 1
// for AlignHCenter, and 2 for anything else, AlignRight and AlignJustify among them. AlignLeft
// wins over a combined centre flag. The role may hold a Qt::Alignment or a plain int, so both
// forms are read.
int alignCode(const QVariant &value)
{
    const Qt::Alignment align = value.metaType() == QMetaType::fromType<Qt::Alignment>()
                                    ? value.value<Qt::Alignment>()
                                    : Qt::Alignment(value.toInt());
    if (align & Qt::AlignLeft || !(align & Qt::AlignHorizontal_Mask))
        return 0;
    return align & Qt::AlignHCenter ? 1 : 2;
}

// Text after the first '|': for "A|B|C" that is "B|C". A title without a bar is returned whole.
QString lowerTitle(const QString &title)
{
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? title : title.mid(bar + 1);
}

} // namespace

GridSnapshot snapshotOf(const QAbstractItemModel &model, const QList<int> &widths, const QList<bool> &hidden,
                        int rowHeight, bool withFooter, const std::optional<QList<int>> &rows)
{
    GridSnapshot grid;
    grid.rowHeight = rowHeight;
    grid.hasFooter = withFooter;
    const int columns = model.columnCount();
    // Rows come either in the caller's order, which may skip or repeat rows, or as every model row
    // in order.
    QList<int> order;
    if (rows) {
        order = *rows;
    } else {
        for (int row = 0; row < model.rowCount(); ++row)
            order.append(row);
    }
    for (int column = 0; column < columns; ++column) {
        GridColumn c;
        c.title = model.headerData(column, Qt::Horizontal).toString();
        c.width = widths.value(column);
        c.visible = !hidden.value(column, false);
        // Alignment is read from the model's first row, not from the first row of "order", so a
        // column gets the same code whichever rows are printed. An empty model leaves every column
        // left-aligned.
        c.align = model.rowCount() > 0 ? alignCode(model.index(0, column).data(Qt::TextAlignmentRole)) : 0;
        if (withFooter)
            c.footer = model.headerData(column, Qt::Horizontal, FooterTextRole).toString();
        grid.columns.append(c);
    }
    for (int row : std::as_const(order)) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells.append(model.index(row, column).data().toString());
        grid.rows.append(cells);
    }
    return grid;
}

void fitColumnWidths(GridSnapshot &grid)
{
    // A fixed 12-pixel font rather than the application font, so the measured widths do not follow
    // the user's font settings.
    QFont font;
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s});
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    for (int column = 0; column < grid.columns.size(); ++column) {
        GridColumn &c = grid.columns[column];
        int width = metrics.horizontalAdvance(lowerTitle(c.title));
        for (const QStringList &row : std::as_const(grid.rows))
            width = std::max(width, metrics.horizontalAdvance(row.value(column)));
        width = std::max(width, metrics.horizontalAdvance(c.footer));
        // Adds 12 pixels of padding to the widest text: a column whose widest cell measures 60
        // gets 72.
        c.width = width + 12;
    }
    // A height set by the caller is kept. Only a missing one is derived from the font, 6 pixels
    // above its line height.
    if (grid.rowHeight <= 0)
        grid.rowHeight = metrics.height() + 6;
}

void ReadyData1(TablePreview &preview, const QString &title, const GridSnapshot &grid)
{
    const int columns = int(grid.columns.size());
    preview.setPPrintType(1);
    preview.setPRowHeight(grid.rowHeight > 0 ? grid.rowHeight : 16);
    preview.setPCaption(title);
    preview.setPColCount(columns);
    // The header count starts at one while the whole titles go into row 0 and the depth is
    // gathered. It is reset to the deepest level further down, and every header row is rewritten.
    preview.setPHeaderRowCount(1);
    preview.setPDataRowCount(int(grid.rows.size()));
    preview.setPCountRowCount(0);

    int levels = 1;
    for (int i = 0; i < columns; ++i) {
        const GridColumn &c = grid.columns.at(i);
        preview.PutColWidth(i, c.width);
        preview.PutTitleCell(i, 0, c.title);
        levels = std::max(levels, titleLevelCount(c.title));
        preview.PutColAlign(i, c.align);
        // A hidden column keeps its cells but gets width 0. The 0 is set after the real width, so
        // it is the value that remains.
        if (!c.visible)
            preview.PutColWidth(i, 0);
    }
    preview.setPHeaderRowCount(levels);
    // Every header row of every column is rewritten, row 0 included. titleLevels must yield at
    // least "levels" entries, since rows.at(j) is read for each one.
    for (int i = 0; i < columns; ++i) {
        const QStringList rows = titleLevels(grid.columns.at(i).title, levels);
        for (int j = 0; j < levels; ++j)
            preview.PutTitleCell(i, j, rows.at(j));
    }
    preview.setPShowCount(false);

    for (int r = 0; r < grid.rows.size(); ++r) {
        for (int i = 0; i < columns; ++i)
            preview.PutDataCell(i, r, grid.rows.at(r).value(i));
    }
    // The footer goes into the row index just past the last data row: with 5 rows, row 5.
    if (grid.hasFooter) {
        const int r = int(grid.rows.size());
        for (int i = 0; i < columns; ++i)
            preview.PutDataCell(i, r, grid.columns.at(i).footer);
    }
}

// Example: a lower title "Item" of 4 characters gives 52; a single character gives 13, which is
// raised to 26. A "合计" title keeps "current", but is still raised to 26 when narrower.
int detailPrintWidth(const QString &title, int current)
{
    const QString lower = lowerTitle(title);
    const int width = lower == u"合计"_s ? current : int(lower.size()) * 13;
    return std::max(width, 26);
}

void applyDetailPrintWidths(GridSnapshot &grid, const WageListView &list)
{
    // GZ1's position in the list is used as a snapshot column index, so the snapshot must share
    // the list's column order. Without GZ1, nothing changes.
    const int first = list.columnOf(u"GZ1"_s);
    if (first < 0)
        return;
    // The range is cut at the snapshot's end: GZ1 at 10 in a 30-column grid changes columns 10 to
    // 29 only.
    const int end = std::min<int>(first + kDetailPrintColumns, int(grid.columns.size()));
    for (int column = first; column < end; ++column) {
        GridColumn &c = grid.columns[column];
        c.width = detailPrintWidth(c.title, c.width);
    }
}

QString detailPrintTitle(const QString &entName, const QString &month)
{
    return entName + u"月度["_s + month + u"]工资发放明细表"_s;
}

void fillSelectedRowsPreview(TablePreview &preview, const GridSnapshot &grid, const QString &heading)
{
    // The copy keeps rowHeight and hasFooter. Columns and cells are rebuilt from the visible
    // columns only, so hidden ones are left out entirely here instead of getting width 0.
    GridSnapshot shown = grid;
    shown.columns.clear();
    shown.rows = QList<QStringList>(grid.rows.size());
    for (int column = 0; column < grid.columns.size(); ++column) {
        if (!grid.columns.at(column).visible)
            continue;
        shown.columns.append(grid.columns.at(column));
        for (int row = 0; row < grid.rows.size(); ++row)
            shown.rows[row].append(grid.rows.at(row).value(column));
    }
    // No caption is passed; the heading goes into the page header instead, set after the fill.
    ReadyData1(preview, QString(), shown);
    preview.setPageHeader(heading);
}

} // namespace quor
