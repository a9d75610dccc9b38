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
    const QStringList months = throughYear ? monthsThroughYear(*session, month) : QStringList{month};
    QString error;
    const std::optional<QList<MonthTotals>> totals = recalcMonths(*session, months, &error);
    if (!totals) {
        context.err << error << '\n';
        return 1;
    }
    for (const MonthTotals &t : *totals) {
        context.out << "已重新计算月度[" << t.month << "]：" << t.records << " 条记录，应发工资合计 "
                    << formatFixed(t.yfTotal, 2) << "，应扣/代扣工资合计 " << formatFixed(t.kkTotal, 2)
                    << "，实发工资合计 " << formatFixed(t.gzTotal, 2) << '\n';
    }
    return 0;
}

} // namespace quor::cli
