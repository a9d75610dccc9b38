#pragma once

#include <QCollator>
#include <QList>
#include <QStringList>

namespace quor {

// The order lists sort texts in: Chinese by pinyin, letters without regard to
// case, digits by their value.
QCollator chineseCollator();

// The rank of each text in that order (equal texts share a rank), so that a
// long list sorts by comparing integers; each distinct text is collated once.
QList<int> collationRanks(const QStringList &texts);

} // namespace quor
