/*
 * Turns worksheet and shared-string XML into strings and cells along two paths: XmlScanner, a byte
 * scanner that reads only a narrow subset and sets a failure flag on anything else, and
 * QXmlStreamReader, which reads any well-formed part and reports errors. The scan functions return
 * false when the scanner gives up, and the stream functions read the same bytes again. Both paths
 * fill a RawCell per <c> element, place it through CellCursor, and hand it to cellText() before
 * TableBuilder::set or markUncomputed. sheetCuts finds <row> offsets so scanSheetPiece can read
 * byte ranges of one part independently.
 */
#include "xlsxsheet.h"

#include "tablebuilder.h"
#include "xlsxcells.h"

#include <QXmlStreamReader>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace quor::xlsx {

namespace {

// A tag or attribute name. Names are a few bytes, compared several times per
// cell: against a literal inline, not through a library call.
struct Name
{
    // A view into the scanner's input, not a copy, so a Name is only valid while those bytes live.
    QByteArrayView bytes;

    bool isEmpty() const { return bytes.isEmpty(); }
    template <size_t N>
    bool operator==(const char (&literal)[N]) const
    {
        // N - 1 drops the literal's terminating NUL: for "si", N is 3 and the name must be exactly
        // 2 bytes, so a longer name starting with "si" does not match.
        return bytes.size() == qsizetype(N - 1) && std::memcmp(bytes.data(), literal, N - 1) == 0;
    }
    // For end tags chosen at run time, such as the "/si" or "/is" passed to richText.
    bool operator==(QByteArrayView other) const { return bytes == other; }
};

// A scanner over the bytes of worksheet and shared-string XML for the subset spreadsheet writers produce (plain
// unprefixed elements, double- or single-quoted attributes, the predefined
// and numeric entities). Anything else (comments, CDATA, prefixes, a part
// that ends early) makes it give up, and the part is read again by
// QXmlStreamReader, which also names the error of a damaged part.
class XmlScanner
{
public:
    // Raw pointers into the view are kept, so the bytes must outlive the scanner; m_p only moves
    // forward.
    explicit XmlScanner(QByteArrayView bytes) : m_p(bytes.data()), m_end(bytes.data() + bytes.size()) {}

    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }

    // Moves to the next tag and returns its name with a leading "/" for an end
    // tag; empty at the end of the bytes or on anything outside the subset.
    // Text before the tag is skipped.
    Name nextTag()
    {
        // Reset first so that an empty or failed result leaves no attributes of the previous tag
        // for attribute() to read.
        m_attributes = {};
        m_selfClosing = false;
        const char *p = nullptr;
        for (;;) {
            // Searches from the current position; text between tags that nobody asked for is
            // passed over here.
            const char *lt = static_cast<const char *>(memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt) {
                m_p = m_end;
                return {};
            }
            p = lt + 1;
            // Loops only for "<?": the declaration or instruction is skipped and the search
            // resumes after "?>"; any other tag breaks out with p on the byte after "<".
            if (p >= m_end || *p != '?')
                break;
            // The XML declaration and processing instructions.
            const char *close = find(p, "?>");
            if (!close)
                return failTag();
            m_p = close + 2;
        }
        // "<!" begins a comment, CDATA or doctype, none of which the scanner handles, and a "<" as
        // the last byte is a cut-off part; both fail.
        if (p >= m_end || *p == '!')
            return failTag();
        const char *nameStart = p;
        // The "/" of an end tag stays in the name, so callers compare with "/row", "/c" and the
        // like.
        if (*p == '/')
            ++p;
        // The name stops at whitespace, ">", "/" (as in "<c/>") or ":"; a colon means a namespace
        // prefix, which fails the scan.
        while (p < m_end && !isSpace(*p) && *p != '>' && *p != '/' && *p != ':')
            ++p;
        if (p >= m_end || *p == ':')
            return failTag();
        const QByteArrayView name(nameStart, p - nameStart);
        // Everything between the name and the next ">" is kept as the tag's attribute text.
        const char *gt = static_cast<const char *>(memchr(p, '>', size_t(m_end - p)));
        if (!gt)
            return failTag();
        // For "<c r="A1"/>" the "/" is left out of m_attributes, and the caller must not look for
        // an end tag.
        m_selfClosing = gt > p && gt[-1] == '/';
        m_attributes = QByteArrayView(p, (m_selfClosing ? gt - 1 : gt) - p);
        m_p = gt + 1;
        return {name};
    }

