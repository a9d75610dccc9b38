/*
 * Qt Test cases for the mail side of slip exchange: reading and writing comm.ini and
 * EMailContent.Lst, checking addresses, naming slip files, choosing a slip template from item
 * counts, ordering recipients, building MIME messages and dates, and filling placeholders in mail
 * text. Each case makes its own TestFolder, so no state is shared between cases. Settings cases
 * use TestFolder::WithoutDatabase and touch only files. Cases that need data seed the folder with
 * the support builders and then open a Session over it. Data-driven cases pair a _data slot that
 * adds rows with a slot of the same name that fetches them.
 */
#include "exchange/mailsettings.h"
#include "exchange/mailtemplate.h"
#include "exchange/mimemessage.h"
#include "exchange/slipmailer.h"
#include "exchange/slipnames.h"

#include "common/gbk.h"
#include "data/monthkey.h"
#include "data/session.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QFile>
#include <QTest>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

// QTEST_GUILESS_MAIN runs these slots in declaration order, and each _data slot supplies the rows
// for the slot of the same name without the suffix.
class TestMailParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsDefaults();
    void settingsRoundTripOwnerOnly();
    void valuesComeBackExactly_data();
    void valuesComeBackExactly();
    void authenticationFlag_data();
    void authenticationFlag();
    void portNumber_data();
    void portNumber();
    void mailContentEncodings_data();
    void mailContentEncodings();
    void saveParaWritesBoth();
    void addressCheck_data();
    void addressCheck();
    void slipFileName_data();
    void slipFileName();
    void slipTemplateChoice_data();
    void slipTemplateChoice();
    void slipTemplateForMonth_data();
    void slipTemplateForMonth();
    void recipientsInSlipOrder();
    void headersStayOnTheirLines();
    void mailDateIsEnglishWithOffset();
    void slipKeys_data();
    void slipKeys();
    void mailPlaceholders_data();
    void mailPlaceholders();
};

// A folder with no comm.ini and no mail text file must still give usable settings: a non-empty
// default host, port text 25, authentication off, blank credentials and paths, and a built-in
// default mail text.
void TestMailParts::settingsDefaults()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    const quor::MailSettings s = quor::loadMailSettings(tf.folder());
    QCOMPARE(s.smtp, quor::MailSettings::defaultSmtpHost());
    QVERIFY(!s.smtp.isEmpty());
    QCOMPARE(s.port, u"25"_s);
    QCOMPARE(s.authentication, false);
    QVERIFY(s.user.isEmpty() && s.pass.isEmpty() && s.email.isEmpty());
    QVERIFY(s.emailTitle.isEmpty() && s.attachment.isEmpty() && s.caFile.isEmpty());
    QCOMPARE(quor::loadMailContent(tf.folder()), u"工资条"_s);
}

