/*
 * Draws text into PDFs so that the text layer keeps the drawn characters, and writes those PDFs.
 * Shaping lays a line out once, and falls back to one grapheme at a time when a run holds a glyph
 * that the font's character map does not give for the text. drawTextLine and drawFittedText place
 * the shaped lines in boxes. After painting, writePdfFile and writePdfData scan the PDF's bfchar
 * and bfrange blocks and replace radical code points with ideographs that share their glyph. The
 * map for this comes from the fonts and is cached per family list.
 */
#include "pdftext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>

namespace quor {

using namespace Qt::Literals::StringLiterals;

namespace {

// Covers CJK Radicals Supplement through Kangxi Radicals, the range looked up in each font.
constexpr char32_t kRadicalFirst = 0x2E80;
constexpr char32_t kRadicalLast = 0x2FDF;

// Radical -> ideograph drawn with the same glyph in one of the fonts; Kangxi
// radicals the fonts do not share fall back to their compatibility form.
QHash<char32_t, char32_t> buildRadicalMap(const QStringList &families)
{
    QHash<char32_t, char32_t> map;
    for (const QString &family : families) {
        const QRawFont raw = QRawFont::fromFont(QFont(family));
        if (!raw.isValid())
            continue;
        QString ideographs;
        // Every code point of the basic CJK Unified Ideographs block is put in one string, so each
        // font is queried in a single call.
        for (char32_t uc = 0x4E00; uc <= 0x9FFF; ++uc)
            ideographs.append(QChar(ushort(uc)));
        const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
        QHash<quint32, char32_t> byGlyph;
        // Going upward with first-wins keeps the lowest ideograph for each glyph. Glyph 0, the
        // missing glyph, is skipped so that absent characters never match each other.
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            if (glyphs.at(i) != 0 && !byGlyph.contains(glyphs.at(i)))
                byGlyph.insert(glyphs.at(i), char32_t(0x4E00 + i));
        QString radicals;
        for (char32_t uc = kRadicalFirst; uc <= kRadicalLast; ++uc)
            radicals.append(QChar(ushort(uc)));
        const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
            const char32_t r = char32_t(kRadicalFirst + i);
            // Families are tried in order, and an earlier family's entry is never replaced. A
            // radical whose glyph no ideograph shares stays unmapped here.
            if (!map.contains(r) && byGlyph.contains(radicalGlyphs.at(i)))
                map.insert(r, byGlyph.value(radicalGlyphs.at(i)));
        }
    }
    // Kangxi radicals that are still unmapped take their NFKC form when it is a single ideograph
    // at or above U+4E00. The supplement range gets no such fallback.
    for (char32_t r = 0x2F00; r <= 0x2FD5; ++r) {
        if (map.contains(r))
            continue;
        const QString nfkc = QString(QChar(ushort(r))).normalized(QString::NormalizationForm_KC);
        if (nfkc.size() == 1 && nfkc.at(0).unicode() >= 0x4E00)
            map.insert(r, nfkc.at(0).unicode());
    }
    return map;
}

// The fonts do not change while the program runs, and building the map looks up
// twenty thousand glyphs per font: once per set of fonts, not once per file.
QHash<char32_t, char32_t> radicalMap(const QStringList &families)
{
    // The mutex guards the cache when this is called from several threads. The map is returned by
    // value.
    static QMutex mutex;
    static QHash<QStringList, QHash<char32_t, char32_t>> built;
    const QMutexLocker lock(&mutex);
    const auto found = built.constFind(families);
    if (found != built.cend())
        return *found;
    return *built.insert(families, buildRadicalMap(families));
}

QString squeezed(QString name)
{
    // Used to compare names ignoring spaces, hyphens and case: "Noto Sans CJK SC" becomes
    // "notosanscjksc".
    name.remove(u' ');
    name.remove(u'-');
    return name.toLower();
}

// The installed families of the fonts a PDF embeds, from their names
// ("/FontName /QNAAAA+NotoSansCJKsc-Bold" is "Noto Sans CJK SC").
QStringList embeddedFamilies(const QByteArray &pdf)
{
    static const QRegularExpression fontName(u"/FontName\\s*/(?:[A-Z]{6}\\+)?([^\\s/<>\\[\\]()]+)"_s);
    QSet<QString> wanted;
    // Only the name up to its first hyphen is kept, which drops a style suffix. An optional
    // six-capital subset tag before '+' is skipped by the pattern.
    for (const QRegularExpressionMatch &m : fontName.globalMatch(QString::fromLatin1(pdf)))
        wanted.insert(squeezed(m.captured(1).section(u'-', 0, 0)));
    QStringList families;
    for (const QString &family : QFontDatabase::families())
        if (wanted.contains(squeezed(family)))
            families.append(family);
    // When no installed family matched, every family that supports Simplified Chinese is used
    // instead.
    if (families.isEmpty())
        families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return families;
}

// Rewrites the destination codes of one "bfchar"/"bfrange" line in place.
int repairLine(char *line, qsizetype length, const QHash<char32_t, char32_t> &map)
{
    // <src> <dst>  |  <lo> <hi> <dst>  |  <lo> <hi> [<dst> <dst> ...]
    int token = 0;
    int fixed = 0;
    bool array = false;
    // The scan ends when a '<' has no closing '>' on the line.
    for (qsizetype i = 0; i < length; ++i) {
        if (line[i] == '[')
            array = true;
        if (line[i] != '<')
            continue;
        qsizetype end = i + 1;
        while (end < length && line[end] != '>')
            ++end;
        if (end >= length)
            break;
        ++token;
        // Every token after the first on a line is a candidate, and so is every token once a '['
        // has appeared. Otherwise the first token is left alone.
        const bool destination = array || token >= 2;
        // Only four-digit codes are touched, so each replacement overwrites the same four bytes
        // and the line keeps its length. Longer codes, such as surrogate pairs, stay as they are.
        if (destination && end - i - 1 == 4) {
            bool ok = false;
            const uint code = QByteArray(line + i + 1, 4).toUInt(&ok, 16);
            if (ok && map.contains(char32_t(code))) {
                // The mapped values lie from U+4E00 to U+FFFF, so uppercase hex padded to four
                // digits is always exactly four characters.
                const QByteArray hex = QByteArray::number(uint(map.value(char32_t(code))), 16)
                                           .toUpper().rightJustified(4, '0');
                memcpy(line + i + 1, hex.constData(), 4);
                ++fixed;
            }
        }
        i = end;
    }
    return fixed;
}

} // namespace

