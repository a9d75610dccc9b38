/*
 * Lays the cells of a TablePreview out on paper and paints them. TablePreview grows its per-column
 * widths, alignments and titles, and its per-row cell lists, as cells are put, and reads any cell
 * it never stored as empty. TablePages measures the printed widths once from the cell texts and
 * picks a layout. Its constructor then fixes a scale, splits the shown columns into bands and the
 * rows into blocks, and makes one page for each block and band. paintPage draws one page in table
 * pixels scaled to the device; print and writePdf run paintPage over a paged device, and the page
 * split does not follow cells put after construction.
 */
#include "tablepreview.h"

#include "pdftext.h"

#include "common/headerlayout.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Table pixels per inch: a paint rectangle measured in inches times this is its size in table
// pixels at scale 1, so a 7.48-inch portrait A4 width is about 718 pixels.
constexpr qreal kScreenDpi = 96;
constexpr int kSmallPixels = 11;   // 8 points
constexpr int kCaptionPixels = 19; // 14 points
// Height of the page header and footer lines; kCaptionBlock is the caption's height including the
// gap under it, and kCellPadding is the space on each side of a cell's text.
constexpr qreal kSmallLine = 16;
constexpr qreal kCaptionBlock = 32;
constexpr qreal kCellPadding = 2;

// Sizes are in pixels rather than points so that text follows the painter's table-pixel scaling
// like the grid does; the families are tried in the order given.
QFont pixelFont(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s});
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Draws a text into a cell: wrapped onto a second line and then set smaller
// when it does not fit, never cut.
void drawCellText(QPainter &painter, const QRectF &cell, const QString &text, Qt::Alignment align)
{
    if (text.isEmpty())
        return;
    // The padding is taken only at the sides, so a cell 4 pixels wide or narrower has no room left
    // and stays blank.
    const QRectF inner = cell.adjusted(kCellPadding, 0, -kCellPadding, 0);
    if (inner.width() <= 0)
        return;
    drawFittedText(painter, inner, align, text);
}

// AlignLeft and AlignCenter map as named; AlignRight and any unknown value right-align.
Qt::Alignment alignmentOf(int align)
{
    switch (align) {
    case TablePreview::AlignLeft:
        return Qt::AlignLeft;
    case TablePreview::AlignCenter:
        return Qt::AlignHCenter;
    default:
        return Qt::AlignRight;
    }
}

int cellPixels(const TablePreview &table)
{
    // Text size follows the row height, 4 pixels less and held within 6..12: the default row of 16
    // gives 12, a 14-pixel row gives 10, and a 9-pixel row gives 6.
    return std::clamp(table.pRowHeight() - 4, 6, 12);
}

// The widths the pages draw: a shown column keeps its width unless its own title
// line, a value or its footer needs more, so that amounts stay legible on paper.
QList<int> printedWidths(const TablePreview &table)
{
    // The same fonts paintPage uses, so the measured widths match what is drawn.
    const QFontMetricsF normal(pixelFont(cellPixels(table)));
    const QFontMetricsF bold(pixelFont(cellPixels(table), true));
    // Only the lowest title row is measured; the rows above it are not.
    const int lastTitleRow = table.pHeaderRowCount() - 1;
    QList<int> widths(table.pColCount());
    for (int column = 0; column < table.pColCount(); ++column) {
        const int given = table.colWidth(column);
        // A width of 0 marks a hidden column, and it stays 0 in the result so the pages leave it
        // out.
        if (given <= 0)
            continue;
        qreal needed = bold.horizontalAdvance(table.titleCell(column, lastTitleRow));
        for (int row = 0; row < table.rowCount(); ++row) {
            // Rows from pDataRowCount on are the footer, drawn bold, so they are measured bold.
            const QFontMetricsF &metrics = row < table.pDataRowCount() ? normal : bold;
            needed = std::max(needed, metrics.horizontalAdvance(table.dataCell(column, row)));
        }
        // The text plus both paddings and one more pixel, rounded up: a widest text of 57.3 needs
        // ceil(62.3) = 63, which wins over a given width of 60.
        widths[column] = std::max(given, int(std::ceil(needed + 2 * kCellPadding + 1)));
    }
    return widths;
}

} // namespace

void TablePreview::setPColCount(int count)
{
    // A negative count becomes 0; growing fills with zero widths and alignments and empty title
    // lists, and data rows are only widened when a cell is put into them.
    count = std::max(0, count);
    m_widths.resize(count);
    m_aligns.resize(count);
    m_titles.resize(count);
}