// Saving over a world-readable comm.ini that has a foreign section must leave the file readable by
// its owner only, keep that section, and round-trip every field, including the PDF format and
// password choice.
void TestMailParts::settingsRoundTripOwnerOnly()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    // A file someone made readable for all, with a section of its own.
    QVERIFY(tf.write(u"comm.ini"_s, "[other]\r\nkeep=yes\r\n[comm]\r\nsmtp=old.example.com\r\n"));
    // Group and other read bits are set first, so the later permission check shows that saving
    // clears them rather than merely inheriting them.
    QVERIFY(QFile::setPermissions(tf.path(u"comm.ini"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther));

    quor::MailSettings s;
    s.smtp = u"smtp.163.com"_s;
    s.port = u"465"_s;
    s.authentication = true;
    s.user = u"hr@163.com"_s;
    s.pass = u"p@ss=word#1"_s;
    s.email = u"hr@163.com"_s;
    s.emailTitle = u"2026年11月工资条"_s;
    s.attachment = u"/tmp/slips/0001_张三.xls"_s;
    s.caFile = u"/etc/ssl/company-ca.pem"_s;
    s.slipFormat = quor::SlipFormat::Pdf;
    s.pdfPassword = quor::SlipPassword::Mobile6;
    QVERIFY(quor::saveMailSettings(tf.folder(), s));

    const QFileDevice::Permissions perms = QFile::permissions(tf.path(u"comm.ini"_s));
    // Every group and other bit (read, write and execute) is collected here, and any one of them
    // left set fails the check.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther
                                            | QFileDevice::ExeOther;
    QVERIFY2(!(perms & others), "the password file must be readable by its owner only");
    QVERIFY(perms & QFileDevice::ReadOwner);

    const quor::MailSettings r = quor::loadMailSettings(tf.folder());
    QCOMPARE(r.smtp, s.smtp);
    QCOMPARE(r.port, s.port);
    QCOMPARE(r.authentication, true);
    QCOMPARE(r.user, s.user);
    QCOMPARE(r.pass, s.pass);
    QCOMPARE(r.email, s.email);
    QCOMPARE(r.emailTitle, s.emailTitle);
    QCOMPARE(r.attachment, s.attachment);
    QCOMPARE(r.caFile, s.caFile);
    QCOMPARE(r.slipFormat, s.slipFormat);
    QCOMPARE(r.pdfPassword, s.pdfPassword);

    QFile file(tf.path(u"comm.ini"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The raw bytes show CRLF line ends and the untouched foreign section, the authentication flag
    // stored as pass1=1, and the password written as is even though it holds = and #.
    QVERIFY(text.contains("[other]\r\nkeep=yes\r\n"));
    QVERIFY(text.contains("pass1=1\r\n"));
    QVERIFY(text.contains("pass=p@ss=word#1\r\n"));
}

// Each row is a value that an INI reader could trim, unquote, or split as a key separator or
// comment: blanks at the ends, surrounding quotes, inner quotes, =, ; and #, and a lone quote.
void TestMailParts::valuesComeBackExactly_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("blanks around") << u"  密码 1 "_s;
    QTest::newRow("double quotes around") << u"\"secret\""_s;
    QTest::newRow("single quotes around") << u"'secret'"_s;
    QTest::newRow("quote inside") << u"se\"cr'et"_s;
    QTest::newRow("equals and semicolon") << u"a=b;c#d"_s;
    QTest::newRow("only a quote") << u"\""_s;
}

// Both the password and the mail title go through a save and a load, so any escaping that saving
// applies must be undone exactly by loading.
void TestMailParts::valuesComeBackExactly()
{
    QFETCH(QString, value);
    TestFolder tf(TestFolder::WithoutDatabase);
    quor::MailSettings s;
    s.pass = value;
    s.emailTitle = value;
    QVERIFY(quor::saveMailSettings(tf.folder(), s));
    const quor::MailSettings r = quor::loadMailSettings(tf.folder());
    QCOMPARE(r.pass, value);
    QCOMPARE(r.emailTitle, value);
}

// Any integer other than zero turns authentication on, including 2 and -1. Zero, empty text and
// non-numeric text turn it off.
void TestMailParts::authenticationFlag_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("one") << QByteArray("1") << true;
    QTest::newRow("other non-zero number") << QByteArray("2") << true;
    QTest::newRow("negative") << QByteArray("-1") << true;
    QTest::newRow("zero") << QByteArray("0") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("not a number") << QByteArray("yes") << false;
}

void TestMailParts::authenticationFlag()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    TestFolder tf(TestFolder::WithoutDatabase);
    // The section and key are written in capitals, unlike the file written by saving, so loading
    // must match them regardless of case.
    QVERIFY(tf.write(u"comm.ini"_s, "[COMM]\r\nPass1=" + value + "\r\n"));
    QCOMPARE(quor::loadMailSettings(tf.folder()).authentication, expected);
}

// Blanks around a valid number are ignored. Text that is empty, non-numeric, fractional, zero or
// as large as 70000 falls back to port 25.
void TestMailParts::portNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("default") << u"25"_s << 25;
    QTest::newRow("implicit tls") << u"465"_s << 465;
    QTest::newRow("blanks around") << u" 587 "_s << 587;
    QTest::newRow("empty") << QString() << 25;
    QTest::newRow("not a number") << u"smtp"_s << 25;
    QTest::newRow("fraction") << u"25.5"_s << 25;
    QTest::newRow("out of range") << u"70000"_s << 25;
    QTest::newRow("zero") << u"0"_s << 25;
}

