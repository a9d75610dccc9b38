#include "poscommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "print/posslip.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runPos(const CommandContext &context, const QStringList &arguments)
{
    QString month;
    std::optional<QList<int>> ids;
    QStringList args = arguments;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--month"_L1) {
            if (args.isEmpty()) {
                context.err << "quor-cli pos: --month needs a value\n";
                return ExitUsage;
            }
            month = args.takeFirst();
        } else if (option == "--selected-ids"_L1) {
            ids.emplace();
            // IDs as separate arguments or joined by commas, up to the next option.
            while (!args.isEmpty() && !args.first().startsWith("--"_L1)) {
                for (const QString &part : args.takeFirst().split(u',', Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const int id = part.trimmed().toInt(&ok);
                    if (!ok) {
                        context.err << "quor-cli pos: not a record ID: " << part << '\n';
                        return ExitUsage;
                    }
                    ids->append(id);
                }
            }
            if (ids->isEmpty()) {
                context.err << "quor-cli pos: --selected-ids needs at least one ID\n";
                return ExitUsage;
            }
        } else {
            context.err << "quor-cli pos: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }
    if (month.isEmpty()) {
        context.err << "quor-cli pos: --month is required\n";
        return ExitUsage;
    }

    ConsoleMessages messages(context.err);
    std::optional<MonthList> list = loadMonthList(context, messages, month);
    if (!list) {
        messages.showMessage(u"没有用于打印的工资数据！"_s);
        return 1;
    }
    QList<int> rows;
    if (ids) {
        for (int id : std::as_const(*ids)) {
            const int row = list->model->rowOfId(id);
            if (row < 0) {
                context.err << "quor-cli pos: month " << month << " has no record with ID " << id << '\n';
                return 1;
            }
            rows.append(row);
        }
    }
    switch (writePosSlips(context.folder, list->model->listView(-1, rows), ids.has_value())) {
    case PosSlipResult::Written:
        context.out << context.folder.path(QString::fromUtf16(kPosSlipFile)) << '\n';
        return 0;
    case PosSlipResult::NoList:
        messages.showMessage(u"没有用于打印的工资数据！"_s);
        return 1;
    case PosSlipResult::WriteFailed:
        messages.showMessage(u"存储数据发生错误！"_s, MessageIcon::Error);
        return 1;
    }
    return 1;
}

} // namespace quor::cli
