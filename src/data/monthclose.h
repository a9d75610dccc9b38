#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class Messages;
class TDM;
struct ProgramState;

// A closed month (结账) keeps its records as they were paid: nothing adds,
// changes, deletes, imports, copies into or recomputes them until it is
// reopened. Printing, exports, slips, mail and statistics still read them.

// "月度[202611]已结账，不能修改。"
QString closedMonthMessage(const QString &month);

// Whether the month is closed; false for a month that does not exist (or a
// database whose months cannot say).
bool isMonthClosed(const TDM &dm, const QString &month);

// The refusal of a change to the month: its message when the month is closed.
std::optional<QString> closedMonthRefusal(const TDM &dm, const QString &month);

// The refusal shown through "messages"; true when the month is closed and the
// caller must stop.
bool refuseClosedMonth(const TDM &dm, Messages &messages, const QString &month);

// The months among "months" that are closed, in the order given.
QStringList closedMonthsAmong(const TDM &dm, const QStringList &months);

enum class MonthCloseResult {
    Done,
    AlreadyInState, // closed already, or open already
    MissingMonth,
    WrongPassword,
    Failed,         // the database refused
};

// The text of a result for the month ("月度[202611]已结账。" …).
QString monthCloseMessage(MonthCloseResult result, const QString &month, bool closing);

// Closes (结账) or reopens (取消结账) a month. Reopening asks for the login
// password through "messages" when one is in force.
MonthCloseResult closeMonth(TDM &dm, const QString &month);
MonthCloseResult reopenMonth(TDM &dm, const ProgramState &state, Messages &messages, const QString &month);

} // namespace quor
