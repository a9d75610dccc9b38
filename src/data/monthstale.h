#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class Messages;
class TDM;

// A month whose stored figures no longer follow its formulas and rules (a
// change was not followed by a recomputation) carries a mark (TGZMonth.CXJSStu)
// until it is recomputed. Printing, slips, mail and exports ask before they
// hand such figures out. Closed months are never marked: they keep what was paid.

// Whether the month is marked; false for a month that does not exist. A mark
// that cannot be read counts as set, and "failure" names the cause.
bool isMonthStale(const TDM &dm, const QString &month, QString *failure = nullptr);

// Marks the open ones among the months; false when the database refused.
bool markMonthsStale(TDM &dm, const QStringList &months);

// Clears the mark of a month that has just been recomputed.
bool clearMonthStale(TDM &dm, const QString &month);

// "月度[202611]的工资需要重新计算" and why.
QString staleMonthMessage(const QString &month);

// The refusal of a command-line output of the month: its message when marked.
std::optional<QString> staleMonthRefusal(const TDM &dm, const QString &month);

// Before the month's figures are printed or sent: asks through "messages"
// when the month is marked; true when the caller may go on.
bool proceedWithStaleMonth(const TDM &dm, Messages &messages, const QString &month);

} // namespace quor
