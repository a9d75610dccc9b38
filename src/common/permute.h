#pragma once

#include <QList>

#include <utility>

namespace quor {

// Puts "items" in the order "rows" gives (rows[i]: the index the item going to
// place i has now), in place, cycle by cycle: a second list of a large
// month's records would double the memory they take. "rows" is spent.
template <typename T>
void permuteInPlace(QList<T> &items, QList<int> &rows)
{
    for (int start = 0; start < rows.size(); ++start) {
        if (rows.at(start) < 0)
            continue;
        T carried = std::move(items[start]);
        int at = start;
        while (rows.at(at) != start) {
            const int from = rows.at(at);
            items[at] = std::move(items[from]);
            rows[at] = -1;
            at = from;
        }
        items[at] = std::move(carried);
        rows[at] = -1;
    }
}

} // namespace quor