    bool selfClosing() const { return m_selfClosing; }

    // An attribute of the last tag; empty when it has none of that name.
    template <size_t N>
    QByteArrayView attribute(const char (&name)[N]) const
    {
        // Walks name, "=", quoted value in order and returns the first match. Example: for `
        // r="B3" s="2"`, attribute("s") passes over r and returns the view "2".
        const char *p = m_attributes.data();
        const char *end = p + m_attributes.size();
        while (p < end) {
            while (p < end && isSpace(*p))
                ++p;
            const char *n = p;
            while (p < end && *p != '=' && !isSpace(*p))
                ++p;
            const Name attributeName{QByteArrayView(n, p - n)};
            while (p < end && (isSpace(*p) || *p == '='))
                ++p;
            // An attribute without a quoted value ends the search and reads as missing; the scan
            // does not fail.
            if (p >= end || (*p != '"' && *p != '\''))
                return {};
            const char quote = *p++;
            const char *v = p;
            while (p < end && *p != quote)
                ++p;
            if (attributeName == name)
                return QByteArrayView(v, p - v);
            // Steps over the closing quote before the next name.
            ++p;
        }
        return {};
    }

    // The text up to the end tag of the element just entered (which must hold
    // no elements); the end tag is consumed.
    QByteArrayView rawText(QByteArrayView endTag)
    {
        // The next "<" must open the expected end tag, so an element inside the text fails the
        // scan; for "<v>42</v>" the view is "42" and the scanner moves past "</v>".
        const char *lt = static_cast<const char *>(memchr(m_p, '<', size_t(m_end - m_p)));
        // The compared length is clipped to the bytes left, so an end tag cut off by the end of
        // the part compares unequal instead of reading past m_end.
        if (!lt || QByteArrayView(lt, std::min<qsizetype>(endTag.size(), m_end - lt)) != endTag) {
            m_failed = true;
            return {};
        }
        const QByteArrayView text(m_p, lt - m_p);
        m_p = lt + endTag.size();
        return text;
    }

    // Text with its entities replaced.
    QString decoded(QByteArrayView raw)
    {
        // Text without "&" needs no byte buffer and is converted directly.
        if (!raw.contains('&'))
            return QString::fromUtf8(raw);
        QByteArray out;
        out.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out.append(raw[i]);
                continue;
            }
            // The entity runs to the next ";"; an "&" without one fails the scan.
            const qsizetype semi = raw.indexOf(';', i);
            if (semi < 0) {
                m_failed = true;
                return {};
            }
            const QByteArrayView entity = raw.sliced(i + 1, semi - i - 1);
            if (entity == "amp")
                out.append('&');
            else if (entity == "lt")
                out.append('<');
            else if (entity == "gt")
                out.append('>');
            else if (entity == "quot")
                out.append('"');
            else if (entity == "apos")
                out.append('\'');
            else if (entity.startsWith('#')) {
                bool ok = false;
                // "#x41" is read as hex 0x41 and "#65" as decimal 65; both append "A".
                const uint code = entity.startsWith("#x") ? entity.sliced(2).toUInt(&ok, 16)
                                                          : entity.sliced(1).toUInt(&ok, 10);
                // Zero, values past U+10FFFF and surrogates fail the scan, so appendUtf8 only ever
                // sees encodable code points.
                if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
                    m_failed = true;
                    return {};
                }
                appendUtf8(out, code);
            } else {
                m_failed = true;
                return {};
            }
            // Continues after the ";" once the loop increments.
            i = semi;
        }
        return QString::fromUtf8(out);
    }

    // The text of the <t> elements up to the end tag "endTag" ("/si"),
    // leaving out phonetic runs; other elements (run properties) are skipped.
    QString richText(QByteArrayView endTag)
    {
        QString text;
        // Counts open <rPh> elements; a <t> inside one is still consumed, to keep the scanner in
        // step, but its text is dropped.
        int phonetic = 0;
        for (;;) {
            const Name tag = nextTag();
            // Running out of bytes before the end tag means the item is cut off.
            if (tag.isEmpty()) {
                m_failed = true;
                return {};
            }
            if (tag == endTag)
                return text;
            // A self-closing "<rPh/>" has no end tag to lower the count, so it must not raise it.
            if (tag == "rPh" && !m_selfClosing) {
                ++phonetic;
            } else if (tag == "/rPh") {
                --phonetic;
            } else if (tag == "t" && !m_selfClosing) {
                // rawText needs <t> to hold only text; anything else fails the scan and leaves the
                // part to the stream reader.
                const QString part = decoded(rawText("</t>"));
                if (m_failed)
                    return {};
                if (phonetic == 0)
                    text += part;
            }
        }
    }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // A code point (no surrogate) as UTF-8: writers that escape every
    // character outside ASCII give one per character.
    static void appendUtf8(QByteArray &out, uint c)
    {
        // Example: U+00E9 (233) is below 0x800 and becomes the two bytes 0xC3 0xA9.
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
    const char *find(const char *from, QByteArrayView what) const
    {
        // The search stops at m_end, so a "?>" is only found inside the part.
        const qsizetype at = QByteArrayView(from, m_end - from).indexOf(what);
        return at < 0 ? nullptr : from + at;
    }
    Name failTag()
    {
        // Moving to the end makes every later nextTag return empty as well, so all loops over tags
        // stop.
        m_failed = true;
        m_p = m_end;
        return {};
    }

    const char *m_p;
    const char *m_end;
    QByteArrayView m_attributes;
    bool m_selfClosing = false;
    bool m_failed = false;
};

