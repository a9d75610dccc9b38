/*
 * Holds a report template as a tree of components, opens it from a file, and runs it over a
 * records connection and a parameter-row connection. layoutPage stacks each region's header bands
 * and then one data band per record onto sheets. renderTo walks those sheets in page order, starts
 * each on a PageOutput (a paint device, or a recorder for playing later), and has Painter draw the
 * page's own components and each placed band. Painter keeps fonts, shaped glyph runs and the text
 * each framing rectangle follows from page to page within one run. render, record, renderPdf and
 * renderPdfData all lead into renderTo.
 */
#include "ravreport.h"

#include "ravdata.h"
#include "pdftext.h"
#include "recordedpages.h"

#include "common/stopflag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>


#include <algorithm>
#include <cmath>
#include <map>

namespace quor {

using namespace Qt::Literals::StringLiterals;

RavComponent *RavComponent::addChild(std::unique_ptr<RavComponent> child)
{
    // The parent is set while the pointer is still held, before ownership moves into the list.
    child->m_parent = this;
    m_children.push_back(std::move(child));
    // The returned pointer stays valid as the list grows, because each child lives in its own
    // unique_ptr.
    return m_children.back().get();
}

RavComponent *RavComponent::find(const QString &name, RavKind kind) const
{
    for (const auto &child : m_children) {
        // The search is depth first: a child's subtree is searched before its later siblings, and
        // the first match in that order wins.
        if (child->kind() == kind && child->name().compare(name, Qt::CaseInsensitive) == 0)
            return child.get();
        if (RavComponent *found = child->find(name, kind))
            return found;
    }
    return nullptr;
}

const RavDataConnection *RavData::byName(const QString &connection) const
{
    // Connections are matched by name alone. Any name other than these two binds nothing, and a
    // data band on it prints no records.
    if (connection.compare("RvDataSetConnection1"_L1, Qt::CaseInsensitive) == 0)
        return records;
    if (connection.compare("RvDataSetConnection2"_L1, Qt::CaseInsensitive) == 0)
        return params;
    return nullptr;
}

namespace {

// The smallest share of its size a text is set at to fit its box.
constexpr double kMinTextScale = 0.6;

} // namespace


void RavProject::close()
{
    m_report.reset();
}

void RavProject::setOrientation(RavOrientation orientation)
{
    // An orientation set while a template is open is ignored, so it must come before open().
    if (!isOpen())
        m_orientation = orientation;
}

bool RavProject::open()
{
    // The old report is dropped before reading, so a failed open leaves the project closed with
    // the reason in m_error.
    m_report.reset();
    m_error.clear();
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = u"无法打开报表模板“%1”：%2"_s.arg(QDir::toNativeSeparators(m_file),
                                                 file.exists() ? file.errorString()
                                                               : u"文件不存在"_s);
        return false;
    }
    QString why;
    m_report = parse(file.readAll(), &why);
    if (!m_report) {
        m_error = u"无法读取报表模板“%1”：%2"_s.arg(QDir::toNativeSeparators(m_file), why);
        return false;
    }
    return true;
}

void RavProject::setReport(std::unique_ptr<RavReport> report, const QString &title)
{
    m_report = std::move(report);
    // m_file now holds the title, and renderPdf and renderPdfData pass its base name to the PDF
    // writer.
    m_file = title;
    m_error.clear();
}

RavComponent *RavProject::findPage(const QString &path) const
{
    if (!m_report)
        return nullptr;
    // Only the first dot splits. "Report1.Page1" finds Page1 only in a report named Report1, and a
    // path without a dot matches the page in any report.
    const qsizetype dot = path.indexOf(u'.');
    const QString reportName = dot < 0 ? QString() : path.left(dot);
    const QString pageName = dot < 0 ? path : path.mid(dot + 1);
    if (dot >= 0 && m_report->name.compare(reportName, Qt::CaseInsensitive) != 0)
        return nullptr;
    for (const auto &page : m_report->pages)
        if (page->name().compare(pageName, Qt::CaseInsensitive) == 0)
            return page.get();
    return nullptr;
}

// ---- running the report ----

