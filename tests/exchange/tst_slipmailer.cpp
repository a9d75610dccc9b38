/*
 * Runs the payroll slip mailer end to end against a local SMTP test server driven by Python, and
 * checks three things: what the server received, the report the mailer returns, and the status,
 * attachment and pause hooks it calls along the way. Each test starts a server through startServer
 * in plain, STARTTLS or implicit-TLS mode. It then writes slip workbooks into a temporary folder
 * with writeSlip, builds a job with job() and runs it through run(), which records every hook call
 * in member lists. initTestCase creates one self-signed certificate for all TLS servers. init
 * gives each test function and each data row a new slip folder and empty hook logs. The last test
 * uses an attempt hook to check that a second run resumes after a lost connection without sending
 * any mail twice.
 */
#include "exchange/docproperties.h"
#include "exchange/mimemessage.h"
#include "exchange/slipmailer.h"
#include "exchange/slipnames.h"
#include "exchange/smtpsender.h"

#include "exchangetest.h"
#include "smtptestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// initTestCase only checks that this file exists; the whole suite fails at once if it does not.
const QString kPython = u"/usr/bin/python3"_s;
// Given to the test server as its accepted user and to the job as its login, so the logins() and
// "login" checks compare against it.
const QString kUser = u"hr@example.com"_s;
// Holds non-ASCII characters and a space and is passed to both the server and the job, so a login
// succeeds only if the mailer sends the password intact.
const QString kPassword = u"秘密-pass 1"_s;
// The month the job asks for; writeSlip stamps every slip with it so valid slips pass the mailer's
// month check.
const QString kMonth = u"202611"_s;

// Reads a JSON array from the server's record into a list of strings. A non-array value gives an
// empty list, and a non-string item becomes an empty string.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &v : value.toArray())
        list.append(v.toString());
    return list;
}

} // namespace

// Qt Test fixture in which each private slot is a test function and each _data slot supplies the
// rows of the test with the same name.
class TestSlipMailer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void sendsEverySlip_data();
    void sendsEverySlip();
    void connectFailures_data();
    void connectFailures();
    void inputChecks_data();
    void inputChecks();
    void missingSlipStops_data();
    void missingSlipStops();
    void passesOverAndReports();
    void implicitTls();
    void refusesSlips_data();
    void refusesSlips();
    void loginNeedsEncryption();
    void connectionLost_data();
    void connectionLost();

private:
    // Starts a test server with the shared credentials and, depending on mode, the certificate;
    // extra server options are appended after those.
    std::unique_ptr<SmtpTestServer> startServer(const QString &mode, const QStringList &extra = {});
    quor::SlipMailJob job(int port, const QList<quor::SlipRecipient> &recipients) const;
    // Writes slip number/name into the current slip folder and returns the bytes, so tests can
    // compare them with the attachment received.
    QByteArray writeSlip(int number, const QString &name);
    // Runs a mailer synchronously with hooks that fill the three log lists below.
    quor::SlipMailReport run(const quor::SlipMailJob &job);

    // Lives for the whole suite and holds the certificate and key made in initTestCase.
    QTemporaryDir m_certDir;
    QString m_cert;
    QString m_key;
    // Held through a pointer so init() can replace it with a fresh, empty directory before every
    // test and row.
    std::unique_ptr<QTemporaryDir> m_slips;
    // Every text passed to the status hook, in call order.
    QStringList m_statuses;
    // Every slip path passed to the attachment hook, including one that turns out to be missing.
    QStringList m_attachments;
    // Every pause in milliseconds requested between mails.
    QList<int> m_pauses;
};

// Runs once before all tests, so every TLS server and every job shares one certificate.
void TestSlipMailer::initTestCase()
{
    QVERIFY2(QFile::exists(kPython), "the mail tests need /usr/bin/python3 with python3-aiosmtpd");
    m_cert = m_certDir.filePath(u"cert.pem"_s);
    m_key = m_certDir.filePath(u"key.pem"_s);
    // A server certificate for 127.0.0.1 that is its own authority, like a company CA.
    QProcess openssl;
    // Merges stderr into stdout so a failure message from openssl reaches the QVERIFY2 text below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // -nodes leaves the key unencrypted so the server can load it without a passphrase. The IP
    // subjectAltName matches the host the job connects to, which certificate checks against an IP
    // address require.
    openssl.start(u"openssl"_s, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s,
                                  m_key, u"-out"_s, m_cert, u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=127.0.0.1"_s,
                                  u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s});
    // Allows up to a minute for key generation before the suite gives up.
    QVERIFY(openssl.waitForFinished(60000));
    QVERIFY2(openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0,
             openssl.readAll().constData());
}

