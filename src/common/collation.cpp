#include "collation.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace quor {

QCollator chineseCollator()
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

QList<int> collationRanks(const QStringList &texts)
{
    QHash<QString, int> rankOf;
    for (const QString &text : texts)
        rankOf.insert(text, 0);
    QStringList distinct = rankOf.keys();
    const QCollator collator = chineseCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (const QString &text : std::as_const(distinct))
        keys.push_back(collator.sortKey(text));
    std::vector<int> order(distinct.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    int rank = 0;
    for (int i = 0; i < int(order.size()); ++i) {
        // Texts the collator cannot tell apart keep one rank.
        if (i > 0 && keys[order[i - 1]].compare(keys[order[i]]) < 0)
            ++rank;
        rankOf[distinct.at(order[i])] = rank;
    }
    QList<int> ranks;
    ranks.reserve(texts.size());
    for (const QString &text : texts)
        ranks.append(rankOf.value(text));
    return ranks;
}

} // namespace quor
