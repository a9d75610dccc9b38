#include "printcommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "print/listpreview.h"
#include "print/tablepreview.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

struct PrintRequest
{
    QString month;
    QString pdf;
};

// "list": the detail list ("打印明细表") as the preview lays it out.
int printList(const CommandContext &context, Messages &messages, const PrintRequest &request)
{
    std::optional<MonthList> list = loadMonthList(context, messages, request.month);
    if (!list) {
        messages.showMessage(u"无查询结果！"_s);
        return 1;
    }
    const RecordListModel &model = *list->model;
    QList<bool> hidden;
    for (int column = 0; column < model.columnCount(); ++column)
        hidden.append(!model.isColumnVisible(column));
    // Without a window the columns are as wide as their titles and values.
    GridSnapshot grid = snapshotOf(model, {}, hidden, 0, true);
    fitColumnWidths(grid);
    applyDetailPrintWidths(grid, model.listView());

    TablePreview preview;
    const QString title = detailPrintTitle(list->session->state.entName, model.month());
    ReadyData1(preview, title, grid);
    const TablePages pages(preview, TablePages::suggestedLayout(preview));
    if (!pages.writePdf(request.pdf, title)) {
        context.err << "quor-cli print: cannot write " << request.pdf << '\n';
        return 1;
    }
    context.out << request.pdf << ": " << pages.pageCount() << " page(s)\n";
    return 0;
}

// A new kind of print is one more row here.
const struct
{
    QLatin1StringView what;
    int (*run)(const CommandContext &, Messages &, const PrintRequest &);
} printers[] = {
    {"list"_L1, printList},
};

} // namespace

int runPrint(const CommandContext &context, const QStringList &arguments)
{
    QString what;
    PrintRequest request;
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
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
    for (const auto &printer : printers) {
        if (what != printer.what)
            continue;
        if (request.month.isEmpty() || request.pdf.isEmpty()) {
            context.err << "quor-cli print: --month and --pdf are required\n";
            return ExitUsage;
        }
        ConsoleMessages messages(context.err);
        return printer.run(context, messages, request);
    }
    QStringList known;
    for (const auto &printer : printers)
        known.append(printer.what);
    context.err << "quor-cli print: --what must be one of " << known.join(u", "_s) << '\n';
    return ExitUsage;
}

} // namespace quor::cli