void TablePreview::PutColWidth(int column, int width)
{
    if (column >= 0 && column < pColCount())
        m_widths[column] = std::max(0, width);
}

void TablePreview::PutColAlign(int column, int align)
{
    if (column >= 0 && column < pColCount())
        m_aligns[column] = align;
}

void TablePreview::PutTitleCell(int column, int row, const QString &text)
{
    if (column < 0 || column >= pColCount() || row < 0)
        return;
    QStringList &cells = m_titles[column];
    // A column's title list grows to the row put, and any skipped row reads as empty.
    if (cells.size() <= row)
        cells.resize(row + 1);
    cells[row] = text;
}

void TablePreview::PutDataCell(int column, int row, const QString &text)
{
    if (column < 0 || column >= pColCount() || row < 0)
        return;
    if (m_rows.size() <= row)
        m_rows.resize(row + 1);
    QStringList &cells = m_rows[row];
    // Each row that receives a cell is padded to the current column count.
    if (cells.size() < pColCount())
        cells.resize(pColCount());
    cells[column] = text;
}

QString TablePreview::titleCell(int column, int row) const
{
    return m_titles.value(column).value(row);
}

QString TablePreview::dataCell(int column, int row) const
{
    return m_rows.value(row).value(column);
}

int TablePreview::rowCount() const
{
    // A footer put at row 10 behind 10 declared data rows gives 11, while declared rows never put
    // are drawn empty.
    return std::max(m_dataRows, int(m_rows.size()));
}

// Both constructors measure the widths once and hand them on, so the layout suggestion and the
// page split use the same numbers.
TablePages::TablePages(const TablePreview &table)
    : TablePages(table, printedWidths(table), std::nullopt)
{
}

TablePages::TablePages(const TablePreview &table, const QPageLayout &layout)
    : TablePages(table, printedWidths(table), layout)
{
}

// The widths are measured once: over every cell of a long list that is work.
TablePages::TablePages(const TablePreview &table, QList<int> widths, const std::optional<QPageLayout> &layout)
    : m_table(table)
    , m_layout(layout ? *layout : suggestedLayout(widths))
    , m_widths(std::move(widths))
{
    // The initializer builds m_layout from the widths parameter before moving that parameter into
    // m_widths, which depends on m_layout being declared first. The available width in table
    // pixels at scale 1 comes from the paint rectangle in inches.
    const QRectF paint = m_layout.paintRect(QPageLayout::Inch);
    const qreal width = paint.width() * kScreenDpi;
    QList<int> shown;
    for (int column = 0; column < table.pColCount(); ++column) {
        if (m_widths.at(column) > 0)
            shown.append(column);
    }
    // At least 1, so the scale division below stays defined when no column is shown.
    const int tableWidth = std::max(1, bandWidth(shown));
    // One band when the table fits at the smallest scale or has fewer than 3 shown columns. With
    // 718 available and a 1200-wide table, 600 fits, so the scale becomes 718 / 1200 ≈ 0.598; the
    // clamp keeps narrow tables from being enlarged.
    if (tableWidth * kMinScale <= width || shown.size() < 3) {
        m_bands.append(shown);
        m_fit = std::clamp(width / tableWidth, kMinScale, 1.0);
    } else {
        // As few bands as fit at the smallest scale, of about equal width,
        // each led by the first column; then the largest scale they all fit.
        const int lead = shown.first();
        // The widest band that still fits at kMinScale, e.g. 718 / 0.5 = 1436.
        const qreal cap = width / kMinScale;
        for (int count = 2; count <= shown.size(); ++count) {
            // Every extra band repeats the lead column, so its width is added once per extra band
            // before sharing: a 3000-wide table with a 100-wide lead in 3 bands aims at 3200 / 3 ≈
            // 1067.
            const qreal target = (tableWidth + (count - 1) * m_widths.at(lead)) / qreal(count);
            QList<QList<int>> bands;
            QList<int> band{lead};
            for (int i = 1; i < shown.size(); ++i) {
                const int column = shown.at(i);
                const int grown = bandWidth(band) + m_widths.at(column);
                // A band closes only once it holds more than the lead, only while fewer than count
                // - 1 bands are closed (the last band takes the rest), and only when the next
                // column would pass the target, so there are never more than count bands.
                if (band.size() > 1 && int(bands.size()) < count - 1 && grown > target) {
                    bands.append(band);
                    band = {lead};
                }
                band.append(column);
            }
            bands.append(band);
            int widest = 0;
            for (const QList<int> &b : std::as_const(bands))
                widest = std::max(widest, bandWidth(b));
            // The first count whose widest band fits at kMinScale wins; the last count is taken
            // whatever its width, so m_bands is always set, and then the clamp can leave the scale
            // at kMinScale.
            if (widest <= cap || count == shown.size()) {
                m_bands = bands;
                m_fit = std::clamp(width / widest, kMinScale, 1.0);
                break;
            }
        }
    }

    // The page height in table pixels grows as the scale shrinks: 1050 at scale 0.6 gives 1750.
    const qreal height = paint.height() * kScreenDpi / m_fit;
    const qreal rowHeight = table.pRowHeight();
    // Rows per page exclude the header block and the footer line, with at least 1: (1750 - 48 -
    // 16) / 16 gives 105 rows.
    const int perPage = std::max(1, int(std::floor((height - headerBlockHeight() - kSmallLine) / rowHeight)));
    const int rows = table.rowCount();
    // An empty table still gets one block, so each band prints its headers once. The band loop is
    // inner, so the bands of one row block follow each other.
    for (int first = 0; first < std::max(rows, 1); first += perPage) {
        for (int band = 0; band < m_bands.size(); ++band)
            m_pages.append({first, std::min(rows, first + perPage), band});
    }
}