// Runs before each test function and each data row, so slips and hook logs never carry over
// between them.
void TestSlipMailer::init()
{
    m_slips = std::make_unique<QTemporaryDir>();
    m_statuses.clear();
    m_attachments.clear();
    m_pauses.clear();
}

std::unique_ptr<SmtpTestServer> TestSlipMailer::startServer(const QString &mode, const QStringList &extra)
{
    QStringList options{u"--user"_s, kUser, u"--password"_s, kPassword};
    // Any mode other than starttls or implicit adds no TLS options and gives a plain server.
    if (mode == u"starttls"_s)
        options << u"--starttls"_s << m_cert << m_key;
    else if (mode == u"implicit"_s)
        options << u"--implicit-tls"_s << m_cert << m_key;
    // Callers check port() before using the server.
    auto server = std::make_unique<SmtpTestServer>(options + extra);
    return server;
}

// Fills in every input the mailer requires, so each test changes only the field it probes.
quor::SlipMailJob TestSlipMailer::job(int port, const QList<quor::SlipRecipient> &recipients) const
{
    quor::SlipMailJob job;
    job.settings.smtp = u"127.0.0.1"_s;
    // The job carries the port as text, unlike SmtpServer::port in implicitTls.
    job.settings.port = QString::number(port);
    job.settings.authentication = true;
    job.settings.user = kUser;
    job.settings.pass = kPassword;
    job.settings.email = u"hr@example.com"_s;
    // A long non-ASCII subject that has to be encoded and folded; sendsEverySlip expects it back
    // decoded and unchanged.
    job.settings.emailTitle = u"岚舟科技 2026年11月工资条（请勿转发，如有疑问请于五个工作日内联系人事部）"_s;
    // The self-signed certificate acts as the CA, so verification succeeds; connectFailures clears
    // it to make verification fail.
    job.settings.caFile = m_cert;
    // The plain test server offers no STARTTLS; loginNeedsEncryption() goes without.
    job.settings.allowPlainLogin = true;
    job.month = kMonth;
    // The content includes a line holding only a dot, which the SMTP data stage must escape;
    // sendsEverySlip expects the body back with that line intact.
    job.content = u"您好：\n附件是您 2026 年 11 月的电子工资条，请查收。\n.\n人事部"_s;
    job.senderName = u"岚舟科技有限公司"_s;
    // Taken from the current m_slips, so a job must be built after init() and in the same test
    // that writes the slips.
    job.slipFolder = m_slips->path();
    job.recipients = recipients;
    return job;
}

QByteArray TestSlipMailer::writeSlip(int number, const QString &name)
{
    // A slip of the month that holds what SMTP treats specially: a lone dot line and bare line ends.
    const QByteArray data = exchangetest::slipWorkbook(kMonth, u"%1\r\n.\r\n\n.\r%2"_s.arg(number).arg(name.size()));
    // The guard makes sure the workbook really carries the raw sequence, so the attachment check
    // tests it. qFatal is used because QVERIFY cannot return from a function that returns a value.
    if (!data.contains("\r\n.\r\n\n.\r"))
        qFatal("the slip does not hold the dot line");
    // slipFilePath builds the same path from folder, number and name that the mailer looks for.
    QFile file(quor::slipFilePath(m_slips->path(), number, name));
    // A short write is fatal as well, because a partial slip would later fail the byte comparison
    // for the wrong reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write a slip");
    return data;
}

quor::SlipMailReport TestSlipMailer::run(const quor::SlipMailJob &job)
{
    // Only status, attachment and pause are set here; connectionLost sets the attempt hook itself.
    quor::SlipMailer::Hooks hooks;
    hooks.status = [this](const QString &s) { m_statuses.append(s); };
    hooks.attachment = [this](const QString &a) { m_attachments.append(a); };
    hooks.pause = [this](int ms) { m_pauses.append(ms); };
    // The mailer is a temporary; run() finishes the whole job before returning its report.
    return quor::SlipMailer(job, hooks).run();
}

void TestSlipMailer::sendsEverySlip_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("plain smtp with login") << u"plain"_s;
    QTest::newRow("starttls with the company ca") << u"starttls"_s;
}