int repairCjkTextMap(QByteArray &pdf, const QStringList &families)
{
    QHash<char32_t, char32_t> map;
    bool mapped = false;
    int fixed = 0;
    // bfchar blocks are handled first, then bfrange. "end" plus the name after "begin" gives the
    // closing marker, for example "endbfchar".
    for (const char *begin : {"beginbfchar", "beginbfrange"}) {
        const QByteArray open(begin);
        const QByteArray close = "end" + open.mid(5);
        qsizetype at = 0;
        while ((at = pdf.indexOf(open, at)) >= 0) {
            const qsizetype stop = pdf.indexOf(close, at);
            if (stop < 0)
                break;
            // The map is built only when the first block is found, so a PDF without text maps
            // costs no font lookups. When no families are given, the fonts come from the PDF's own
            // font names.
            if (!mapped) {
                map = radicalMap(families.isEmpty() ? embeddedFamilies(pdf) : families);
                mapped = true;
            }
            // Lines start after the newline that follows the marker, so the marker's own line is
            // skipped. If no newline follows, indexOf gives -1, lineStart becomes 0, and the loop
            // does not run.
            qsizetype lineStart = pdf.indexOf('\n', at) + 1;
            while (lineStart > 0 && lineStart < stop) {
                qsizetype lineEnd = pdf.indexOf('\n', lineStart);
                // The last line ends at the closing marker rather than at a newline beyond it.
                if (lineEnd < 0 || lineEnd > stop)
                    lineEnd = stop;
                fixed += repairLine(pdf.data() + lineStart, lineEnd - lineStart, map);
                lineStart = lineEnd + 1;
            }
            at = stop;
        }
    }
    return fixed;
}

