/*
 * Tests the PDF slips and the slip mail of quor-cli, each test in a fresh folder that init fills
 * with a demo month of four employees. Helpers write settings into comm.ini and the mail settings,
 * load recipients and slip items through a quor::Session, and run the slips and mail commands with
 * a longer timeout. Passwords and contents are checked by opening each PDF with
 * pdfTextWithPassword. Mail goes to a local SmtpTestServer whose received list grows over its
 * whole life, so later checks count every message it has taken across runs. The send log in
 * TSlipSend decides what a later mail run sends again.
 */
#include "common/inifile.h"
#include "common/numtext.h"
#include "exchange/mailsettings.h"
#include "exchange/slipmailer.h"
#include "exchange/slipnames.h"
#include "exchange/slipplaceholders.h"

#include "clirun.h"
#include "smtptestserver.h"

#include "data/monthkey.h"
#include "data/session.h"
#include "data/wageitems.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/pdftools.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The month init makes and every command here works on.
const QString kMonth = u"202401"_s;

// Encrypting and reading back PDF slips takes longer than the other commands.
constexpr int kPdfTimeoutMs = 120000;

// Writes the month's slips as PDF into dir, one file per employee at the path slipFilePath gives.
Run slips(const TestFolder &tf, const QString &dir)
{
    return runCli(tf, {u"slips"_s, u"--month"_s, kMonth, u"--out"_s, dir, u"--format"_s, u"pdf"_s}, kPdfTimeoutMs);
}

// Mails the slips found in dir; extra carries options such as --all.
Run mail(const TestFolder &tf, const QString &dir, const QStringList &extra = {})
{
    return runCli(tf, QStringList{u"mail"_s, u"--month"_s, kMonth, u"--dir"_s, dir} + extra, kPdfTimeoutMs);
}

// Sets one key of the comm section of comm.ini, saved readable by the owner only; a failed save
// fails the test.
void setComm(const TestFolder &tf, const QString &key, const QString &value)
{
    quor::IniFile ini(tf.path(u"comm.ini"_s));
    ini.setValue(u"comm"_s, key, value);
    QVERIFY(ini.save(quor::FileAccess::OwnerOnly));
}

// Loads the month's recipients through a fresh session; a failed load gives an empty list, which
// the size checks then catch.
QList<quor::SlipRecipient> people(const TestFolder &tf)
{
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    return quor::loadSlipRecipients(session.dm, kMonth).value_or(QList<quor::SlipRecipient>());
}

// The formula of the item 个人所得税, in the base set and the month's own.
void setTaxFormula(const TestFolder &tf, const QString &formula)
{
    // The base set is always changed; the month's own set is changed only when it has its own
    // rows, otherwise it is skipped.
    for (const QString &month : {quor::baseMonthKey(), kMonth}) {
        QStringList fields;
        {
            FakeMessages messages;
            quor::Session session(tf.folder(), messages);
            const std::optional<quor::ItemSet> items = quor::loadItemSet(session.dm, month);
            QVERIFY(items);
            if (month != quor::baseMonthKey() && !items->hasOwnRows())
                continue;
            for (const quor::ItemDefinition &item : items->rows(quor::ItemSide::Deduction)) {
                if (item.gzName == u"个人所得税"_s)
                    fields.append(item.gzField1);
            }
        }
        // Each set that is changed must have at least one deduction item named 个人所得税.
        QVERIFY(!fields.isEmpty());
        updateItems(tf, month, {{u"CalcStr"_s, formula}}, fields);
    }
}

// Keeps only the digits of text and returns the last count of them: a1b2c3d4e5f6g7 with 6 gives
// 234567, and fewer digits than count are all returned.
QString lastDigits(const QString &text, int count)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
    }
    return digits.right(count);
}

// The same path the slips command writes for a slip number and name.
QString slipPath(const QString &dir, int number, const QString &name)
{
    return quor::slipFilePath(dir, number, name, u"pdf"_s);
}