// Text of the <t> elements inside the current element, leaving out phonetic runs.
QString readRichText(QXmlStreamReader &xml)
{
    QString text;
    // depth starts at 1 for the caller's current element (<si> or <is>); the loop ends when that
    // element's end tag brings it to 0.
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == "rPh"_L1)
                ++phonetic;
            else if (xml.name() == "t"_L1 && phonetic == 0) {
                // readElementText consumes </t>, so no EndElement for it arrives and depth is
                // lowered here; IncludeChildElements keeps nested text instead of raising an
                // error.
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == "rPh"_L1)
                --phonetic;
            break;
        default:
            break;
        }
    }
    return text;
}

} // namespace

QString xmlError(const QXmlStreamReader &xml, const QString &part)
{
    // The message carries the part name, the reader's line number and its error string.
    return u"%1 已损坏（第 %2 行：%3）"_s.arg(part).arg(xml.lineNumber()).arg(xml.errorString());
}

bool scanSharedStrings(const QByteArray &bytes, qsizetype maxCount, QStringList &strings)
{
    XmlScanner xml(bytes);
    // Items gather in a separate list that is appended only on success, so a scan that gives up
    // leaves "strings" untouched for the stream reader.
    QStringList found;
    for (;;) {
        const Name tag = xml.nextTag();
        // Reaching the end before "</sst>" counts as giving up, like any scanner failure,
        // including one inside richText.
        if (tag.isEmpty() || xml.failed())
            return false;
        if (tag == "si") {
            // Checked before each item: maxCount items pass and the next one fails.
            if (found.size() >= maxCount)
                return false;
            // A self-closing "<si/>" still adds an empty string, so the indexes of later items
            // stay right.
            found.append(xml.selfClosing() ? QString() : xml.richText("/si"));
        } else if (tag == "/sst") {
            if (xml.failed())
                return false;
            strings.append(found);
            return true;
        }
    }
}

bool streamSharedStrings(const QByteArray &bytes, qsizetype maxCount, QStringList &strings, QString *error)
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        // Only <si> starts act here; readRichText consumes the whole item, so its children never
        // reach this loop.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == "si"_L1) {
            // Counts against "strings" as passed in, including whatever it held before.
            if (strings.size() >= maxCount) {
                if (error)
                    *error = workbookTooLargeMessage();
                return false;
            }
            strings.append(readRichText(xml));
        }
    }
    // Covers malformed XML and a part that ends early.
    if (xml.hasError()) {
        if (error)
            *error = xmlError(xml, u"sharedStrings.xml"_s);
        return false;
    }
    return true;
}

