#include "twolevelheaderview.h"

#include "common/headerlayout.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

#include <algorithm>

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
    // Group titles are centred over the visible part of their group, so a
    // scroll repaints them rather than shifting the old pixels.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(parent)) {
        connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
                qOverload<>(&QWidget::update));
    }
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

void TwoLevelHeaderView::paintSection(QPainter *painter, const QRect &rect, int section) const
{
    if (!rect.isValid())
        return;
    const QString upper = upperText(section);
    const int half = rect.height() / 2;

    const auto drawCell = [&](const QRect &cell, const QString &text, bool withIndicator) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = cell;
        opt.section = section;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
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
    const auto [first, last] = upperSpan(section);
    // The group title is centred over the part of the group in view, so a
    // wide group scrolled half out keeps it readable; a part too narrow for
    // the title keeps the whole span (the title then stays out of view
    // rather than cut).
    int left = sectionViewportPosition(logicalIndex(first));
    int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    const int shownLeft = std::max(0, left);
    const int shownRight = std::min(viewport()->width(), right);
    if (shownRight - shownLeft >= fontMetrics().horizontalAdvance(upper) + 16) {
        left = shownLeft;
        right = shownRight;
    }
    painter->save();
    drawCell(QRect(left, rect.top(), right - left, half), upper, false);
    painter->restore();
    drawCell(QRect(rect.left(), rect.top() + half, rect.width(), rect.height() - half), lowerText(section), true);
}

} // namespace quor
