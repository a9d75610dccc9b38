#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class TDM;

// The open months of the year after the month that exist, in order. Closed
// months are never recomputed, so they are left out. Each of these has no
// value, and "failure" names the cause, when a month cannot be read: a month
// left out unseen would keep a wrong tax.
std::optional<QStringList> laterMonthsOfYear(const TDM &dm, const QString &month, QString *failure = nullptr);
// The open months of a year from "fromMonth" on that exist, in order.
std::optional<QStringList> monthsOfYear(const TDM &dm, int year, int fromMonth = 1, QString *failure = nullptr);
// The closed months of a year, in order.
std::optional<QStringList> closedMonthsOfYear(const TDM &dm, int year, QString *failure = nullptr);
// Whether an item set of the month (or its base fallback) computes "[&累计个税]".
bool monthUsesCumulativeTax(const TDM &dm, const QString &month);

} // namespace quor
