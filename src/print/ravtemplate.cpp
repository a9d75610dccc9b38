/*
 * Turns the XML text of a banded report template into a RavReport tree of RavComponents.
 * RavProject::parse hands the bytes to a TemplateReader, whose read loop accepts a single report
 * element and then descends recursively through readComponent. Each nested element is looked up in
 * the kind table and checked against the containment rules before it is attached to its parent.
 * Attribute helpers turn text into numbers, flags and colors with defaults. The first problem
 * found is kept as the only message, prefixed with its XML line, and makes the whole read return
 * nullptr.
 */
#include "ravreport.h"

#include <QXmlStreamReader>

#include <optional>

namespace quor {

using namespace Qt::Literals::StringLiterals;

// ---- reading the template ----

namespace {

// Pairs an element name with the kind it creates; kindOf searches kKinds in order.
struct KindName
{
    QLatin1StringView element;
    RavKind kind;
};

constexpr KindName kKinds[] = {
    {"page"_L1, RavKind::Page},         {"region"_L1, RavKind::Region},
    {"databand"_L1, RavKind::DataBand}, {"headerband"_L1, RavKind::HeaderBand},
    {"text"_L1, RavKind::Text},         {"datatext"_L1, RavKind::DataText},
    {"rectangle"_L1, RavKind::Rectangle}, {"line"_L1, RavKind::Line},
};

// Names match without regard to case, so <DataText> and <datatext> both give DataText; an unknown
// name gives no value, which readComponent reports as misplaced.
std::optional<RavKind> kindOf(QStringView element)
{
    for (const KindName &k : kKinds)
        if (element.compare(k.element, Qt::CaseInsensitive) == 0)
            return k.kind;
    return std::nullopt;
}

// Which kinds may hold which.
bool mayContain(RavKind parent, RavKind child)
{
    // A page takes regions and loose texts, data texts, rectangles and lines, but never pages or
    // bands; bands live only in regions. Texts, data texts, rectangles and lines fall to the
    // default and hold nothing, so any element nested in them fails.
    switch (parent) {
    case RavKind::Page:
        return child != RavKind::Page && child != RavKind::DataBand && child != RavKind::HeaderBand;
    case RavKind::Region:
        return child == RavKind::DataBand || child == RavKind::HeaderBand;
    case RavKind::DataBand:
    case RavKind::HeaderBand:
        return child == RavKind::Text || child == RavKind::DataText || child == RavKind::Rectangle
            || child == RavKind::Line;
    default:
        return false;
    }
}

// Single use: it owns the stream reader over the bytes and the first error met while reading them.
class TemplateReader
{
public:
    explicit TemplateReader(const QByteArray &xml) : m_xml(xml) {}

    std::unique_ptr<RavReport> read(QString *error)
    {
        auto report = std::make_unique<RavReport>();
        // Makes the report element the only top-level element; a second one, or one of another
        // name, fails.
        bool seenReport = false;
        // Stops as soon as an error is recorded, so only the first failure is reported.
        while (!m_xml.atEnd() && m_error.isEmpty()) {
            m_xml.readNext();
            if (!m_xml.isStartElement())
                continue;
            if (m_xml.name().compare("report"_L1, Qt::CaseInsensitive) != 0 || seenReport) {
                fail(u"应为唯一的 <report> 元素，却是 <%1>"_s.arg(m_xml.name()));
                break;
            }
            seenReport = true;
            report->name = m_xml.attributes().value("name"_L1).toString();
            readReport(*report);
        }
        // Errors that the stream reader itself raises (malformed XML) are used only when no own
        // error was recorded, and they carry both line and column.
        if (m_error.isEmpty() && m_xml.hasError())
            m_error = u"第 %1 行第 %2 列：%3"_s.arg(m_xml.lineNumber()).arg(m_xml.columnNumber())
                          .arg(m_xml.errorString());
        // An empty document, or one holding no element at all, still fails here.
        if (m_error.isEmpty() && !seenReport)
            m_error = u"文件中没有报表定义"_s;
        if (!m_error.isEmpty()) {
            if (error)
                *error = m_error;
            return nullptr;
        }
        return report;
    }

private:
    // Keeps only the first message, so that follow-on failures from one bad element never hide its
    // cause.
    void fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = u"第 %1 行：%2"_s.arg(m_xml.lineNumber()).arg(what);
    }

    // readNextStartElement turns false at the report's end tag. A page that fails returns nullptr
    // with the error already set, which ends the loop.
    void readReport(RavReport &report)
    {
        while (m_xml.readNextStartElement()) {
            if (kindOf(m_xml.name()) != RavKind::Page) {
                fail(u"报表只能包含页面，<%1> 不能放在这里"_s.arg(m_xml.name()));
                return;
            }
            auto page = readComponent(RavKind::Page);
            if (!page)
                return;
            report.pages.push_back(std::move(page));
        }
    }

    // A missing or empty attribute gives the fallback silently. A non-numeric one records an error
    // but still returns the fallback, so reading goes on until the error is checked: left="1.25"
    // gives 1.25, while left="abc" gives 0 and an error.
    double number(const QXmlStreamAttributes &a, QLatin1StringView name, double fallback)
    {
        const QStringView text = a.value(name);
        if (text.isEmpty())
            return fallback;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            fail(u"属性 %1=\"%2\" 不是数字"_s.arg(name, text));
        return ok ? v : fallback;
    }

