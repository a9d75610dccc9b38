/*
 * Turns the print command line into a PrintRequest and hands it to the function in the printers
 * table that --what selects. printList lays out the month's visible columns as the detail-list
 * preview does and writes its pages to a PDF. printBills, instantiated once per BillKind, loads
 * the print data of all or the selected records, lets a PrintJob prepare it with the program
 * folder's templates, and renders it. Both load the month list first and stop on a stale month
 * unless that is allowed. The required options and the fit of --selected-ids are checked only once
 * --what names a known row, so an unknown --what is reported before any missing option.
 */
#include "printcommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "print/listpreview.h"
#include "print/printinput.h"
#include "print/tablepreview.h"
#include "print/wagebills.h"
#include "print/wagesheet.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

// Carries every option runPrint reads. Each printer receives it whole and uses the fields it
// needs.
struct PrintRequest
{
    QString month;
    QString pdf;
    // Absent without --selected-ids. When present the list is never empty, because runPrint
    // rejects an empty one.
    std::optional<QList<int>> selectedIds; // "打印选定行": the records of these IDs
    bool allowStale = false;
    bool allowMissingItems = false; // print even when the template cannot hold every item
};

// "list": the detail list ("打印明细表") as the preview lays it out.
int printList(const CommandContext &context, Messages &messages, const PrintRequest &request)
{
    std::optional<MonthList> list = loadMonthList(context, messages, request.month);
    if (!list) {
        messages.showMessage(u"无查询结果！"_s);
        return 1;
    }
    if (refuseStaleMonth(context, *list->session, list->model->month(), request.allowStale))
        return 1;
    const RecordListModel &model = *list->model;
    // hidden holds one flag per model column, in column order, true where the model marks the
    // column invisible. It is passed to snapshotOf.
    QList<bool> hidden;
    for (int column = 0; column < model.columnCount(); ++column)
        hidden.append(!model.isColumnVisible(column));
    // Without a window the columns are as wide as their titles and values.
    GridSnapshot grid = snapshotOf(model, {}, hidden, 0, true);
    // Widths are first fitted to the content and only then handed to applyDetailPrintWidths
    // together with the list view.
    fitColumnWidths(grid);
    applyDetailPrintWidths(grid, model.listView());

    TablePreview preview;
    const QString title = detailPrintTitle(list->session->state.entName, model.month());
    ReadyData1(preview, title, grid);
    // The page count reported on success is taken from these TablePages.
    const TablePages pages(preview);
    if (!pages.writePdf(request.pdf, title)) {
        context.err << "quor-cli print: cannot write " << request.pdf << '\n';
        return 1;
    }
    context.out << request.pdf << ": " << pages.pageCount() << " page(s)\n";
    return 0;
}

// "sheets", "slips": what "打印工资条" prints, all records of the list or those
// of the IDs, with the templates of the program folder.
template<BillKind kind>
int printBills(const CommandContext &context, Messages &messages, const PrintRequest &request)
{
    std::optional<MonthList> list = loadMonthList(context, messages, request.month);
    // Unlike printList, a missing list returns 1 here without a message of its own.
    if (!list || refuseStaleMonth(context, *list->session, list->model->month(), request.allowStale))
        return 1;
    QList<int> rows;
    // With no IDs, value_or gives an empty list, so rows stays empty and PrintRows::All is passed
    // below. An unknown ID stops the command before any print data is loaded.
    for (int id : request.selectedIds.value_or(QList<int>())) {
        const int row = list->model->rowOfId(id);
        if (row < 0) {
            context.err << "quor-cli print: month " << request.month << " has no record with ID " << id << '\n';
            return 1;
        }
        rows.append(row);
    }
    const Session &session = *list->session;
    const std::optional<PrintMonth> month =
        loadPrintMonth(session.dm, session.state, list->model->listView(-1, rows));
    if (!month) {
        messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return 1;
    }
    const std::unique_ptr<PrintJob> job = newBillJob(kind, context.folder);
    const PrintRows printRows = request.selectedIds ? PrintRows::Selected : PrintRows::All;
    if (!job->prepare(*month, printRows)) {
        messages.showMessage(job->errorString(), MessageIcon::Error);
        return 1;
    }
    // The shortfall is known only after prepare. It is listed on stderr, and without
    // --allow-missing-items the command stops before rendering.
    const ItemShortfall shortfall = job->shortfall();
    if (!shortfall.isEmpty()) {
        context.err << "报表模板“" << shortfall.templateName << "”容纳不下本月的全部项目：\n";
        for (const QString &line : shortfall.lines())
            context.err << line << '\n';
        if (!shortfall.largerTemplate.isEmpty())
            context.err << "能容纳全部项目的模板：" << shortfall.largerTemplate << '\n';
        if (!request.allowMissingItems) {
            context.err << "quor-cli print: nothing printed; --allow-missing-items prints without these items\n";
            return 1;
        }
    }
    // Only a WageSheetPrint job is asked whether a bill is taller than its page. The warning is
    // printed and rendering still goes on.
    if (const auto *sheet = dynamic_cast<const WageSheetPrint *>(job.get()); sheet && sheet->billTallerThanPage())
        context.err << "纸张高度小于一张工资单的高度，每张工资单都会被截断。\n";
    if (!job->renderPdf(request.pdf)) {
        messages.showMessage(job->errorString(), MessageIcon::Error);
        return 1;
    }
    // The record and page counts are read after renderPdf has run.
    context.out << request.pdf << ": " << job->recordCount() << " record(s), " << job->pageCount() << " page(s)\n";
    return 0;
}

