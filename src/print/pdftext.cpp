#include "pdftext.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QRegularExpression>

namespace quor {

using namespace Qt::Literals::StringLiterals;

namespace {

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
        for (char32_t uc = 0x4E00; uc <= 0x9FFF; ++uc)
            ideographs.append(QChar(ushort(uc)));
        const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
        QHash<quint32, char32_t> byGlyph;
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            if (glyphs.at(i) != 0 && !byGlyph.contains(glyphs.at(i)))
                byGlyph.insert(glyphs.at(i), char32_t(0x4E00 + i));
        QString radicals;
        for (char32_t uc = kRadicalFirst; uc <= kRadicalLast; ++uc)
            radicals.append(QChar(ushort(uc)));
        const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
            const char32_t r = char32_t(kRadicalFirst + i);
            if (!map.contains(r) && byGlyph.contains(radicalGlyphs.at(i)))
                map.insert(r, byGlyph.value(radicalGlyphs.at(i)));
        }
    }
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
    static QMutex mutex;
    static QHash<QStringList, QHash<char32_t, char32_t>> built;
    const QMutexLocker lock(&mutex);
    const auto found = built.constFind(families);
    if (found != built.cend())
        return *found;
    return *built.insert(families, buildRadicalMap(families));
}

// Rewrites the destination codes of one "bfchar"/"bfrange" line in place.
int repairLine(char *line, qsizetype length, const QHash<char32_t, char32_t> &map)
{
    // <src> <dst>  |  <lo> <hi> <dst>  |  <lo> <hi> [<dst> <dst> ...]
    int token = 0;
    int fixed = 0;
    bool array = false;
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
        const bool destination = array || token >= 2;
        if (destination && end - i - 1 == 4) {
            bool ok = false;
            const uint code = QByteArray(line + i + 1, 4).toUInt(&ok, 16);
            if (ok && map.contains(char32_t(code))) {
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
    for (const char *begin : {"beginbfchar", "beginbfrange"}) {
        const QByteArray open(begin);
        const QByteArray close = "end" + open.mid(5);
        qsizetype at = 0;
        while ((at = pdf.indexOf(open, at)) >= 0) {
            const qsizetype stop = pdf.indexOf(close, at);
            if (stop < 0)
                break;
            if (!mapped) {
                map = radicalMap(families);
                mapped = true;
            }
            qsizetype lineStart = pdf.indexOf('\n', at) + 1;
            while (lineStart > 0 && lineStart < stop) {
                qsizetype lineEnd = pdf.indexOf('\n', lineStart);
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

bool repairCjkTextMap(const QString &pdfFile, const QStringList &families, QString *error)
{
    QFile file(pdfFile);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray pdf = file.readAll();
    if (repairCjkTextMap(pdf, families) == 0)
        return true;
    if (!file.seek(0) || file.write(pdf) != pdf.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace quor
