#include "xlsxreader.h"

#include "cellformat.h"
#include "tablebuilder.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

constexpr qsizetype maxColumns = 16384;
constexpr qsizetype maxRows = 1048576;
// A part that unpacks to more than this is no spreadsheet but a zip bomb.
constexpr qint64 maxPartSize = qint64(1) << 30;

class ZipArchive
{
public:
    explicit ZipArchive(const QByteArray &data) : m_data(data)
    {
        zip_error_t err;
        zip_error_init(&err);
        zip_source_t *source = zip_source_buffer_create(m_data.constData(), zip_uint64_t(m_data.size()), 0, &err);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &err);
            if (!m_zip)
                zip_source_free(source);
        }
        zip_error_fini(&err);
    }
    ~ZipArchive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    bool contains(const QString &name) const
    {
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // The unpacked bytes of a part; no value when it is missing or damaged.
    std::optional<QByteArray> part(const QString &name, QString *error) const
    {
        const zip_int64_t index = zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0) {
            if (error)
                *error = u"工作簿缺少 %1"_s.arg(name);
            return std::nullopt;
        }
        zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file) {
            if (error)
                *error = u"无法解压 %1，文件已损坏"_s.arg(name);
            return std::nullopt;
        }
        QByteArray bytes;
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, qsizetype(n));
            if (bytes.size() > maxPartSize) {
                n = -1;
                break;
            }
        }
        zip_fclose(file);
        if (n < 0) {
            if (error)
                *error = u"无法解压 %1，文件已损坏"_s.arg(name);
            return std::nullopt;
        }
        return bytes;
    }

private:
    QByteArray m_data;
    zip_t *m_zip = nullptr;
};

QString xmlError(const QXmlStreamReader &xml, const QString &part)
{
    return u"%1 已损坏（第 %2 行：%3）"_s.arg(part).arg(xml.lineNumber()).arg(xml.errorString());
}

// The folder part of a part name, with its final "/".
QString folderOf(const QString &part)
{
    return part.left(part.lastIndexOf(u'/') + 1);
}

// A relationship target resolved against the folder of the part that names it.
QString resolve(const QString &folder, const QString &target)
{
    QStringList parts;
    const QString full = target.startsWith(u'/') ? target.mid(1) : folder + target;
    for (const QString &p : full.split(u'/', Qt::SkipEmptyParts)) {
        if (p == ".."_L1) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != "."_L1) {
            parts.append(p);
        }
    }
    return parts.join(u'/');
}

QString relationshipId(const QXmlStreamAttributes &attributes)
{
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() == "id"_L1 && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return QString();
}

struct Relationship
{
    QString type; // the last segment of the type URI: "worksheet", "sharedStrings" …
    QString target;
};

std::optional<QHash<QString, Relationship>> readRelationships(const ZipArchive &zip, const QString &part,
                                                              QString *error)
{
    const QString relsName = folderOf(part) + u"_rels/"_s + part.mid(part.lastIndexOf(u'/') + 1) + u".rels"_s;
    QHash<QString, Relationship> result;
    if (!zip.contains(relsName))
        return result;
    const auto bytes = zip.part(relsName, error);
    if (!bytes)
        return std::nullopt;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == "Relationship"_L1) {
            const QXmlStreamAttributes a = xml.attributes();
            const QString type = a.value("Type"_L1).toString();
            if (a.value("TargetMode"_L1) != "External"_L1)
                result.insert(a.value("Id"_L1).toString(),
                              Relationship{type.mid(type.lastIndexOf(u'/') + 1),
                                           resolve(folderOf(part), a.value("Target"_L1).toString())});
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = xmlError(xml, relsName);
        return std::nullopt;
    }
    return result;
}

