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

bool isMonthClosed(const TDM &dm, const QString &month)
{
    // A database from before closing existed has no column: every month is open.
    return dm.GetDataBySQL(u"Select JZStu from TGZMonth where GZMonth=?"_s, {month}).toInt() != 0;
}

std::optional<QString> closedMonthRefusal(const TDM &dm, const QString &month)
{
    if (!isMonthClosed(dm, month))
        return std::nullopt;
    return closedMonthMessage(storedMonthKey(dm, month));
}

bool refuseClosedMonth(const TDM &dm, Messages &messages, const QString &month)
{
    const std::optional<QString> refusal = closedMonthRefusal(dm, month);
    if (refusal)
        messages.showMessage(*refusal, MessageIcon::Warning);
    return refusal.has_value();
}

QStringList closedMonthsAmong(const TDM &dm, const QStringList &months)
{
    QStringList closed;
    for (const QString &month : months) {
        if (isMonthClosed(dm, month))
            closed.append(month);
    }
    return closed;
}

QString monthCloseMessage(MonthCloseResult result, const QString &month, bool closing)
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
    return u"存储数据发生错误！"_s;
}

namespace {

MonthCloseResult setClosed(TDM &dm, const QString &month, bool closed)
{
    if (storedMonthKey(dm, month).isEmpty())
        return MonthCloseResult::MissingMonth;
    if (isMonthClosed(dm, month) == closed)
        return MonthCloseResult::AlreadyInState;
    int rows = 0;
    if (!dm.ExecSQL(u"Update TGZMonth Set JZStu=? where GZMonth=?"_s, {int(closed), month}, &rows) || rows != 1)
        return MonthCloseResult::Failed;
    return MonthCloseResult::Done;
}

} // namespace

MonthCloseResult closeMonth(TDM &dm, const QString &month)
{
    return setClosed(dm, month, true);
}

MonthCloseResult reopenMonth(TDM &dm, const ProgramState &state, Messages &messages, const QString &month)
{
    if (storedMonthKey(dm, month).isEmpty())
        return MonthCloseResult::MissingMonth;
    if (!isMonthClosed(dm, month))
        return MonthCloseResult::AlreadyInState;
    if (!maintenancePasswordAccepted(state, messages))
        return MonthCloseResult::WrongPassword;
    return setClosed(dm, month, false);
}

} // namespace quor
