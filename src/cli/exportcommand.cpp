/*
 * Runs the export command: it parses the options, loads the month's records as the main window
 * does, and stops on a month marked for recomputation unless --allow-stale was given. It then
 * writes the list's visible rows to a single sheet named after the month, plain or styled.
 */
#include "exportcommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "exchange/listexport.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runExport(const CommandContext &context, const QStringList &arguments)
{
    QString month;
    QString out;
    bool styled = false;
    QStringList args = arguments;
    // --allow-stale is removed first, so it may stand anywhere among the other arguments.
    const bool allowStale = takeAllowStale(args);
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--month"_L1 || option == "--out"_L1) {
            if (args.isEmpty()) {
                context.err << "quor-cli export: " << option << " needs a value\n";
                return ExitUsage;
            }
            (option == "--month"_L1 ? month : out) = args.takeFirst();
        } else if (option == "--styled"_L1) {
            styled = true;
        } else {
            context.err << "quor-cli export: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }
    if (month.isEmpty() || out.isEmpty()) {
        context.err << "quor-cli export: --month and --out are required\n";
        return ExitUsage;
    }
    // The extension is checked case-insensitively, so FILE.XLSX passes.
    if (!out.endsWith(".xls"_L1, Qt::CaseInsensitive) && !out.endsWith(".xlsx"_L1, Qt::CaseInsensitive)) {
        context.err << "quor-cli export: the file must end with .xls or .xlsx\n";
        return ExitUsage;
    }

    ConsoleMessages messages(context.err);
    const std::optional<MonthList> list = loadMonthList(context, messages, month);
    if (!list) {
        messages.showMessage(u"查询过程没有执行，没有数据库可以发送！"_s);
        return 1;
    }
    // A stale month exits with 1 after refuseStaleMonth has printed why.
    if (refuseStaleMonth(context, *list->session, list->model->month(), allowStale))
        return 1;
    const ExportList exported = wageExportList(list->model->listView(-1, {}));
    const QString title = u"工资表"_s;
    SheetOutput sheet = styled ? styledExportSheet(exported, title) : plainExportSheet(exported, title);
    // The sheet name comes from the month key, passed through validSheetName.
    sheet.name = validSheetName(month);
    QString error;
    if (!writeWorkbook(out, sheet, &error)) {
        context.err << "quor-cli export: cannot write " << out << ": " << error << '\n';
        return 1;
    }
    // Prints the written path, then the exported row count.
    context.out << out << '\n' << exported.rowCount() << " records\n";
    return 0;
}

} // namespace quor::cli