// The same three mails go through a plain server with login and through a STARTTLS server verified
// against the generated CA.
void TestSlipMailer::sendsEverySlip()
{
    QFETCH(QString, mode);
    auto server = startServer(mode);
    QVERIFY(server->port() > 0);

    // The third address has surrounding spaces; status lines, envelope and headers all expect it
    // trimmed.
    const QList<quor::SlipRecipient> recipients{
        {u"张三"_s, u"A001"_s, u"zhang.san@example.com"_s},
        // A long name takes the attachment name over several header lines.
        {u"欧阳娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜娜"_s, u"A002"_s, u"ouyang@mail.example.com.cn"_s},
        {u"李四"_s, u"A003"_s, u" li.si@example.com "_s},
    };
    // Slips are numbered from 1 in list order, matching the position the mailer gives each
    // recipient.
    QList<QByteArray> slips;
    for (int i = 0; i < recipients.size(); ++i)
        slips.append(writeSlip(i + 1, recipients.at(i).name));

    quor::SlipMailJob mailJob = job(server->port(), recipients);
    // Plain login is allowed only for the plain row, so the STARTTLS row shows the mailer
    // encrypting before it logs in.
    mailJob.settings.allowPlainLogin = mode == u"plain"_s;
    const quor::SlipMailReport report = run(mailJob);
    // An empty message means no error text on success.
    QCOMPARE(report.message, QString());
    QCOMPARE(report.outcome, quor::SlipMailReport::Outcome::Finished);
    QCOMPARE(report.sent, 3);
    QCOMPARE(report.total, 3);
    QVERIFY(report.failed.isEmpty() && report.invalidAddresses.isEmpty());
    QCOMPARE(report.problemList(), QString());
    // One status per mail, as index/total and the trimmed address, then a summary with the count
    // sent.
    QCOMPARE(m_statuses, (QStringList{u"正在发送... (1/3) zhang.san@example.com"_s,
                                      u"正在发送... (2/3) ouyang@mail.example.com.cn"_s,
                                      u"正在发送... (3/3) li.si@example.com"_s, u"发送完成... 已发送 3 封"_s}));
    // The report keeps the final status text.
    QCOMPARE(report.status, m_statuses.last());
    // Without "mailpause" the mails follow each other at once.
    QCOMPARE(m_pauses, QList<int>());
    QCOMPARE(m_attachments.size(), 3);

    const QList<QJsonObject> received = server->received();
    QCOMPARE(received.size(), 3);
    QSet<QString> messageIds;
    // The server records mails in arrival order, so index i lines up with recipient i.
    for (int i = 0; i < received.size(); ++i) {
        const QJsonObject m = received.at(i);
        const QJsonObject meta = m.value(u"meta"_s).toObject();
        const QString address = recipients.at(i).email.trimmed();
        QCOMPARE(strings(meta.value(u"rcpt_tos"_s)), QStringList{address});
        QCOMPARE(meta.value(u"mail_from"_s).toString(), u"hr@example.com"_s);
        QCOMPARE(meta.value(u"login"_s).toString(), kUser);
        // The server sees TLS only in the STARTTLS row.
        QCOMPARE(meta.value(u"tls"_s).toBool(), mode == u"starttls"_s);
        // One connection for the whole run.
        QCOMPARE(meta.value(u"client_port"_s), received.first().value(u"meta"_s).toObject().value(u"client_port"_s));

        QCOMPARE(m.value(u"subject"_s).toString(), mailJob.settings.emailTitle);
        QCOMPARE(m.value(u"from_name"_s).toString(), u"岚舟科技有限公司"_s);
        QCOMPARE(m.value(u"from_address"_s).toString(), u"hr@example.com"_s);
        QCOMPARE(m.value(u"reply_to"_s).toString(), u"hr@example.com"_s);
        QCOMPARE(m.value(u"to"_s).toString(), address);
        QCOMPARE(m.value(u"to_name"_s).toString(), recipients.at(i).name);
        QVERIFY(m.value(u"date_valid"_s).toBool());
        QCOMPARE(strings(m.value(u"defects"_s)), QStringList());
        messageIds.insert(m.value(u"message_id"_s).toString());
        // The expected body is the content with one newline added; the lone-dot line must arrive
        // unchanged.
        QCOMPARE(m.value(u"body"_s).toString(), mailJob.content + u'\n');

        const QJsonArray attachments = m.value(u"attachments"_s).toArray();
        QCOMPARE(attachments.size(), 1);
        const QJsonObject attachment = attachments.first().toObject();
        // The attachment name must equal slipFileName for the same number and name, including the
        // long name that is folded across header lines.
        const QString fileName = quor::slipFileName(i + 1, recipients.at(i).name);
        QCOMPARE(attachment.value(u"filename"_s).toString(), fileName);
        QCOMPARE(strings(m.value(u"old_names"_s)), QStringList{fileName});
        QCOMPARE(attachment.value(u"content_type"_s).toString(), u"application/vnd.ms-excel"_s);
        // The decoded attachment must equal the written bytes exactly, including the dot line and
        // bare CR and LF inside the slip.
        QCOMPARE(QByteArray::fromBase64(attachment.value(u"data"_s).toString().toLatin1()), slips.at(i));
    }
    // Three distinct message IDs: no two mails share one.
    QCOMPARE(messageIds.size(), 3);
    // Logged in once, on the connection that carried every mail.
    QCOMPARE(server->logins(),
             QStringList{QString::number(received.first().value(u"meta"_s).toObject().value(u"client_port"_s).toInt())});
}

