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

// Whether a month is closed, as read. A month whose state cannot be read
// counts as closed, so that nothing changes it, and "failure" names the cause;
// a month that does not exist is open.
struct MonthClosed
{
    bool closed = false;
    QString failure;

    explicit operator bool() const { return closed; }
};
MonthClosed isMonthClosed(const TDM &dm, const QString &month);

// The refusal of a change to the month: its message when the month is closed
// or its state cannot be read.
std::optional<QString> closedMonthRefusal(const TDM &dm, const QString &month);

// The refusal shown through "messages"; true when the caller must stop.
bool refuseClosedMonth(const TDM &dm, Messages &messages, const QString &month);

// The months among "months" that are closed, in the order given; no value
// (with the cause in "failure") when one of them cannot be read.
std::optional<QStringList> closedMonthsAmong(const TDM &dm, const QStringList &months, QString *failure = nullptr);

enum class MonthCloseResult {
    Done,
    AlreadyInState, // closed already, or open already
    MissingMonth,
    WrongPassword,
    Failed,         // the database refused or could not be read
};

// The text of a result for the month ("月度[202611]已结账。" …); "cause" is
// the failure's own text.
QString monthCloseMessage(MonthCloseResult result, const QString &month, bool closing, const QString &cause = {});

// Closes (结账) or reopens (取消结账) a month. Reopening asks for the login
// password through "messages" when one is in force. "cause" receives the
// database's reason of a failure.
MonthCloseResult closeMonth(TDM &dm, const QString &month, QString *cause = nullptr);
MonthCloseResult reopenMonth(TDM &dm, const ProgramState &state, Messages &messages, const QString &month,
                             QString *cause = nullptr);

} // namespace quor