    // Accepts "1", "0", or true and false in any case: bold="TRUE" is true, and bold="yes" records
    // an error.
    bool flag(const QXmlStreamAttributes &a, QLatin1StringView name, bool fallback)
    {
        const QStringView text = a.value(name);
        if (text.isEmpty())
            return fallback;
        if (text == "1"_L1 || text.compare("true"_L1, Qt::CaseInsensitive) == 0)
            return true;
        if (text == "0"_L1 || text.compare("false"_L1, Qt::CaseInsensitive) == 0)
            return false;
        fail(u"属性 %1=\"%2\" 应为 true 或 false"_s.arg(name, text));
        return fallback;
    }

    // A missing attribute gives the fallback; text that QColor::fromString cannot read records an
    // error.
    QColor color(const QXmlStreamAttributes &a, QLatin1StringView name, const QColor &fallback)
    {
        const QStringView text = a.value(name);
        if (text.isEmpty())
            return fallback;
        const QColor c = QColor::fromString(text);
        if (!c.isValid())
            fail(u"属性 %1=\"%2\" 不是颜色"_s.arg(name, text));
        return c;
    }

    // Reads the attributes of the current start element and then its content, leaving the reader
    // at its end tag. Every attribute is read for every kind, whether that kind uses it or not.
    std::unique_ptr<RavComponent> readComponent(RavKind kind)
    {
        const QXmlStreamAttributes a = m_xml.attributes();
        auto c = std::make_unique<RavComponent>(kind, a.value("name"_L1).toString());
        c->left = number(a, "left"_L1, 0);
        c->top = number(a, "top"_L1, 0);
        c->width = number(a, "width"_L1, 0);
        c->height = number(a, "height"_L1, 0);
        c->visible = flag(a, "visible"_L1, true);
        c->connection = a.value("connection"_L1).toString();
        c->field = a.value("field"_L1).toString();
        c->format = a.value("format"_L1).toString();
        // The family keeps RavFont's default unless the attribute is present; size falls back to
        // the default of 9 points.
        if (a.hasAttribute("font"_L1))
            c->font.family = a.value("font"_L1).toString();
        c->font.size = number(a, "size"_L1, c->font.size);
        c->font.bold = flag(a, "bold"_L1, false);
        c->font.italic = flag(a, "italic"_L1, false);
        // A missing align keeps Left; a value other than left, center or right fails.
        const QStringView align = a.value("align"_L1);
        if (align.compare("center"_L1, Qt::CaseInsensitive) == 0)
            c->align = RavAlign::Center;
        else if (align.compare("right"_L1, Qt::CaseInsensitive) == 0)
            c->align = RavAlign::Right;
        else if (!align.isEmpty() && align.compare("left"_L1, Qt::CaseInsensitive) != 0)
            fail(u"align=\"%1\" 应为 left、center 或 right"_s.arg(align));
        c->wrap = flag(a, "wrap"_L1, false);
        c->padding = number(a, "padding"_L1, 0);
        c->penWidth = number(a, "pen"_L1, c->penWidth);
        c->penColor = color(a, "color"_L1, c->penColor);
        c->fill = color(a, "fill"_L1, QColor());
        c->follows = a.value("follows"_L1).toString();
        // Any other style, including a missing or unknown one, keeps the solid line without an
        // error.
        const QStringView style = a.value("style"_L1);
        if (style.compare("dash"_L1, Qt::CaseInsensitive) == 0)
            c->penStyle = Qt::DashLine;
        else if (style.compare("dot"_L1, Qt::CaseInsensitive) == 0)
            c->penStyle = Qt::DotLine;
        // Data bands and data texts without a connection run over the records connection.
        if (kind == RavKind::DataBand && c->connection.isEmpty())
            c->connection = u"RvDataSetConnection1"_s;
        if (kind == RavKind::DataText && c->connection.isEmpty())
            c->connection = u"RvDataSetConnection1"_s;

        // A text's content is its character data. ErrorOnUnexpectedElement turns a nested element
        // into a stream error, which read reports through hasError.
        if (kind == RavKind::Text) {
            c->text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            return m_error.isEmpty() ? std::move(c) : nullptr;
        }
        // All other kinds read their child elements recursively until their own end tag.
        while (m_xml.readNextStartElement()) {
            const std::optional<RavKind> childKind = kindOf(m_xml.name());
            if (!childKind || !mayContain(kind, *childKind)) {
                fail(u"<%1> 不能放在这里"_s.arg(m_xml.name()));
                return nullptr;
            }
            auto child = readComponent(*childKind);
            // A null child means m_error is already set; nullptr is passed up without attaching
            // anything.
            if (!child)
                return nullptr;
            c->addChild(std::move(child));
        }
        // A bad attribute anywhere in this element still turns a well-formed subtree into nullptr.
        return m_error.isEmpty() ? std::move(c) : nullptr;
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

// Static: it touches no project state, and each call uses a fresh reader.
std::unique_ptr<RavReport> RavProject::parse(const QByteArray &xml, QString *error)
{
    return TemplateReader(xml).read(error);
}

} // namespace quor
