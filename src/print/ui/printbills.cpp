/*
 * Runs the checks that come before printing wage bills, in this order: the stale month, loading
 * the month, preparing the job, an item shortfall and a bill taller than the page. Any refusal or
 * failure returns false before runReport opens 打印设置.
 */
#include "printbills.h"

#include "printrunner.h"

#include "data/monthstale.h"
#include "data/session.h"
#include "print/printinput.h"
#include "print/wagesheet.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

bool printWageBills(Session &session, const WageListView &list, BillKind kind, PrintRows rows,
                    QWidget *parent)
{
    if (!proceedWithStaleMonth(session.dm, session.messages, list.month))
        return false;
    const std::optional<PrintMonth> month = loadPrintMonth(session.dm, session.state, list);
    if (!month) {
        session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return false;
    }
    const std::unique_ptr<PrintJob> job = newBillJob(kind, session.folder);
    if (!job->prepare(*month, rows)) {
        session.messages.showMessage(job->errorString(), MessageIcon::Error);
        return false;
    }
    const ItemShortfall shortfall = job->shortfall();
    if (!shortfall.isEmpty()) {
        const QString summary = u"报表模板“%1”容纳不下本月的全部项目："_s.arg(shortfall.templateName);
        // Only a WageSheetPrint can change its template; slips, or a shortfall with no larger
        // template, get the plain 是否仍然打印 question instead.
        auto *sheet = dynamic_cast<WageSheetPrint *>(job.get());
        if (sheet && !shortfall.largerTemplate.isEmpty()) {
            if (session.messages.askReport(summary, shortfall.lines(),
                                           u"是否改用能容纳全部项目的模板“%1”打印？"_s.arg(shortfall.largerTemplate))) {
                sheet->setTemplate(shortfall.largerTemplate);
                // The job is prepared again with the same month and rows; declining the offer
                // keeps the first template and prints anyway without asking again.
                if (!sheet->prepare(*month, rows)) {
                    session.messages.showMessage(sheet->errorString(), MessageIcon::Error);
                    return false;
                }
            }
        } else if (!session.messages.askReport(summary, shortfall.lines(), u"是否仍然打印？"_s)) {
            return false;
        }
    }
    // A page (BillHeight) shorter than one bill cuts every bill.
    if (const auto *sheet = dynamic_cast<const WageSheetPrint *>(job.get()); sheet && sheet->billTallerThanPage()
        && !session.messages.askYesNo(u"纸张高度（工资单高度 %1 毫米）小于一张工资单的高度，每张工资单都会被截断。\n"
                                      "是否仍然打印？"_s.arg(month->billHeight.trimmed().isEmpty() ? u"296.78"_s
                                                                                           : month->billHeight)))
        return false;
    // The result is runReport's result.
    return runReport(*job, session.messages, parent);
}

} // namespace quor
