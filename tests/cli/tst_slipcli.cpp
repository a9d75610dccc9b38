/*
 * Runs the quor-cli program on a prepared program folder to check its slips and mail commands from
 * start to finish. prepare copies the slip templates into RPT and runs demo to create month 202401
 * with four employees. recipients then opens its own Session on that folder to read back the
 * names, codes and addresses the checks use to build expected paths and output. Each test makes
 * its own TestFolder, so no state passes between tests. mail first generates the slips, then mails
 * them through a local SMTP test server using settings saved into the folder.
 */
#include "common/inifile.h"
#include "exchange/mailsettings.h"
#include "exchange/slipmailer.h"
#include "exchange/slipnames.h"

#include "clirun.h"
#include "exchangetest.h"
#include "smtptestserver.h"

#include "data/session.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A program folder with the shipped slip templates and a demo month of four.
void prepare(const TestFolder &tf)
{
    // RPT is made first because the copies below go into it and QFile::copy does not create
    // folders.
    QVERIFY(QDir(tf.path(QString())).mkpath(u"RPT"_s));
    const QDir templates(QStringLiteral(QUOR_SLIP_TEMPLATES));
    // Only files matching GZBill*.xls are copied. A failing QVERIFY here returns from prepare
    // alone; the calling test records the failure but keeps running.
    for (const QString &file : templates.entryList({u"GZBill*.xls"_s}, QDir::Files))
        QVERIFY(QFile::copy(templates.filePath(file), tf.path(u"RPT/"_s + file)));
    // Every test relies on this month of exactly four employees: the "n/4" progress lines, four
    // recipients and the index 1 to 3 lookups.
    const Run demo = runCli(tf, {u"demo"_s, u"--month"_s, u"202401"_s, u"--employees"_s, u"4"_s});
    QVERIFY2(demo.status == 0, qPrintable(demo.err));
}

// An empty optional from loadSlipRecipients becomes an empty list, which the size check in slips
// catches before any at() call.
QList<quor::SlipRecipient> recipients(const TestFolder &tf)
{
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    return quor::loadSlipRecipients(session.dm, u"202401"_s).value_or(QList<quor::SlipRecipient>());
}

} // namespace

// quor-cli slips and mail over a demo month.
class TestSlipCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slips();
    void slipFailureExitsNonZero();
    void wrongArguments_data();
    void wrongArguments();
    void mail();
};

void TestSlipCli::slips()
{
    TestFolder tf;
    prepare(tf);
    QTemporaryDir out;
    // Two folder levels that do not exist yet, so the slips command must create them.
    const QString dir = out.filePath(u"slips/202401"_s); // made when missing
    const Run run = runCli(tf, {u"slips"_s, u"--month"_s, u"202401"_s, u"--out"_s, dir});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QList<quor::SlipRecipient> people = recipients(tf);
    QCOMPARE(people.size(), 4);
    QStringList expected;
    for (int n = 1; n <= 4; ++n)
        expected.append(u"%1/4 %2"_s.arg(n).arg(quor::slipFilePath(dir, n, people.at(n - 1).name)));
    expected.append(u"生成工资条结束！"_s);
    // SkipEmptyParts drops the empty piece after the final newline. The list comparison is exact,
    // so both the order and the number of lines matter.
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts), expected);
    // The second slip is read with the xlrd reader, a library separate from the one that wrote it.
    // The text must hold that employee's name and code, and no leftover [GZ1] or [EmpName]
    // placeholder.
    const QJsonObject book = exchangetest::readWith(u"xlrd"_s, quor::slipFilePath(dir, 2, people.at(1).name));
    const QString text = QString::fromUtf8(QJsonDocument(book).toJson());
    QVERIFY2(text.contains(people.at(1).name) && text.contains(people.at(1).code), qPrintable(text));
    QVERIFY(!text.contains(u"[GZ1]"_s) && !text.contains(u"[EmpName]"_s));
}

void TestSlipCli::slipFailureExitsNonZero()
{
    TestFolder tf;
    prepare(tf);
    QTemporaryDir out;
    // A folder with the third slip's file name stops that one file from being written; the other
    // slips can still be written.
    const QString blocked = quor::slipFileName(3, recipients(tf).at(2).name);
    QVERIFY(QDir(out.path()).mkdir(blocked));
    const Run run = runCli(tf, {u"slips"_s, u"--month"_s, u"202401"_s, u"--out"_s, out.path()});
    QCOMPARE(run.status, 1);
    // Four newlines: the blocked employee still gets a progress line.
    QCOMPARE(run.out.count(u'\n'), 4); // every employee still has a line
    // stderr starts with the closing line, then a blank line, then the count of failed slips and
    // the blocked file's name.
    QVERIFY2(run.err.startsWith(u"生成工资条结束！\n\n1 份工资条未能生成：\n"_s + blocked), qPrintable(run.err));
}

void TestSlipCli::wrongArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    // Argument errors exit with 64, while a well-formed request for a month that does not exist
    // exits with 1.
    QTest::newRow("slips without --out") << QStringList{u"slips"_s, u"--month"_s, u"202401"_s} << 64
                                         << u"quor-cli slips: --out is required\n"_s;
    QTest::newRow("mail without a value") << QStringList{u"mail"_s, u"--month"_s} << 64
                                          << u"quor-cli mail: --month needs a value\n"_s;
    QTest::newRow("unknown month") << QStringList{u"slips"_s, u"--month"_s, u"209912"_s, u"--out"_s, u"x"_s} << 1
                                   << u"no month 209912\n"_s;
}