namespace {

// SheetEnd: "</sheetData>" or "<sheetData/>" reached; BytesEnd: the bytes ran out inside
// sheetData; GaveUp: scanner failure, builder overflow or a tag outside the subset.
enum class ScanEnd { SheetEnd, BytesEnd, GaveUp };

// The rows of worksheet XML from where the scanner stands, inside <sheetData>
// or before it: to </sheetData>, or to the end of the bytes between rows.
ScanEnd scanRows(XmlScanner &xml, bool inData, const QStringList &shared, const NumberFormats &formats,
                 TableBuilder &out)
{
    CellCursor at;
    for (;;) {
        const Name tag = xml.nextTag();
        // Overflow ends the scan like a failure.
        if (xml.failed() || out.overflowed())
            return ScanEnd::GaveUp;
        if (tag.isEmpty())
            return inData ? ScanEnd::BytesEnd : ScanEnd::GaveUp;
        if (!inData) {
            // Tags before sheetData are passed over by name alone.
            if (tag == "sheetData") {
                if (xml.selfClosing())
                    return ScanEnd::SheetEnd;
                inData = true;
            }
            continue;
        }
        if (tag == "/sheetData")
            return ScanEnd::SheetEnd;
        if (tag == "row") {
            at.startRow(xml.attribute("r"));
        } else if (tag == "c") {
            at.nextCell(xml.attribute("r"));
            RawCell cell;
            cell.type = cellType(xml.attribute("t"));
            // A missing or non-numeric "s" gives style 0 through toInt.
            cell.style = xml.attribute("s").toInt();
            if (!xml.selfClosing()) {
                for (;;) {
                    const Name inner = xml.nextTag();
                    if (inner.isEmpty() || xml.failed())
                        return ScanEnd::GaveUp;
                    if (inner == "/c")
                        break;
                    // Set before the self-closing check, so an "<f .../>" with no text still marks
                    // the cell as a formula.
                    cell.hasFormula = cell.hasFormula || inner == "f";
                    if (xml.selfClosing())
                        continue;
                    if (inner == "v") {
                        const QByteArrayView raw = xml.rawText("</v>");
                        // A shared string's index is read from the bytes: no text made for it.
                        bool ok = false;
                        // Example: a shared cell with "<v>17</v>" stores index 17 without making a
                        // string; a non-numeric or negative value is kept as decoded text.
                        const qsizetype index = cell.type == CellType::Shared ? raw.toLongLong(&ok) : -1;
                        if (ok && index >= 0)
                            cell.sharedIndex = index;
                        else
                            cell.value = xml.decoded(raw);
                    } else if (inner == "f") {
                        // Only the formula's presence is used; rawText consumes its text up to
                        // "</f>".
                        xml.rawText("</f>");
                    } else if (inner == "is") {
                        cell.inlineText = xml.richText("/is");
                        cell.hasInline = true;
                    } else {
                        // Any other non-empty child makes the scanner give up.
                        return ScanEnd::GaveUp;
                    }
                    if (xml.failed())
                        return ScanEnd::GaveUp;
                }
            }
            // Cells whose position is outside the sheet are read but dropped; a cell
            // isUncomputedFormula accepts is marked instead of given text.
            if (at.inSheet() && isUncomputedFormula(cell)) {
                out.markUncomputed(at.row, at.column);
            } else if (at.inSheet()) {
                std::optional<double> number;
                QString text = cellText(cell, shared, formats, &number);
                out.set(at.row, at.column, std::move(text), number);
            }
        } else if (tag != "/row") {
            return ScanEnd::GaveUp;
        }
    }
}

} // namespace

bool scanSheet(const QByteArray &bytes, const QStringList &shared, const NumberFormats &formats,
               TableBuilder &out)
{
    return scanSheetPiece(bytes, 0, bytes.size(), shared, formats, out);
}

