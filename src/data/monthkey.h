#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The month keys of GZMonth ("202611"), the base set's reserved key and how the
// store compares them. A month may be called anything that fits the column and
// is not the base set's key; only keys read as yyyyMM have a year.

namespace quor {

// Width of the GZMonth columns.
inline constexpr int kMonthKeyLength = 50;

// The key of the default item set, used by a month that has none of its own.
// It is never a month of the month list.
QString baseMonthKey();

// Two keys name the same month: the store compares keys without regard to case.
bool sameMonthKey(const QString &a, const QString &b);

// The base set's key in any letter case: the store compares keys without regard to case,
// so a month of that name would share, re-key or delete the template's items.
bool isReservedMonthKey(const QString &key);

// Whether the key fits the GZMonth columns.
bool monthKeyFits(const QString &key);

// Why a month cannot be called "key" (empty, reserved, too long); empty when it can.
QString monthKeyRefusal(const QString &key);

// Why a month cannot be called "key" because the name is reserved.
QString reservedMonthKeyMessage(const QString &key);

// Whether "key" can be a month holding records: not empty and not the base set's key.
bool isRecordMonthKey(const QString &key);

// A month key read as yyyyMM.
struct YearMonth
{
    int year = 0;
    int month = 0;
    bool operator==(const YearMonth &) const = default;
};
std::optional<YearMonth> parseYearMonth(const QString &key);
// "yyyyMM".
QString yearMonthKey(int year, int month);

// The key "增加月度" proposes: the first month (yyyyMM) after the newest of
// the existing yyyyMM keys that does not exist yet; without such keys this
// month, or the first month after it that does not exist.
QString proposedMonthKey(const QStringList &existing, const QDate &today);

} // namespace quor