void TestSlipCli::wrongArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, err);
    TestFolder tf;
    prepare(tf);
    const Run run = runCli(tf, arguments);
    QCOMPARE(run.status, status);
    // Only the start is compared, so any text after the first error line does not matter.
    QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
}

// The slips of the demo month mailed with the settings of comm.ini; a
// recipient the server refuses fails the run after the others were sent.
void TestSlipCli::mail()
{
    TestFolder tf;
    prepare(tf);
    QTemporaryDir out;
    QCOMPARE(runCli(tf, {u"slips"_s, u"--month"_s, u"202401"_s, u"--out"_s, out.path()}).status, 0);
    const QList<quor::SlipRecipient> people = recipients(tf);
    // The server requires this user and password and refuses the second recipient's address.
    SmtpTestServer server({u"--user"_s, u"hr"_s, u"--password"_s, u"secret"_s, u"--reject"_s, people.at(1).email});
    QVERIFY(server.port() > 0);
    quor::MailSettings settings;
    settings.smtp = u"127.0.0.1"_s;
    settings.port = QString::number(server.port());
    settings.authentication = true;
    settings.user = u"hr"_s;
    settings.pass = u"secret"_s;
    settings.email = u"hr@example.com"_s;
    settings.emailTitle = u"1月工资条"_s;
    // Stores the settings and the message body in the program folder, where the mail command reads
    // them.
    QVERIFY(quor::saveMailPara(tf.folder(), settings, u"您好，附件是您的工资条。"_s));

    // The server offers no STARTTLS: the password is not sent in clear.
    const Run refused = runCli(tf, {u"mail"_s, u"--month"_s, u"202401"_s, u"--dir"_s, out.path()});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(u"邮件服务器不支持加密连接（STARTTLS）"_s), qPrintable(refused.err));
    // No login and no message reached the server: the run stopped before authenticating.
    QCOMPARE(server.logins(), QStringList());
    QCOMPARE(server.received().size(), 0);
    // Unless comm.ini allows it, which the run says.
    quor::IniFile ini(tf.path(u"comm.ini"_s));
    // The flag is saved owner-only, the same as the file that holds the mail password.
    ini.setValue(u"comm"_s, u"allowplainlogin"_s, u"1"_s);
    QVERIFY(ini.save(quor::FileAccess::OwnerOnly));

    const Run run = runCli(tf, {u"mail"_s, u"--month"_s, u"202401"_s, u"--dir"_s, out.path()});
    QCOMPARE(run.status, 1);
    // Allowing a plain login is reported first on stderr before anything is sent.
    QVERIFY2(run.err.startsWith(u"comm.ini 中设置了 allowplainlogin=1"_s), qPrintable(run.err));
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Four progress lines plus the summary. Three messages are sent and one fails because the
    // server refuses the second recipient.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.first(), u"正在发送... (1/4) "_s + people.at(0).email);
    QCOMPARE(lines.last(), u"发送完成... 已发送 3 封，1 封发送失败"_s);
    // The failure list names the refused recipient by the number 0002 and name.
    QVERIFY2(run.err.contains(u"\n0002 "_s + people.at(1).name), qPrintable(run.err));
    const QList<QJsonObject> received = server.received();
    QCOMPARE(received.size(), 3);
    // received.at(2) is the third accepted message, which is the fourth employee's, because the
    // second was refused.
    const QJsonObject attachment = received.at(2).value(u"attachments"_s).toArray().first().toObject();
    QCOMPARE(attachment.value(u"filename"_s).toString(), quor::slipFileName(4, people.at(3).name));
    QFile slip(quor::slipFilePath(out.path(), 4, people.at(3).name));
    QVERIFY(slip.open(QIODevice::ReadOnly));
    // The base64 attachment must decode to the slip file byte for byte.
    QCOMPARE(QByteArray::fromBase64(attachment.value(u"data"_s).toString().toLatin1()), slip.readAll());

    // January's slips under the names of February's are no slips of February.
    const Run february = runCli(tf, {u"demo"_s, u"--month"_s, u"202402"_s, u"--employees"_s, u"4"_s});
    QCOMPARE(february.status, 0);
    QTemporaryDir stale;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const QList<quor::SlipRecipient> februaryPeople = quor::loadSlipRecipients(session.dm, u"202402"_s).value();
    // January's slip contents are copied under February's file names, so the names match but the
    // month inside does not.
    for (int n = 1; n <= 4; ++n)
        QVERIFY(QFile::copy(quor::slipFilePath(out.path(), n, people.at(n - 1).name),
                            quor::slipFilePath(stale.path(), n, februaryPeople.at(n - 1).name)));
    const Run wrongMonth = runCli(tf, {u"mail"_s, u"--month"_s, u"202402"_s, u"--dir"_s, stale.path()});
    QCOMPARE(wrongMonth.status, 1);
    // One refusal per slip, four in all. The server count staying at 3 shows nothing more was
    // sent.
    QCOMPARE(wrongMonth.err.count(u"工资条是 202401 月的，不是 202402 月的，没有发送"_s), 4);
    QCOMPARE(server.received().size(), 3);

    // Without the slips the run stops at the first one.
    const Run missing = runCli(tf, {u"mail"_s, u"--month"_s, u"202401"_s, u"--dir"_s, tf.path(QString())});
    QCOMPARE(missing.status, 1);
    QVERIFY2(missing.err.contains(u"\n指定工资条存放路径下没找到工资条Excel文件。"_s), qPrintable(missing.err));
}

QTEST_GUILESS_MAIN(TestSlipCli)
#include "tst_slipcli.moc"