// No folder is needed, because portNumber() works on the port text held in the struct alone.
void TestMailParts::portNumber()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    quor::MailSettings s;
    s.port = text;
    QCOMPARE(s.portNumber(), port);
}

// The mail text may be UTF-8 with LF or GBK with CRLF, and both must load as the same LF-only
// text. An empty file gives an empty string, not the default that an absent file gives.
void TestMailParts::mailContentEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("content");
    const QString text = u"您好：\n附件是您本月的工资条，请查收。\n人事部"_s;
    QTest::newRow("utf-8") << text.toUtf8() << text;
    // The copy is needed because replace() changes the string it is called on, and text must stay
    // LF-only as the expected value.
    QTest::newRow("gbk with crlf") << quor::encodeGbk(QString(text).replace(u'\n', "\r\n"_L1)) << text;
    QTest::newRow("empty file") << QByteArray() << QString();
}

void TestMailParts::mailContentEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, content);
    TestFolder tf(TestFolder::WithoutDatabase);
    QVERIFY(tf.write(u"EMailContent.Lst"_s, bytes));
    QCOMPARE(quor::loadMailContent(tf.folder()), content);
}

// saveMailPara stores the settings and the mail text together. The second half blocks the text
// file and still expects success and the new address, so a failed text write does not undo the
// settings.
void TestMailParts::saveParaWritesBoth()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    quor::MailSettings s;
    s.email = u"hr@example.com"_s;
    const QString content = u"第一行\n第二行"_s;
    QVERIFY(quor::saveMailPara(tf.folder(), s, content));
    QCOMPARE(quor::loadMailSettings(tf.folder()).email, s.email);
    QCOMPARE(quor::loadMailContent(tf.folder()), content);

    // A mail text that cannot be written does not fail the settings.
    QVERIFY(QFile::remove(tf.path(u"EMailContent.Lst"_s)));
    // With the file removed, writing a file beneath that name leaves a directory where the mail
    // text should be, so the text cannot be written.
    QVERIFY(tf.write(u"EMailContent.Lst/blocker"_s, "x"));
    s.email = u"boss@example.com"_s;
    QVERIFY(quor::saveMailPara(tf.folder(), s, content));
    QCOMPARE(quor::loadMailSettings(tf.folder()).email, s.email);
}

// Accepted addresses have one @ with text before it and a dot after it that is not next to the @,
// not last and not doubled; outer blanks are trimmed. Inner blanks, commas, angle brackets and CR
// LF are rejected, since in an SMTP command line they could add another recipient.
void TestMailParts::addressCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << u"zhangsan@example.com"_s << true;
    QTest::newRow("dot before the at sign") << u"zhang.san@example.com"_s << true;
    QTest::newRow("digits and plus") << u"12345+gz@qq.com"_s << true;
    QTest::newRow("sub domain") << u"li@mail.example.com.cn"_s << true;
    QTest::newRow("blanks around") << u"  wang@163.com "_s << true;
    QTest::newRow("one letter name") << u"a@b.cn"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("begins with at") << u"@example.com"_s << false;
    QTest::newRow("no at") << u"zhang.example.com"_s << false;
    QTest::newRow("no dot") << u"zhang@localhost"_s << false;
    QTest::newRow("dot is the last character") << u"zhang@example."_s << false;
    QTest::newRow("dot right after at") << u"zhang@.com"_s << false;
    QTest::newRow("two dots") << u"zhang@example..com"_s << false;
    QTest::newRow("two at signs") << u"zhang@li@example.com"_s << false;
    QTest::newRow("blank inside") << u"zhang san@example.com"_s << false;
    QTest::newRow("two addresses") << u"a@example.com,b@example.com"_s << false;
    QTest::newRow("line break inside") << u"a@example.com\r\nRCPT TO:<x@y.com>"_s << false;
    QTest::newRow("angle bracket") << u"a@example.com>"_s << false;
}