// The mail settings of a local server without encryption, the login allowed in clear.
void useServer(const TestFolder &tf, int port, const QString &title, const QString &content)
{
    quor::MailSettings settings = quor::loadMailSettings(tf.folder());
    settings.smtp = u"127.0.0.1"_s;
    settings.port = QString::number(port);
    settings.authentication = true;
    settings.user = u"hr"_s;
    settings.pass = u"secret"_s;
    settings.email = u"hr@example.com"_s;
    settings.emailTitle = title;
    QVERIFY(quor::saveMailPara(tf.folder(), settings, content));
    // Lets the login go over the unencrypted connection to the local server.
    setComm(tf, u"allowplainlogin"_s, u"1"_s);
}

// The recipient of each received message, in the order the server took them.
QStringList recipientsOf(const QList<QJsonObject> &received)
{
    QStringList to;
    for (const QJsonObject &m : received)
        to.append(m.value(u"to"_s).toString());
    return to;
}

} // namespace

// PDF slips of quor-cli: their content and passwords as poppler reads them, and
// their mail with the send log against a local aiosmtpd server.
class TestPdfSlipCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void passwordRules_data();
    void passwordRules();
    void yearToDate();
    void unknownPlaceholderRefused();
    void sendLogSendsOnlyUnsentFailedAndChanged();
    void unsoundSlipsNeverSent();

private:
    // Made anew by init for each test, so each starts from its own demo folder and an empty output
    // directory.
    std::unique_ptr<TestFolder> m_tf;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestPdfSlipCli::init()
{
    m_tf = std::make_unique<TestFolder>();
    m_out = std::make_unique<QTemporaryDir>();
    const Run demo = runCli(*m_tf, {u"demo"_s, u"--month"_s, kMonth, u"--employees"_s, u"4"_s}, kPdfTimeoutMs);
    QVERIFY2(demo.status == 0, qPrintable(demo.err));
}

void TestPdfSlipCli::passwordRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("clearedField"); // blanked for the third employee
    QTest::addColumn<QString>("missing");      // why an employee gets no slip
    // Under none no field is cleared, so every slip is made and the run ends with 0.
    QTest::newRow("none: open to anyone") << u"none"_s << QString() << QString();
    QTest::newRow("mobile6: last six digits, no mobile no slip") << u"mobile6"_s << u"MobileCode"_s
                                                                   << u"没有手机号码"_s;
    QTest::newRow("empcode: the code, no code no slip") << u"empcode"_s << u"EmpCode"_s << u"没有员工编号"_s;
    QTest::newRow("idcard6: last six of the ID number, no ID no slip") << u"idcard6"_s << u"IDNo"_s
                                                                        << u"没有身份证号码"_s;
}