bool repairCjkTextMap(const QString &pdfFile, QString *error)
{
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray pdf = file.readAll();
    // When no entry was rewritten, the file is left untouched.
    if (repairCjkTextMap(pdf) == 0)
        return true;
    // The repaired bytes have the same length as the original, so writing them from offset 0
    // replaces the file's content exactly.
    if (!file.seek(0) || file.write(pdf) != pdf.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

namespace {

QList<QGlyphRun> layoutRuns(const QString &text, const QFont &font, QPaintDevice *device, qreal *width,
                            qreal *ascent, qreal *descent)
{
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // A width far beyond any text keeps the whole string on one line.
    line.setLineWidth(1e9);
    layout.endLayout();
    if (width)
        *width = line.naturalTextWidth();
    if (ascent)
        *ascent = line.ascent();
    if (descent)
        *descent = line.descent();
    return line.glyphRuns();
}

// True when every glyph of the runs is one the font's character map gives for a
// character of the text.
bool mappedGlyphs(const QString &text, const QList<QGlyphRun> &runs)
{
    for (const QGlyphRun &run : runs) {
        // These are the glyphs the font maps for the characters of the whole text. Any glyph
        // outside this set came from contextual substitution.
        const QList<quint32> mapped = run.rawFont().glyphIndexesForString(text);
        const QSet<quint32> known(mapped.cbegin(), mapped.cend());
        for (quint32 glyph : run.glyphIndexes())
            if (!known.contains(glyph))
                return false;
    }
    return true;
}

} // namespace

ShapedText shapeText(const QString &text, const QFont &font, QPaintDevice *device)
{
    ShapedText shaped;
    shaped.runs = layoutRuns(text, font, device, &shaped.width, &shaped.ascent, &shaped.descent);
    if (mappedGlyphs(text, shaped.runs))
        return shaped;
    // Character by character: every glyph then comes from the character map.
    shaped.runs.clear();
    qreal x = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        // toNextBoundary returns -1 past the end; the guard then takes the rest of the text.
        qsizetype end = graphemes.toNextBoundary();
        if (end <= start)
            end = text.size();
        qreal width = 0;
        qreal ascent = 0;
        const QList<QGlyphRun> runs = layoutRuns(text.mid(start, end - start), font, device, &width, &ascent, nullptr);
        for (QGlyphRun run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF &p : positions)
                p += QPointF(x, shaped.ascent - ascent);
            run.setPositions(positions);
            shaped.runs.append(run);
        }
        x += width;
        start = end;
    }
    // The width becomes the sum of the pieces' widths, replacing the one-line measure.
    shaped.width = x;
    return shaped;
}

void drawShaped(QPainter &painter, QPointF topLeft, const ShapedText &shaped)
{
    for (const QGlyphRun &run : shaped.runs)
        painter.drawGlyphRun(topLeft, run);
}

void drawTextLine(QPainter &painter, const QRectF &box, Qt::Alignment align, const QString &text)
{
    if (text.isEmpty())
        return;
    const ShapedText shaped = shapeText(text, painter.font(), painter.device());
    // AlignHCenter is tested before AlignRight, so a value holding both is centred.
    const qreal left = align & Qt::AlignHCenter ? box.center().x() - shaped.width / 2
        : align & Qt::AlignRight                ? box.right() - shaped.width
                                                : box.left();
    // The line's full height is centred on the box: a box centre of 50 with ascent 10 and descent
    // 4 gives a top of 43.
    const qreal top = box.center().y() - (shaped.ascent + shaped.descent) / 2;
    drawShaped(painter, QPointF(left, top), shaped);
}

