/*
 * Draws a row of footer cells under a table view, one per visible column, each placed by the
 * view's horizontal header. Every header, scroll or model signal that can move a column or change
 * a footer only schedules a repaint. paintEvent then recomputes all cells from the header each
 * time.
 */
#include "footerbar.h"

#include "common/listroles.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

using namespace Qt::Literals::StringLiterals;

namespace quor {

FooterBar::FooterBar(QTableView *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
{
    setObjectName(u"Footer"_s);
    const auto repaint = [this] { update(); };
    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // The model the view has at this point is the one whose signals are followed.
    QAbstractItemModel *model = view->model();
    connect(model, &QAbstractItemModel::modelReset, this, repaint);
    connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(model, &QAbstractItemModel::rowsRemoved, this, repaint);
    connect(model, &QAbstractItemModel::headerDataChanged, this, repaint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize FooterBar::sizeHint() const
{
    return {200, fontMetrics().height() + 10};
}

QRect FooterBar::cellRect(int column) const
{
    QHeaderView *header = m_view->horizontalHeader();
    if (header->isSectionHidden(column))
        return {};
    // sectionViewportPosition already counts the scroll offset and moved sections, and adding
    // viewportLeft turns it into this widget's coordinates. A section at 50 behind a 1 px frame
    // therefore starts at x 51.
    return QRect(viewportLeft() + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
}

int FooterBar::viewportLeft() const
{
    // The footer lines up with the view's viewport, which starts after its frame.
    return m_view->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
}

QString FooterBar::cellText(int column) const
{
    return m_view->model()->headerData(column, Qt::Horizontal, FooterTextRole).toString();
}

void FooterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Cells are clipped to the viewport's span, so a column scrolled partly out is not drawn over
    // the frame.
    const QRect clip(viewportLeft(), 0, m_view->viewport()->width(), height());
    painter.setClipRect(clip);
    const QColor line = palette().color(QPalette::Mid);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    const QAbstractItemModel *model = m_view->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const QRect cell = cellRect(column);
        if (cell.isEmpty() || !cell.intersects(clip))
            continue;
        painter.setPen(line);
        // Shrunk by one so that the border stays inside the cell's own pixels.
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString text = cellText(column);
        // A column without text still gets its bordered cell.
        if (text.isEmpty())
            continue;
        painter.setPen(palette().color(QPalette::WindowText));
        // Without alignment data this yields no flags, and the text sits at the left.
        const auto align = model->headerData(column, Qt::Horizontal, FooterAlignmentRole).value<Qt::Alignment>();
        painter.drawText(cell.adjusted(4, 0, -4, 0), int(align | Qt::AlignVCenter), text);
    }
}

} // namespace quor