bool scanSheetPiece(const QByteArray &bytes, qsizetype from, qsizetype to, const QStringList &shared,
                    const NumberFormats &formats, TableBuilder &out)
{
    // A piece starting after 0 begins at a <row> already inside sheetData, hence inData is from >
    // 0.
    XmlScanner xml(QByteArrayView(bytes).sliced(from, to - from));
    const ScanEnd end = scanRows(xml, from > 0, shared, formats, out);
    // Example: with one cut c, piece [0, c) must end with BytesEnd and piece [c, size) with
    // SheetEnd.
    return end == (to == bytes.size() ? ScanEnd::SheetEnd : ScanEnd::BytesEnd);
}

QList<qsizetype> sheetCuts(const QByteArray &bytes, int count)
{
    QList<qsizetype> cuts;
    // Only the exact text "<sheetData>" is found; a part that writes it with attributes or
    // self-closed gets no cuts.
    const qsizetype open = bytes.indexOf("<sheetData>");
    const qsizetype close = open < 0 ? -1 : bytes.indexOf("</sheetData>", open);
    if (close < 0)
        return cuts;
    // first is the byte after "<sheetData>", span the length of the row data up to "</sheetData>".
    const qsizetype first = open + qsizetype(sizeof("<sheetData>") - 1);
    const qsizetype span = close - first;
    for (int k = 1; k < count; ++k) {
        // Cut k is sought from k/count to (k+1)/count of the span, and at least one byte past the
        // previous cut so cuts rise strictly. Example: span 900, count 3: cut 1 in [300, 600) and
        // cut 2 in [600, 900) after first.
        const qsizetype limit = first + span * (k + 1) / count;
        qsizetype at = std::max(first + span * k / count, cuts.isEmpty() ? first : cuts.last() + 1);
        while ((at = bytes.indexOf("<row", at)) >= 0 && at < limit) {
            // A row that says its number: the piece need not know the rows before.
            XmlScanner xml(QByteArrayView(bytes).sliced(at, close - at));
            // Rejects longer tag names beginning with "row" and rows without a numbered "r".
            if (xml.nextTag() == "row" && !xml.failed() && CellCursor::numbered(xml.attribute("r"))) {
                cuts.append(at);
                break;
            }
            // Moves past this "<row" so indexOf finds the next one.
            at += 4;
        }
    }
    return cuts;
}

bool streamSheet(const QByteArray &bytes, const QString &partName, const QStringList &shared,
                 const NumberFormats &formats, TableBuilder &out, QString *error)
{
    QXmlStreamReader xml(bytes);
    CellCursor at;
    // Ends at the end of the part, on a reader error (after which atEnd is true) or on overflow.
    while (!xml.atEnd() && !out.overflowed()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == "row"_L1) {
            // Converted to Latin-1 bytes so CellCursor gets the same kind of input as from the
            // scanner.
            at.startRow(xml.attributes().value("r"_L1).toLatin1());
        } else if (xml.name() == "c"_L1) {
            const QXmlStreamAttributes a = xml.attributes();
            at.nextCell(a.value("r"_L1).toLatin1());
            RawCell cell;
            cell.type = cellType(a.value("t"_L1).toLatin1());
            cell.style = a.value("s"_L1).toInt();
            // Walks the children of <c>; returns false at </c>.
            while (xml.readNextStartElement()) {
                if (xml.name() == "v"_L1) {
                    // Kept as text, a shared string's index included, where the scanner parses
                    // that index from the bytes.
                    cell.value = xml.readElementText();
                } else if (xml.name() == "is"_L1) {
                    cell.inlineText = readRichText(xml);
                    cell.hasInline = true;
                } else if (xml.name() == "f"_L1) {
                    cell.hasFormula = true;
                    xml.skipCurrentElement();
                } else {
                    xml.skipCurrentElement();
                }
            }
            if (at.inSheet() && isUncomputedFormula(cell)) {
                out.markUncomputed(at.row, at.column);
            } else if (at.inSheet()) {
                std::optional<double> number;
                QString text = cellText(cell, shared, formats, &number);
                out.set(at.row, at.column, std::move(text), number);
            }
        }
    }
    // Overflow stops the loop before the rest is read, so it is reported rather than any damage
    // later in the part.
    if (out.overflowed()) {
        if (error)
            *error = workbookTooLargeMessage();
        return false;
    }
    if (xml.hasError()) {
        if (error)
            *error = xmlError(xml, partName);
        return false;
    }
    return true;
}

} // namespace quor::xlsx
