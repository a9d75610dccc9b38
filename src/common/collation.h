#pragma once

#include <QCollator>
#include <QList>
#include <QStringList>

namespace quor {

// The order a Chinese reader expects of names, departments and titles: pinyin
// (ICU zh_CN collation), letters without regard to case, numbers by value.
QCollator readerCollator();

// Sorts a list shown to the user in that order; equal entries keep their order.
void sortForReader(QStringList &texts);

// The rank of each text in that order (equal texts share a rank), so that a
// long list sorts by comparing integers; each distinct text is collated once.
QList<int> collationRanks(const QStringList &texts);

} // namespace quor
