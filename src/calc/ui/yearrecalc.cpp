/*
 * Offers to recompute the rest of a year after changes that move cumulative withholding, and shows
 * calculation problems only once. offerYearRecalc reads the later months of a month's year and
 * keeps the cumulative-tax ones. For an employee it first checks that he has records there, then
 * asks through askAndRecalc. offerYearRecalcForDeductions does the same for the open months of a
 * whole year from month 1, and names the closed cumulative months it leaves alone.
 * showNewCalcProblems filters the problems against a list the caller keeps.
 */
#include "yearrecalc.h"

#include "monthrecompute.h"
#include "recalcoffer.h"

#include "calc/taxmonths.h"
#include "calc/yeartodate.h"
#include "calc/monthrecalc.h"

#include "common/messages.h"
#include "data/session.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The months among "months" whose tax depends on the earlier ones.
QStringList cumulativeMonths(Session &session, QStringList months)
{
    // Erase-remove keeps the remaining months in their given order.
    months.erase(std::remove_if(months.begin(), months.end(),
                                [&session](const QString &m) { return !monthUsesCumulativeTax(session.dm, m); }),
                 months.end());
    return months;
}

} // namespace

void showNewCalcProblems(Messages &messages, const QList<CalcProblem> &problems, QList<CalcProblem> &shown)
{
    QStringList texts;
    // The icon is the most serious kind among the new problems: Error over Warning over
    // Information. Notes alone leave it at Information.
    MessageIcon icon = MessageIcon::Information;
    for (const CalcProblem &problem : problems) {
        // A problem already in "shown" is skipped. Since "shown" grows here, a second call with
        // the same problems shows nothing.
        if (shown.contains(problem))
            continue;
        shown.append(problem);
        texts.append(problem.text());
        if (problem.kind == CalcProblem::Error)
            icon = MessageIcon::Error;
        else if (problem.kind == CalcProblem::Warning && icon != MessageIcon::Error)
            icon = MessageIcon::Warning;
    }
    // With nothing new, no message appears at all.
    if (!texts.isEmpty())
        messages.showMessage(texts.join(u"\r\r"_s), icon);
}

bool offerYearRecalc(Session &session, const QString &month, const CumulativeRecord *employee)
{
    QString failure;
    const std::optional<QStringList> found = laterMonthsOfYear(session.dm, month, &failure);
    if (!found) {
        session.messages.showMessage(failure, MessageIcon::Error);
        return false;
    }
    const QStringList later = cumulativeMonths(session, *found);
    if (later.isEmpty())
        return false;
    if (employee) {
        // An employee with no records in those months is not asked about them. A failed count is
        // shown and ends the offer.
        const std::optional<int> count = employeeRecordCount(session.dm, later, *employee, &failure);
        if (!count) {
            session.messages.showMessage(failure, MessageIcon::Error);
            return false;
        }
        if (*count == 0)
            return false;
    }
    // The question names the employee, or this month when every record changed.
    const QString who = employee ? u"职员["_s + employee->empName + u"]"_s : u"本月"_s;
    return askAndRecalc(session, later,
                        who + u"的工资改变了本年以后月份的累计预扣个人所得税。\r是否重新计算"_s
                            + (employee ? u"该职员"_s : QString()) + monthRangeText(later) + u"的工资？"_s,
                        employee);
}

bool offerYearRecalcForDeductions(Session &session, int year)
{
    QString failure;
    const std::optional<QStringList> open = monthsOfYear(session.dm, year, 1, &failure);
    const std::optional<QStringList> closedMonths = closedMonthsOfYear(session.dm, year, &failure);
    // Either read failing ends the offer with one error message and no question.
    if (!open || !closedMonths) {
        session.messages.showMessage(failure, MessageIcon::Error);
        return false;
    }
    const QStringList months = cumulativeMonths(session, *open);
    if (months.isEmpty())
        return false;
    QString question = u"专项附加扣除改变了"_s + QString::number(year) + u"年的累计预扣个人所得税。\r是否重新计算"_s
        + monthRangeText(months) + u"的工资？"_s;
    // The law catches up in the first open month: what closed months withheld stays.
    const QStringList closed = cumulativeMonths(session, *closedMonths);
    if (!closed.isEmpty())
        question += u"\r已结账的"_s + monthRangeText(closed) + u"不重新计算，其已预扣的税款计入累计已扣税额。"_s;
    return askAndRecalc(session, months, question, nullptr);
}

} // namespace quor