namespace {

// One band printed on one page.
struct Placement
{
    const RavComponent *region;
    const RavComponent *band;
    // This indexes the records connection. A header band draws with -1, so its data texts read the
    // parameter row or nothing.
    int record;  // -1 for a header band
    double top;  // inches from the top of the region
};

struct PageRun
{
    const RavComponent *page;
    // Sheets are shared by all regions of the page: sheet n of every region is drawn on the same
    // output page.
    std::vector<std::vector<Placement>> sheets; // one entry per output page
};

// Pages of one template page: every region stacks its header bands and then
// its data bands, once per record, starting a new page where the next band
// does not fit the region's height. A band taller than the region gets a page
// of its own. The report has as many pages as its longest region.
PageRun layoutPage(const RavComponent *page, const RavData &data)
{
    PageRun run{page, {}};
    for (const auto &regionPtr : page->children()) {
        const RavComponent *region = regionPtr.get();
        if (region->kind() != RavKind::Region)
            continue;
        std::vector<const RavComponent *> headers;
        for (const auto &band : region->children())
            if (band->kind() == RavKind::HeaderBand && band->visible)
                headers.push_back(band.get());

        // Each region counts its own sheets from 0, so a short region leaves the later sheets to
        // the longer ones.
        std::size_t sheet = 0;
        double y = 0;
        // Starting a sheet resets y and places every visible header band at the top, in the
        // region's order.
        auto startSheet = [&](std::size_t index) {
            if (run.sheets.size() <= index)
                run.sheets.resize(index + 1);
            y = 0;
            for (const RavComponent *h : headers) {
                run.sheets[index].push_back({region, h, -1, y});
                y += h->height;
            }
        };
        startSheet(0);
        // Data bands begin below the headers on every sheet, since each new sheet repeats the same
        // headers.
        const double headerHeight = y;
        for (const auto &bandPtr : region->children()) {
            const RavComponent *band = bandPtr.get();
            if (band->kind() != RavKind::DataBand || !band->visible)
                continue;
            const RavDataConnection *connection = data.byName(band->connection);
            // A band whose connection is unknown places no records.
            const int count = connection ? connection->recordCount() : 0;
            for (int record = 0; record < count; ++record) {
                const bool fits = y + band->height <= region->height + 1e-9;
                // A new sheet starts only when data already sits on this one; a band too tall for
                // an empty sheet is placed anyway rather than making blank sheets. With region
                // height 10, headers 1 and band 4, records sit at 1 and 5, and the third starts a
                // new sheet at 1.
                if (!fits && y > headerHeight + 1e-9)
                    startSheet(++sheet);
                run.sheets[sheet].push_back({region, band, record, y});
                y += band->height;
            }
        }
    }
    // A page without regions still gives one sheet, so its loose components print.
    if (run.sheets.empty())
        run.sheets.resize(1);
    return run;
}

std::vector<PageRun> layoutReport(const RavReport &report, const RavData &data)
{
    std::vector<PageRun> runs;
    for (const auto &page : report.pages)
        runs.push_back(layoutPage(page.get(), data));
    return runs;
}

class Painter
{
public:
    Painter(QPainter &painter, const RavData &data) : m_p(painter), m_data(data) {}

    // Device resolution and the offset of the device's paint area on the page.
    void setPage(double dpiX, double dpiY, QPointF origin)
    {
        // Fonts and shaped runs depend on the device resolution, so both caches are dropped when
        // it changes.
        if (dpiX != m_dpiX || dpiY != m_dpiY) {
            m_shaped.clear();
            m_fonts.clear();
        }
        m_dpiX = dpiX;
        m_dpiY = dpiY;
        m_origin = origin;
    }

    // Draws the loose components of "container" at (x, y) inches on the page;
    // "record" is the record of a data band.
    void drawChildren(const RavComponent &container, double x, double y, int record)
    {
        for (const auto &child : container.children()) {
            const RavComponent &c = *child;
            if (!c.visible)
                continue;
            switch (c.kind()) {
            case RavKind::Text:
                drawText(c, x, y, c.text);
                break;
            case RavKind::DataText:
                drawText(c, x, y, dataText(c, record));
                break;
            case RavKind::Rectangle:
                if (framesSomething(container, c))
                    drawRectangle(c, x, y);
                break;
            case RavKind::Line:
                drawLine(c, x, y);
                break;
            default:
                break;
            }
        }
    }

private:
    struct FontEntry
    {
        QFont font;
        QFontMetricsF metrics;
    };

    struct Shaped
    {
        QList<QGlyphRun> runs;
        double width = 0;
    };

