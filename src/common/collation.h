#pragma once

#include <QCollator>
#include <QStringList>

namespace quor {

// The order a Chinese reader expects of names, departments and titles: pinyin
// (ICU zh_CN collation), letters without regard to case, numbers by value.
QCollator readerCollator();

// Sorts a list shown to the user in that order; equal entries keep their order.
void sortForReader(QStringList &texts);

} // namespace quor
