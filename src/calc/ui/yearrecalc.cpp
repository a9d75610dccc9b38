#include "yearrecalc.h"

#include "calc/cumulativetax.h"
#include "calc/monthrecalc.h"

#include "common/messages.h"
#include "data/session.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

bool offerYearRecalc(Session &session, const QString &month, const CumulativeRecord *employee)
{
    QStringList later = laterMonthsOfYear(session.dm, month);
    // Only months whose tax depends on the earlier ones.
    later.erase(std::remove_if(later.begin(), later.end(),
                               [&session](const QString &m) { return !monthUsesCumulativeTax(session.dm, m); }),
                later.end());
    if (later.isEmpty())
        return false;
    if (employee) {
        QVariantList params(later.cbegin(), later.cend());
        const QString marks = QStringList(later.size(), u"?"_s).join(u',');
        const QString sql = u"Select Count(*) from TGZ where GZMonth in ("_s + marks + u")"_s
            + employeeCondition(*employee, params);
        if (session.dm.GetDataBySQL(sql, params).toInt() == 0)
            return false;
    }
    const QString range = later.size() == 1 ? later.constFirst() : later.constFirst() + u"至"_s + later.constLast();
    const QString who = employee ? u"职员["_s + employee->empName + u"]"_s : u"本月"_s;
    if (!session.messages.askYesNo(who + u"的工资改变了本年以后月份的累计预扣个人所得税。\r是否重新计算"_s
                                       + (employee ? u"该职员"_s : QString()) + range + u"的工资？"_s,
                                   MessageIcon::Question))
        return false;
    QString error;
    const std::optional<QList<MonthTotals>> totals = recalcMonths(session, later, &error, employee);
    if (!totals) {
        session.messages.showMessage(error, MessageIcon::Error);
        return false;
    }
    int records = 0;
    for (const MonthTotals &t : *totals)
        records += t.records;
    session.messages.showMessage(u"已重新计算"_s + range + u"的 "_s + QString::number(records) + u" 条工资记录。"_s);
    return true;
}

} // namespace quor