void TestSlipMailer::connectFailures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("withCa");
    QTest::addColumn<bool>("serverStopped");
    QTest::addColumn<QString>("reason");
    // Both password rows expect the server's 535 reply quoted after a readable prefix.
    QTest::newRow("wrong password") << u"plain"_s << u"wrong"_s << true << false
                                    << u"邮件服务器拒绝登录，请检查用户名和密码：535 5.7.8 Authentication credentials invalid"_s;
    QTest::newRow("wrong password over starttls")
        << u"starttls"_s << u"wrong"_s << true << false
        << u"邮件服务器拒绝登录，请检查用户名和密码：535 5.7.8 Authentication credentials invalid"_s;
    // A certificate nobody vouches for: nothing goes out in clear instead.
    QTest::newRow("starttls without the company ca") << u"starttls"_s << kPassword << false << false
                                                     << u"无法验证邮件服务器的证书：SSL certificate problem"_s;
    // The server is stopped before the run, so nothing listens on the port.
    QTest::newRow("server not listening") << u"plain"_s << kPassword << true << true
                                          << u"无法连接邮件服务器：Failed to connect to 127.0.0.1"_s;
}

void TestSlipMailer::connectFailures()
{
    QFETCH(QString, mode);
    QFETCH(QString, password);
    QFETCH(bool, withCa);
    QFETCH(bool, serverStopped);
    QFETCH(QString, reason);
    auto server = startServer(mode);
    QVERIFY(server->port() > 0);
    writeSlip(1, u"张三"_s);

    quor::SlipMailJob mailJob = job(server->port(), {{u"张三"_s, u"A001"_s, u"zhang.san@example.com"_s}});
    mailJob.settings.pass = password;
    // Without a CA file the self-signed certificate cannot be verified, and the run must stop
    // rather than fall back to a plain connection.
    if (!withCa)
        mailJob.settings.caFile.clear();
    // Destroying the server frees the port while the job still points at it.
    if (serverStopped)
        server.reset();

    const quor::SlipMailReport report = run(mailJob);
    QCOMPARE(report.outcome, quor::SlipMailReport::Outcome::ConnectFailed);
    // Every connect failure starts with the same heading line, followed by the specific reason.
    QVERIFY2(report.message.startsWith(u"无法连接或登录邮件服务器。\n"_s), qPrintable(report.message));
    // The reason is matched as a case-insensitive substring inside the longer message.
    QVERIFY2(report.message.contains(reason, Qt::CaseInsensitive), qPrintable(report.message));
    QCOMPARE(report.sent, 0);
    // No status and no attachment lookup happen, so the connection is made before the first slip
    // is handled.
    QVERIFY(m_statuses.isEmpty());
    QVERIFY(m_attachments.isEmpty());
    // The received list can only be read while the server still runs.
    if (server)
        QCOMPARE(server->received().size(), 0);
}

void TestSlipMailer::inputChecks_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("message");
    QTest::newRow("no mail text") << QString() << true << u"hr@example.com"_s << u"输入邮件内容！"_s;
    QTest::newRow("no folder") << u"工资条"_s << false << u"hr@example.com"_s << u"工资条存放路径尚未指定！"_s;
    // With both content and folder missing, the content message wins, so content is checked first.
    QTest::newRow("no text and no folder") << QString() << false << u"hr@example.com"_s << u"输入邮件内容！"_s;
    QTest::newRow("no sender") << u"工资条"_s << true << QString() << u"请输入有效的发送者(回复地址)！"_s;
    // A sender holding a line break is refused like an empty sender, and nothing reaches the
    // server.
    QTest::newRow("sender with a line break") << u"工资条"_s << true << u"hr@example.com\r\nBcc: x@y.com"_s
                                              << u"请输入有效的发送者(回复地址)！"_s;
}

void TestSlipMailer::inputChecks()
{
    QFETCH(QString, content);
    QFETCH(bool, withFolder);
    QFETCH(QString, sender);
    QFETCH(QString, message);
    auto server = startServer(u"plain"_s);
    QVERIFY(server->port() > 0);
    writeSlip(1, u"张三"_s);
    quor::SlipMailJob mailJob = job(server->port(), {{u"张三"_s, u"A001"_s, u"zhang.san@example.com"_s}});
    mailJob.content = content;
    mailJob.settings.email = sender;
    if (!withFolder)
        mailJob.slipFolder.clear();

    const quor::SlipMailReport report = run(mailJob);
    QCOMPARE(report.outcome, quor::SlipMailReport::Outcome::InputMissing);
    QCOMPARE(report.message, message);
    // checkInput gives the same message without running, so a caller can validate a job before
    // starting it.
    QCOMPARE(quor::SlipMailer::checkInput(mailJob), message);
    QVERIFY(m_statuses.isEmpty());
    // Input checks happen before any mail goes out.
    QCOMPARE(server->received().size(), 0);
}

