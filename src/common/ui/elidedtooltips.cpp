/*
 * Gives item views a tool tip with a cell's whole text when that text is wider than its cell. A
 * filter on the viewport catches tool tip events and asks elidedCellToolTip, which measures the
 * text against the cell's width less the delegate margins.
 */
#include "elidedtooltips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace quor {

namespace {

class ElidedToolTipFilter final : public QObject
{
public:
    // Parented to the view, so it is deleted together with it.
    explicit ElidedToolTipFilter(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        // A tool tip of the model's own comes first.
        if (!index.isValid() || !index.data(Qt::ToolTipRole).toString().isEmpty())
            return false;
        const QString tip = elidedCellToolTip(m_view, index);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, m_view->viewport(), m_view->visualRect(index));
        // The event is consumed either way, so the view's own tool tip handling never runs for a
        // cell without a model tool tip.
        return true;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

QString elidedCellToolTip(const QAbstractItemView *view, const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // The item delegate keeps a text margin on each side.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int room = view->visualRect(index).width() - margin;
    return view->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

void showElidedToolTips(QAbstractItemView *view)
{
    view->viewport()->installEventFilter(new ElidedToolTipFilter(view));
}

} // namespace quor
