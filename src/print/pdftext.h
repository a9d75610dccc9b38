#pragma once

#include <QByteArray>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace quor {

// One line of text shaped for drawing. The runs are placed from the left end of
// the line with y 0 at its top; the baseline lies "ascent" below it.
struct ShapedText
{
    QList<QGlyphRun> runs;
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
};

// Shapes a line in "font" for "device" (nullptr: the screen). A PDF names each
// glyph's character through the font's character map, so a glyph that a font
// substitutes in context (Noto Sans CJK draws the digits after Latin letters
// with other glyphs: "CW006") would lose its character in the text layer; such
// a text is shaped a character at a time, which draws every glyph the map knows.
ShapedText shapeText(const QString &text, const QFont &font, QPaintDevice *device);

// Draws a shaped line with the top left of the line at "topLeft".
void drawShaped(QPainter &painter, QPointF topLeft, const ShapedText &shaped);

// Draws one line in the painter's font inside "box", aligned horizontally by
// "align" and centred vertically.
void drawTextLine(QPainter &painter, const QRectF &box, Qt::Alignment align, const QString &text);

// The lines a text breaks into at "width": anywhere between two characters,
// preferring a word's end.
QStringList wrapText(const QString &text, const QFont &font, QPaintDevice *device, qreal width);

// Draws a text inside "box" in the painter's font: on one line when it fits,
// else broken onto two lines, and only then smaller, down to "minScale" of the
// size (below it only when even that does not fit). Never cut.
void drawFittedText(QPainter &painter, const QRectF &box, Qt::Alignment align, const QString &text,
                    qreal minScale = 0.6);

// The one way the program writes a PDF file: "paint" draws the pages on a writer
// at 600 dpi titled "title", then the text map is repaired (below) so that the
// text layer holds the characters as drawn. False with "error" when the file
// cannot be written or "paint" fails (it may leave its own reason in "error").
bool writePdfFile(const QString &path, const QString &title,
                  const std::function<bool(QPagedPaintDevice &device, QString *error)> &paint,
                  QString *error = nullptr);

// The same into memory, for a PDF that is encrypted or sent before it is stored.
std::optional<QByteArray> writePdfData(const QString &title,
                                       const std::function<bool(QPagedPaintDevice &device, QString *error)> &paint,
                                       QString *error = nullptr);

// Qt writes the text map of an embedded font (its ToUnicode table) by taking,
// for every glyph, the lowest code point that shows it. CJK fonts draw a radical
// such as U+2F2F "⼯" and the ideograph U+5DE5 "工" with one glyph, so copied or
// searched text of a Chinese PDF comes out in radicals ("⼯资单"). This rewrites
// those entries of the PDF file to the ideographs of the embedded fonts; the file
// keeps its length, so its cross-reference table stays valid. For every PDF Qt
// writes, a printer's "print to file" included.
bool repairCjkTextMap(const QString &pdfFile, QString *error = nullptr);
// The same on a PDF in memory, with the fonts named when the caller knows them
// (none: the embedded ones); the number of entries rewritten.
int repairCjkTextMap(QByteArray &pdf, const QStringList &families = {});

} // namespace quor