void TestSlipMailer::missingSlipStops_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("missing slip of an employee with an address") << u"li.si@example.com"_s;
    // The second row has no address, yet its missing slip still stops the run instead of being
    // passed over as an invalid address.
    QTest::newRow("missing slip of an employee without one") << QString();
}

void TestSlipMailer::missingSlipStops()
{
    QFETCH(QString, address);
    auto server = startServer(u"plain"_s);
    QVERIFY(server->port() > 0);
    const QList<quor::SlipRecipient> recipients{
        {u"张三"_s, u"A001"_s, u"zhang.san@example.com"_s},
        {u"李四"_s, u"A002"_s, address},
        {u"王五"_s, u"A003"_s, u"wangwu@example.com"_s},
    };
    writeSlip(1, u"张三"_s);
    writeSlip(3, u"王五"_s);
    // A slip of another number does not stand in for the missing one.
    writeSlip(1, u"李四"_s);

    const quor::SlipMailReport report = run(job(server->port(), recipients));
    QCOMPARE(report.outcome, quor::SlipMailReport::Outcome::SlipMissing);
    QCOMPARE(report.message, u"指定工资条存放路径下没找到工资条Excel文件。"_s);
    // The report names the exact path it looked for, built from number 2 and its name.
    QCOMPARE(report.missingSlip, quor::slipFilePath(m_slips->path(), 2, u"李四"_s));
    // The attachment hook receives the path before the mailer finds the file missing.
    QCOMPARE(m_attachments.last(), report.missingSlip);
    // The first mail stays sent, and the third recipient is never tried.
    QCOMPARE(report.sent, 1);
    QCOMPARE(m_statuses, QStringList{u"正在发送... (1/3) zhang.san@example.com"_s});

    const QList<QJsonObject> received = server->received();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().value(u"to"_s).toString(), u"zhang.san@example.com"_s);
}

void TestSlipMailer::passesOverAndReports()
{
    // The options make the server refuse addresses at the reject domain at the recipient stage and
    // mails to the bounce domain after the data.
    auto server = startServer(u"plain"_s, {u"--reject"_s, u"reject"_s, u"--reject-data"_s, u"bounce"_s});
    QVERIFY(server->port() > 0);
    // Six recipients cover one good mail, one empty address, one refused recipient, one address
    // with a space, one refused message and one final good mail.
    const QList<quor::SlipRecipient> recipients{
        {u"张三"_s, u"A001"_s, u"zhangsan@example.com"_s},
        {u"李四"_s, u"A002"_s, QString()},
        {u"王五"_s, u"A003"_s, u"wangwu@reject.example.com"_s},
        {u"赵六"_s, u"A004"_s, u"zhao liu@example"_s},
        {u"孙八"_s, u"A005"_s, u"sunba@bounce.example.com"_s},
        {u"钱七"_s, u"A006"_s, u"qian.qi@example.com"_s},
    };
    QList<QByteArray> slips;
    for (int i = 0; i < recipients.size(); ++i)
        slips.append(writeSlip(i + 1, recipients.at(i).name));

    quor::SlipMailJob mailJob = job(server->port(), recipients);
    // Half a second would be 0.5; 0.25 seconds shows up as 250 in the pause hook.
    mailJob.settings.mailPause = 0.25;
    const quor::SlipMailReport report = run(mailJob);
    QCOMPARE(report.outcome, quor::SlipMailReport::Outcome::Finished);
    QCOMPARE(report.message, QString());
    QCOMPARE(report.sent, 2);
    // Refused at the recipient and refused after the data: neither counts as sent.
    QCOMPARE(report.failed.size(), 2);
    // Failures carry the slip number, counted from 1 in list order.
    QCOMPARE(report.failed.at(0).number, 3);
    QCOMPARE(report.failed.at(0).recipient.name, u"王五"_s);
    QVERIFY2(report.failed.at(0).reason.contains(u"550 5.1.1"_s), qPrintable(report.failed.at(0).reason));
    QVERIFY2(report.failed.at(0).reason.contains(u"User unknown"_s), qPrintable(report.failed.at(0).reason));
    QCOMPARE(report.failed.at(1).number, 5);
    QCOMPARE(report.failed.at(1).reason, u"554 5.7.1 Message rejected: content policy"_s);
    QCOMPARE(report.invalidAddresses.size(), 2);
    QCOMPARE(report.invalidAddresses.at(0).recipient.name, u"李四"_s);
    QCOMPARE(report.invalidAddresses.at(1).recipient.name, u"赵六"_s);
    // The refused recipients still show; the passed-over ones show nothing. The
    // pause of "mailpause" comes between two mails only.
    QCOMPARE(m_statuses, (QStringList{u"正在发送... (1/6) zhangsan@example.com"_s,
                                      u"正在发送... (3/6) wangwu@reject.example.com"_s,
                                      u"正在发送... (5/6) sunba@bounce.example.com"_s,
                                      u"正在发送... (6/6) qian.qi@example.com"_s,
                                      u"发送完成... 已发送 2 封，2 封发送失败，2 人邮件地址无效"_s}));
    // Four mails are attempted (numbers 1, 3, 5 and 6), which gives three gaps and so three
    // pauses; invalid addresses cause neither a pause nor a status.
    QCOMPARE(m_pauses, (QList<int>{250, 250, 250}));

    // Send failures come first, then invalid addresses. Each line is a four-digit number, the
    // name, the address in angle brackets for send failures, a full-width colon and the reason. An
    // invalid address is shown raw inside full-width parentheses, empty when none was given.
    const QStringList problems = report.problemList().split(u'\n');
    QCOMPARE(problems.size(), 4);
    QVERIFY2(problems.at(0).startsWith(u"0003 王五 <wangwu@reject.example.com>：550 5.1.1"_s), qPrintable(problems.at(0)));
    QCOMPARE(problems.at(1), u"0005 孙八 <sunba@bounce.example.com>：554 5.7.1 Message rejected: content policy"_s);
    QCOMPARE(problems.at(2), u"0002 李四：邮件地址无效（）"_s);
    QCOMPARE(problems.at(3), u"0004 赵六：邮件地址无效（zhao liu@example）"_s);

    const QList<QJsonObject> received = server->received();
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).value(u"to"_s).toString(), u"zhangsan@example.com"_s);
    QCOMPARE(received.at(1).value(u"to"_s).toString(), u"qian.qi@example.com"_s);
    const QJsonObject last = received.at(1).value(u"attachments"_s).toArray().first().toObject();
    // Number 6 becomes 0006, then an underscore, the name and .xls.
    QCOMPARE(last.value(u"filename"_s).toString(), u"0006_钱七.xls"_s);
    QCOMPARE(QByteArray::fromBase64(last.value(u"data"_s).toString().toLatin1()), slips.at(5));
}