    QRectF rect(double x, double y, double w, double h) const
    {
        // Turns inches into device units measured from the paint area's corner. At 300 dpi with
        // origin (0, 0), x = 1 maps to 300.
        return QRectF(x * m_dpiX - m_origin.x(), y * m_dpiY - m_origin.y(), w * m_dpiX, h * m_dpiY);
    }

    bool framesSomething(const RavComponent &container, const RavComponent &frame)
    {
        if (frame.follows.isEmpty())
            return true;
        auto it = m_followed.find(&frame);
        if (it == m_followed.end()) {
            const RavComponent *text = container.find(frame.follows, RavKind::Text);
            // The followed component is looked up once per frame, a text first and then a data
            // text, and the result, including none, is kept.
            it = m_followed.insert(&frame, text ? text : container.find(frame.follows, RavKind::DataText));
        }
        const RavComponent *followed = it.value();
        if (!followed) // a name the template lacks: the frame stays
            return true;
        // For a data text this tests the bound field name, not its value, so a frame stays round a
        // field whose value is empty.
        return followed->visible
            && !(followed->kind() == RavKind::Text ? followed->text : followed->field).trimmed().isEmpty();
    }

    QString dataText(const RavComponent &c, int record) const
    {
        if (c.field.trimmed().isEmpty())
            return {};
        const RavDataConnection *connection = m_data.byName(c.connection);
        if (!connection)
            return {};
        // The parameter row has a single record; the band's record indexes the records.
        const bool records = connection == m_data.records;
        // The parameter connection is always read at row 0, whatever record the band is printing.
        return connection->fieldText(records ? record : 0, c.field, c.format);
    }

    // The font of a component, "scale" times its size.
    const FontEntry &font(const RavFont &f, double scale = 1)
    {
        // A size of 0 or less falls back to 9 points. The key covers family, scaled size, bold and
        // italic, so each scale step gets its own entry.
        const double size = (f.size > 0 ? f.size : 9) * scale;
        const QString key = f.family + u'|' + QString::number(size) + u'|'
            + QLatin1Char(f.bold ? '1' : '0') + QLatin1Char(f.italic ? '1' : '0');
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont font(f.family);
            font.setPointSizeF(size);
            font.setBold(f.bold);
            font.setItalic(f.italic);
            // Metrics are taken against the painter's device, so widths match what gets drawn.
            it = m_fonts.emplace(key, FontEntry{font, QFontMetricsF(font, m_p.device())}).first;
        }
        return it->second;
    }

    // A text keeps to its frame as on a printed form: one too long for its box
    // breaks onto a second line inside it, and only then is set smaller, down to
    // kMinTextScale of its size. It is never cut: a text that even then does not
    // fit takes more lines, and as a last resort a smaller size, within its box.
    void drawText(const RavComponent &c, double x, double y, const QString &text)
    {
        if (text.trimmed().isEmpty())
            return;
        // The pen is set only when it differs, which saves a state change on each text.
        if (m_p.pen().color() != c.penColor || m_p.pen().style() != Qt::SolidLine)
            m_p.setPen(c.penColor);
        double height = c.height;
        // Without a height the box is one and a half times the font size, so 10 points gives about
        // 0.208 inch.
        if (height <= 0)
            height = c.font.size * 1.5 / 72.0;
        // Padding is capped at half the width, so a narrow box keeps a width of at least zero.
        const double inset = std::min(c.padding, c.width / 2);
        const QRectF box = rect(x + c.left + inset, y + c.top, std::max(0.0, c.width - 2 * inset),
                                height);
        const FontEntry *f = &font(c.font);
        const Shaped *whole = &shape(*f, text);
        // Text that fits, or a box of no width, is drawn on one line at full size, centred
        // vertically.
        if (c.width <= 0 || box.width() <= 0 || whole->width <= box.width()) { // a text without a width runs free
            drawTextRow(c, box, *f, *whole, box.center().y() - f->metrics.height() / 2);
            return;
        }
        QStringList lines;
        for (int step = 0;; ++step) {
            const double scale = 1.0 - 0.05 * step;
            // Sizes go down in 5% steps: 1.0, 0.95 and so on. From step 8, at 0.6, last is true.
            const bool last = scale < kMinTextScale + 1e-9;
            f = &font(c.font, std::max(scale, 0.2));
            whole = &shape(*f, text);
            if (whole->width <= box.width()) {
                lines = {text};
                break;
            }
            lines = wrapText(text, f->font, m_p.device(), box.width());
            // room is how many lines fit the box height, but never fewer than two.
            const int room = std::max(2, int(std::floor(box.height() / f->metrics.height() + 1e-6)));
            const bool fitsHeight = lines.size() * f->metrics.height() <= box.height() + 1e-6;
            // Above 0.6 the text may take at most two lines; from 0.6 down it may take as many as
            // fit the box. The loop also ends below 0.25, and the last try is drawn as it stands.
            if ((lines.size() <= 2 && fitsHeight) || (last && lines.size() <= room && fitsHeight))
                break;
            if (scale < 0.25)
                break;
        }
        const double lineHeight = f->metrics.height();
        // The lines are centred as a block on the box's middle.
        double top = box.center().y() - lines.size() * lineHeight / 2;
        for (const QString &line : std::as_const(lines)) {
            drawTextRow(c, box, *f, shape(*f, line), top);
            top += lineHeight;
        }
    }

