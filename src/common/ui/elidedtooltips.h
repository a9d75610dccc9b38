#pragma once

#include <QModelIndex>
#include <QString>

class QAbstractItemView;

namespace quor {

// The whole text of a cell that its column shows elided; empty when it fits.
QString elidedCellToolTip(const QAbstractItemView *view, const QModelIndex &index);

// Hovering over a cell whose text is elided shows the whole text as a tool tip.
void showElidedToolTips(QAbstractItemView *view);

} // namespace quor
