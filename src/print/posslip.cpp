/*
 * Builds the text of receipt-printer wage slips from a WageListView, and prints such text. For
 * each record, posSlipLines makes a centred heading, one "title<TAB>value" line per visible column
 * after the first, a short rule after each total column, and a long rule closing the slip.
 * writePosSlips stores those lines in the program folder, GBK-encoded with CRLF endings.
 * printPosText splits the text into slips at the long rule, right-aligns the values in one column,
 * scales everything to the page width and paginates per slip.
 */
#include "posslip.h"

#include "pdftext.h"

#include "common/gbk.h"
#include "data/idnumber.h"
#include "common/numtext.h"
#include "common/safefile.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kHeading = u"   工资条"_s;
const QString kTotalRule = QString(11, u'-');
const QString kRecordRule = QString(35, u'-');

// The caption's part after its first '|': "A|B" gives "B".
QString itemTitle(const QString &caption)
{
    const qsizetype bar = caption.indexOf(u'|');
    return bar < 0 ? caption : caption.mid(bar + 1);
}

// The value of a field as the slip shows it: amounts in the number format,
// texts as they are.
QString fieldText(const WageRecord &record, const QString &field, int rowNumber, bool showDecimals)
{
    // Field names match regardless of case. SortIdx shows the record's 1-based position in the
    // printed set, not a stored value.
    if (field.compare("SortIdx"_L1, Qt::CaseInsensitive) == 0)
        return QString::number(rowNumber);
    if (field.compare("ID"_L1, Qt::CaseInsensitive) == 0)
        return QString::number(record.id);
    if (field.compare("LOGTime"_L1, Qt::CaseInsensitive) == 0)
        return record.logTime.isValid() ? record.logTime.toString(u"yyyy-MM-dd hh:mm:ss"_s) : QString();
    for (int t = 0; t < WageRecord::TextCount; ++t) {
        // The ID number is shown masked; other text fields are shown as stored.
        if (field.compare(WageRecord::fieldName(WageRecord::Text(t)), Qt::CaseInsensitive) == 0)
            return t == WageRecord::IDNo ? maskedIdNumber(record.text(WageRecord::Text(t)))
                                         : record.text(WageRecord::Text(t));
    }
    for (int a = 0; a < WageRecord::AmountCount; ++a) {
        if (field.compare(WageRecord::fieldName(WageRecord::Amount(a)), Qt::CaseInsensitive) == 0)
            return formatAmount(record.value(WageRecord::Amount(a)), showDecimals);
    }
    // A field that is neither special nor a text nor an amount shows as empty.
    return {};
}

// Pixel position after a line's text with its tabs expanded.
qreal lineWidth(const QString &line, const QFontMetricsF &metrics, qreal tabStop)
{
    qreal x = 0;
    const QStringList parts = line.split(u'\t');
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            x = (std::floor(x / tabStop + 1e-9) + 1) * tabStop;
        x += metrics.horizontalAdvance(parts.at(i));
    }
    return x;
}

} // namespace

int posHeadingWidth(const WageListView &list)
{
    int width = 10;
    // Only columns from the second to the next-to-last are measured, in GBK bytes, with 10 as the
    // minimum.
    for (int column = 1; column < list.columns.size() - 1; ++column)
        width = std::max(width, gbkByteLength(list.columns.at(column).caption));
    return width;
}

QStringList posSlipLines(const WageListView &list, const QList<WageRecord> &records)
{
    const int width = posHeadingWidth(list);
    // The heading is centred with spaces: a width of 10 gives 3 extra leading spaces in front of
    // the heading's own.
    const QString heading = QString((width - 3) / 2, u' ') + kHeading;
    QStringList lines;
    for (int row = 0; row < records.size(); ++row) {
        lines.append(heading);
        // Column 0 is never printed.
        for (int column = 1; column < list.columns.size(); ++column) {
            const WageListColumn &c = list.columns.at(column);
            // A receipt is no place for the mail address or the time of entry.
            if (!c.visible || c.field.compare(u"EMail"_s, Qt::CaseInsensitive) == 0
                || c.field.compare(u"LOGTime"_s, Qt::CaseInsensitive) == 0)
                continue;
            lines.append(itemTitle(c.caption) + u'\t' + fieldText(records.at(row), c.field, row + 1, list.showDecimals));
            // A rule follows every item whose full caption contains "合计", the upper level
            // included.
            if (c.caption.contains(u"合计"_s))
                lines.append(kTotalRule);
        }
        // Each record closes with an empty line, the long rule and another empty line;
        // printPosText splits slips on that rule.
        lines.append(QString());
        lines.append(kRecordRule);
        lines.append(QString());
    }
    return lines;
}

