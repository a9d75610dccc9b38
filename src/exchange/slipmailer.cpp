/*
 * Mails each recipient of a month the slip generated for them over one SMTP connection and records
 * each outcome. loadSlipRecipients reads the month's TGZ rows in slipRecordOrder, so the n-th
 * recipient matches slip n named by slipFilePath. SlipMailer::run checks the input and connects,
 * then for each recipient in turn checks the password fields, the file and the address. It reads
 * the slip back, skips a digest the send log already holds, pauses between mails, fills the
 * placeholders and sends, reconnecting once after a transport failure. Outcomes go to
 * SlipMailReport lists and the hooks; breakOff and closeReport end the run.
 */
#include "slipmailer.h"

#include "mailtemplate.h"
#include "mimemessage.h"
#include "slipnames.h"
#include "smtpsender.h"

#include "common/numtext.h"
#include "common/stopflag.h"
#include "data/datamodule.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Pads to four digits: 7 gives "0007"; a number above 9999 keeps all of its digits.
QString numberText(int number)
{
    return QString::number(number).rightJustified(4, u'0');
}

} // namespace

QString slipRecordOrder()
{
    return u" order by DepartName,EmpName,ID"_s;
}

std::optional<QList<SlipRecipient>> loadSlipRecipients(const TDM &dm, const QString &month, QString *error)
{
    QSqlQuery query(dm.ADOLocal());
    if (!runQuery(query, u"Select * from TGZ where GZMonth=?"_s + slipRecordOrder(), {month})) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<SlipRecipient> recipients;
    while (query.next()) {
        const QSqlRecord record = query.record();
        // Each field is converted from the row's QVariant; a null EMail gives empty text, which
        // later fails the address check.
        recipients.append({record.value(u"EmpName"_s).toString(), record.value(u"EmpCode"_s).toString(),
                           record.value(u"EMail"_s).toString(), record.value(u"ID"_s).toInt(), record});
    }
    return recipients;
}

bool isValidMailAddress(const QString &address)
{
    const QString text = address.trimmed();
    const qsizetype at = text.indexOf(u'@');
    if (at < 1 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    for (const QChar c : text) {
        // Rejects spaces and control characters (code 0x20 and below), DEL and the listed specials
        // anywhere in the trimmed text.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || u"<>()[],;:\\\""_s.contains(c))
            return false;
    }
    const QString domain = text.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    return dot > 0 && !domain.endsWith(u'.') && !domain.contains(".."_L1);
}

CheckedSlip readSlipForMail(const QString &path, const QString &month, const SlipWriter &writer,
                            const QString &password)
{
    CheckedSlip slip;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        slip.problem = u"无法读取工资条文件：%1"_s.arg(file.errorString());
        return slip;
    }
    slip.bytes = file.readAll();
    // An error while reading is caught after readAll, so a partly read file is never checked or
    // sent as if whole.
    if (file.error() != QFile::NoError) {
        slip.problem = u"无法读取工资条文件：%1"_s.arg(file.errorString());
        return slip;
    }
    if (slip.bytes.isEmpty()) {
        slip.problem = u"工资条文件是空的，没有发送"_s;
        return slip;
    }
    // The writer judges the bytes against the month and password; its problem and digest become
    // the slip's.
    const SlipCheck check = writer.readBack(slip.bytes, month, password);
    slip.problem = check.problem;
    slip.digest = check.digest;
    return slip;
}

QHash<QString, QString> mailPlaceholderValues(const SlipMailJob &job, const SlipRecipient &recipient)
{
    const auto amount = [&](const QString &field) {
        return formatAmount(recipient.record.value(field).toDouble(), job.showDecimals);
    };
    // The password hint describes the configured rule only when the writer protects its files;
    // otherwise it is the hint for no password.
    const bool protectedSlips = job.writer && job.writer->protects();
    return {
        {u"[EmpName]"_s, recipient.name},
        {u"[EmpCode]"_s, recipient.code},
        {u"[DepartName]"_s, recipient.record.value(u"DepartName"_s).toString()},
        {u"[GZMonth]"_s, job.month},
        {u"[YFTotal]"_s, amount(u"YFTotal"_s)},
        {u"[KKTotal]"_s, amount(u"KKTotal"_s)},
        {u"[GZTotal]"_s, amount(u"GZTotal"_s)},
        {u"[EntName]"_s, job.senderName},
        {u"[PasswordHint]"_s, slipPasswordHint(protectedSlips ? job.settings.pdfPassword : SlipPassword::None)},
    };
}

