#include "slipscommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "exchange/slipgenerator.h"
#include "exchange/slipnames.h"

#include "common/safefile.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runSlips(const CommandContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    const bool allowStale = takeAllowStale(args);
    const auto options = requiredOptions(context, "slips"_L1, args, {u"--month"_s, u"--out"_s});
    if (!options)
        return ExitUsage;
    const QString folder = options->value(u"--out"_s);
    ConsoleMessages messages(context.err);
    QString month;
    const std::unique_ptr<Session> session = openMonthSession(context, messages, options->value(u"--month"_s), &month);
    if (!session || refuseStaleMonth(context, *session, month, allowStale))
        return 1;
    QString error;
    if (!makeFolder(folder, FileAccess::OwnerOnly, &error)) {
        context.err << error << '\n';
        return 1;
    }

    SlipGenerationJob job;
    job.templatePath = context.folder.path(slipTemplateForMonth(session->dm, month));
    job.folder = folder;
    job.context = {session->state.entName, month, session->state.showDecimals()};
    const SlipGenerationReport report = generateSlips(session->dm, job, [&context](int n, int total, const QString &path) {
        context.out << n << '/' << total << ' ' << path << Qt::endl;
    });
    if (!report.itemsRead) {
        context.err << "读取数据库发生错误！\n";
        return 1;
    }
    const bool complete = report.recordsRead && report.failed.isEmpty();
    (complete ? context.out : context.err) << report.closingMessage() << '\n';
    return complete ? 0 : 1;
}

} // namespace quor::cli