std::pair<int, int> TablePages::pageRows(int page) const
{
    // value() gives a default Page for a page out of range, so that page shows the empty range [0,
    // 0).
    const Page p = m_pages.value(page);
    return {p.firstRow, p.lastRow};
}

QList<int> TablePages::pageColumns(int page) const
{
    return page >= 0 && page < pageCount() ? m_bands.at(m_pages.at(page).band) : QList<int>();
}

int TablePages::bandWidth(const QList<int> &columns) const
{
    int width = 0;
    for (int column : columns)
        width += m_widths.at(column);
    return width;
}

QPageLayout TablePages::suggestedLayout(const QList<int> &widths)
{
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
    const int width = std::accumulate(widths.cbegin(), widths.cend(), 0);
    // Hidden columns add 0, so only shown widths are compared with the portrait width in table
    // pixels.
    if (width > layout.paintRect(QPageLayout::Inch).width() * kScreenDpi)
        layout.setOrientation(QPageLayout::Landscape);
    return layout;
}

qreal TablePages::headerBlockHeight() const
{
    // The height taken above the data rows; it has to grow by the same steps as y does in
    // paintPage, or rows would run into the footer.
    qreal height = m_table.pHeaderRowCount() * qreal(m_table.pRowHeight());
    if (!m_table.pCaption().isEmpty())
        height += kCaptionBlock;
    if (!m_table.pageHeader().isEmpty())
        height += kSmallLine;
    return height;
}