void TestPdfSlipCli::passwordRules()
{
    QFETCH(QString, rule);
    QFETCH(QString, clearedField);
    QFETCH(QString, missing);
    const TestFolder &tf = *m_tf;
    setComm(tf, u"pdfpassword"_s, rule);
    // The demo company keeps no ID numbers; a resident ID ending in X, written in lower case.
    updateRecordsWhere(tf, {{u"IDNo"_s, u"11010519491231002x"_s}}, {});
    // Four demo employees; the third, slip 3, loses the field its rule needs.
    QList<quor::SlipRecipient> staff = people(tf);
    QCOMPARE(staff.size(), 4);
    if (!clearedField.isEmpty())
        updateRecords(tf, {{clearedField, u""_s}}, {staff.at(2).id});
    // Reloaded so the records read below hold the cleared value.
    staff = people(tf);

    const Run run = slips(tf, m_out->path());
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const QList<quor::SlipItem> items = quor::loadSlipItems(session.dm, kMonth).value();
    for (int n = 1; n <= staff.size(); ++n) {
        const quor::SlipRecipient &person = staff.at(n - 1);
        // Slip numbers follow the recipients' order, starting at 1.
        const QString path = slipPath(m_out->path(), n, person.name);
        // The expected password: the last six digits of the mobile, the employee code, or the last
        // six characters of the ID upper-cased, 11010519491231002x giving 31002X.
        const QString password = rule == u"mobile6"_s ? lastDigits(person.record.value(u"MobileCode"_s).toString(), 6)
                               : rule == u"empcode"_s ? person.code
                               : rule == u"idcard6"_s ? u"31002X"_s
                                                      : QString();
        // Only the third employee lacks a field, and only when the row clears one.
        const bool lacking = !clearedField.isEmpty() && n == 3;
        if (lacking) {
            QVERIFY2(!QFile::exists(path), qPrintable(path));
            // The error names the missing slip's file and, after a full-width colon, why it is
            // missing.
            QVERIFY2(run.err.contains(quor::slipFileName(n, person.name, u"pdf"_s) + u"："_s + missing),
                     qPrintable(run.err));
            continue;
        }
        const std::optional<QString> open = pdfTextWithPassword(path, QString());
        // Only an unprotected slip opens without a password.
        QCOMPARE(open.has_value(), rule == u"none"_s);
        if (rule != u"none"_s) {
            // A wrong password must not open a protected slip; under none this check is skipped.
            QVERIFY(!pdfTextWithPassword(path, u"000000"_s));
        }
        const std::optional<QString> text = pdfTextWithPassword(path, rule == u"none"_s ? QString() : password);
        QVERIFY2(text, qPrintable(path));
        QStringList expected{u"示例科技有限公司"_s, u"2024年1月"_s, person.name, u"编号："_s + person.code,
                             person.record.value(u"DepartName"_s).toString(), u"应发合计"_s, u"扣款合计"_s,
                             u"实发工资"_s};
        for (const QString &field : {u"YFTotal"_s, u"KKTotal"_s, u"GZTotal"_s})
            expected.append(quor::formatAmount(person.record.value(field).toDouble(), true));
        for (const quor::SlipItem &item : items) {
            if (!item.visible)
                continue;
            // Every visible item on a line of its own with its value.
            const QString value = quor::formatAmount(person.record.value(item.field).toDouble(), true);
            // Matches the item's name and its amount on one line with only spaces around them, so
            // an amount shown under another item does not count.
            const QRegularExpression line(u"(^|\\n)\\s*"_s + QRegularExpression::escape(item.name) + u"\\s+"_s
                                          + QRegularExpression::escape(value) + u"\\s*\\n"_s);
            QVERIFY2(text->contains(line), qPrintable(item.name + u' ' + value + u'\n' + *text));
        }
        for (const QString &part : expected)
            QVERIFY2(text->contains(part), qPrintable(part + u'\n' + *text));
    }
    // Any slip not made turns the status to 1, though the others are still written.
    QCOMPARE(run.status, missing.isEmpty() ? 0 : 1);
}

// A month under the cumulative method shows the year so far.
void TestPdfSlipCli::yearToDate()
{
    const TestFolder &tf = *m_tf;
    setTaxFormula(tf, u"[&累计个税]"_s);
    QCOMPARE(slips(tf, m_out->path()).status, 0);
    const QList<quor::SlipRecipient> staff = people(tf);
    // Slip 1 is read with no password, which this test expects under the folder's default rule.
    const std::optional<QString> text = pdfTextWithPassword(slipPath(m_out->path(), 1, staff.first().name), QString());
    QVERIFY(text);
    QVERIFY2(text->contains(u"累计应纳税所得额"_s) && text->contains(u"累计已扣税额"_s), qPrintable(*text));

    // Without the cumulative method the slip has no such lines.
    setTaxFormula(tf, u""_s);
    // Made again into the same directory, so the slip read next is the new one.
    QCOMPARE(slips(tf, m_out->path()).status, 0);
    const std::optional<QString> plain = pdfTextWithPassword(slipPath(m_out->path(), 1, staff.first().name), QString());
    QVERIFY(plain && !plain->contains(u"累计应纳税所得额"_s));
}

void TestPdfSlipCli::unknownPlaceholderRefused()
{
    const TestFolder &tf = *m_tf;
    QCOMPARE(slips(tf, m_out->path()).status, 0);
    SmtpTestServer server({u"--user"_s, u"hr"_s, u"--password"_s, u"secret"_s});
    // The title misspells EmpName and the content uses [Total]; both are unknown, while the
    // [EmpName] of the content is known.
    useServer(tf, server.port(), u"[EmpNmae]的工资条"_s, u"您好 [EmpName]，[Total] 元"_s);
    setComm(tf, u"slipformat"_s, u"pdf"_s);
    const Run run = mail(tf, m_out->path());
    QCOMPARE(run.status, 1);
    // Both unknown placeholders are listed, joined by 、, and no message goes out.
    QVERIFY2(run.err.contains(u"[EmpNmae]、[Total]"_s), qPrintable(run.err));
    QCOMPARE(server.received().size(), 0);
}

