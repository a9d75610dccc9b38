/*
 * Runs the mail command. It parses the options, opens the month's session and stops on a stale
 * month unless --allow-stale is given. It then fills a SlipMailJob from the folder's mail settings
 * and content, the month's recipients and a slip writer, and attaches the send log before
 * SlipMailer runs. The exit status is 0 only when the run finished and reported no problems.
 */
#include "mailcommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "exchange/slipmailer.h"
#include "exchange/slipsendlog.h"
#include "slippdf/pdfslipwriter.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runMail(const CommandContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    // --allow-stale is taken out first because commandOptions refuses any argument it does not
    // know.
    const bool allowStale = takeAllowStale(args);
    const auto options = commandOptions(context, "mail"_L1, args, {u"--month"_s, u"--dir"_s}, {u"--format"_s},
                                        {u"--all"_s});
    if (!options)
        return ExitUsage;
    // Left empty when --format is absent; the settings' slipFormat is used instead.
    std::optional<SlipFormat> format;
    if (options->contains(u"--format"_s)) {
        format = slipFormatFromKey(options->value(u"--format"_s));
        if (!format) {
            context.err << "quor-cli mail: --format is pdf or xls\n";
            return ExitUsage;
        }
    }
    ConsoleMessages messages(context.err);
    QString month;
    const std::unique_ptr<Session> session = openMonthSession(context, messages, options->value(u"--month"_s), &month);
    if (!session || refuseStaleMonth(context, *session, month, allowStale))
        return 1;

    SlipMailJob job;
    job.settings = loadMailSettings(context.folder);
    job.month = month;
    // Plain login only triggers this warning; the send still goes ahead.
    if (job.settings.authentication && job.settings.allowPlainLogin)
        context.err << "comm.ini 中设置了 allowplainlogin=1：邮件服务器不支持加密连接时，SMTP用户名和密码将以明文发送。\n";
    job.content = loadMailContent(context.folder);
    job.senderName = session->state.entName;
    job.slipFolder = options->value(u"--dir"_s);
    QString error;
    std::optional<QList<SlipRecipient>> recipients = loadSlipRecipients(session->dm, month, &error);
    if (!recipients) {
        context.err << error << '\n';
        return 1;
    }
    job.recipients = std::move(*recipients);
    // A --format given on the command line overrides the slip format in the settings.
    job.writer = allSlipWriters()(format.value_or(job.settings.slipFormat));
    job.showDecimals = session->state.showDecimals();
    // With --all, slips that the send log already shows as sent are sent again.
    job.sendAll = options->contains(u"--all"_s);

    SlipMailer::Hooks hooks;
    // Each status line goes to standard output at once, flushed by Qt::endl.
    hooks.status = [&context](const QString &status) { context.out << status << Qt::endl; };
    const SlipSendLog log(session->dm);
    // The send log must be usable before anything is sent; if it cannot be read, the command stops
    // without mailing.
    if (!useSendLog(job, hooks, log, &error)) {
        context.err << sendLogUnreadable(error) << '\n';
        return 1;
    }
    const SlipMailReport report = SlipMailer(std::move(job), hooks).run();
    if (report.outcome != SlipMailReport::Outcome::Finished) {
        context.err << report.message << '\n';
        if (!report.missingSlip.isEmpty())
            context.err << report.missingSlip << '\n';
        return 1;
    }
    // Slips already sent are counted and reported, not treated as an error.
    if (!report.skipped.isEmpty())
        context.out << report.skipped.size() << " 人的工资条已发送过，未重复发送（--all 全部重发）\n";
    // A send log that could not be saved is reported but leaves the exit status unchanged.
    if (!report.logError.isEmpty())
        context.err << "发送记录没有保存：" << report.logError << '\n';
    const QString problems = report.problemList();
    // Any remaining problem gives exit status 1, even though the run finished.
    if (problems.isEmpty())
        return 0;
    context.err << problems << '\n';
    return 1;
}

} // namespace quor::cli