void TablePages::paintPage(QPainter &painter, int page, qreal dpi) const
{
    if (page < 0 || page >= pageCount())
        return;
    painter.save();
    // Table pixels to device pixels: at 600 dpi and a scale of 0.6 one table pixel is 600 / 96 ×
    // 0.6 = 3.75 device pixels.
    const qreal scale = dpi / kScreenDpi * m_fit;
    painter.scale(scale, scale);
    const QRectF paint = m_layout.paintRect(QPageLayout::Inch);
    const qreal pageWidth = paint.width() * kScreenDpi / m_fit;
    const qreal pageHeight = paint.height() * kScreenDpi / m_fit;
    const qreal rowHeight = m_table.pRowHeight();
    const int columns = m_table.pColCount();
    const QList<int> band = pageColumns(page);
    // Left and right edge of each column of the band; columns off the band have none.
    QList<qreal> left(columns, -1), right(columns, -1);
    // The band is centred on the page; a band wider than the page starts at 0.
    qreal x = std::max<qreal>(0, (pageWidth - bandWidth(band)) / 2);
    for (int column : band) {
        left[column] = x;
        x += m_widths.at(column);
        right[column] = x;
    }

    QPen grid(Qt::black);
    // A cosmetic zero-width pen draws one device pixel wide lines whatever the scale.
    grid.setCosmetic(true);
    grid.setWidthF(0);
    painter.setPen(grid);

    qreal y = 0;
    if (!m_table.pageHeader().isEmpty()) {
        painter.setFont(pixelFont(kSmallPixels));
        drawTextLine(painter, QRectF(0, y, pageWidth, kSmallLine), Qt::AlignLeft, m_table.pageHeader());
        y += kSmallLine;
    }
    if (!m_table.pCaption().isEmpty()) {
        painter.setFont(pixelFont(kCaptionPixels, true));
        // The caption box is 6 pixels shorter than its block, leaving a gap before the header
        // rows.
        drawCellText(painter, QRectF(0, y, pageWidth, kCaptionBlock - 6), m_table.pCaption(), Qt::AlignHCenter);
        y += kCaptionBlock;
    }

    // Header rows, merged as the list's two-level header merges them.
    const int headerRows = m_table.pHeaderRowCount();
    // Titles of every column are gathered together with whether each is in this band, so
    // headerCells sees the full header when it merges cells.
    QList<QStringList> levels;
    QList<bool> shown;
    for (int column = 0; column < columns; ++column) {
        QStringList rows;
        for (int row = 0; row < headerRows; ++row)
            rows.append(m_table.titleCell(column, row));
        levels.append(rows);
        shown.append(band.contains(column));
    }
    painter.setFont(pixelFont(cellPixels(m_table), true));
    for (const HeaderCell &cell : headerCells(levels, shown)) {
        // A header cell spans from its first column's left edge to its last column's right edge,
        // and down rowSpan rows starting at its row.
        const QRectF rect(left[cell.firstColumn], y + cell.row * rowHeight,
                          right[cell.lastColumn] - left[cell.firstColumn], cell.rowSpan * rowHeight);
        painter.fillRect(rect, QColor(235, 235, 235));
        painter.drawRect(rect);
        drawCellText(painter, rect, cell.text, Qt::AlignHCenter);
    }
    y += headerRows * rowHeight;

    const QFont normal = pixelFont(cellPixels(m_table));
    const QFont bold = pixelFont(cellPixels(m_table), true);
    const auto [first, last] = pageRows(page);
    for (int row = first; row < last; ++row) {
        // Rows from pDataRowCount on are the footer and use the bold font.
        painter.setFont(row < m_table.pDataRowCount() ? normal : bold);
        for (int column : band) {
            const QRectF cell(left[column], y, right[column] - left[column], rowHeight);
            painter.drawRect(cell);
            drawCellText(painter, cell, m_table.dataCell(column, row), alignmentOf(m_table.colAlign(column)));
        }
        y += rowHeight;
    }

    painter.setFont(pixelFont(kSmallPixels));
    // The footer line sits at the bottom of the paint area however many rows the page has; the
    // footer text and the page number share it, one left and one centred.
    const QRectF foot(0, pageHeight - kSmallLine, pageWidth, kSmallLine);
    if (!m_table.pageFooter().isEmpty())
        drawTextLine(painter, foot, Qt::AlignLeft, m_table.pageFooter());
    // The page count includes every band, so a table cut into 2 bands over 3 row blocks numbers 6
    // pages.
    drawTextLine(painter, foot, Qt::AlignHCenter, u"第 %1 页 共 %2 页"_s.arg(page + 1).arg(pageCount()));
    painter.restore();
}

bool TablePages::print(QPagedPaintDevice *device, int from, int to) const
{
    // A printer that keeps its own paper still gets the pages as laid out.
    device->setPageLayout(m_layout);
    // from and to count from 1, and 0 means the first or last page; to is cut at pageCount, so
    // from 2 to 5 over 3 pages prints indices 1 and 2.
    const int firstPage = from > 0 ? from - 1 : 0;
    const int lastPage = to > 0 ? std::min(to, pageCount()) - 1 : pageCount() - 1;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // paintPage's scale starts from this logical dpi, and the X value serves both axes.
    const qreal dpi = device->logicalDpiX();
    for (int page = firstPage; page <= lastPage; ++page) {
        // A page break is asked for before every page except the first, and a refused break stops
        // printing with false.
        if (page > firstPage && !device->newPage())
            return false;
        paintPage(painter, page, dpi);
    }
    return painter.end();
}

bool TablePages::writePdf(const QString &path, const QString &title) const
{
    // Every page goes into the device writePdfFile supplies; the error text it passes is not
    // filled.
    return writePdfFile(path, title, [this](QPagedPaintDevice &device, QString *) { return print(&device); });
}

} // namespace quor
