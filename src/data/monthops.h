#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class TDM;
struct Lookup;

// Replaces the item set of "target" by a copy of the set of "source" (of the
// base set when source has none). One transaction: a failure leaves target as it was.
// A reserved target (the base key in any case) or a closed one is refused;
// "failure" receives the reason of a refusal or a failure.
bool AddBaseGZSet(TDM &dm, const QString &target, const QString &source, QString *failure = nullptr);

// Months that have wage records, in descending text order; no value when unreadable.
std::optional<QStringList> monthsWithRecords(const TDM &dm);

// Appends a month row; returns its ID, or no value when it could not be stored
// (also for a reserved key or one longer than the column).
// What the filter row above the record list offers: the departments of every
// month, the names and codes of one month (of every month for an empty key),
// each once.
struct FilterLists
{
    QStringList departments;
    QStringList names;
    QStringList codes;
};
std::optional<FilterLists> filterLists(const TDM &dm, const QString &month);

std::optional<int> insertMonth(TDM &dm, const QString &key);

// The key of the month named "key" as it is stored (the store compares keys
// without regard to case); no row when there is no such month. The base
// set's key never names a month.
Lookup storedMonthKey(const TDM &dm, const QString &key);

// The key of another month (not the one with exceptId) that has this key in
// any letter case; no row when there is none.
Lookup otherMonthWithKey(const TDM &dm, const QString &key, int exceptId);

// Renames a month and moves its records and its item set, in one transaction.
// A reserved key, one longer than the column or a closed month is refused;
// "failure" receives the reason a refusal or a failure has.
bool renameMonth(TDM &dm, int id, const QString &oldKey, const QString &newKey, QString *failure = nullptr);

// Deletes a month with its records and its item set; the template's rows are
// never touched, whatever the month is called. A closed month is refused.
bool deleteMonth(TDM &dm, int id, const QString &key, QString *failure = nullptr);

} // namespace quor
