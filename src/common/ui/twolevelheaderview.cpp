#include "twolevelheaderview.h"

#include "common/headerlayout.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionHeader>

using namespace Qt::Literals::StringLiterals;

namespace quor {

TwoLevelHeaderView::TwoLevelHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(u"TwoLevelHeader"_s);
    setSectionsClickable(true);
    setSortIndicatorShown(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QString TwoLevelHeaderView::upperText(int section) const
{
    const QString title = model() ? model()->headerData(section, Qt::Horizontal).toString() : QString();
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? QString() : title.left(bar);
}

QString TwoLevelHeaderView::lowerText(int section) const
{
    const QString title = model() ? model()->headerData(section, Qt::Horizontal).toString() : QString();
    const qsizetype bar = title.indexOf(u'|');
    return bar < 0 ? title : title.mid(bar + 1);
}

std::pair<int, int> TwoLevelHeaderView::upperSpan(int section) const
{
    // Over visual positions: a hidden column does not split a group.
    return sharedSpan(
        count(), visualIndex(section), [this](int visual) { return !isSectionHidden(logicalIndex(visual)); },
        [this](int visual) { return upperText(logicalIndex(visual)); });
}

QSize TwoLevelHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    const int line = fontMetrics().height() + 8;
    size.setHeight(2 * line);
    return size;
}

QSize TwoLevelHeaderView::sectionSizeFromContents(int section) const
{
    // Wide enough for the lower line; the upper line is shared by the group.
    const QString lower = lowerText(section);
    const QString upper = upperText(section);
    const int text = fontMetrics().horizontalAdvance(lower);
    const int shared = upper.isEmpty() ? 0 : fontMetrics().horizontalAdvance(upper) / 3;
    return {std::max(text, shared) + 16, sizeHint().height()};
}

void TwoLevelHeaderView::paintEvent(QPaintEvent *event)
{
    // Scrolling and resizing repaint only a strip, but a caption placed in the
    // visible part of its span moves with them: then the whole row is drawn again.
    const std::tuple geometryKey(offset(), length(), viewport()->width());
    if (geometryKey != m_paintedGeometry) {
        m_paintedGeometry = geometryKey;
        if (event->rect() != viewport()->rect())
            viewport()->update();
    }
    QHeaderView::paintEvent(event);
}

QRect TwoLevelHeaderView::upperCellRect(int section) const
{
    if (upperText(section).isEmpty())
        return {};
    const auto [first, last] = upperSpan(section);
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    // The caption goes in the visible part of the span, so a wide or scrolled
    // group still shows it; a cut side runs on past the edge without a border.
    QRect cell(left, 0, right - left, height() / 2);
    const QRect shown = viewport()->rect();
    if (cell.left() < shown.left())
        cell.setLeft(shown.left() - kCutOverhang);
    if (cell.right() > shown.right())
        cell.setRight(shown.right() + kCutOverhang);
    return cell;
}

TwoLevelHeaderView::UpperCaption TwoLevelHeaderView::upperCaption(int section) const
{
    const QString upper = upperText(section);
    const QRect cell = upperCellRect(section);
    const QRect view = viewport()->rect();
    const QRect shown = cell.intersected(view);
    if (fontMetrics().horizontalAdvance(upper) + 2 * kCaptionMargin <= shown.width())
        return {upper, Qt::AlignCenter};
    // A part in view too narrow for the caption shows its start from the group's
    // first column (or its end at the last), shortened with "…", never cut glyphs.
    const bool startsInView = cell.left() >= view.left();
    const bool endsInView = cell.right() <= view.right();
    Qt::Alignment align = Qt::AlignCenter;
    if (startsInView || endsInView)
        align = Qt::AlignVCenter | (startsInView ? Qt::AlignLeft : Qt::AlignRight);
    const Qt::TextElideMode mode = endsInView && !startsInView ? Qt::ElideLeft : Qt::ElideRight;
    return {fontMetrics().elidedText(upper, mode, std::max(0, shown.width() - 2 * kCaptionMargin)), align};
}

void TwoLevelHeaderView::paintSection(QPainter *painter, const QRect &rect, int section) const
{
    if (!rect.isValid())
        return;
    const QString upper = upperText(section);
    const int half = rect.height() / 2;

    const auto drawCell = [&](const QRect &cell, const QString &text, bool withIndicator,
                              Qt::Alignment align = Qt::AlignCenter) {
        QStyleOptionHeaderV2 opt;
        initStyleOption(&opt);
        opt.rect = cell;
        opt.section = section;
        opt.text = text;
        opt.textAlignment = align;
        opt.textElideMode = Qt::ElideRight; // a narrow column shows the start of its title, the tool tip the rest
        opt.position = QStyleOptionHeader::Middle;
        opt.state |= QStyle::State_Raised;
        if (isEnabled())
            opt.state |= QStyle::State_Enabled;
        opt.sortIndicator = QStyleOptionHeader::None;
        if (withIndicator && isSortIndicatorShown() && sortIndicatorSection() == section)
            opt.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                           : QStyleOptionHeader::SortUp;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    };

    if (upper.isEmpty()) {
        drawCell(rect, lowerText(section), true);
        return;
    }
    QRect upperCell = upperCellRect(section);
    upperCell.moveTop(rect.top());
    const UpperCaption caption = upperCaption(section);
    painter->save();
    drawCell(upperCell, caption.text, false, caption.align);
    painter->restore();
    drawCell(QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), lowerText(section), true);
}

} // namespace quor
