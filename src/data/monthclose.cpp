/*
 * Decides whether a month's records may change, and sets or clears its closed mark. isMonthClosed
 * reads TGZMonth.JZStu and counts a state it cannot read as closed. closedMonthRefusal,
 * refuseClosedMonth and closedMonthsAmong build on it for callers that must refuse edits.
 * closeMonth and reopenMonth both end in setClosed, which reads the state again and writes the
 * flag inside one dm.inTransaction. monthCloseMessage turns each MonthCloseResult into the text
 * shown to the user.
 */
#include "monthclose.h"

#include "datamodule.h"
#include "maintenance.h"
#include "monthops.h"

#include "common/messages.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString closedMonthMessage(const QString &month)
{
    return u"月度["_s + month + u"]已结账，不能修改。"_s;
}

MonthClosed isMonthClosed(const TDM &dm, const QString &month)
{
    // The start-up's structure update gives every database the column.
    const Lookup state = dm.GetDataBySQL(u"Select JZStu from TGZMonth where GZMonth=?"_s, {month});
    if (state.failed())
        return {true, state.failureText() + u"无法确认月度["_s + month + u"]是否已结账，不能修改。"_s};
    // toInt gives 0 for an empty or non-numeric value, so such a value counts as open. Any nonzero
    // JZStu counts as closed.
    return {state.value.toInt() != 0, {}};
}

std::optional<QString> closedMonthRefusal(const TDM &dm, const QString &month)
{
    const MonthClosed state = isMonthClosed(dm, month);
    if (!state)
        return std::nullopt;
    if (!state.failure.isEmpty())
        return state.failure;
    const Lookup key = storedMonthKey(dm, month);
    // The stored key is preferred so that the message shows the month's own letter case: asking
    // about "abc" for a month stored as "ABC" shows "ABC". When that lookup fails or finds
    // nothing, the caller's text is used.
    return closedMonthMessage(key.found() ? key.value : month);
}

bool refuseClosedMonth(const TDM &dm, Messages &messages, const QString &month)
{
    const std::optional<QString> refusal = closedMonthRefusal(dm, month);
    if (refusal)
        messages.showMessage(*refusal, MessageIcon::Warning);
    return refusal.has_value();
}

std::optional<QStringList> closedMonthsAmong(const TDM &dm, const QStringList &months, QString *failure)
{
    QStringList closed;
    for (const QString &month : months) {
        const MonthClosed state = isMonthClosed(dm, month);
        // The first unreadable month stops the scan and discards the months gathered so far.
        // "failure" is written only when it is non-null.
        if (!state.failure.isEmpty()) {
            if (failure)
                *failure = state.failure;
            return std::nullopt;
        }
        if (state)
            closed.append(month);
    }
    return closed;
}

QString monthCloseMessage(MonthCloseResult result, const QString &month, bool closing, const QString &cause)
{
    switch (result) {
    case MonthCloseResult::Done:
        return u"月度["_s + month + (closing ? u"]已结账。"_s : u"]已取消结账，可以修改。"_s);
    case MonthCloseResult::AlreadyInState:
        return u"月度["_s + month + (closing ? u"]已经结账。"_s : u"]没有结账。"_s);
    case MonthCloseResult::MissingMonth:
        return u"月度["_s + month + u"]不存在。"_s;
    case MonthCloseResult::WrongPassword:
        return {}; // the password prompt has said so
    case MonthCloseResult::Failed:
        break;
    }
    // Failed lands here, and so does any value the switch does not list. An empty cause becomes
    // the generic storage-error text.
    return cause.isEmpty() ? u"存储数据发生错误！"_s : cause;
}

namespace {

MonthCloseResult failed(const QString &text, QString *cause)
{
    if (cause)
        *cause = text;
    return MonthCloseResult::Failed;
}

// The month's state before a change: missing, failed (with the cause) or read.
std::optional<MonthCloseResult> readState(const TDM &dm, const QString &month, MonthClosed *state, QString *cause)
{
    // The key lookup runs first, so a month that does not exist is reported as MissingMonth before
    // its closed state is read.
    const Lookup key = storedMonthKey(dm, month);
    if (key.failed())
        return failed(key.failureText(), cause);
    if (!key.found())
        return MonthCloseResult::MissingMonth;
    *state = isMonthClosed(dm, month);
    if (!state->failure.isEmpty())
        return failed(state->failure, cause);
    return std::nullopt;
}

MonthCloseResult setClosed(TDM &dm, const QString &month, bool closed, QString *cause)
{
    // Under the write lock, as every write that reads the state first: a
    // write begun before the close lands before it, one begun after is refused.
    std::optional<MonthCloseResult> result;
    // "result" is set only on the lambda's early exits, and it is checked before "written". This
    // keeps MissingMonth or AlreadyInState from being reported as Failed just because the lambda
    // returned false.
    const WriteResult written = dm.inTransaction([&] {
        MonthClosed state;
        result = readState(dm, month, &state, cause);
        if (result)
            return false;
        if (state.closed == closed) {
            result = MonthCloseResult::AlreadyInState;
            return false;
        }
        const WriteResult updated = dm.ExecSQL(u"Update TGZMonth Set JZStu=? where GZMonth=?"_s, {int(closed), month});
        // Exactly one row must change. Zero rows, or more than one, makes the lambda return false,
        // and the caller reports that as Failed.
        return updated && updated.rowsAffected == 1;
    });
    if (result)
        return *result;
    if (!written)
        return failed(written.failureText(), cause);
    return MonthCloseResult::Done;
}

} // namespace

MonthCloseResult closeMonth(TDM &dm, const QString &month, QString *cause)
{
    return setClosed(dm, month, true, cause);
}

MonthCloseResult reopenMonth(TDM &dm, const ProgramState &state, Messages &messages, const QString &month,
                             QString *cause)
{
    MonthClosed closed;
    // The state is read before the password prompt, so a missing or already open month returns
    // without asking. setClosed reads it again under the lock, because it can change while the
    // prompt is open.
    if (const std::optional<MonthCloseResult> early = readState(dm, month, &closed, cause))
        return *early;
    if (!closed)
        return MonthCloseResult::AlreadyInState;
    if (!maintenancePasswordAccepted(state, messages))
        return MonthCloseResult::WrongPassword;
    return setClosed(dm, month, false, cause);
}

} // namespace quor