QStringList wrapText(const QString &text, const QFont &font, QPaintDevice *device, qreal width)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line is trimmed and blank lines are dropped. When nothing remains, as for a text of
        // only spaces, the text itself becomes the single line.
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        if (!part.isEmpty())
            lines.append(part);
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{text} : lines;
}

void drawFittedText(QPainter &painter, const QRectF &box, Qt::Alignment align, const QString &text, qreal minScale)
{
    if (text.isEmpty() || box.width() <= 0)
        return;
    const QFont base = painter.font();
    QFont font = base;
    QStringList lines{text};
    for (int step = 0;; ++step) {
        // Scales run 1.0, 0.95, 0.90 and so on, each applied to the base font rather than to the
        // previous step.
        const qreal scale = 1.0 - 0.05 * step;
        font = base;
        if (base.pixelSize() > 0)
            font.setPixelSize(std::max(1, int(std::lround(base.pixelSize() * scale))));
        else
            font.setPointSizeF(base.pointSizeF() * scale);
        const QFontMetricsF metrics(font, painter.device());
        if (metrics.horizontalAdvance(text) <= box.width()) {
            lines = {text};
            break;
        }
        lines = wrapText(text, font, painter.device(), box.width());
        const bool fitsHeight = lines.size() * metrics.height() <= box.height() + 1e-6;
        const bool narrowEnough = std::all_of(lines.cbegin(), lines.cend(), [&](const QString &line) {
            return metrics.horizontalAdvance(line) <= box.width() + 1e-6;
        });
        // The wrapped lines are accepted once they fit the box. More than two lines are accepted
        // only after the scale has come down to minScale; the 1e-9 lets a scale equal to it count.
        // With 0.6, a three-line fit is taken from the ninth step (scale 0.6) on.
        if (fitsHeight && narrowEnough && (lines.size() <= 2 || scale < minScale + 1e-9))
            break;
        // The loop stops at the first scale below a quarter, 0.2, and draws at that size even if
        // the text does not fit.
        if (scale < 0.25)
            break;
    }
    painter.save();
    painter.setFont(font);
    const qreal lineHeight = QFontMetricsF(font, painter.device()).height();
    // The block of lines is centred vertically. It may extend beyond the box when it did not fit.
    qreal top = box.center().y() - lines.size() * lineHeight / 2;
    for (const QString &line : std::as_const(lines)) {
        drawTextLine(painter, QRectF(box.left(), top, box.width(), lineHeight), align, line);
        top += lineHeight;
    }
    painter.restore();
}

bool writePdfFile(const QString &path, const QString &title,
                  const std::function<bool(QPagedPaintDevice &device, QString *error)> &paint, QString *error)
{
    {
        // Opening the path for writing first reports an unwritable path with the file's own error
        // before any painting. It also empties the file.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            if (error)
                *error = probe.errorString();
            return false;
        }
    }
    {
        // The writer is destroyed at the end of this block, which finishes the file before it is
        // read back for repair.
        QPdfWriter writer(path);
        writer.setResolution(600);
        writer.setCreator(u"QUOR"_s);
        writer.setTitle(title);
        if (!paint(writer, error))
            return false;
    }
    return repairCjkTextMap(path, error);
}

std::optional<QByteArray> writePdfData(const QString &title,
                                       const std::function<bool(QPagedPaintDevice &device, QString *error)> &paint,
                                       QString *error)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setCreator(u"QUOR"_s);
        writer.setTitle(title);
        if (!paint(writer, error))
            return std::nullopt;
    }
    // The count is not used; the data returned is either repaired or unchanged.
    repairCjkTextMap(pdf);
    return pdf;
}

} // namespace quor