// One address refused; the second run sends only that one, the third none; a
// recomputed slip goes again; --all sends everyone.
void TestPdfSlipCli::sendLogSendsOnlyUnsentFailedAndChanged()
{
    const TestFolder &tf = *m_tf;
    setComm(tf, u"pdfpassword"_s, u"mobile6"_s);
    setComm(tf, u"slipformat"_s, u"pdf"_s);
    QCOMPARE(slips(tf, m_out->path()).status, 0);
    const QList<quor::SlipRecipient> staff = people(tf);
    // The second employee's address, which the first server rejects.
    const QString refused = staff.at(1).email;
    QStringList everyone;
    for (const quor::SlipRecipient &p : staff)
        everyone.append(p.email);

    const QString title = u"[EmpName]的[GZMonth]工资条"_s;
    const QString content = u"[EmpName]（[EmpCode]，[DepartName]）：\n应发 [YFTotal]，扣款 [KKTotal]，实发 [GZTotal]。"
                            u"\n[PasswordHint]。\n[EntName]"_s;
    {
        // This server lives only for the first run; its block ends before a server that rejects
        // nothing takes over.
        SmtpTestServer server({u"--user"_s, u"hr"_s, u"--password"_s, u"secret"_s, u"--reject"_s, refused});
        useServer(tf, server.port(), title, content);
        const Run first = mail(tf, m_out->path());
        QCOMPARE(first.status, 1);
        QVERIFY2(first.err.contains(u"0002 "_s + staff.at(1).name), qPrintable(first.err));
        const QList<QJsonObject> received = server.received();
        // The other three still go out, in staff order.
        QCOMPARE(recipientsOf(received), (QStringList{everyone.at(0), everyone.at(2), everyone.at(3)}));
        for (const QJsonObject &m : received) {
            const quor::SlipRecipient &p = staff.at(everyone.indexOf(m.value(u"to"_s).toString()));
            // [GZMonth] comes out as 202401, and [PasswordHint] under mobile6 as the sentence
            // about the phone number.
            QCOMPARE(m.value(u"subject"_s).toString(), p.name + u"的202401工资条"_s);
            const auto amount = [&](const QString &f) { return quor::formatAmount(p.record.value(f).toDouble(), true); };
            QCOMPARE(m.value(u"body"_s).toString(),
                     u"%1（%2，%3）：\n应发 %4，扣款 %5，实发 %6。\n密码为您手机号码后六位。\n示例科技有限公司\n"_s.arg(
                         p.name, p.code, p.record.value(u"DepartName"_s).toString(), amount(u"YFTotal"_s),
                         amount(u"KKTotal"_s), amount(u"GZTotal"_s)));
            // The attachment opens with the employee's password only.
            const QJsonObject attachment = m.value(u"attachments"_s).toArray().first().toObject();
            QCOMPARE(attachment.value(u"content_type"_s).toString(), u"application/pdf"_s);
            QTemporaryDir dir;
            QFile file(dir.filePath(u"a.pdf"_s));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The attachment arrives base64 encoded and is written to a file so
            // pdfTextWithPassword can open it.
            file.write(QByteArray::fromBase64(attachment.value(u"data"_s).toString().toLatin1()));
            file.close();
            QVERIFY(!pdfTextWithPassword(file.fileName(), QString()));
            const std::optional<QString> text =
                pdfTextWithPassword(file.fileName(), lastDigits(p.record.value(u"MobileCode"_s).toString(), 6));
            QVERIFY(text && text->contains(p.name));
        }
    }
    SmtpTestServer server({u"--user"_s, u"hr"_s, u"--password"_s, u"secret"_s});
    useServer(tf, server.port(), title, content);
    const Run second = mail(tf, m_out->path());
    QVERIFY2(second.status == 0, qPrintable(second.err));
    // Only the address that failed before is sent; the three sent ones are skipped, as the output
    // reports.
    QCOMPARE(recipientsOf(server.received()), QStringList{refused});
    QVERIFY2(second.out.contains(u"3 人的工资条已发送过"_s), qPrintable(second.out));

    const Run third = mail(tf, m_out->path());
    QCOMPARE(third.status, 0);
    // Nothing is left to send, so the server still holds one message.
    QCOMPARE(server.received().size(), 1);

    // Recomputed: the fourth slip changes, the others are made again unchanged
    // (their files differ, being encrypted anew, but they show the same).
    editRecords(tf, {{u"ID"_s, staff.at(3).id}}, {u"GZTotal"_s},
                [](int, QVariantMap &values) { values[u"GZTotal"_s] = values.value(u"GZTotal"_s).toDouble() + 100; });
    // The slips are made again after the change; only the fourth shows something new, and only it
    // is mailed again.
    QCOMPARE(slips(tf, m_out->path()).status, 0);
    const Run fourth = mail(tf, m_out->path());
    QCOMPARE(fourth.status, 0);
    // The received list keeps the earlier message, so the new one follows the refused address.
    QCOMPARE(recipientsOf(server.received()), (QStringList{refused, everyone.at(3)}));

    const Run all = mail(tf, m_out->path(), {u"--all"_s});
    QCOMPARE(all.status, 0);
    // --all sends all four again in staff order, after the two earlier messages.
    QCOMPARE(recipientsOf(server.received()).mid(2), everyone);

    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // Ten log rows: four from the first run (three sent, one refused), one from the second, none
    // from the third, one from the fourth and four from --all.
    QCOMPARE(session.dm.GetDataBySQL(u"select count(*) from TSlipSend where GZMonth=?"_s, {kMonth}).value, u"10"_s);
    const QString reply = session.dm.GetDataBySQL(u"select Reply from TSlipSend where Sent=0 and EMail=?"_s, {refused}).value;
    // The refused row keeps the server's reply, 550 5.1.1; a sent row's reply begins with the SMTP
    // 250.
    QVERIFY2(reply.startsWith(u"550 5.1.1"_s), qPrintable(reply));
    QVERIFY(session.dm.GetDataBySQL(u"select Reply from TSlipSend where Sent=1 limit 1"_s).value.startsWith(u"250"_s));
}

