/*
 * Runs a recomputation of one or more months through recomputeMonths and turns its outcome into a
 * single message. runRecompute passes a progress callback that builds a window-modal bar only once
 * the total goes past kRecomputeProgressRecords. reportRecompute shows either the failure reason
 * with the problem list, or the success text with any problems added as a warning.
 * recomputeMonthCommand first checks the month key and whether the month is closed. For a month
 * that uses cumulative tax it may add the later months of the year before calling
 * recomputeAndReport.
 */
#include "monthrecompute.h"

#include "calc/taxmonths.h"

#include "common/messages.h"
#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/session.h"

#include <QProgressDialog>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// A few months by name, so that a closed one left out is not implied; more as a range.
QString monthsText(const QStringList &months)
{
    // Three or fewer months are named one by one, e.g. "202601、202602、202603". Four or more become
    // "first至last" through monthRangeText, which reads only the two ends of the list.
    return months.size() <= 3 ? months.join(u"、"_s) : monthRangeText(months);
}

RecalcOutcome runRecompute(Session &session, const QStringList &months, const CumulativeRecord *employee,
                           QWidget *parent)
{
    // The bar is owned here and destroyed when runRecompute returns, so it closes once
    // recomputeMonths is done.
    std::unique_ptr<QProgressDialog> bar;
    const auto progress = [&](int done, int total) {
        // The callback gets the records done and the total. With 300 records or fewer it shows
        // nothing; with 301 the first call builds the bar.
        if (total <= kRecomputeProgressRecords)
            return;
        if (!bar) {
            bar = std::make_unique<QProgressDialog>(u"正在重新计算工资……"_s, QString(), 0, total, parent);
            bar->setObjectName(u"RecomputeProgress"_s);
            bar->setWindowTitle(u"重新计算工资"_s);
            // Without a cancel button the run cannot be stopped halfway. A minimum duration of 0
            // shows the bar at once instead of after Qt's default delay.
            bar->setCancelButton(nullptr);
            bar->setWindowModality(Qt::WindowModal);
            bar->setMinimumDuration(0);
        }
        bar->setValue(done);
    };
    return recomputeMonths(session, months, employee, progress);
}

bool reportRecompute(Messages &messages, const RecalcOutcome &outcome, const QString &done)
{
    // A run that stored nothing is an error and returns false. The problem list is appended only
    // when the outcome holds errors; otherwise only the reason is shown.
    if (!outcome.stored()) {
        if (outcome.hasErrors())
            messages.showMessage(outcome.error + u"\r请修改以下工资项目的计算公式或数值后再重新计算：\r"_s
                                     + recalcProblemsText(outcome.problems),
                                 MessageIcon::Error);
        else
            messages.showMessage(outcome.error, MessageIcon::Error);
        return false;
    }
    // A stored run is plain information when it has no problems, and a warning with the problems
    // appended when it has some.
    if (outcome.problems.isEmpty())
        messages.showMessage(done);
    else
        messages.showMessage(done + u"\r"_s + recalcProblemsText(outcome.problems), MessageIcon::Warning);
    return true;
}

} // namespace

QString monthRangeText(const QStringList &months)
{
    // The list must not be empty, since constFirst is read either way. One month such as "202603"
    // stays as it is.
    return months.size() == 1 ? months.constFirst() : months.constFirst() + u"至"_s + months.constLast();
}

bool recomputeAndReport(Session &session, const QStringList &months, const CumulativeRecord *employee,
                        const QString &label, QWidget *parent)
{
    const RecalcOutcome outcome = runRecompute(session, months, employee, parent);
    // Records are summed over every month of the outcome, so the count covers the whole run.
    int records = 0;
    for (const MonthTotals &t : outcome.months)
        records += t.records;
    return reportRecompute(session.messages, outcome,
                           u"已重新计算"_s + label + u"的 "_s + QString::number(records) + u" 条工资记录。"_s);
}

bool recomputeMonthCommand(Session &session, const QString &month, QWidget *parent)
{
    if (!isRecordMonthKey(month)) {
        session.messages.showMessage(u"请首先建立/选择工资发放月度！"_s, MessageIcon::Warning);
        return false;
    }
    // A closed month ends the command with false before anything is computed.
    if (refuseClosedMonth(session.dm, session.messages, month))
        return false;
    QStringList months{month};
    // Only a cumulative-tax month offers its later months, because their withholding depends on
    // this one.
    if (monthUsesCumulativeTax(session.dm, month)) {
        QString failure;
        const std::optional<QStringList> laterMonths = laterMonthsOfYear(session.dm, month, &failure);
        // The months that follow cannot be named: say so rather than leave them out unseen.
        if (!laterMonths)
            session.messages.showMessage(failure, MessageIcon::Error);
        // When the later months could not be read, the error has been shown and the list is empty,
        // so only this month is recomputed.
        const QStringList later = laterMonths.value_or(QStringList());
        if (!later.isEmpty()
            && session.messages.askYesNo(u"月度["_s + month + u"]按累计预扣法计算个人所得税，本年以后月份的税额取决于本月。\r"_s
                                             + u"是否接着重新计算未结账的"_s + monthRangeText(later) + u"的工资？"_s,
                                         MessageIcon::Question))
            months += later;
    }
    return recomputeAndReport(session, months, nullptr, monthsText(months), parent);
}

} // namespace quor