QString SlipMailReport::problemList() const
{
    QStringList lines;
    for (const SlipMailProblem &problem : failed)
        lines.append(u"%1 %2 <%3>：%4"_s.arg(numberText(problem.number), problem.recipient.name,
                                             problem.recipient.email.trimmed(), problem.reason));
    for (const SlipMailProblem &problem : invalidAddresses)
        lines.append(u"%1 %2：邮件地址无效（%3）"_s.arg(numberText(problem.number), problem.recipient.name,
                                                      problem.recipient.email));
    return lines.join(u'\n');
}

QStringList SlipMailReport::lines() const
{
    // Keyed by number, so the lines come out in slip order whatever list they come from; insert
    // replaces, so for a number in two lists the later list wins.
    QMap<int, QString> byNumber;
    const auto add = [&byNumber](const QList<SlipMailProblem> &list, const auto &what) {
        for (const SlipMailProblem &p : list) {
            const QString address = p.recipient.email.trimmed();
            byNumber.insert(p.number, u"%1 %2 <%3>：%4"_s.arg(numberText(p.number), p.recipient.name, address, what(p)));
        }
    };
    add(delivered, [](const SlipMailProblem &) { return u"已发送"_s; });
    add(failed, [](const SlipMailProblem &p) { return u"失败（%1）"_s.arg(p.reason); });
    add(invalidAddresses, [](const SlipMailProblem &) { return u"邮件地址无效"_s; });
    add(skipped, [](const SlipMailProblem &) { return u"已发送过，未重复发送"_s; });
    add(notReached, [](const SlipMailProblem &) { return u"未发送"_s; });
    QStringList result = byNumber.values();
    if (!logError.isEmpty())
        result.append(u"发送记录没有保存：%1"_s.arg(logError));
    return result;
}

SlipMailer::SlipMailer(SlipMailJob job, Hooks hooks, StopFlag *stop)
    : m_job(std::move(job))
    , m_hooks(std::move(hooks))
    , m_stop(stop)
{
}

QString SlipMailer::checkInput(const SlipMailJob &job)
{
    // The checks run in this order, and only the first one that fails is reported.
    if (job.content.isEmpty())
        return u"输入邮件内容！"_s;
    if (job.slipFolder.isEmpty())
        return u"工资条存放路径尚未指定！"_s;
    // Every mail would be refused without a sender, or carry a broken header.
    if (!isValidMailAddress(job.settings.email))
        return u"请输入有效的发送者(回复地址)！"_s;
    if (const QStringList unknown = unknownMailPlaceholders({job.settings.emailTitle, job.content}); !unknown.isEmpty())
        return u"邮件标题或内容中有无法识别的占位符：%1\n可以使用的占位符：%2"_s.arg(unknown.join(u"、"_s),
                                                                                   mailPlaceholders().join(u' '));
    return {};
}

void SlipMailer::setStatus(SlipMailReport &report, const QString &status)
{
    report.status = status;
    if (m_hooks.status)
        m_hooks.status(status);
}

bool SlipMailer::stopped() const
{
    return m_stop && m_stop->requested();
}

bool SlipMailer::pause()
{
    // mailPause is in seconds: 1.5 gives 1500 ms; zero or less means no wait, only a stop check.
    const int milliseconds = int(m_job.settings.mailPause * 1000);
    if (milliseconds <= 0)
        return !stopped();
    // A pause hook waits in place of the run; without one, a stop flag's sleepFor is used, and
    // without a flag a plain sleep.
    if (m_hooks.pause)
        m_hooks.pause(milliseconds);
    else if (m_stop)
        return m_stop->sleepFor(milliseconds);
    else
        QThread::msleep(milliseconds);
    return !stopped();
}

void SlipMailer::logAttempt(SlipMailReport &report, const SlipRecipient &recipient, const QByteArray &digest,
                            bool sent, const QString &reply)
{
    // Without an attempt hook nothing is logged. Only the first error the log reports is kept in
    // the report.
    if (!m_hooks.attempt)
        return;
    const QString error = m_hooks.attempt({m_job.month, recipient.id, recipient.code, recipient.email.trimmed(),
                                           digest, QDateTime::currentDateTime(), sent, reply});
    if (!error.isEmpty() && report.logError.isEmpty())
        report.logError = error;
}