void TestSlipMailer::implicitTls()
{
    // A server that speaks TLS from the first byte, with no STARTTLS step.
    auto server = startServer(u"implicit"_s);
    QVERIFY(server->port() > 0);

    quor::SmtpServer settings;
    settings.host = u"127.0.0.1"_s;
    settings.port = server->port();
    settings.security = quor::SmtpServer::Security::ImplicitTls;
    settings.login = true;
    settings.user = kUser;
    settings.password = kPassword;
    settings.caFile = m_cert;
    // Uses SmtpSender directly with Security::ImplicitTls, outside SlipMailer.
    quor::SmtpSender sender(settings);
    // SmtpResult converts to bool for success and carries error text on failure.
    const quor::SmtpResult opened = sender.open();
    QVERIFY2(opened, qPrintable(opened.error));

    quor::MimeMessage message;
    message.setFrom({QString(), u"hr@example.com"_s});
    message.setTo({QString(), u"zhangsan@example.com"_s});
    message.setSubject(u"工资条"_s);
    message.setBody(u"正文"_s);
    // The envelope sender and recipient are given separately from the raw message bytes.
    const quor::SmtpResult sent = sender.send(u"hr@example.com"_s, u"zhangsan@example.com"_s, message.toBytes());
    QVERIFY2(sent, qPrintable(sent.error));
    sender.close();

    const QList<QJsonObject> received = server->received();
    QCOMPARE(received.size(), 1);
    QVERIFY(received.first().value(u"meta"_s).toObject().value(u"tls"_s).toBool());
    QCOMPARE(received.first().value(u"subject"_s).toString(), u"工资条"_s);
    // As in sendsEverySlip, the server's body is the text with one newline added.
    QCOMPARE(received.first().value(u"body"_s).toString(), u"正文\n"_s);
}

// Each slip is read with the program's own reader before its mail: one that
// is empty, cut short, no workbook or of another month is named and not sent;
// the others go out.
void TestSlipMailer::refusesSlips_data()
{
    QTest::addColumn<QByteArray>("slip");
    QTest::addColumn<QString>("reason");
    // A complete workbook for the job's month, from which the broken rows are cut.
    const QByteArray whole = exchangetest::slipWorkbook(kMonth, u"2"_s);
    QTest::newRow("empty") << QByteArray() << u"工资条文件是空的，没有发送"_s;
    QTest::newRow("cut short") << whole.left(whole.size() / 2) << u"工资条文件不完整或已损坏"_s;
    // Removes the last 700 bytes, leaving the start intact.
    QTest::newRow("last bytes missing") << whole.chopped(700) << u"工资条文件不完整或已损坏"_s;
    // 4096 bytes of one repeated character, which no workbook reader accepts.
    QTest::newRow("not a workbook") << QByteArray(4096, 'x') << u"工资条文件不完整或已损坏"_s;
    QTest::newRow("another month") << exchangetest::slipWorkbook(u"202610"_s, u"2"_s)
                                   << u"工资条是 202610 月的，不是 202611 月的，没有发送"_s;
    // A workbook with no month recorded; the reason tells the user which month to regenerate.
    QTest::newRow("month not recorded") << exchangetest::slipWorkbook(QString(), u"2"_s)
                                        << u"工资条文件没有记录工资月度，没有发送；请重新生成 202611 月的工资条"_s;
}