// The fast path for the large parts: a scanner over the bytes of worksheet
// and shared-string XML for the subset spreadsheet writers produce (plain
// unprefixed elements, double- or single-quoted attributes, the predefined
// and numeric entities). Anything else (comments, CDATA, prefixes, a part
// that ends early) makes it give up, and the part is read again by
// QXmlStreamReader, which also names the error of a damaged part.
class XmlScanner
{
public:
    explicit XmlScanner(const QByteArray &bytes) : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()) {}

    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }

    // Moves to the next tag and returns its name with a leading "/" for an end
    // tag; empty at the end of the bytes or on anything outside the subset.
    // Text before the tag is skipped.
    QByteArrayView nextTag()
    {
        m_attributes = {};
        m_selfClosing = false;
        const char *p = nullptr;
        for (;;) {
            const char *lt = static_cast<const char *>(memchr(m_p, '<', size_t(m_end - m_p)));
            if (!lt) {
                m_p = m_end;
                return {};
            }
            p = lt + 1;
            if (p >= m_end || *p != '?')
                break;
            // The XML declaration and processing instructions.
            const char *close = find(p, "?>");
            if (!close)
                return failTag();
            m_p = close + 2;
        }
        if (p >= m_end || *p == '!')
            return failTag();
        const char *nameStart = p;
        if (*p == '/')
            ++p;
        while (p < m_end && !isSpace(*p) && *p != '>' && *p != '/' && *p != ':')
            ++p;
        if (p >= m_end || *p == ':')
            return failTag();
        const QByteArrayView name(nameStart, p - nameStart);
        const char *gt = static_cast<const char *>(memchr(p, '>', size_t(m_end - p)));
        if (!gt)
            return failTag();
        m_selfClosing = gt > p && gt[-1] == '/';
        m_attributes = QByteArrayView(p, (m_selfClosing ? gt - 1 : gt) - p);
        m_p = gt + 1;
        return name;
    }

    bool selfClosing() const { return m_selfClosing; }

    // An attribute of the last tag; empty when it has none of that name.
    QByteArrayView attribute(QByteArrayView name) const
    {
        const char *p = m_attributes.data();
        const char *end = p + m_attributes.size();
        while (p < end) {
            while (p < end && isSpace(*p))
                ++p;
            const char *n = p;
            while (p < end && *p != '=' && !isSpace(*p))
                ++p;
            const QByteArrayView attributeName(n, p - n);
            while (p < end && (isSpace(*p) || *p == '='))
                ++p;
            if (p >= end || (*p != '"' && *p != '\''))
                return {};
            const char quote = *p++;
            const char *v = p;
            while (p < end && *p != quote)
                ++p;
            if (attributeName == name)
                return QByteArrayView(v, p - v);
            ++p;
        }
        return {};
    }

    // The text up to the end tag of the element just entered (which must hold
    // no elements); the end tag is consumed.
    QByteArrayView rawText(QByteArrayView endTag)
    {
        const char *lt = static_cast<const char *>(memchr(m_p, '<', size_t(m_end - m_p)));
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
        if (!raw.contains('&'))
            return QString::fromUtf8(raw);
        QByteArray out;
        out.reserve(raw.size());
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out.append(raw[i]);
                continue;
            }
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
                const uint code = entity.startsWith("#x") ? entity.sliced(2).toUInt(&ok, 16)
                                                          : entity.sliced(1).toUInt(&ok, 10);
                if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
                    m_failed = true;
                    return {};
                }
                const char32_t c = code;
                out.append(QString::fromUcs4(&c, 1).toUtf8());
            } else {
                m_failed = true;
                return {};
            }
            i = semi;
        }
        return QString::fromUtf8(out);
    }

    // The text of the <t> elements up to the end tag "endTag" ("/si"),
    // leaving out phonetic runs; other elements (run properties) are skipped.
    QString richText(QByteArrayView endTag)
    {
        QString text;
        int phonetic = 0;
        for (;;) {
            const QByteArrayView tag = nextTag();
            if (tag.isEmpty()) {
                m_failed = true;
                return {};
            }
            if (tag == endTag)
                return text;
            if (tag == "rPh" && !m_selfClosing) {
                ++phonetic;
            } else if (tag == "/rPh") {
                --phonetic;
            } else if (tag == "t" && !m_selfClosing) {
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
    const char *find(const char *from, QByteArrayView what) const
    {
        const qsizetype at = QByteArrayView(from, m_end - from).indexOf(what);
        return at < 0 ? nullptr : from + at;
    }
    QByteArrayView failTag()
    {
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
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == "rPh"_L1)
                ++phonetic;
            else if (xml.name() == "t"_L1 && phonetic == 0) {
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

// The shared strings through the scanner; false when it gave up.
bool scanSharedStrings(const QByteArray &bytes, QStringList &strings)
{
    XmlScanner xml(bytes);
    QStringList found;
    for (;;) {
        const QByteArrayView tag = xml.nextTag();
        if (tag.isEmpty() || xml.failed())
            return false;
        if (tag == "si") {
            found.append(xml.selfClosing() ? QString() : xml.richText("/si"));
        } else if (tag == "/sst") {
            if (xml.failed())
                return false;
            strings.append(found);
            return true;
        }
    }
}

bool readSharedStrings(const QByteArray &bytes, QStringList &strings, QString *error)
{
    if (scanSharedStrings(bytes, strings))
        return true;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == "si"_L1)
            strings.append(readRichText(xml));
    }
    if (xml.hasError()) {
        if (error)
            *error = xmlError(xml, u"sharedStrings.xml"_s);
        return false;
    }
    return true;
}

bool readStyles(const QByteArray &bytes, NumberFormats &formats, QString *error)
{
    QXmlStreamReader xml(bytes);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == "numFmt"_L1) {
                formats.addFormat(xml.attributes().value("numFmtId"_L1).toInt(),
                                  xml.attributes().value("formatCode"_L1).toString());
            } else if (xml.name() == "cellXfs"_L1) {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == "xf"_L1) {
                formats.addStyle(xml.attributes().value("numFmtId"_L1).toInt());
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == "cellXfs"_L1) {
            inCellXfs = false;
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = xmlError(xml, u"styles.xml"_s);
        return false;
    }
    return true;
}

// Whether a number as the file writes it is already its plain text: digits
// with at most one point, no exponent, no leading or trailing zeros, and for
// a fraction no more than 15 significant digits. Whole numbers of any length
// qualify: they keep every digit the file holds.
bool isPlainDecimal(QStringView s)
{
    if (s.startsWith(u'-'))
        s = s.mid(1);
    const qsizetype point = s.indexOf(u'.');
    const QStringView whole = point < 0 ? s : s.left(point);
    if (whole.isEmpty() || (whole.size() > 1 && whole.startsWith(u'0')))
        return false;
    for (QChar c : whole) {
        if (c < u'0' || c > u'9')
            return false;
    }
    if (point < 0)
        return true;
    const QStringView fraction = s.mid(point + 1);
    if (fraction.isEmpty() || fraction.endsWith(u'0'))
        return false;
    for (QChar c : fraction) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // Significant digits: the whole part unless it is 0, and the fraction
    // from its first digit that is not zero.
    qsizetype significant = whole == u"0" ? 0 : whole.size();
    qsizetype leading = 0;
    while (significant == 0 && leading < fraction.size() && fraction.at(leading) == u'0')
        ++leading;
    return significant + fraction.size() - leading <= 15;
}

// The text of a number cell: as the file writes it when that is plain (long
// whole numbers keep digits a double would lose), else as spreadsheets show
// the value; dates as text.
QString numberCellText(const QString &raw, int style, const NumberFormats &formats)
{
    if (formats.dateKind(style) == DateKind::None && isPlainDecimal(raw) && raw != u"-0")
        return raw;
    const std::optional<double> number = parsePlainNumber(raw);
    if (!number)
        return raw;
    const double value = *number;
    const QString text = formats.text(value, style);
    QStringView digits(raw);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits = digits.mid(1);
    if (digits.size() > 15 && text == cellNumberText(value)
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })) {
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits = digits.mid(1);
        return (negative ? u"-"_s : QString()) + digits.toString();
    }
    return text;
}

