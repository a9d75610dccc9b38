#include "slipmailer.h"

#include "docproperties.h"
#include "mimemessage.h"
#include "slipgenerator.h"
#include "slipnames.h"
#include "smtpsender.h"
#include "spreadsheet.h"

#include "data/datamodule.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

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
    if (!runQuery(query, u"Select EmpName,EmpCode,EMail from TGZ where GZMonth=?"_s + slipRecordOrder(), {month})) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QList<SlipRecipient> recipients;
    while (query.next())
        recipients.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return recipients;
}

bool isValidMailAddress(const QString &address)
{
    const QString text = address.trimmed();
    const qsizetype at = text.indexOf(u'@');
    if (at < 1 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || u"<>()[],;:\\\""_s.contains(c))
            return false;
    }
    const QString domain = text.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    return dot > 0 && !domain.endsWith(u'.') && !domain.contains(".."_L1);
}

CheckedSlip readSlipForMail(const QString &path, const QString &month)
{
    CheckedSlip slip;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        slip.problem = u"无法读取工资条文件：%1"_s.arg(file.errorString());
        return slip;
    }
    slip.bytes = file.readAll();
    if (file.error() != QFile::NoError) {
        slip.problem = u"无法读取工资条文件：%1"_s.arg(file.errorString());
        return slip;
    }
    if (slip.bytes.isEmpty()) {
        slip.problem = u"工资条文件是空的，没有发送"_s;
        return slip;
    }
    QString error;
    const std::optional<CompoundFile> container = CompoundFile::read(slip.bytes, &error);
    if (!container || !readWorkbookData(slip.bytes, &error)) {
        slip.problem = u"工资条文件不完整或已损坏（%1），没有发送"_s.arg(error);
        return slip;
    }
    const std::optional<QString> made = documentProperty(*container, slipMonthProperty());
    if (!made)
        slip.problem = u"工资条文件没有记录工资月度，没有发送；请重新生成 %1 月的工资条"_s.arg(month);
    else if (*made != month)
        slip.problem = u"工资条是 %1 月的，不是 %2 月的，没有发送"_s.arg(*made, month);
    return slip;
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

SlipMailer::SlipMailer(SlipMailJob job, Hooks hooks)
    : m_job(std::move(job))
    , m_hooks(std::move(hooks))
{
}

QString SlipMailer::checkInput(const SlipMailJob &job)
{
    if (job.content.isEmpty())
        return u"输入邮件内容！"_s;
    if (job.slipFolder.isEmpty())
        return u"工资条存放路径尚未指定！"_s;
    // Every mail would be refused without a sender, or carry a broken header.
    if (!isValidMailAddress(job.settings.email))
        return u"请输入有效的发送者(回复地址)！"_s;
    return {};
}

void SlipMailer::setStatus(SlipMailReport &report, const QString &status)
{
    report.status = status;
    if (m_hooks.status)
        m_hooks.status(status);
}

void SlipMailer::pause()
{
    if (m_hooks.pause)
        m_hooks.pause(m_pauseMilliseconds);
    else if (m_pauseMilliseconds > 0)
        QThread::msleep(m_pauseMilliseconds);
}

SlipMailReport SlipMailer::run()
{
    SlipMailReport report;
    report.total = int(m_job.recipients.size());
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
    SmtpSender sender(server);
    if (const SmtpResult opened = sender.open(); !opened) {
        report.outcome = SlipMailReport::Outcome::ConnectFailed;
        report.message = u"无法连接或登录邮件服务器。\n%1"_s.arg(opened.error);
        return report;
    }

    const MailAddress from{m_job.senderName, settings.email.trimmed()};
    MimeMessage message;
    message.setFrom(from);
    message.setReplyTo(from);
    message.setSubject(settings.emailTitle);
    message.setBody(m_job.content);

    int count = 0;
    for (const SlipRecipient &recipient : std::as_const(m_job.recipients)) {
        ++count;
        const QString path = slipFilePath(m_job.slipFolder, count, recipient.name);
        if (m_hooks.attachment)
            m_hooks.attachment(path);
        if (!QFileInfo(path).isFile()) {
            report.outcome = SlipMailReport::Outcome::SlipMissing;
            report.message = u"指定工资条存放路径下没找到工资条Excel文件。"_s;
            report.missingSlip = path;
            return report;
        }
        if (!isValidMailAddress(recipient.email)) {
            report.invalidAddresses.append({count, recipient, {}});
            continue;
        }

        const QString address = recipient.email.trimmed();
        // What is checked is what is attached: the file is read once.
        CheckedSlip slip = readSlipForMail(path, m_job.month);
        if (!slip.problem.isEmpty()) {
            report.failed.append({count, recipient, slip.problem});
            setStatus(report, u"未发送 (%1/%2) %3"_s.arg(count).arg(report.total).arg(address));
            continue;
        }
        message.setTo({recipient.name, address});
        message.setDate({});
        message.clearAttachments();
        message.addAttachment({QFileInfo(path).fileName(), std::move(slip.bytes), "application/vnd.ms-excel"});
        if (const SmtpResult result = sender.send(from.address, address, message.toBytes()))
            ++report.sent;
        else
            report.failed.append({count, recipient, result.error});
        setStatus(report, u"正在发送... (%1/%2) %3"_s.arg(count).arg(report.total).arg(address));
        pause();
    }

    QString closing = u"发送完成... 已发送 %1 封"_s.arg(report.sent);
    if (!report.failed.isEmpty())
        closing += u"，%1 封发送失败"_s.arg(report.failed.size());
    if (!report.invalidAddresses.isEmpty())
        closing += u"，%1 人邮件地址无效"_s.arg(report.invalidAddresses.size());
    setStatus(report, closing);
    return report;
}

} // namespace quor
