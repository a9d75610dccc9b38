/*
 * Reads and keeps the recompute mark TGZMonth.CXJSStu. markMonthsStale sets the mark in one
 * transaction, but only on open months. clearMonthStale resets it after a recomputation.
 * isMonthStale reads it and counts an unreadable mark as set. staleMonthRefusal and
 * proceedWithStaleMonth turn the mark into a message or a yes/no question.
 */
#include "monthstale.h"

#include "datamodule.h"
#include "monthops.h"

#include "common/messages.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

bool isMonthStale(const TDM &dm, const QString &month, QString *failure)
{
    // The start-up's structure update gives every database the column.
    const Lookup mark = dm.GetDataBySQL(u"Select CXJSStu from TGZMonth where GZMonth=?"_s, {month});
    if (mark.failed() && failure)
        *failure = mark.failureText() + u"无法确认月度["_s + month + u"]的工资是否需要重新计算。"_s;
    // A failed read returns true even when "failure" is null, so callers without a failure text
    // still treat the month as marked.
    return mark.failed() || mark.value.toInt() != 0;
}

bool markMonthsStale(TDM &dm, const QStringList &months)
{
    return dm.inTransaction([&] {
        for (const QString &month : months) {
            // Coalesce counts a NULL JZStu as open. A closed month is skipped by the where clause
            // rather than reported as an error.
            if (!dm.ExecSQL(u"Update TGZMonth Set CXJSStu=1 where GZMonth=? and Coalesce(JZStu, 0)=0"_s, {month}))
                return false;
        }
        return true;
    }).ok;
}

bool clearMonthStale(TDM &dm, const QString &month)
{
    // An unreadable mark counts as set, so a failed read still leads to the clearing update.
    if (!isMonthStale(dm, month))
        return true;
    return dm.ExecSQL(u"Update TGZMonth Set CXJSStu=0 where GZMonth=?"_s, {month}).ok;
}

QString staleMonthMessage(const QString &month)
{
    return u"月度["_s + month + u"]的工资需要重新计算：工资项目、个人所得税规则或数据改变后还没有重新计算，"_s
        + u"现存的应发、扣款、个税和实发可能与公式不符。"_s;
}

std::optional<QString> staleMonthRefusal(const TDM &dm, const QString &month)
{
    QString failure;
    if (!isMonthStale(dm, month, &failure))
        return std::nullopt;
    if (!failure.isEmpty())
        return failure;
    const Lookup key = storedMonthKey(dm, month);
    return staleMonthMessage(key.found() ? key.value : month);
}

bool proceedWithStaleMonth(const TDM &dm, Messages &messages, const QString &month)
{
    const std::optional<QString> stale = staleMonthRefusal(dm, month);
    if (!stale)
        return true;
    // Answering no returns false, and the caller must stop before handing out the figures.
    return messages.askYesNo(*stale + u"\r是否仍按现存数据继续？"_s, MessageIcon::Warning);
}

} // namespace quor
