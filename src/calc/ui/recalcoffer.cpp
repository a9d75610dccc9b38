/*
 * Decides which months a change reaches and offers to recompute them. withLaterCumulativeMonths
 * widens a list with the later cumulative-tax months of each month's year. offerRecalc keeps only
 * the open months and builds the question. askAndRecalc asks it: yes recomputes through
 * recomputeAndReport, while no, or a recomputation that stored nothing, marks the months stale
 * through markMonthsStale.
 */
#include "recalcoffer.h"

#include "monthrecompute.h"

#include "calc/taxmonths.h"
#include "calc/monthrecalc.h"

#include "common/messages.h"
#include "data/monthclose.h"
#include "data/monthstale.h"
#include "data/session.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Beyond this many months the question names the first ones and the count.
constexpr qsizetype kNamedMonths = 12;

} // namespace

QStringList withLaterCumulativeMonths(Session &session, const QStringList &months)
{
    // The given months are kept whether or not they use cumulative tax; only the added later
    // months are filtered.
    QStringList all = months;
    for (const QString &month : months) {
        QString failure;
        const std::optional<QStringList> laterMonths = laterMonthsOfYear(session.dm, month, &failure);
        if (!laterMonths) {
            // The months that follow cannot be named: say so rather than leave them out unseen.
            session.messages.showMessage(failure, MessageIcon::Error);
            continue;
        }
        for (const QString &later : *laterMonths) {
            if (monthUsesCumulativeTax(session.dm, later))
                all.append(later);
        }
    }
    // Month keys sort as text, so "202601" comes before "202612". After sorting, a later month
    // reached from two given months appears once.
    std::sort(all.begin(), all.end());
    all.removeDuplicates();
    return all;
}

QString monthListText(const QStringList &months)
{
    if (months.size() <= kNamedMonths)
        return months.join(u'、');
    // With 13 months, the first 11 are named, then " … ", then the last month and the count 13.
    return months.mid(0, kNamedMonths - 1).join(u'、') + u" … "_s + months.constLast() + u"（共"_s
        + QString::number(months.size()) + u"个月度）"_s;
}

bool askAndRecalc(Session &session, const QStringList &months, const QString &question,
                  const CumulativeRecord *employee)
{
    if (!session.messages.askYesNo(question, MessageIcon::Question)) {
        // The stored figures stay as they were: the months say so until recomputed.
        if (!markMonthsStale(session.dm, months))
            session.messages.showMessage(u"存储数据发生错误！"_s, MessageIcon::Error);
        return false;
    }
    // A null parent leaves any progress bar without an owner window.
    if (!recomputeAndReport(session, months, employee, monthRangeText(months), nullptr)) {
        // A run that stored nothing is marked like a refusal, so the months keep warning until
        // they are recomputed.
        if (!markMonthsStale(session.dm, months))
            session.messages.showMessage(u"存储数据发生错误！"_s, MessageIcon::Error);
        return false;
    }
    return true;
}

bool offerRecalc(Session &session, const QString &change, const QStringList &months)
{
    QStringList open;
    for (const QString &month : months) {
        // Empty keys are skipped, and closed months are neither offered nor marked.
        if (!month.isEmpty() && !isMonthClosed(session.dm, month))
            open.append(month);
    }
    open.removeDuplicates();
    if (open.isEmpty())
        return false;
    return askAndRecalc(session, open,
                        change + u"\r是否现在重新计算以下月度的工资：\r"_s + monthListText(open)
                            + u"\r选择“否”，这些月度标记为“需重新计算”，打印、发送前会提示。"_s);
}

} // namespace quor