void SlipMailer::breakOff(SlipMailReport &report, SlipMailReport::Outcome outcome, const QString &message, int from)
{
    report.outcome = outcome;
    report.message = message;
    // Puts recipients from "from" (counted from 1) to the last into notReached: with 5 recipients,
    // from 3 adds 3, 4 and 5, and from 6 adds none.
    for (int n = from; n <= int(m_job.recipients.size()); ++n)
        report.notReached.append({n, m_job.recipients.at(n - 1), {}});
}

void SlipMailer::closeReport(SlipMailReport &report)
{
    QString closing = report.outcome == SlipMailReport::Outcome::Stopped
                          ? u"已停止... 已发送 %1 封"_s.arg(report.sent)
                          : report.outcome == SlipMailReport::Outcome::ConnectFailed
                                ? u"发送中断... 已发送 %1 封"_s.arg(report.sent)
                                : u"发送完成... 已发送 %1 封"_s.arg(report.sent);
    if (!report.failed.isEmpty())
        closing += u"，%1 封发送失败"_s.arg(report.failed.size());
    if (!report.invalidAddresses.isEmpty())
        closing += u"，%1 人邮件地址无效"_s.arg(report.invalidAddresses.size());
    if (!report.skipped.isEmpty())
        closing += u"，%1 人已发送过"_s.arg(report.skipped.size());
    if (!report.notReached.isEmpty())
        closing += u"，%1 人未发送"_s.arg(report.notReached.size());
    setStatus(report, closing);
    // Only a stopped run gets the closing line as its message; the other outcomes keep their own
    // message.
    if (report.outcome == SlipMailReport::Outcome::Stopped)
        report.message = closing;
}