void TestMailParts::addressCheck()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(quor::isValidMailAddress(address), valid);
}

// Numbers are padded to four digits but never cut, so 10000 stays whole. Each character that
// Windows forbids in file names, and each NUL or control character, becomes its own underscore,
// while dots and blanks stay.
void TestMailParts::slipFileName_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("first") << 1 << u"张三"_s << u"0001_张三.xls"_s;
    QTest::newRow("two digits") << 12 << u"李四"_s << u"0012_李四.xls"_s;
    QTest::newRow("five digits in full") << 10000 << u"王五"_s << u"10000_王五.xls"_s;
    QTest::newRow("empty name") << 3 << QString() << u"0003_.xls"_s;
    QTest::newRow("slash") << 4 << u"张/三"_s << u"0004_张_三.xls"_s;
    QTest::newRow("windows characters") << 5 << u"a\\b:c*d?e\"f<g>h|i"_s << u"0005_a_b_c_d_e_f_g_h_i.xls"_s;
    // The name made of a character, NUL, a character and a tab gives character_character_: every
    // bad character maps to one underscore, with none dropped or merged.
    QTest::newRow("nul and control") << 6 << (u"赵"_s + QChar(0) + u"六\t"_s) << u"0006_赵_六_.xls"_s;
    QTest::newRow("dots and blanks kept") << 7 << u"J. Smith"_s << u"0007_J. Smith.xls"_s;
}

void TestMailParts::slipFileName()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QCOMPARE(quor::slipFileName(number, name), fileName);
    // slipFilePath turns backslashes in the folder into forward slashes and adds a separator only
    // when the folder does not already end with one.
    QCOMPARE(quor::slipFilePath(u"C:\\slips"_s, number, name), u"C:/slips/"_s + fileName);
    QCOMPARE(quor::slipFilePath(u"/tmp/slips/"_s, number, name), u"/tmp/slips/"_s + fileName);
}

// A PrintDays of 1 picks the day template and 2 or 3 the hour template, whatever the counts. With
// 0, no deductions picks NoKK. Otherwise the rows set the boundaries at 5 and 10 deductions and at
// 10 earnings: 5/10 GZBill, 5/11 20_5, 6/10 10_10, 10/11 20_10, and 11 or more deductions 30_15.
void TestMailParts::slipTemplateChoice_data()
{
    QTest::addColumn<int>("printDays");
    QTest::addColumn<int>("deductions");
    QTest::addColumn<int>("earnings");
    QTest::addColumn<QString>("name");
    QTest::newRow("days whatever the items") << 1 << 12 << 25 << u"RPT\\GZBillWithDay.xls"_s;
    QTest::newRow("hours") << 2 << 0 << 3 << u"RPT\\GZBillWithHour.xls"_s;
    QTest::newRow("other piece work like hours") << 3 << 5 << 5 << u"RPT\\GZBillWithHour.xls"_s;
    QTest::newRow("no deductions") << 0 << 0 << 30 << u"RPT\\GZBillNoKK.xls"_s;
    QTest::newRow("5 and 10") << 0 << 5 << 10 << u"RPT\\GZBill.xls"_s;
    QTest::newRow("1 and 0") << 0 << 1 << 0 << u"RPT\\GZBill.xls"_s;
    QTest::newRow("5 and 11") << 0 << 5 << 11 << u"RPT\\GZBill20_5.xls"_s;
    QTest::newRow("6 and 10") << 0 << 6 << 10 << u"RPT\\GZBill10_10.xls"_s;
    QTest::newRow("10 and 11") << 0 << 10 << 11 << u"RPT\\GZBill20_10.xls"_s;
    QTest::newRow("11 whatever the earnings") << 0 << 11 << 0 << u"RPT\\GZBill30_15.xls"_s;
    QTest::newRow("15 and 30") << 0 << 15 << 30 << u"RPT\\GZBill30_15.xls"_s;
}

