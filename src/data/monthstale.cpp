#include "monthstale.h"

#include "datamodule.h"
#include "monthops.h"

#include "common/messages.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

bool isMonthStale(const TDM &dm, const QString &month)
{
    // A database from before the mark has no column: no month is marked.
    return dm.GetDataBySQL(u"Select CXJSStu from TGZMonth where GZMonth=?"_s, {month}).toInt() != 0;
}

bool markMonthsStale(TDM &dm, const QStringList &months)
{
    return dm.inTransaction([&] {
        for (const QString &month : months) {
            if (!dm.ExecSQL(u"Update TGZMonth Set CXJSStu=1 where GZMonth=? and Coalesce(JZStu, 0)=0"_s, {month}))
                return false;
        }
        return true;
    });
}

bool clearMonthStale(TDM &dm, const QString &month)
{
    if (!isMonthStale(dm, month))
        return true;
    return dm.ExecSQL(u"Update TGZMonth Set CXJSStu=0 where GZMonth=?"_s, {month});
}

QString staleMonthMessage(const QString &month)
{
    return u"月度["_s + month + u"]的工资需要重新计算：工资项目、个人所得税规则或数据改变后还没有重新计算，"_s
        + u"现存的应发、扣款、个税和实发可能与公式不符。"_s;
}

std::optional<QString> staleMonthRefusal(const TDM &dm, const QString &month)
{
    if (!isMonthStale(dm, month))
        return std::nullopt;
    return staleMonthMessage(storedMonthKey(dm, month));
}

bool proceedWithStaleMonth(const TDM &dm, Messages &messages, const QString &month)
{
    const std::optional<QString> stale = staleMonthRefusal(dm, month);
    if (!stale)
        return true;
    return messages.askYesNo(*stale + u"\r是否仍按现存数据继续？"_s, MessageIcon::Warning);
}

} // namespace quor