    void drawTextRow(const RavComponent &c, const QRectF &box, const FontEntry &f, const Shaped &shaped, double top)
    {
        const double left = c.align == RavAlign::Center ? box.center().x() - shaped.width / 2
            : c.align == RavAlign::Right                ? box.right() - shaped.width
                                                        : box.left();
        for (const QGlyphRun &run : shaped.runs)
            m_p.drawGlyphRun(QPointF(left, top + (f.metrics.height() - f.metrics.ascent() - f.metrics.descent()) / 2), run);
    }

    // One line, shaped once and drawn from its glyphs wherever the same text
    // recurs: item names and labels repeat on every bill of a month.
    const Shaped &shape(const FontEntry &f, const QString &text)
    {
        // Shaped texts are filed by the FontEntry's address. setPage clears both maps together, so
        // no address outlives its entry.
        QHash<QString, Shaped> &cache = m_shaped[&f];
        auto it = cache.find(text);
        if (it != cache.end())
            return it.value();
        // Once a font holds more than 20000 texts its cache starts empty again, which bounds
        // memory on long runs.
        if (cache.size() > 20000)
            cache.clear();
        const ShapedText line = shapeText(text, f.font, m_p.device());
        Shaped shaped;
        shaped.runs = line.runs;
        shaped.width = line.width;
        // The runs are placed from the top of the line; keep the font's ascent as the baseline.
        const double shift = f.metrics.ascent() - line.ascent;
        // This moves the glyphs so that they share the font's baseline wherever the shaper put
        // them.
        if (shift != 0)
            for (QGlyphRun &run : shaped.runs) {
                QList<QPointF> positions = run.positions();
                for (QPointF &p : positions)
                    p.ry() += shift;
                run.setPositions(positions);
            }
        return cache.insert(text, shaped).value();
    }

    QPen pen(const RavComponent &c) const
    {
        // A width of zero or less draws no outline; a rectangle may still be filled.
        if (c.penWidth <= 0)
            return Qt::NoPen;
        // penWidth is in points, so 1 point at 600 dpi is 600 / 72 ≈ 8.33 device units.
        QPen pen(c.penColor, c.penWidth / 72.0 * m_dpiX);
        pen.setStyle(c.penStyle);
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }

    void drawRectangle(const RavComponent &c, double x, double y)
    {
        m_p.setPen(pen(c));
        m_p.setBrush(c.fill.isValid() ? QBrush(c.fill) : QBrush(Qt::NoBrush));
        m_p.drawRect(rect(x + c.left, y + c.top, c.width, c.height));
    }

    void drawLine(const RavComponent &c, double x, double y)
    {
        m_p.setPen(pen(c));
        const QRectF r = rect(x + c.left, y + c.top, c.width, c.height);
        // The line runs corner to corner of its box, so a box with height 0 gives a horizontal
        // line.
        m_p.drawLine(r.topLeft(), r.bottomRight());
    }

    QPainter &m_p;
    const RavData &m_data;
    double m_dpiX = 0;
    double m_dpiY = 0;
    QPointF m_origin;
    // A map keeps its entries in place, so the shaped texts can be filed by font address.
    std::map<QString, FontEntry> m_fonts;
    QHash<const RavComponent *, const RavComponent *> m_followed; // a framing rectangle's text
    QHash<const FontEntry *, QHash<QString, Shaped>> m_shaped;
};