void TestMailParts::slipTemplateChoice()
{
    QFETCH(int, printDays);
    QFETCH(int, deductions);
    QFETCH(int, earnings);
    QFETCH(QString, name);
    QCOMPARE(quor::slipTemplateName(printDays, deductions, earnings), name);
}

// A month's own items decide the counts when it has any, and a month without items uses those of
// BASE. Only items with the shown flag 0 count. BASE here shows 3 deductions and 12 earnings,
// which picks 20_5.
void TestMailParts::slipTemplateForMonth_data()
{
    QTest::addColumn<int>("printDays");
    QTest::addColumn<QStringList>("monthItems"); // field:shown, "KK1:1" is a hidden deduction
    QTest::addColumn<QString>("name");
    QStringList own; // 6 deductions and 2 earnings shown, 2 deductions hidden
    for (int k = 1; k <= 8; ++k)
        own.append(u"KK%1:%2"_s.arg(k).arg(k > 6 ? 1 : 0));
    own << u"GZ1:0"_s << u"GZ2:0"_s;
    QTest::newRow("month without items counts BASE") << 0 << QStringList() << u"RPT\\GZBill20_5.xls"_s;
    QTest::newRow("month with its own items") << 0 << own << u"RPT\\GZBill10_10.xls"_s;
    QTest::newRow("piece work") << 3 << own << u"RPT\\GZBillWithHour.xls"_s;
    QTest::newRow("days") << 1 << QStringList() << u"RPT\\GZBillWithDay.xls"_s;
}

void TestMailParts::slipTemplateForMonth()
{
    QFETCH(int, printDays);
    QFETCH(QStringList, monthItems);
    QFETCH(QString, name);
    TestFolder tf;
    // The BASE items that the fixture starts with are cleared, so BASE counts come only from the
    // items added below.
    removeItems(tf, quor::baseMonthKey());
    setParameters(tf, {{u"PrintDays"_s, printDays}});
    auto add = [&](const QString &month, const QStringList &items) {
        for (const QString &item : items) {
            const QString field = item.section(u':', 0, 0);
            // The field name serves as both code and name, and the number after the colon becomes
            // the item's shown flag.
            addItems(tf, {{month, field, field, {}, 1, item.section(u':', 1).toInt()}});
        }
    };
    QStringList base; // 3 deductions and 12 earnings shown, one of each hidden
    for (int k = 1; k <= 4; ++k)
        base.append(u"KK%1:%2"_s.arg(k).arg(k == 4 ? 1 : 0));
    for (int k = 1; k <= 13; ++k)
        base.append(u"GZ%1:%2"_s.arg(k).arg(k == 13 ? 1 : 0));
    add(u"BASE"_s, base);
    add(u"202611"_s, monthItems);
    // A shown deduction in 202610 must not change the count for 202611.
    add(u"202610"_s, {u"KK1:0"_s}); // another month does not count

    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(quor::slipTemplateForMonth(session.dm, u"202611"_s), name);
}

// Only 202611 records are returned, and a record with no EMail field still appears, with an empty
// address. The expected list fixes the order as department, then name; equal names keep entry
// order rather than code order, since S02 was entered before S01.
void TestMailParts::recipientsInSlipOrder()
{
    TestFolder tf;
    const auto insert = [&tf](const QString &month, const QString &depart, const QString &code, const QString &name,
                              const QString &mail) {
        NewRecord r{month, depart, code, name, {}, {}, {}, {}, {}, {}};
        // A null mail leaves the EMail field out entirely instead of storing an empty string.
        if (!mail.isNull())
            r.fields.insert(u"EMail"_s, mail);
        addRecord(tf, r);
    };
    insert(u"202611"_s, u"销售部"_s, u"S02"_s, u"张伟"_s, u"zhang.wei2@example.com"_s);
    insert(u"202611"_s, u"财务部"_s, u"F01"_s, u"王芳"_s, u"wangfang@example.com"_s);
    insert(u"202610"_s, u"财务部"_s, u"F01"_s, u"王芳"_s, u"old@example.com"_s);
    insert(u"202611"_s, u"销售部"_s, u"S01"_s, u"张伟"_s, u"zhang.wei1@example.com"_s);
    insert(u"202611"_s, u"财务部"_s, u"F02"_s, u"李娜"_s, QString());

    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const auto recipients = quor::loadSlipRecipients(session.dm, u"202611"_s);
    QVERIFY(recipients);
    QStringList order;
    for (const quor::SlipRecipient &r : *recipients)
        order.append(r.code + u' ' + r.name + u' ' + r.email);
    // Namesakes of one department stay in the order they were entered, every time.
    QCOMPARE(order, (QStringList{u"F02 李娜 "_s, u"F01 王芳 wangfang@example.com"_s,
                                 u"S02 张伟 zhang.wei2@example.com"_s, u"S01 张伟 zhang.wei1@example.com"_s}));
}

