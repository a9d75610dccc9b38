#include "collation.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace quor {

QCollator readerCollator()
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

void sortForReader(QStringList &texts)
{
    const QCollator collator = readerCollator();
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(texts.size());
    for (const QString &text : std::as_const(texts))
        keyed.emplace_back(collator.sortKey(text), text);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    texts.clear();
    for (const auto &[key, text] : keyed)
        texts.append(text);
}

} // namespace quor
