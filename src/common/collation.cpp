/*
 * Builds a collator for the order a Chinese reader expects and uses it in two ways. sortForReader
 * sorts a list in place by sort keys computed once per text. collationRanks turns texts into
 * integer ranks so that equal texts share a rank. Each function makes its own collator through
 * readerCollator.
 */
#include "collation.h"

#include <QHash>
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
    // Each text's sort key is computed once, so the comparisons during the sort do no further
    // collation.
    std::vector<std::pair<QCollatorSortKey, QString>> keyed;
    keyed.reserve(texts.size());
    for (const QString &text : std::as_const(texts))
        keyed.emplace_back(collator.sortKey(text), text);
    // stable_sort keeps texts with equal keys, such as "a" and "A" under case-insensitive
    // comparison, in their input order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    texts.clear();
    for (const auto &[key, text] : keyed)
        texts.append(text);
}

QList<int> collationRanks(const QStringList &texts)
{
    // A text sharing the string of the one before it (a month's key read row
    // after row) is the same text: no need to hash it again.
    const auto sameAsBefore = [&texts](qsizetype i) {
        // Neighbours that share the same storage pointer and size are equal without comparing
        // characters. Equal texts held in separate storage are simply inserted again, which only
        // replaces the placeholder.
        return i > 0 && texts.at(i).constData() == texts.at(i - 1).constData()
            && texts.at(i).size() == texts.at(i - 1).size();
    };
    // The values are placeholders until the ranks are assigned below.
    QHash<QString, int> rankOf;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (!sameAsBefore(i))
            rankOf.insert(texts.at(i), 0);
    }
    QStringList distinct = rankOf.keys();
    const QCollator collator = readerCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(distinct.size());
    for (const QString &text : std::as_const(distinct))
        keys.push_back(collator.sortKey(text));
    std::vector<int> order(distinct.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    // std::sort is not stable, but that does not matter here because equal keys receive the same
    // rank.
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
    for (qsizetype i = 0; i < texts.size(); ++i)
        ranks.append(sameAsBefore(i) ? ranks.constLast() : rankOf.value(texts.at(i)));
    return ranks;
}

} // namespace quor
