/*
 * Draws the toolbar's icons in code instead of loading images. Each command name maps to a
 * function that paints on a 24-unit square grid, and the functions share a pen, three colours and
 * helpers for a table sheet and an arrow. toolbarIcon looks the name up and wraps the function in
 * an icon engine. The engine centres a square in whatever rectangle it is given, scales the grid
 * to it and fades the drawing for the disabled mode, so pixmaps are painted on demand at any
 * requested size; an unknown name gives a null icon.
 */
#include "toolbaricons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The dark outline colour, the blue accent and its light fill are shared by every drawing.
const QColor kInk(0x37, 0x47, 0x4f);
const QColor kAccent(0x1e, 0x88, 0xe5);
const QColor kAccentLight(0xbb, 0xde, 0xfb);
// kStroke is in grid units and scales with the icon: at 48 pixels the painter's scale is 2, so
// lines are 3.2 pixels wide.
constexpr double kStroke = 1.6;

using Drawing = std::function<void(QPainter &)>;

// With round caps, drawPoint gives a dot as wide as the stroke, which the list bullets and the
// question mark's dot rely on.
QPen ink(const QColor &colour = kInk)
{
    QPen pen(colour, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A sheet of a table: frame, header row and grid lines.
void sheet(QPainter &p, const QRectF &r)
{
    p.setPen(ink());
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 1.5, 1.5);
    // The header fill is inset by 0.8, half the stroke, so it stays inside the frame line, and its
    // height of 3.2 stops short of the header line at top + 4.
    p.fillRect(QRectF(r.left() + 0.8, r.top() + 0.8, r.width() - 1.6, 3.2), kAccentLight);
    p.drawLine(QPointF(r.left(), r.top() + 4), QPointF(r.right(), r.top() + 4));
    // One divider runs down the middle from the header line, and one runs across halfway down the
    // body below the header.
    p.drawLine(QPointF(r.left() + r.width() / 2, r.top() + 4), QPointF(r.left() + r.width() / 2, r.bottom()));
    p.drawLine(QPointF(r.left(), r.top() + 4 + (r.height() - 4) / 2),
               QPointF(r.right(), r.top() + 4 + (r.height() - 4) / 2));
}

// An arrow from "from" to "to" with its head at "to".
void arrow(QPainter &p, QPointF from, QPointF to)
{
    p.setPen(ink(kAccent));
    p.drawLine(from, to);
    // The shaft runs back from the head, so turning copies of it by ±30 degrees and cutting them
    // to 3.5 gives two barbs pointing away from the tip.
    const QLineF shaft(to, from);
    for (double turn : {30.0, -30.0}) {
        QLineF head = shaft;
        head.setLength(3.5);
        head.setAngle(shaft.angle() + turn);
        p.drawLine(head);
    }
}

const std::map<QString, Drawing> &drawings()
{
    // The table is built on the first call as a function-local static and then reused; the keys
    // are the command names toolbarIcon is asked for.
    static const std::map<QString, Drawing> all = {
        {u"tbEditPrint"_s, // printer
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 3, 10, 6));
             p.setBrush(kAccentLight);
             p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 14, 10, 7.5));
             p.setPen(ink(kAccent));
             p.drawLine(QPointF(9, 17), QPointF(15, 17));
             p.drawPoint(QPointF(18, 12));
         }},
        {u"tbStatistics"_s, // bar chart
         [](QPainter &p) {
             p.setPen(ink());
             p.drawLine(QPointF(3, 3), QPointF(3, 21));
             p.drawLine(QPointF(3, 21), QPointF(21, 21));
             p.setBrush(kAccentLight);
             p.drawRect(QRectF(6, 13, 3.5, 8));
             p.setBrush(kAccent);
             p.drawRect(QRectF(11.5, 7, 3.5, 14));
             p.setBrush(kAccentLight);
             p.drawRect(QRectF(17, 10, 3.5, 11));
         }},
        {u"ToolButton21"_s, // item list
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(Qt::white);
             p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
             for (double y : {8.0, 12.0, 16.0}) {
                 p.setPen(ink(kAccent));
                 p.drawPoint(QPointF(7, y));
                 p.setPen(ink());
                 p.drawLine(QPointF(10, y), QPointF(17, y));
             }
         }},
        {u"ToolButton1"_s, // sliders
         [](QPainter &p) {
             p.setPen(ink());
             for (double y : {6.0, 12.0, 18.0})
                 p.drawLine(QPointF(3, y), QPointF(21, y));
             p.setBrush(kAccent);
             p.drawEllipse(QPointF(8, 6), 2.4, 2.4);
             p.drawEllipse(QPointF(16, 12), 2.4, 2.4);
             p.drawEllipse(QPointF(10, 18), 2.4, 2.4);
         }},
        {u"tbExcel"_s, // a sheet sent out
         [](QPainter &p) {
             sheet(p, QRectF(3, 3, 13, 18));
             arrow(p, QPointF(13, 15.5), QPointF(21.5, 15.5));
         }},
        {u"tbImport"_s, // a sheet taken in
         [](QPainter &p) {
             sheet(p, QRectF(8, 3, 13, 18));
             arrow(p, QPointF(2.5, 15.5), QPointF(11, 15.5));
         }},
        {u"TBDatabase"_s, // database
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(kAccentLight);
             QPainterPath body;
             body.moveTo(4, 6);
             body.lineTo(4, 18);
             // QPainterPath::arcTo takes degrees: starting at 180 and sweeping 180
             // counter-clockwise draws the bottom curve from (4, 18) to (20, 18). Filling the path
             // closes it, and the top ellipse is drawn over its open end.
             body.arcTo(QRectF(4, 15, 16, 6), 180, 180);
             body.lineTo(20, 6);
             p.drawPath(body);
             p.setBrush(Qt::white);
             p.drawEllipse(QRectF(4, 3, 16, 6));
             p.setBrush(Qt::NoBrush);
             // drawArc takes sixteenths of a degree, unlike arcTo above; this lower half-ellipse
             // draws the band across the middle of the cylinder.
             p.drawArc(QRectF(4, 9, 16, 6), 180 * 16, 180 * 16);
         }},
        {u"ToolButton11"_s, // update: circular arrow
         [](QPainter &p) {
             p.setPen(ink(kAccent));
             p.setBrush(Qt::NoBrush);
             // The arc runs from 60 to 340 degrees, leaving an 80-degree gap at the upper right.
             // The arrowhead lands on the arc's start: 12 + 9·cos 60 = 16.5 and 12 − 9·sin 60 ≈
             // 4.2.
             p.drawArc(QRectF(3, 3, 18, 18), 60 * 16, 280 * 16);
             arrow(p, QPointF(13.9, 2.7), QPointF(16.5, 4.2)); // the head, turning clockwise
         }},
        {u"TBHelp"_s, // question mark in a circle
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(kAccentLight);
             p.drawEllipse(QRectF(3, 3, 18, 18));
             QPainterPath mark;
             mark.moveTo(9.2, 9.5);
             mark.cubicTo(9.2, 5.8, 15, 5.8, 15, 9.3);
             mark.cubicTo(15, 11.6, 12, 11.8, 12, 14.2);
             p.setPen(ink(kAccent));
             p.setBrush(Qt::NoBrush);
             p.drawPath(mark);
             p.drawPoint(QPointF(12, 17.3));
         }},
        {u"mnuCloseMonth"_s, // a padlock: the month is closed
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(Qt::NoBrush);
             // The shackle is the top half of an ellipse whose middle is at y = 9. Its legs run
             // from there to 11, where the body starts.
             p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
             p.drawLine(QPointF(7, 9), QPointF(7, 11));
             p.drawLine(QPointF(17, 9), QPointF(17, 11));
             p.setBrush(kAccentLight);
             p.drawRoundedRect(QRectF(4.5, 11, 15, 10), 1.5, 1.5);
             p.setPen(ink(kAccent));
             p.drawLine(QPointF(12, 14.5), QPointF(12, 17.5));
         }},
        {u"ToolButton2"_s, // close: a door left by an arrow
         [](QPainter &p) {
             p.setPen(ink());
             p.setBrush(kAccentLight);
             p.drawRect(QRectF(4, 3, 10, 18));
             p.setBrush(Qt::NoBrush);
             p.drawPoint(QPointF(11.5, 12));
             arrow(p, QPointF(12, 12), QPointF(21, 12));
         }},
    };
    return all;
}

class DrawnIconEngine final : public QIconEngine
{
public:
    explicit DrawnIconEngine(Drawing drawing)
        : m_drawing(std::move(drawing))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The square's side is the shorter edge, and the translation centres it. For example, a
        // 32×24 rectangle gives side 24, an x offset of 4 and a scale of 1.
        const double side = std::min(rect.width(), rect.height());
        painter->translate(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->scale(side / 24, side / 24);
        // The opacity applies to every stroke and fill the drawing makes, so no drawing needs its
        // own disabled colours.
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        m_drawing(*painter);
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // The pixmap is filled transparent first because a new QPixmap's contents are undefined.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // Every size is drawn exactly, so the engine reports the size it is asked for.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    // A clone gets its own copy of the drawing function, which keeps the icon's engines
    // independent.
    QIconEngine *clone() const override { return new DrawnIconEngine(m_drawing); }

    QString key() const override { return u"quor.drawn"_s; }

private:
    Drawing m_drawing;
};

} // namespace

QIcon toolbarIcon(const QString &commandName)
{
    const auto found = drawings().find(commandName);
    if (found == drawings().end())
        return {};
    // The QIcon takes ownership of the engine it is given.
    return QIcon(new DrawnIconEngine(found->second));
}

} // namespace quor
