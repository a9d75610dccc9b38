#include "printcommand.h"

#include "consolemessages.h"

#include "app/recordlistmodel.h"
#include "data/monthops.h"
#include "data/session.h"
#include "data/structupdate.h"
#include "print/printinput.h"
#include "print/wagebills.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

// What one --what value writes: the prepared job of the list, or no value with
// the reason in "error".
using PrintWriter = std::unique_ptr<PrintJob> (*)(Session &session, const PrintMonth &month, PrintRows rows,
                                                  QString *error);

template<BillKind kind>
std::unique_ptr<PrintJob> bills(Session &session, const PrintMonth &month, PrintRows rows, QString *error)
{
    std::unique_ptr<PrintJob> job = newBillJob(kind, session.folder);
    if (!job->prepare(month, rows)) {
        *error = job->errorString();
        return nullptr;
    }
    return job;
}

struct PrintTarget
{
    QLatin1StringView what;
    PrintWriter prepare;
};

// A new kind of document is one more row here.
const PrintTarget targets[] = {
    {"sheets"_L1, bills<BillKind::Sheets>},
    {"slips"_L1, bills<BillKind::Slips>},
};

QString targetNames()
{
    QStringList names;
    for (const PrintTarget &target : targets)
        names.append(target.what);
    return names.join(u'|');
}

struct PrintOptions
{
    QString month;
    QString what;
    QString pdf;
    std::optional<QList<int>> selectedIds;
};

// Reads the arguments; false after writing why to err.
bool parse(const QStringList &arguments, PrintOptions &options, QTextStream &err)
{
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        const bool known = option == "--month"_L1 || option == "--what"_L1 || option == "--pdf"_L1
            || option == "--selected-ids"_L1;
        if (!known) {
            err << "quor-cli print: unknown argument " << option << '\n';
            return false;
        }
        if (args.isEmpty() || args.first().isEmpty()) {
            err << "quor-cli print: " << option << " needs a value\n";
            return false;
        }
        const QString value = args.takeFirst();
        if (option == "--month"_L1) {
            options.month = value;
        } else if (option == "--what"_L1) {
            options.what = value;
        } else if (option == "--pdf"_L1) {
            options.pdf = value;
        } else {
            QList<int> ids;
            for (const QString &part : value.split(u',')) {
                bool ok = false;
                const int id = part.trimmed().toInt(&ok);
                if (!ok || id < 1) {
                    err << "quor-cli print: --selected-ids needs record IDs separated by commas\n";
                    return false;
                }
                ids.append(id);
            }
            options.selectedIds = ids;
        }
    }
    for (const auto &[name, value] : {std::pair{"--month", &options.month}, std::pair{"--what", &options.what},
                                      std::pair{"--pdf", &options.pdf}}) {
        if (value->isEmpty()) {
            err << "quor-cli print: " << name << " is required\n";
            return false;
        }
    }
    return true;
}

} // namespace

int runPrint(const CommandContext &context, const QStringList &arguments)
{
    PrintOptions options;
    if (!parse(arguments, options, context.err))
        return ExitUsage;
    const PrintTarget *target = nullptr;
    for (const PrintTarget &candidate : targets) {
        if (options.what == candidate.what)
            target = &candidate;
    }
    if (!target) {
        context.err << "quor-cli print: --what is one of " << targetNames() << '\n';
        return ExitUsage;
    }

    ConsoleMessages messages(context.err);
    Session session(context.folder, messages);
    if (!session.dm.isOpen())
        return 1; // the data module has said why
    StructUpdate(session.dm);
    loadParameters(session.dm, session.state);
    if (!monthKeyTaken(session.dm, options.month, 0)) {
        context.err << "月度[" << options.month << "]不存在\n";
        return 1;
    }

    // The list as the main window shows the month right after loading it.
    RecordListModel records;
    records.setShowDecimals(session.state.showDecimals());
    if (!records.ReadyGrid(session.dm, options.month, session.state.printDays)
        || !records.load(session.dm, options.month, {})) {
        context.err << "读取数据库发生错误！\n";
        return 1;
    }
    QList<int> selected;
    if (options.selectedIds) {
        for (int id : std::as_const(*options.selectedIds)) {
            const int row = records.rowOfId(id);
            if (row < 0) {
                context.err << "月度[" << options.month << "]中没有 ID 为 " << id << " 的工资记录\n";
                return 1;
            }
            selected.append(row);
        }
    }
    const std::optional<PrintMonth> month =
        loadPrintMonth(session.dm, session.state, records.listView(-1, selected));
    if (!month) {
        context.err << "读取数据库发生错误！\n";
        return 1;
    }

    QString error;
    const std::unique_ptr<PrintJob> job =
        target->prepare(session, *month, options.selectedIds ? PrintRows::Selected : PrintRows::All, &error);
    if (!job) {
        context.err << error << '\n';
        return 1;
    }
    if (!job->renderPdf(options.pdf)) {
        context.err << job->errorString() << '\n';
        return 1;
    }
    context.out << "已写入 " << QFileInfo(options.pdf).absoluteFilePath() << "：" << job->recordCount()
                << " 条工资记录，" << job->pageCount() << " 页\n";
    return 0;
}

} // namespace quor::cli