void TestSlipMailer::refusesSlips()
{
    QFETCH(QByteArray, slip);
    QFETCH(QString, reason);
    auto server = startServer(u"plain"_s);
    QVERIFY(server->port() > 0);
    const QList<quor::SlipRecipient> recipients{
        {u"张三"_s, u"A001"_s, u"zhangsan@example.com"_s},
        {u"李四"_s, u"A002"_s, u"lisi@example.com"_s},
        {u"王五"_s, u"A003"_s, u"wangwu@example.com"_s},
    };
    // Slips 1 and 3 are valid; only slip 2 receives the row's bytes.
    writeSlip(1, u"张三"_s);
    QFile bad(quor::slipFilePath(m_slips->path(), 2, u"李四"_s));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // A short write here would test a different slip than the row intends.
    QCOMPARE(bad.write(slip), slip.size());
    bad.close();
    writeSlip(3, u"王五"_s);

    const quor::SlipMailReport report = run(job(server->port(), recipients));
    // A refused slip does not stop the run; the outcome is still Finished.
    QCOMPARE(report.outcome, quor::SlipMailReport::Outcome::Finished);
    QCOMPARE(report.sent, 2);
    QCOMPARE(report.failed.size(), 1);
    QCOMPARE(report.failed.first().number, 2);
    // Compared by prefix, since the mailer may add detail after the reason.
    QVERIFY2(report.failed.first().reason.startsWith(reason), qPrintable(report.failed.first().reason));
    QVERIFY2(report.problemList().startsWith(u"0002 李四 <lisi@example.com>："_s + reason), qPrintable(report.problemList()));
    // The refused slip gets a "not sent" status with its index in place of the usual sending line.
    QCOMPARE(m_statuses.at(1), u"未发送 (2/3) lisi@example.com"_s);
    // The summary counts only sent and failed mails, because no address is invalid here.
    QCOMPARE(m_statuses.last(), u"发送完成... 已发送 2 封，1 封发送失败"_s);

    const QList<QJsonObject> received = server->received();
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).value(u"to"_s).toString(), u"zhangsan@example.com"_s);
    QCOMPARE(received.at(1).value(u"to"_s).toString(), u"wangwu@example.com"_s);
}

// With a login the password goes only over an encrypted connection, unless
// comm.ini allows a plain login; without a login a plain server is fine.
void TestSlipMailer::loginNeedsEncryption()
{
    auto server = startServer(u"plain"_s);
    QVERIFY(server->port() > 0);
    writeSlip(1, u"张三"_s);
    quor::SlipMailJob mailJob = job(server->port(), {{u"张三"_s, u"A001"_s, u"zhangsan@example.com"_s}});
    // Plain login is forbidden while the server offers no STARTTLS, so the run must stop before
    // logging in.
    mailJob.settings.allowPlainLogin = false;

    quor::SlipMailReport report = run(mailJob);
    QCOMPARE(report.outcome, quor::SlipMailReport::Outcome::ConnectFailed);
    QVERIFY2(report.message.contains(u"邮件服务器不支持加密连接（STARTTLS），为保护登录密码，没有登录也没有发送。"_s),
             qPrintable(report.message));
    // The message names the comm.ini setting that allows a plain login.
    QVERIFY2(report.message.contains(u"allowplainlogin=1"_s), qPrintable(report.message));
    // No login was attempted, so the password never went out.
    QCOMPARE(server->logins(), QStringList());
    QCOMPARE(server->received().size(), 0);

    // A server that wants no login.
    SmtpTestServer open(QStringList{});
    QVERIFY(open.port() > 0);
    mailJob.settings.port = QString::number(open.port());
    // Without authentication the same forbidden-plain-login job sends normally.
    mailJob.settings.authentication = false;
    report = run(mailJob);
    QCOMPARE(report.sent, 1);
    QCOMPARE(open.received().size(), 1);
    // A null login shows the mailer did not authenticate.
    QVERIFY(open.received().first().value(u"meta"_s).toObject().value(u"login"_s).isNull());
}

// Creates main() with a QCoreApplication, since these tests need no GUI.
QTEST_GUILESS_MAIN(TestSlipMailer)
#include "tst_slipmailer.moc"

