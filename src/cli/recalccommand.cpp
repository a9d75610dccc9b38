/*
 * Reads --month and the optional --through-year flag, opens a session and runs StructUpdate. It
 * then recomputes either that one month or the months monthsThroughYear returns. Problems found by
 * the recalculation go to stderr, one per line, whether or not the result was stored. Only a
 * stored outcome prints each month's record count and three totals with two decimals, and exits 0.
 */
#include "recalccommand.h"

#include "clisession.h"
#include "consolemessages.h"

#include "calc/monthrecalc.h"
#include "common/numtext.h"
#include "data/structupdate.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runRecalc(const CommandContext &context, const QStringList &arguments)
{
    QString month;
    bool throughYear = false;
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--through-year"_L1) {
            throughYear = true;
        } else if (option == "--month"_L1 && !args.isEmpty()) {
            month = args.takeFirst();
        } else if (option == "--month"_L1) {
            context.err << "quor-cli recalc: --month needs a value\n";
            return ExitUsage;
        } else {
            context.err << "quor-cli recalc: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }
    if (month.isEmpty()) {
        context.err << "quor-cli recalc: expected --month KEY\n";
        return ExitUsage;
    }

    ConsoleMessages messages(context.err);
    const std::unique_ptr<Session> session = openSession(context, messages);
    if (!session)
        return 1;
    StructUpdate(session->dm); // the tables of the cumulative income tax

    // With --through-year the later months of the year follow, whose
    // cumulative income tax depends on this one.
    QString error;
    // When the month list cannot be formed, the error text monthsThroughYear filled in is printed
    // as it is.
    const std::optional<QStringList> months =
        throughYear ? monthsThroughYear(*session, month, &error) : QStringList{month};
    if (!months) {
        context.err << error << '\n';
        return 1;
    }
    const RecalcOutcome outcome = recomputeMonths(*session, *months);
    // Every problem on its own line; the window lists the same in one message.
    const QString problems = recalcProblemsText(outcome.problems, int(outcome.problems.size())).replace(u'\r', u'\n');
    // When nothing was stored, the error is printed first and then the problems.
    if (!outcome.stored()) {
        context.err << outcome.error << '\n';
        if (!problems.isEmpty())
            context.err << problems << '\n';
        return 1;
    }
    if (!problems.isEmpty())
        context.err << problems << '\n';
    for (const MonthTotals &t : outcome.months) {
        context.out << "已重新计算月度[" << t.month << "]：" << t.records << " 条记录，应发工资合计 "
                    << formatFixed(t.yfTotal, 2) << "，应扣/代扣工资合计 " << formatFixed(t.kkTotal, 2)
                    << "，实发工资合计 " << formatFixed(t.gzTotal, 2) << '\n';
    }
    return 0;
}

} // namespace quor::cli
