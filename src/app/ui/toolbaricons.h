#pragma once

#include <QIcon>
#include <QString>

namespace quor {

// The main toolbar's icons: one drawn set, line icons on a 24-unit grid in one
// stroke width and two colours, painted at whatever size they are shown in.
// A null icon for a command without a drawing.
QIcon toolbarIcon(const QString &commandName);

} // namespace quor