// CR LF inside a display name or subject must not start a new Bcc header. Long subjects must fold
// into lines of at most 78 characters, and every byte must be 7-bit. Quotes in a display name are
// backslash-escaped, and the attachment name uses the RFC 2231 percent-encoded form.
void TestMailParts::headersStayOnTheirLines()
{
    quor::MimeMessage message;
    message.setFrom({u"人事部\r\nBcc: spy@example.com"_s, u"hr@example.com"_s});
    message.setTo({u"Zhang \"Sam\""_s, u"zhang@example.com"_s});
    message.setSubject(u"工资条\r\nBcc: spy@example.com"_s + u"很长的标题"_s.repeated(12));
    message.setBody(u"正文"_s);
    message.addAttachment({u"0001_张三.xls"_s, QByteArray(100, 'x')});
    const QByteArray bytes = message.toBytes();
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray &line : lines) {
        QVERIFY2(!line.startsWith("Bcc:"), line.constData());
        // Splitting on LF leaves the CR at the end of each line, which is why the limit is 79.
        QVERIFY2(line.size() <= 79, line.constData()); // 78 and the CR
        for (const char c : line)
            QVERIFY2(uchar(c) < 0x80, "headers and parts are 7-bit");
    }
    QVERIFY(bytes.contains("To: \"Zhang \\\"Sam\\\"\" <zhang@example.com>\r\n"));
    QVERIFY(bytes.contains("filename*=UTF-8''0001_%E5%BC%A0%E4%B8%89.xls"));
}

// Day and month names must be English even under a Chinese default locale. The offset is written
// as a sign and hhmm, so minus three and a half hours shows as -0330, and the day of the month has
// no leading zero.
void TestMailParts::mailDateIsEnglishWithOffset()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QDateTime date(QDate(2026, 12, 11), QTime(9, 5, 3), QTimeZone(8 * 3600));
    QCOMPARE(quor::mailDate(date), QByteArray("Fri, 11 Dec 2026 09:05:03 +0800"));
    const QDateTime west(QDate(2026, 1, 2), QTime(23, 0, 0), QTimeZone(-(3 * 3600 + 1800)));
    QCOMPARE(quor::mailDate(west), QByteArray("Fri, 2 Jan 2026 23:00:00 -0330"));
    // Restores the C locale so that later cases do not run under the Chinese default.
    QLocale::setDefault(QLocale::c());
}

// slipformat, pdfpassword and mailpause as comm.ini holds them; what cannot be
// read falls back to Excel slips, no password and no pause.
void TestMailParts::slipKeys_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<quor::SlipFormat>("format");
    QTest::addColumn<quor::SlipPassword>("password");
    QTest::addColumn<double>("pause");
    using F = quor::SlipFormat;
    using P = quor::SlipPassword;
    QTest::newRow("absent: xls, none, no pause") << QByteArray() << F::Xls << P::None << 0.0;
    // The keys are read from LF-ended lines, and values such as PDF are matched regardless of
    // case.
    QTest::newRow("pdf with mobile6 and a pause") << QByteArray("slipformat=PDF\npdfpassword=mobile6\nmailpause=1.5\n")
                                                  << F::Pdf << P::Mobile6 << 1.5;
    QTest::newRow("idcard6 and empcode spelled in capitals") << QByteArray("pdfpassword=IDCARD6\n") << F::Xls
                                                             << P::IdCard6 << 0.0;
    QTest::newRow("unknown values fall back") << QByteArray("slipformat=docx\npdfpassword=birthday\nmailpause=soon\n")
                                              << F::Xls << P::None << 0.0;
    // A negative pause reads as 0, while the empcode value in the same file still parses.
    QTest::newRow("a negative pause is none") << QByteArray("mailpause=-3\npdfpassword=empcode\n") << F::Xls
                                              << P::EmpCode << 0.0;
}