// The text of a cell of type "type" (the t attribute) holding "value".
QString cellText(QStringView type, QString value, bool hasInline, const QString &inlineText, int style,
                 const QStringList &shared, const NumberFormats &formats)
{
    if (type == "s"_L1) {
        bool ok = false;
        const qsizetype index = value.toLongLong(&ok);
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    if (type == "inlineStr"_L1)
        return hasInline ? inlineText : value;
    if (type == "b"_L1)
        return value.isEmpty() ? QString() : value.trimmed() == "0"_L1 ? u"FALSE"_s : u"TRUE"_s;
    if (type == "str"_L1 || type == "e"_L1)
        return value;
    if (type == "d"_L1) {
        value.replace(u'T', u' ');
        if (value.endsWith(" 00:00:00"_L1))
            value.chop(9);
        return value;
    }
    return value.isEmpty() ? QString() : numberCellText(value.trimmed(), style, formats);
}

// "AB12" as column 27 (from 0) and row 11; -1 for parts that are missing.
void parseReference(QByteArrayView ref, qsizetype &row, qsizetype &column)
{
    qsizetype i = 0;
    qsizetype c = 0;
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')); ++i) {
        c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        if (c > maxColumns)
            break;
    }
    column = i > 0 ? c - 1 : -1;
    bool ok = false;
    const qsizetype r = ref.sliced(i).toLongLong(&ok);
    row = ok && r > 0 ? r - 1 : -1;
}

