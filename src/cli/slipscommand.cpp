/*
 * Writes one electronic wage slip per record of a month into an output folder, as PDF or as a
 * workbook. The format comes from the mail settings unless --format overrides it, and the PDF
 * password always comes from those settings. Once the session is open and the month passes the
 * stale check, the output folder is made owner-only and the month's slip template is looked up.
 * For workbook output, the template's capacity is then checked against the month's items before
 * any slip is written. generateSlips reports each file as it goes, and the exit is 0 only when
 * records were read and no slip failed.
 */
#include "slipscommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "exchange/mailsettings.h"
#include "exchange/slipcapacity.h"
#include "exchange/slipgenerator.h"
#include "exchange/slipnames.h"
#include "slippdf/pdfslipwriter.h"

#include "common/safefile.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runSlips(const CommandContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    // Both flags are removed from the arguments before commandOptions sees the rest, with --month
    // and --out in its first option list and --format in its second.
    const bool allowStale = takeAllowStale(args);
    const bool allowMissingItems = args.removeAll(u"--allow-missing-items"_s) > 0;
    const auto options =
        commandOptions(context, "slips"_L1, args, {u"--month"_s, u"--out"_s}, {u"--format"_s});
    if (!options)
        return ExitUsage;
    const MailSettings settings = loadMailSettings(context.folder);
    SlipFormat format = settings.slipFormat;
    if (options->contains(u"--format"_s)) {
        const std::optional<SlipFormat> chosen = slipFormatFromKey(options->value(u"--format"_s));
        if (!chosen) {
            context.err << "quor-cli slips: --format is pdf or xls\n";
            return ExitUsage;
        }
        format = *chosen;
    }
    const QString folder = options->value(u"--out"_s);
    ConsoleMessages messages(context.err);
    QString month;
    const std::unique_ptr<Session> session = openMonthSession(context, messages, options->value(u"--month"_s), &month);
    // openMonthSession resolves the --month value into month, which every later step uses.
    if (!session || refuseStaleMonth(context, *session, month, allowStale))
        return 1;
    QString error;
    // The folder is made before the template is looked up, so it can exist even when the command
    // fails afterwards.
    if (!makeFolder(folder, FileAccess::OwnerOnly, &error)) {
        context.err << error << '\n';
        return 1;
    }

    QString failure;
    const QString slipTemplate = slipTemplateForMonth(session->dm, month, &failure);
    if (slipTemplate.isEmpty()) {
        context.err << failure << '\n';
        return 1;
    }
    // A workbook slip holds only the items its template has placeholders for.
    if (format == SlipFormat::Xls) {
        const std::optional<ItemShortfall> shortfall = slipShortfall(session->dm, context.folder, month, slipTemplate,
                                                                     &failure);
        if (!shortfall) {
            context.err << failure << '\n';
            return 1;
        }
        if (!shortfall->isEmpty()) {
            context.err << "Excel工资条模板“" << slipTemplate << "”容纳不下本月的全部项目：\n";
            for (const QString &line : shortfall->lines())
                context.err << line << '\n';
            if (!shortfall->largerTemplate.isEmpty())
                context.err << "能容纳全部项目的模板：" << shortfall->largerTemplate << '\n';
            if (!allowMissingItems) {
                context.err << "quor-cli slips: nothing written; --allow-missing-items writes the slips without "
                               "these items\n";
                return 1;
            }
        }
    }
    SlipGenerationJob job;
    job.templatePath = context.folder.path(slipTemplate);
    job.folder = folder;
    job.context = {session->state.entName, month, session->state.showDecimals()};
    job.writer = allSlipWriters()(format);
    job.password = settings.pdfPassword;
    // The callback prints "n/total path" for each slip and flushes with Qt::endl, so progress
    // appears while generation runs.
    const SlipGenerationReport report = generateSlips(session->dm, job, [&context](int n, int total, const QString &path) {
        context.out << n << '/' << total << ' ' << path << Qt::endl;
    });
    // When items cannot be read, the command stops with exit 1 before the closing message. Unread
    // records or any failed slip still print the closing message, but on stderr and with exit 1.
    if (!report.itemsRead) {
        context.err << "读取数据库发生错误！\n";
        return 1;
    }
    const bool complete = report.recordsRead && report.failed.isEmpty();
    (complete ? context.out : context.err) << report.closingMessage() << '\n';
    return complete ? 0 : 1;
}

} // namespace quor::cli