void TestMailParts::slipKeys()
{
    QFETCH(QByteArray, lines);
    QFETCH(quor::SlipFormat, format);
    QFETCH(quor::SlipPassword, password);
    QFETCH(double, pause);
    TestFolder tf(TestFolder::WithoutDatabase);
    QVERIFY(tf.write(u"comm.ini"_s, "[comm]\n" + lines));
    quor::MailSettings s = quor::loadMailSettings(tf.folder());
    QCOMPARE(s.slipFormat, format);
    QCOMPARE(s.pdfPassword, password);
    QCOMPARE(s.mailPause, pause);
    // Saving keeps the hand-set pause.
    QVERIFY(quor::saveMailSettings(tf.folder(), s));
    QCOMPARE(quor::loadMailSettings(tf.folder()).mailPause, pause);
}

// Known placeholders are replaced in a single pass and matched case-sensitively, so [empname]
// stays as it is and a value that contains [EmpCode] is not expanded. Unknown names are listed
// once each in first-seen order. Brackets around Chinese, blanks or nothing count as plain text.
void TestMailParts::mailPlaceholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    QTest::addColumn<QStringList>("unknown");
    QTest::newRow("subject of the example") << u"[EmpName]的[GZMonth]工资条"_s << u"王一的202611工资条"_s
                                            << QStringList();
    // The company's name holds a placeholder's text: a value is never replaced again.
    QTest::newRow("every placeholder, values not read again")
        << u"[EmpCode][DepartName][YFTotal][KKTotal][GZTotal][EntName][PasswordHint]"_s
        << u"A01财务部100.005.0095.00岚舟[EmpCode]密码为您手机号码后六位"_s << QStringList();
    QTest::newRow("mistyped and slip-only names are unknown, once each")
        << u"[EmpNmae] [GZ1] [EmpNmae] [empname]"_s << u"[EmpNmae] [GZ1] [EmpNmae] [empname]"_s
        << QStringList{u"[EmpNmae]"_s, u"[GZ1]"_s, u"[empname]"_s};
    QTest::newRow("brackets around Chinese or blanks are text") << u"[注意] [ 请勿转发 ] []"_s
                                                                 << u"[注意] [ 请勿转发 ] []"_s << QStringList();
}

void TestMailParts::mailPlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QString, filled);
    QFETCH(QStringList, unknown);
    // The hint comes from slipPasswordHint, so the expected text of the second row carries the
    // Mobile6 hint.
    const QHash<QString, QString> values{{u"[EmpName]"_s, u"王一"_s},        {u"[EmpCode]"_s, u"A01"_s},
                                   {u"[DepartName]"_s, u"财务部"_s},   {u"[GZMonth]"_s, u"202611"_s},
                                   {u"[YFTotal]"_s, u"100.00"_s},      {u"[KKTotal]"_s, u"5.00"_s},
                                   {u"[GZTotal]"_s, u"95.00"_s},       {u"[EntName]"_s, u"岚舟[EmpCode]"_s},
                                   {u"[PasswordHint]"_s, quor::slipPasswordHint(quor::SlipPassword::Mobile6)}};
    QCOMPARE(quor::fillMailPlaceholders(text, values), filled);
    // unknownMailPlaceholders takes a list of texts, and here only one is passed.
    QCOMPARE(quor::unknownMailPlaceholders({text}), unknown);
}

QTEST_GUILESS_MAIN(TestMailParts)
#include "tst_mailparts.moc"
