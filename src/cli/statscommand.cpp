/*
 * Reads the months, the page number, the filters and the output choice, and checks that every
 * month exists. It then fills a StatsListModel for the single page asked for and either exports it
 * to a workbook file or prints it as text. --csv is the only option without a value, and every
 * other known option takes the next argument. When --excel is given the export replaces the
 * printed text, and --csv has no effect.
 */
#include "statscommand.h"

#include "clisession.h"
#include "consolemessages.h"

#include "data/monthops.h"
#include "stats/statistics.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runStats(const CommandContext &context, const QStringList &arguments)
{
    QStringList months;
    int page = 0;
    bool csv = false;
    QString excel;
    RecordFilters filters;
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--csv"_L1) {
            csv = true;
            continue;
        }
        // text points at the string the option fills. --months and --page leave it null and are
        // handled once their value has been read.
        QString *text = option == "--excel"_L1  ? &excel
                      : option == "--depart"_L1 ? &filters.depart
                      : option == "--name"_L1   ? &filters.name
                      : option == "--code"_L1   ? &filters.code
                                                : nullptr;
        if (option != "--months"_L1 && option != "--page"_L1 && !text) {
            context.err << "quor-cli stats: unknown argument " << option << '\n';
            return ExitUsage;
        }
        if (args.isEmpty()) {
            context.err << "quor-cli stats: " << option << " needs a value\n";
            return ExitUsage;
        }
        const QString value = args.takeFirst();
        if (text)
            *text = value;
        else if (option == "--months"_L1)
            months = value.split(u',', Qt::SkipEmptyParts);
        else
            page = value.toInt();
    }
    // For example, "--months ," splits into nothing and fails here. Pages 1 to 3 map to StatsPage
    // 0 to 2.
    if (months.isEmpty() || page < 1 || page > 3) {
        context.err << "quor-cli stats: expected --months A,B and --page 1, 2 or 3\n";
        return ExitUsage;
    }

    ConsoleMessages messages(context.err);
    const std::unique_ptr<Session> session = openSession(context, messages);
    if (!session)
        return 1;
    for (const QString &month : std::as_const(months)) {
        // Every month is checked before the query. A failed lookup prints its own failure text,
        // which keeps it apart from a month that is simply absent.
        const Lookup key = storedMonthKey(session->dm, month);
        if (!key.found()) {
            context.err << (key.failed() ? key.failureText() : u"no month "_s + month) << '\n';
            return 1;
        }
    }

    // Only the page asked for is counted.
    StatsListModel model;
    const StatsRefresh refresh = refreshStatsPage(session->dm, {months, filters, filters, session->state.printDays},
                                                  model, StatsPage(page - 1));
    // A failed item read is only reported. The command stops only when the model did not open.
    if (!refresh.itemsRead)
        context.err << "读取数据库发生错误！\n";
    if (!model.isOpen()) {
        context.err << "quor-cli stats: the query failed\n";
        return 1;
    }
    if (!excel.isEmpty()) {
        // The styled export of "发送Excel", written without opening it.
        QString error;
        if (!sendStatsToExcel(model, u"工资统计"_s, excel, {}, &error)) {
            context.err << "quor-cli stats: cannot write " << excel << ": " << error << '\n';
            return 1;
        }
        context.out << excel << '\n';
        return 0;
    }
    context.out << statsListText(model, csv);
    return 0;
}

} // namespace quor::cli