// The sheet through the scanner; false when it gave up (nothing is kept then).
bool scanSheet(const QByteArray &bytes, const QStringList &shared, const NumberFormats &formats,
               TableBuilder &out)
{
    XmlScanner xml(bytes);
    qsizetype row = -1;
    qsizetype column = -1;
    bool inData = false;
    for (;;) {
        const QByteArrayView tag = xml.nextTag();
        if (tag.isEmpty() || xml.failed())
            return false;
        if (!inData) {
            if (tag == "sheetData") {
                if (xml.selfClosing())
                    return true;
                inData = true;
            }
            continue;
        }
        if (tag == "/sheetData")
            return true;
        if (tag == "row") {
            bool ok = false;
            const qsizetype r = xml.attribute("r").toLongLong(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            column = -1;
        } else if (tag == "c") {
            qsizetype r = -1;
            qsizetype c = -1;
            const QByteArrayView ref = xml.attribute("r");
            if (!ref.isEmpty())
                parseReference(ref, r, c);
            row = r >= 0 ? r : std::max<qsizetype>(row, 0);
            column = c >= 0 ? c : column + 1;
            const QByteArray type = xml.attribute("t").toByteArray();
            const int style = xml.attribute("s").toInt();
            QByteArrayView value;
            QString inlineText;
            bool hasInline = false;
            if (!xml.selfClosing()) {
                for (;;) {
                    const QByteArrayView inner = xml.nextTag();
                    if (inner.isEmpty() || xml.failed())
                        return false;
                    if (inner == "/c")
                        break;
                    if (xml.selfClosing())
                        continue;
                    if (inner == "v") {
                        value = xml.rawText("</v>");
                    } else if (inner == "f") {
                        xml.rawText("</f>");
                    } else if (inner == "is") {
                        inlineText = xml.richText("/is");
                        hasInline = true;
                    } else {
                        return false;
                    }
                    if (xml.failed())
                        return false;
                }
            }
            if (row >= maxRows || (value.isEmpty() && !hasInline))
                continue;
            if (type == "s") {
                bool ok = false;
                const qsizetype index = value.trimmed().toLongLong(&ok);
                if (ok && index >= 0 && index < shared.size())
                    out.set(row, column, shared.at(index));
            } else if (type.isEmpty() || type == "n") {
                out.set(row, column, numberCellText(QString::fromLatin1(value.trimmed()), style, formats));
            } else {
                const QString decoded = xml.decoded(value);
                if (xml.failed())
                    return false;
                out.set(row, column, cellText(QString::fromLatin1(type), decoded, hasInline, inlineText, style,
                                              shared, formats));
            }
        } else if (tag != "/row") {
            return false;
        }
    }
}

bool readSheet(const QByteArray &bytes, const QString &partName, const QStringList &shared,
               const NumberFormats &formats, TableBuilder &out, QString *error)
{
    QXmlStreamReader xml(bytes);
    qsizetype row = -1;
    qsizetype column = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == "row"_L1) {
            bool ok = false;
            const qsizetype r = xml.attributes().value("r"_L1).toLongLong(&ok);
            row = ok && r > 0 ? r - 1 : row + 1;
            column = -1;
        } else if (xml.name() == "c"_L1) {
            const QXmlStreamAttributes a = xml.attributes();
            qsizetype r = -1;
            qsizetype c = -1;
            if (a.hasAttribute("r"_L1))
                parseReference(a.value("r"_L1).toLatin1(), r, c);
            row = r >= 0 ? r : std::max<qsizetype>(row, 0);
            column = c >= 0 ? c : column + 1;
            const QStringView type = a.value("t"_L1);
            const int style = a.value("s"_L1).toInt();
            QString value;
            QString inlineText;
            bool hasInline = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == "v"_L1) {
                    value = xml.readElementText();
                } else if (xml.name() == "is"_L1) {
                    inlineText = readRichText(xml);
                    hasInline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            const QString text = cellText(type, value, hasInline, inlineText, style, shared, formats);
            if (row < maxRows)
                out.set(row, column, text);
        }
    }
    if (xml.hasError()) {
        if (error)
            *error = xmlError(xml, partName);
        return false;
    }
    return true;
}

} // namespace

