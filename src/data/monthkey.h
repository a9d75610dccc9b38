#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace quor {

// Width of the GZMonth columns.
inline constexpr int kMonthKeyLength = 50;

// The base set's key in any letter case: the store compares keys without regard to case,
// so a month of that name would share, re-key or delete the template's items.
bool isReservedMonthKey(const QString &key);

// Whether the key fits the GZMonth columns.
bool monthKeyFits(const QString &key);

// The key "增加月度" proposes: the first month (yyyyMM) after the newest of
// the existing yyyyMM keys that does not exist yet; without such keys this
// month, or the first month after it that does not exist.
QString proposedMonthKey(const QStringList &existing, const QDate &today);

// Why a month cannot be called "key" because the name is reserved.
QString reservedMonthKeyMessage(const QString &key);

} // namespace quor