QPageLayout layoutOf(const RavComponent &page)
{
    const double w = page.width > 0 ? page.width : 8.27;
    // A page without a size prints as A4, 8.27 by 11.69 inches.
    const double h = page.height > 0 ? page.height : 11.69;
    const QSizeF portrait(std::min(w, h), std::max(w, h));
    QPageLayout layout(QPageSize(portrait, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                       w > h ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

} // namespace

int RavProject::pageCount(const RavData &data) const
{
    if (!m_report)
        return 0;
    int pages = 0;
    for (const PageRun &run : layoutReport(*m_report, data))
        pages += int(run.sheets.size());
    // Even an empty report counts one page.
    return std::max(pages, 1);
}

bool RavProject::render(QPagedPaintDevice &device, const RavData &data, int fromPage, int toPage,
                        const PageProgress &progress)
{
    DeviceOutput out(device);
    return renderTo(out, data, fromPage, toPage, progress, nullptr);
}

std::optional<RecordedPages> RavProject::record(const RavData &data, int fromPage, int toPage, double dpiX,
                                                double dpiY, const PageProgress &progress, const StopFlag *stop)
{
    RecordedPages pages(dpiX, dpiY);
    PageRecorder recorder(pages);
    if (!renderTo(recorder, data, fromPage, toPage, progress, stop))
        return std::nullopt;
    return pages;
}

bool RavProject::renderTo(PageOutput &out, const RavData &data, int fromPage, int toPage,
                          const PageProgress &progress, const StopFlag *stop)
{
    m_error.clear();
    if (!m_report) {
        m_error = u"没有打开报表模板"_s;
        return false;
    }
    const std::vector<PageRun> runs = layoutReport(*m_report, data);
    QPainter painter;
    Painter draw(painter, data);
    int number = 0;
    for (const PageRun &run : runs) {
        for (const std::vector<Placement> &sheet : run.sheets) {
            ++number;
            // fromPage and toPage are 1-based and inclusive, and 0 leaves that end open. Skipped
            // pages still count, so the numbers match the full report.
            if ((fromPage > 0 && number < fromPage) || (toPage > 0 && number > toPage))
                continue;
            if (stop && stop->requested()) {
                // A stop ends the painter and returns false with no error text.
                if (painter.isActive())
                    painter.end();
                return false;
            }
            if (progress)
                progress(number);
            // A failed page start stops the run, with the output's reason left in m_error.
            if (!out.startPage(painter, layoutOf(*run.page), &m_error))
                return false;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            draw.setPage(out.dpiX(), out.dpiY(), out.origin());
            // The page's own components are drawn first at the page corner with no record, so the
            // bands are drawn over them.
            draw.drawChildren(*run.page, 0, 0, -1);
            for (const Placement &p : sheet)
                draw.drawChildren(*p.band, p.region->left, p.region->top + p.top, p.record);
        }
    }
    // finish is given the layout of the first template page.
    return out.finish(painter, layoutOf(*runs.front().page), &m_error);
}

bool RavProject::renderPdf(const QString &fileName, const RavData &data, int fromPage, int toPage,
                           const PageProgress &progress)
{
    m_error.clear();
    if (!m_report) {
        m_error = u"没有打开报表模板"_s;
        return false;
    }
    QString why;
    const bool written = writePdfFile(fileName, QFileInfo(m_file).completeBaseName(),
                                      [&](QPagedPaintDevice &device, QString *) {
                                          return render(device, data, fromPage, toPage, progress);
                                      },
                                      &why);
    // An error already set by render is kept; otherwise the message is built from the writer's
    // reason.
    if (!written && m_error.isEmpty())
        m_error = u"无法写入文件“%1”：%2"_s.arg(QDir::toNativeSeparators(fileName), why);
    return written;
}

std::optional<QByteArray> RavProject::renderPdfData(const RavData &data)
{
    m_error.clear();
    if (!m_report) {
        m_error = u"没有打开报表模板"_s;
        return std::nullopt;
    }
    return writePdfData(QFileInfo(m_file).completeBaseName(), [&](QPagedPaintDevice &device, QString *) {
        // The PDF data covers every page: render is called with its default range.
        return render(device, data);
    });
}

} // namespace quor