std::optional<Workbook> readXlsx(const QByteArray &file, QString *error)
{
    ZipArchive zip(file);
    if (!zip.isOpen()) {
        if (error)
            *error = u"不是 Excel 工作簿文件（压缩包无法打开）"_s;
        return std::nullopt;
    }
    QString workbookPart = u"xl/workbook.xml"_s;
    const auto rootRels = readRelationships(zip, QString(), error); // the package's own
    if (!rootRels)
        return std::nullopt;
    for (const Relationship &rel : *rootRels) {
        if (rel.type == "officeDocument"_L1)
            workbookPart = rel.target;
    }
    const auto workbookXml = zip.part(workbookPart, error);
    if (!workbookXml)
        return std::nullopt;
    const auto rels = readRelationships(zip, workbookPart, error);
    if (!rels)
        return std::nullopt;

    struct SheetRef
    {
        QString name;
        QString part;
    };
    QList<SheetRef> sheetRefs;
    NumberFormats formats;
    {
        QXmlStreamReader xml(*workbookXml);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == "workbookPr"_L1) {
                const QStringView date1904 = xml.attributes().value("date1904"_L1);
                formats.setDate1904(date1904 == "1"_L1 || date1904 == "true"_L1);
            } else if (xml.name() == "sheet"_L1) {
                const auto rel = rels->constFind(relationshipId(xml.attributes()));
                if (rel != rels->cend() && rel->type == "worksheet"_L1)
                    sheetRefs.append(SheetRef{xml.attributes().value("name"_L1).toString(), rel->target});
            }
        }
        if (xml.hasError()) {
            if (error)
                *error = xmlError(xml, workbookPart);
            return std::nullopt;
        }
    }
    QStringList shared;
    for (const Relationship &rel : *rels) {
        if (rel.type == "sharedStrings"_L1) {
            const auto bytes = zip.part(rel.target, error);
            if (!bytes || !readSharedStrings(*bytes, shared, error))
                return std::nullopt;
        } else if (rel.type == "styles"_L1) {
            const auto bytes = zip.part(rel.target, error);
            if (!bytes || !readStyles(*bytes, formats, error))
                return std::nullopt;
        }
    }
    Workbook book;
    for (const SheetRef &ref : std::as_const(sheetRefs)) {
        const auto bytes = zip.part(ref.part, error);
        if (!bytes)
            return std::nullopt;
        TableBuilder fast(ref.name, maxColumns);
        if (scanSheet(*bytes, shared, formats, fast)) {
            book.sheets.append(fast.take());
            continue;
        }
        TableBuilder table(ref.name, maxColumns);
        if (!readSheet(*bytes, ref.part, shared, formats, table, error))
            return std::nullopt;
        book.sheets.append(table.take());
    }
    return book;
}

} // namespace quor