// A damaged slip, one without its password and one of another password are
// named and never sent, on the first run or any later one.
void TestPdfSlipCli::unsoundSlipsNeverSent()
{
    const TestFolder &tf = *m_tf;
    setComm(tf, u"slipformat"_s, u"pdf"_s);
    setComm(tf, u"pdfpassword"_s, u"empcode"_s);
    QCOMPARE(slips(tf, m_out->path()).status, 0);
    const QList<quor::SlipRecipient> staff = people(tf);
    // Slip 2 cut in half; slip 3 of another password (made open, then the rule changed).
    QFile cut(slipPath(m_out->path(), 2, staff.at(1).name));
    QVERIFY(cut.open(QIODevice::ReadWrite));
    // Cut to half its size so it no longer opens.
    QVERIFY(cut.resize(cut.size() / 2));
    cut.close();
    QTemporaryDir open;
    // Slips made with no password into another directory, so slip 3 can be swapped for an
    // unencrypted copy before the rule goes back to empcode.
    setComm(tf, u"pdfpassword"_s, u"none"_s);
    QCOMPARE(slips(tf, open.path()).status, 0);
    QVERIFY(QFile::remove(slipPath(m_out->path(), 3, staff.at(2).name)));
    QVERIFY(QFile::copy(slipPath(open.path(), 3, staff.at(2).name), slipPath(m_out->path(), 3, staff.at(2).name)));
    setComm(tf, u"pdfpassword"_s, u"empcode"_s);

    SmtpTestServer server({u"--user"_s, u"hr"_s, u"--password"_s, u"secret"_s});
    useServer(tf, server.port(), u"工资条"_s, u"工资条"_s);
    // Two runs on one server: after the second the received list still holds only slips 1 and 4,
    // so the unsound slips stay unsent and the sound ones are not sent twice.
    for (int round = 0; round < 2; ++round) {
        const Run run = mail(tf, m_out->path());
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"0002 %1 <%2>：工资条PDF文件无法打开"_s.arg(staff.at(1).name, staff.at(1).email)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(u"0003 %1 <%2>：工资条PDF文件没有加密"_s.arg(staff.at(2).name, staff.at(2).email)),
                 qPrintable(run.err));
        QCOMPARE(recipientsOf(server.received()), (QStringList{staff.at(0).email, staff.at(3).email}));
    }
}

QTEST_GUILESS_MAIN(TestPdfSlipCli)
#include "tst_pdfslipcli.moc"
