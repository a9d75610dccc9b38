#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;
class QPainter;

namespace quor {

// The content of a table preview as its caller fills it, cell by cell: the
// p* properties and Put* operations of the preview, all indices from 0.
// Widths are screen pixels (96 per inch). Data rows beyond pDataRowCount (the
// footer of a list) are kept and drawn after the data, set in bold.
class TablePreview
{
public:
    enum Align { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };

    int pPrintType() const { return m_printType; }
    void setPPrintType(int type) { m_printType = type; }
    int pRowHeight() const { return m_rowHeight; }
    void setPRowHeight(int height) { m_rowHeight = height > 0 ? height : 16; }
    QString pCaption() const { return m_caption; }
    void setPCaption(const QString &caption) { m_caption = caption; }
    int pColCount() const { return int(m_widths.size()); }
    void setPColCount(int count);
    int pHeaderRowCount() const { return m_headerRows; }
    void setPHeaderRowCount(int count) { m_headerRows = count < 1 ? 1 : count; }
    int pDataRowCount() const { return m_dataRows; }
    void setPDataRowCount(int count) { m_dataRows = count < 0 ? 0 : count; }
    int pCountRowCount() const { return m_countRows; }
    void setPCountRowCount(int count) { m_countRows = count; }
    bool pShowCount() const { return m_showCount; }
    void setPShowCount(bool show) { m_showCount = show; }
    bool pActive() const { return m_active; }
    void setPActive(bool active) { m_active = active; }

    // Cells outside the columns are ignored; rows grow as cells are put.
    void PutColWidth(int column, int width);
    void PutColAlign(int column, int align);
    void PutTitleCell(int column, int row, const QString &text);
    void PutDataCell(int column, int row, const QString &text);

    int colWidth(int column) const { return m_widths.value(column); }
    int colAlign(int column) const { return m_aligns.value(column); }
    QString titleCell(int column, int row) const;
    QString dataCell(int column, int row) const;
    // Rows to draw: the data rows and any row put after them.
    int rowCount() const;

    // Extra lines of the page in small print: above the table and under it,
    // before the page number.
    QString pageHeader() const { return m_pageHeader; }
    void setPageHeader(const QString &text) { m_pageHeader = text; }
    QString pageFooter() const { return m_pageFooter; }
    void setPageFooter(const QString &text) { m_pageFooter = text; }

private:
    int m_printType = 0;
    int m_rowHeight = 16;
    QString m_caption;
    int m_headerRows = 1;
    int m_dataRows = 0;
    int m_countRows = 0;
    bool m_showCount = false;
    bool m_active = false;
    QList<int> m_widths;
    QList<int> m_aligns;
    QList<QStringList> m_titles; // per column, per header row
    QList<QStringList> m_rows;   // per data row, per column
    QString m_pageHeader;
    QString m_pageFooter;
};

// A table preview laid out on pages of a size. Everything is drawn in screen
// pixels of the table, each shown column at least as wide as its texts need;
// a table wider than the page is scaled down to fit its
// width, but not below kMinScale: a wider table is cut into bands of columns,
// each band repeating the first shown column, printed one after the other for
// each block of rows. Each page repeats the caption and the header rows; the
// rows after the data (the footer) come last.
class TablePages
{
public:
    static constexpr qreal kMinScale = 0.5;

    // On A4 with 10 mm margins, landscape when the table is wider than a portrait page.
    explicit TablePages(const TablePreview &table);
    TablePages(const TablePreview &table, const QPageLayout &layout);

    int pageCount() const { return int(m_pages.size()); }
    const QPageLayout &layout() const { return m_layout; }
    // Drawing scale from table pixels to 96-dpi pixels of the paint rectangle.
    qreal fitScale() const { return m_fit; }
    // The rows [first, last) a page shows.
    std::pair<int, int> pageRows(int page) const;
    // The columns a page shows, in order.
    QList<int> pageColumns(int page) const;
    // A column's width as printed, in table pixels; 0 for a hidden one.
    int columnWidth(int column) const { return m_widths.value(column); }

    // Paints a page onto a painter whose origin is the top left of the page's
    // paint rectangle and whose unit is a pixel at "dpi".
    void paintPage(QPainter &painter, int page, qreal dpi) const;

    // Prints every page, or the pages from..to (from 1), on the device; its page
    // layout is set to this one first. False when the device refused.
    bool print(QPagedPaintDevice *device, int from = 0, int to = 0) const;
    // Writes a PDF file of every page.
    bool writePdf(const QString &path, const QString &title = {}) const;

private:
    struct Page
    {
        int firstRow = 0;
        int lastRow = 0;
        int band = 0;
    };

    TablePages(const TablePreview &table, QList<int> widths, const std::optional<QPageLayout> &layout);
    // A4 with 10 mm margins, landscape when columns of these widths are wider than a portrait page.
    static QPageLayout suggestedLayout(const QList<int> &widths);
    int bandWidth(const QList<int> &columns) const;
    qreal headerBlockHeight() const;

    const TablePreview &m_table;
    QPageLayout m_layout;
    QList<int> m_widths; // per column as printed; 0 for a hidden one
    qreal m_fit = 1;
    QList<QList<int>> m_bands;
    QList<Page> m_pages;
};

} // namespace quor