// A new kind of print is one more row here.
const struct
{
    // The value of --what that selects this row.
    QLatin1StringView what;
    // Called by runPrint with the parsed request once --month and --pdf are known to be present.
    int (*run)(const CommandContext &, Messages &, const PrintRequest &);
    // runPrint rejects --selected-ids for a row where this is false, so printList never receives
    // IDs.
    bool selects; // takes --selected-ids
} printers[] = {
    {"list"_L1, printList, false},
    {"sheets"_L1, printBills<BillKind::Sheets>, true},
    {"slips"_L1, printBills<BillKind::Slips>, true},
};

} // namespace

int runPrint(const CommandContext &context, const QStringList &arguments)
{
    QString what;
    PrintRequest request;
    QStringList args = arguments;
    request.allowStale = takeAllowStale(args);
    // removeAll drops every copy of the flag wherever it stands, so it may appear anywhere and
    // more than once.
    request.allowMissingItems = args.removeAll(u"--allow-missing-items"_s) > 0;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        // Same ID syntax as the pos command: separate arguments or comma-joined, up to the next
        // "--" argument.
        if (option == "--selected-ids"_L1) {
            request.selectedIds.emplace();
            // IDs as separate arguments or joined by commas, up to the next option.
            while (!args.isEmpty() && !args.first().startsWith("--"_L1)) {
                for (const QString &part : args.takeFirst().split(u',', Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const int id = part.trimmed().toInt(&ok);
                    if (!ok) {
                        context.err << "quor-cli print: not a record ID: " << part << '\n';
                        return ExitUsage;
                    }
                    request.selectedIds->append(id);
                }
            }
            if (request.selectedIds->isEmpty()) {
                context.err << "quor-cli print: --selected-ids needs at least one ID\n";
                return ExitUsage;
            }
            continue;
        }
        // value points at the string the option fills, so a repeated option overwrites its earlier
        // value.
        QString *value = option == "--what"_L1    ? &what
                         : option == "--month"_L1 ? &request.month
                         : option == "--pdf"_L1   ? &request.pdf
                                                  : nullptr;
        if (!value) {
            context.err << "quor-cli print: unknown argument " << option << '\n';
            return ExitUsage;
        }
        if (args.isEmpty()) {
            context.err << "quor-cli print: " << option << " needs a value\n";
            return ExitUsage;
        }
        *value = args.takeFirst();
    }
    // Without --what, what stays empty, matches no row and falls through to the list of choices.
    for (const auto &printer : printers) {
        if (what != printer.what)
            continue;
        if (request.month.isEmpty() || request.pdf.isEmpty()) {
            context.err << "quor-cli print: --month and --pdf are required\n";
            return ExitUsage;
        }
        if (request.selectedIds && !printer.selects) {
            context.err << "quor-cli print: --selected-ids does not apply to --what " << what << '\n';
            return ExitUsage;
        }
        ConsoleMessages messages(context.err);
        return printer.run(context, messages, request);
    }
    // The choices are listed from the table itself, giving "list, sheets, slips".
    QStringList known;
    for (const auto &printer : printers)
        known.append(printer.what);
    context.err << "quor-cli print: --what must be one of " << known.join(u", "_s) << '\n';
    return ExitUsage;
}

} // namespace quor::cli