PosSlipResult writePosSlips(const ProgramFolder &folder, WageListView list, bool selectedOnly, QString *error)
{
    if (list.month.isEmpty())
        return PosSlipResult::NoList;
    const QString path = folder.path(QString::fromUtf16(kPosSlipFile));
    QFile::remove(path); // a file that cannot be removed is replaced below or reported
    if (selectedOnly)
        list.markSelection();
    const QList<WageRecord> records = selectedOnly ? list.markedRecords() : list.records;

    QString text;
    for (const QString &line : posSlipLines(list, records))
        text += line + u"\r\n"_s;
    // The file is written as GBK bytes with CRLF endings, readable by the owner only.
    if (!writeFileSafely(path, encodeGbk(text), FileAccess::OwnerOnly, error))
        return PosSlipResult::WriteFailed;
    return PosSlipResult::Written;
}

QFont posSlipFont(int pointSize)
{
    QFont font(u"宋体"_s);
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"NSimSun"_s, u"Noto Sans Mono CJK SC"_s, u"WenQuanYi Zen Hei Mono"_s,
                      u"AR PL UMing CN"_s});
    font.setStyleHint(QFont::TypeWriter);
    // Fixed pitch, so spaces and tabs line up the same way in whichever family is used.
    font.setFixedPitch(true);
    font.setPointSize(pointSize);
    return font;
}

bool printPosText(QPagedPaintDevice *device, const QString &text, const QFont &font)
{
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // The font is resolved for the device's resolution, so measuring and drawing agree with the
    // printed size.
    const QFont deviceFont(font, device);
    painter.setFont(deviceFont);
    const QFontMetricsF metrics(deviceFont, device);
    const qreal tabStop = kPosTabCells * metrics.horizontalAdvance(u' ');
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    // Drops the empty piece left after a final newline.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();

    // The slips: each ends with its rule of 35 hyphens and the empty line after it.
    QList<QStringList> slips{{}};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        slips.last().append(lines.at(i));
        if (lines.at(i) == kRecordRule) {
            // The empty line after a rule belongs to the slip that the rule ends.
            if (i + 1 < lines.size() && lines.at(i + 1).isEmpty())
                slips.last().append(lines.at(++i));
            slips.append(QStringList());
        }
    }
    // A trailing empty slip left after the last rule is dropped. An empty text keeps one empty
    // slip.
    if (slips.size() > 1 && slips.last().isEmpty())
        slips.removeLast();

    // "title<TAB>value": the values stand right-aligned in one column, whose left
    // edge is the tab stop after the longest title.
    qreal valueLeft = 0;
    qreal widestValue = 0;
    qreal widest = 0;
    for (const QString &line : std::as_const(lines)) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            widest = std::max(widest, metrics.horizontalAdvance(line));
            continue;
        }
        // The value column starts at the tab stop after the longest title, measured on the text up
        // to and including the tab.
        valueLeft = std::max(valueLeft, lineWidth(line.left(tab + 1), metrics, tabStop));
        widestValue = std::max(widestValue, metrics.horizontalAdvance(line.mid(tab + 1)));
    }
    const qreal valueRight = valueLeft + widestValue;
    widest = std::max(widest, valueRight);

    // The painter starts at the printable area of the page.
    const QRectF page = device->pageLayout().paintRectPixels(device->logicalDpiX());
    // Content wider than the page is shrunk uniformly to fit; narrower content is drawn at full
    // size. pageHeight is expressed in the scaled units.
    const qreal scale = widest > page.width() ? page.width() / widest : 1.0;
    painter.scale(scale, scale);
    const qreal pageHeight = page.height() / scale;
    const qreal lineHeight = metrics.lineSpacing();
    // A receipt printer cuts at each page end: on a roll every slip has a page of
    // its own, on cut sheets a page holds only whole slips.
    const bool roll = device->pageLayout().fullRectPoints().width() <= kPosRollPoints;

    qreal y = 0;
    bool first = true;
    for (const QStringList &slip : std::as_const(slips)) {
        const qreal height = slip.size() * lineHeight;
        // After the first slip, a roll always starts a new page. A sheet starts one only when the
        // slip would run past the page bottom and something is already on the page.
        if (!first && (roll || (y + height > pageHeight && y > 0))) {
            if (!device->newPage())
                return false;
            y = 0;
        }
        first = false;
        for (const QString &line : slip) {
            if (y + lineHeight > pageHeight && y > 0) { // a slip longer than a page
                if (!device->newPage())
                    return false;
                y = 0;
            }
            const qsizetype tab = line.indexOf(u'\t');
            if (tab < 0) {
                drawShaped(painter, QPointF(0, y), shapeText(line, deviceFont, device));
            } else {
                drawShaped(painter, QPointF(0, y), shapeText(line.left(tab), deviceFont, device));
                const ShapedText value = shapeText(line.mid(tab + 1), deviceFont, device);
                // Each value ends at valueRight, so the values stand right-aligned.
                drawShaped(painter, QPointF(valueRight - value.width, y), value);
            }
            y += lineHeight;
        }
    }
    return painter.end();
}

} // namespace quor