SlipMailReport SlipMailer::run()
{
    SlipMailReport report;
    report.total = int(m_job.recipients.size());
    // Missing input returns before any connection is opened.
    report.message = checkInput(m_job);
    if (!report.message.isEmpty()) {
        report.outcome = SlipMailReport::Outcome::InputMissing;
        return report;
    }

    const MailSettings &settings = m_job.settings;
    SmtpServer server;
    server.host = settings.smtp;
    server.port = settings.portNumber();
    server.login = settings.authentication;
    server.user = settings.user;
    server.password = settings.pass;
    server.caFile = settings.caFile;
    server.allowPlainLogin = settings.allowPlainLogin;
    SmtpSender sender(server, m_stop);
    // A stop during opening gives Stopped with a closing line; any other failure gives
    // ConnectFailed with the server's error and leaves the status untouched.
    if (const SmtpResult opened = sender.open(); !opened) {
        if (sender.lastWasStopped()) {
            breakOff(report, SlipMailReport::Outcome::Stopped, {}, 1);
            closeReport(report);
        } else {
            breakOff(report, SlipMailReport::Outcome::ConnectFailed,
                     u"无法连接或登录邮件服务器。\n%1"_s.arg(opened.error), 1);
        }
        return report;
    }

    // Falls back to the same XLS writer as generation, so the file extension matches the generated
    // slips.
    const std::shared_ptr<SlipWriter> writer = m_job.writer ? m_job.writer : std::shared_ptr<SlipWriter>(makeXlsSlipWriter());
    const SlipPassword rule = writer->protects() ? settings.pdfPassword : SlipPassword::None;

    // The sender address also serves as the reply-to address of every mail.
    const MailAddress from{m_job.senderName, settings.email.trimmed()};
    MimeMessage message;
    message.setFrom(from);
    message.setReplyTo(from);

    int count = 0;
    // Set after the first mail goes out, so the pause comes only between mails, never before the
    // first or after a skipped record.
    bool mailed = false;
    const auto progress = [this, &report](int number) {
        if (m_hooks.progress)
            m_hooks.progress(number, report.total);
    };
    for (const SlipRecipient &recipient : std::as_const(m_job.recipients)) {
        ++count;
        // Stop is checked before each recipient, and this recipient is counted as not reached.
        if (stopped()) {
            breakOff(report, SlipMailReport::Outcome::Stopped, {}, count);
            break;
        }
        // count is the running number in slip order, so the path names the slip generated for this
        // row.
        const QString path = slipFilePath(m_job.slipFolder, count, recipient.name, writer->extension());
        if (m_hooks.attachment)
            m_hooks.attachment(path);
        QString missing;
        const std::optional<QString> password = slipPasswordOf(recipient.record, rule, &missing);
        // No slip was generated for this record, so it is failed and logged without a digest.
        if (!password) {
            // Generation wrote no slip for this employee.
            report.failed.append({count, recipient, missing + u"，没有工资条"_s});
            logAttempt(report, recipient, {}, false, report.failed.last().reason);
            progress(count);
            continue;
        }
        // A missing slip ends the whole run: this recipient and every later one go to notReached,
        // and no closing line is written.
        if (!QFileInfo(path).isFile()) {
            breakOff(report, SlipMailReport::Outcome::SlipMissing,
                     u"指定工资条存放路径下没找到工资条%1文件。"_s.arg(writer->kindName()),
                     count);
            report.missingSlip = path;
            return report;
        }
        if (!isValidMailAddress(recipient.email)) {
            report.invalidAddresses.append({count, recipient, {}});
            logAttempt(report, recipient, {}, false, u"邮件地址无效"_s);
            progress(count);
            continue;
        }

        const QString address = recipient.email.trimmed();
        // What is checked is what is attached: the file is read once.
        CheckedSlip slip = readSlipForMail(path, m_job.month, *writer, *password);
        if (!slip.problem.isEmpty()) {
            report.failed.append({count, recipient, slip.problem});
            logAttempt(report, recipient, {}, false, slip.problem);
            setStatus(report, u"未发送 (%1/%2) %3"_s.arg(count).arg(report.total).arg(address));
            progress(count);
            continue;
        }
        // Unless sendAll is set, a record is skipped when the send log holds this slip's digest
        // for its ID; a slip whose digest differs from every logged one is sent again.
        if (!m_job.sendAll && m_job.sendStates.value(recipient.id).sentDigests.contains(slip.digest)) {
            report.skipped.append({count, recipient, {}});
            setStatus(report, u"已发送过 (%1/%2) %3"_s.arg(count).arg(report.total).arg(address));
            progress(count);
            continue;
        }
        // The pause comes before the send, and a stop during the pause leaves this recipient not
        // reached.
        if (mailed && !pause()) {
            breakOff(report, SlipMailReport::Outcome::Stopped, {}, count);
            break;
        }
        mailed = true;
        const QHash<QString, QString> values = mailPlaceholderValues(m_job, recipient);
        message.setSubject(fillMailPlaceholders(settings.emailTitle, values));
        message.setBody(fillMailPlaceholders(m_job.content, values));
        message.setTo({recipient.name, address});
        message.setDate({});
        // The message object is reused, so the previous recipient's attachment must be removed
        // first.
        message.clearAttachments();
        message.addAttachment({QFileInfo(path).fileName(), std::move(slip.bytes), writer->mimeType()});
        const QByteArray bytes = message.toBytes();
        SmtpResult result = sender.send(from.address, address, bytes);
        // A transport failure that is not a stop gets one reconnect and one resend of the same
        // bytes.
        if (!result && sender.lastFailureWasTransport() && !stopped()) {
            // The connection was lost (a server that closes idle connections, a
            // network hiccup): one new connection, and the mail once more.
            setStatus(report, u"正在重新连接邮件服务器..."_s);
            if (const SmtpResult reopened = sender.open(); reopened)
                result = sender.send(from.address, address, bytes);
            else if (!sender.lastWasStopped()) {
                report.failed.append({count, recipient, result.error});
                logAttempt(report, recipient, slip.digest, false, result.error);
                breakOff(report, SlipMailReport::Outcome::ConnectFailed,
                         u"与邮件服务器的连接中断，无法重新连接。\n%1"_s.arg(reopened.error), count + 1);
                break;
            }
        }
        // A stop during sending leaves this recipient in notReached and does not log it, so the
        // next run tries it again.
        if (!result && sender.lastWasStopped()) {
            // Whether the server took it is unknown: the next run sends it.
            breakOff(report, SlipMailReport::Outcome::Stopped, {}, count);
            break;
        }
        if (result) {
            ++report.sent;
            report.delivered.append({count, recipient, {}});
        } else {
            report.failed.append({count, recipient, result.error});
        }
        // Logs the server's reply on success or the error on failure, together with the slip's
        // digest.
        logAttempt(report, recipient, slip.digest, bool(result), result ? result.reply : result.error);
        setStatus(report, u"正在发送... (%1/%2) %3"_s.arg(count).arg(report.total).arg(address));
        progress(count);
    }

    // Reached after the last recipient or after a stop or a failed reconnect; both earlier returns
    // skip the closing line.
    closeReport(report);
    return report;
}

} // namespace quor