// The server goes away in the middle of a run: the runner connects again and
// sends the rest, or names exactly the mails not sent, which a second run
// (knowing what the first one logged) sends. No mail goes twice.
void TestSlipMailer::connectionLost_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("sentFirst");
    QTest::addColumn<QList<int>>("unsent"); // slip numbers the first run names as not sent
    // The connection is cut after two mails, yet all five go out in the first run, so the mailer
    // reconnects and continues.
    QTest::newRow("connection cut after two mails") << QStringList{u"--drop-after"_s, u"2"_s} << 5 << QList<int>{};
    // QQ and 163 mail answer "421" after so many mails on one connection.
    QTest::newRow("421 and closed after two mails") << QStringList{u"--close-after"_s, u"2"_s} << 5 << QList<int>{};
    // The server stops for good after three mails, so the first run names slips 4 and 5 as not
    // sent.
    QTest::newRow("server gone after three mails") << QStringList{u"--stop-after"_s, u"3"_s} << 3
                                                  << QList<int>{4, 5};
}

void TestSlipMailer::connectionLost()
{
    QFETCH(QStringList, options);
    QFETCH(int, sentFirst);
    QFETCH(QList<int>, unsent);
    QList<quor::SlipRecipient> recipients;
    for (int n = 1; n <= 5; ++n) {
        // Each recipient has a fourth value of 100 + n, from 101 to 105; its slip is written as it
        // is added.
        recipients.append({u"员工%1"_s.arg(n), u"A%1"_s.arg(n), u"emp%1@example.com"_s.arg(n), 100 + n});
        writeSlip(n, recipients.last().name);
    }
    QList<quor::SlipSendAttempt> log;
    // Builds a job with the given send states. The attempt hook appends every attempt to the
    // shared log and returns an empty QString.
    const auto runLogged = [&](int port, const QHash<int, quor::SlipSendState> &states) {
        quor::SlipMailJob mailJob = job(port, recipients);
        mailJob.sendStates = states;
        quor::SlipMailer::Hooks hooks;
        // The log is captured by reference, so the first run's attempts are still there after it
        // returns.
        hooks.attempt = [&log](const quor::SlipSendAttempt &attempt) {
            log.append(attempt);
            return QString();
        };
        return quor::SlipMailer(mailJob, hooks).run();
    };
    const auto addressesOf = [](const QList<QJsonObject> &received) {
        QStringList addresses;
        for (const QJsonObject &m : received)
            addresses.append(m.value(u"to"_s).toString());
        return addresses;
    };

    auto first = startServer(u"plain"_s, options);
    const quor::SlipMailReport report = runLogged(first->port(), {});
    QCOMPARE(report.sent, sentFirst);
    QList<int> named;
    // Unsent mails can be listed as failed or as not reached; both lists count.
    for (const QList<quor::SlipMailProblem> *list : {&report.failed, &report.notReached}) {
        for (const quor::SlipMailProblem &p : *list)
            named.append(p.number);
    }
    // Sorted, because the two lists can be filled in any order.
    std::sort(named.begin(), named.end());
    QCOMPARE(named, unsent);
    // ConnectFailed is expected only when something stays unsent; after a successful reconnect the
    // run is Finished.
    QCOMPARE(report.outcome, unsent.isEmpty() ? quor::SlipMailReport::Outcome::Finished
                                              : quor::SlipMailReport::Outcome::ConnectFailed);
    QStringList delivered = addressesOf(first->received());
    QCOMPARE(delivered.size(), sentFirst);

    // The second run knows from the log what the server took.
    QHash<int, quor::SlipSendState> states;
    // Each attempt the log marks as sent adds its digest to the send state of its record, keyed by
    // attempt.recordId.
    for (const quor::SlipSendAttempt &attempt : std::as_const(log)) {
        if (attempt.sent)
            states[attempt.recordId].sentDigests.insert(attempt.digest);
    }
    // A fresh server without failure options for the second run.
    auto second = startServer(u"plain"_s);
    const quor::SlipMailReport again = runLogged(second->port(), states);
    QCOMPARE(again.outcome, quor::SlipMailReport::Outcome::Finished);
    QCOMPARE(again.sent, unsent.size());
    // Everything sent the first time is skipped, not sent again. For example, in the stop-after-3
    // row, 2 are sent and 3 are skipped.
    QCOMPARE(again.skipped.size(), 5 - unsent.size());
    delivered += addressesOf(second->received());
    delivered.sort();
    QStringList everyone;
    for (const quor::SlipRecipient &r : std::as_const(recipients))
        everyone.append(r.email);
    // The sorted combined deliveries must equal the five addresses exactly, so any duplicate or
    // missing mail fails.
    QCOMPARE(delivered, everyone);
}
