/*
 * Drives the electronic wage-slip dialog through the main window's command, with a dialog runner
 * standing in for its modal loop. Each test builds a month of three employees, clicks the dialog's
 * buttons and then checks several results: the slip files written, the mails a local SMTP test
 * server received, the status texts and reports recorded by FakeMessages, and the settings saved
 * to comm.ini. Generation and sending run in the background, so clickAndWait spins the event loop
 * until isRunning turns false. A TCP server that never answers keeps a send waiting, which lets
 * the tests exercise the stop button and closing the dialog mid-run.
 */
#include "exchange/slipnames.h"
#include "exchange/sliprunner.h"
#include "exchange/ui/exchangecommands.h"
#include "exchange/ui/frmeleelegzbill.h"
#include "slippdf/pdfslipwriter.h"

#include "smtptestserver.h"

#include "common/inifile.h"
#include "common/ui/dialogrunner.h"
#include "data/session.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Aborts the whole test process when the named control is missing, so a renamed widget fails
// loudly instead of through a null pointer; some callers use it only to check that a control
// exists.
template<typename T>
T *child(QDialog &dialog, const QString &name)
{
    T *widget = dialog.findChild<T *>(name);
    if (!widget)
        qFatal("no control %s", qPrintable(name));
    return widget;
}

void click(QDialog &dialog, const QString &name)
{
    child<QPushButton>(dialog, name)->click();
}

bool running(QDialog &dialog)
{
    // The static_cast is unchecked and relies on the dialog opened by the electronic-slip command
    // being a TfrmEleEleGZBill.
    return static_cast<quor::TfrmEleEleGZBill &>(dialog).isRunning();
}

// Clicks and lets the window's event loop run until the run it started has reported.
void clickAndWait(QDialog &dialog, const QString &name)
{
    click(dialog, name);
    // qFatal is used instead of QVERIFY because a failed check inside this helper would only
    // return from the helper, and the test would go on with a run still active.
    if (!QTest::qWaitFor([&dialog] { return !running(dialog); }, 60000))
        qFatal("the run of %s did not end", qPrintable(name));
}

// The mail settings of the local test server (user "hr", password "secret").
void fillMail(QDialog &d, int port, const QString &title, const QString &content)
{
    child<QLineEdit>(d, u"le_smtp"_s)->setText(u"127.0.0.1"_s);
    child<QLineEdit>(d, u"le_port"_s)->setText(QString::number(port));
    child<QCheckBox>(d, u"cb_authentication"_s)->setChecked(true);
    child<QLineEdit>(d, u"le_user"_s)->setText(u"hr"_s);
    child<QLineEdit>(d, u"le_pass"_s)->setText(u"secret"_s);
    child<QLineEdit>(d, u"le_email"_s)->setText(u"hr@example.com"_s);
    child<QLineEdit>(d, u"le_title"_s)->setText(title);
    child<QPlainTextEdit>(d, u"me_content"_s)->setPlainText(content);
}

// A month of three employees, two with addresses; the BASE items.
void addMonth(TestFolder &tf)
{
    addMonth(tf, u"202611"_s);
    setParameters(tf, {{u"EntName"_s, u"岚舟科技有限公司"_s}, {u"PrintDays"_s, 0}, {u"ShowFloat"_s, 1}});
    const auto insert = [&tf](const QString &depart, const QString &name, const QString &code, const QString &mail,
                              double pay) {
        // One pay item per record, so the paid total and the wage total both equal it.
        NewRecord r{.month = u"202611"_s, .depart = depart, .code = code, .name = name, .gz = {pay}, .yfTotal = pay,
                    .gzTotal = pay};
        // A null address leaves the EMail field out entirely; this is why 李四 is later reported
        // with an empty address as invalid.
        if (!mail.isNull())
            r.fields.insert(u"EMail"_s, mail);
        addRecord(tf, r);
    };
    // The slips come out numbered 0001 王五, 0002 张三, 0003 李四, not in the order inserted here.
    insert(u"销售部"_s, u"张三"_s, u"A001"_s, u"zhang.san@example.com"_s, 5000);
    insert(u"销售部"_s, u"李四"_s, u"A002"_s, QString(), 4000);
    insert(u"技术部"_s, u"王五"_s, u"A003"_s, u"wangwu@example.com"_s, 4500);
}

} // namespace

class TestEleEleGZBill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controls();
    void untouchedWritesNothing();
    void generateAndSend();
    void generationNeedsFolder();
    void commandNeedsMonth();
    void closingSavesChangedSettings();
    void pdfSlipsAndSendStatus();
    void stopWhileServerIsSilent();
    void closingDuringRunAsks_data();
    void closingDuringRunAsks();

private:
    // Opens the dialog of the main window's command on the month and runs "drive" on it.
    void open(quor::Session &session, const std::function<void(QDialog &)> &drive, const QString &month = u"202611"_s,
              quor::SlipWriterFactory writers = quor::excelSlipWriters());
};

void TestEleEleGZBill::open(quor::Session &session, const std::function<void(QDialog &)> &drive, const QString &month,
                            quor::SlipWriterFactory writers)
{
    QWidget window;
    // The view provider captures the month by value; an empty month makes the command show a
    // message instead of the dialog (see commandNeedsMonth).
    quor::ExchangeCommands commands(session, [month] {
        quor::WageListView view;
        view.month = month;
        return view;
    }, &window, std::move(writers));
    // drive runs while the dialog is open, then reject closes it so the dialog's closing logic
    // runs (saving settings, asking about a running job); the dialog's result is handed back as
    // the exec result.
    quor::ScopedDialogRunner runner([&drive](QDialog &dialog) {
        drive(dialog);
        dialog.reject();
        return dialog.result();
    });
    QVERIFY(commands.electronicSlips()->isEnabled());
    // trigger returns only after the runner callback has closed the dialog, so checks placed after
    // open see its saved state.
    commands.electronicSlips()->trigger();
}

void TestEleEleGZBill::controls()
{
    TestFolder tf;
    addMonth(tf);
    FakeMessages messages;
    messages.folders = {u"/srv/slips"_s};
    quor::Session session(tf.folder(), messages);
    bool shown = false;
    open(session, [&shown](QDialog &d) {
        shown = true;
        QCOMPARE(d.objectName(), u"TfrmEleEleGZBill"_s);
        QCOMPARE(d.windowTitle(), u"生成电子工资条(直接按打印格式，生成Excel工资条文件，用于通过Excel发送工资条)"_s);
        QCOMPARE(child<QPushButton>(d, u"Button1"_s)->text(), u"选择"_s);
        QCOMPARE(child<QPushButton>(d, u"Button2"_s)->text(), u"1:开始生成"_s);
        QCOMPARE(child<QPushButton>(d, u"cmdEmail"_s)->text(), u"2:发送邮件"_s);
        QCOMPARE(child<QPushButton>(d, u"Button3"_s)->text(), u"关闭"_s);
        QVERIFY(child<QLineEdit>(d, u"EditPath"_s)->isReadOnly());
        QCOMPARE(child<QLineEdit>(d, u"EditPath"_s)->text(), QString());
        QVERIFY(child<QLineEdit>(d, u"ledAttachment"_s)->isReadOnly());
        QCOMPARE(child<QGroupBox>(d, u"GroupBox1"_s)->title(), u"配置"_s);
        // comm.ini defaults: no file yet.
        QCOMPARE(child<QLineEdit>(d, u"le_smtp"_s)->text(), quor::MailSettings::defaultSmtpHost());
        QCOMPARE(child<QLineEdit>(d, u"le_port"_s)->text(), u"25"_s);
        QCOMPARE(child<QLineEdit>(d, u"le_title"_s)->text(), QString());
        QVERIFY(!child<QCheckBox>(d, u"cb_authentication"_s)->isChecked());
        QCOMPARE(child<QCheckBox>(d, u"cb_authentication"_s)->text(), u"是否服务器验证"_s);
        QLineEdit *pass = child<QLineEdit>(d, u"le_pass"_s);
        QCOMPARE(pass->echoMode(), QLineEdit::Password);
        // The password field masks with '#', checked through the style hint the line edit reports.
        QCOMPARE(pass->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pass), int(u'#'));
        QCOMPARE(child<QPlainTextEdit>(d, u"me_content"_s)->toPlainText(), u"工资条"_s);
        QCOMPARE(child<QStatusBar>(d, u"StatusBar1"_s)->currentMessage(), u"就绪..."_s);
        QVERIFY(child<QLabel>(d, u"lblPlainLogin"_s)->isHidden()); // logins need encryption
        // These lookups only prove the controls exist; child aborts the test if one is missing.
        child<QLabel>(d, u"lblHint"_s);
        child<QProgressBar>(d, u"ProgressBar1"_s);
        for (const QString &name : {u"le_user"_s, u"le_email"_s})
            child<QLineEdit>(d, name);
        // A double-click on the folder field chooses the folder as "选择" does.
        QLineEdit *path = child<QLineEdit>(d, u"EditPath"_s);
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), path->mapToGlobal(QPointF(5, 5)),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The double-click asks FakeMessages for a folder, which answers /srv/slips and records
        // the prompt checked after the dialog closes.
        QCoreApplication::sendEvent(path, &doubleClick);
        QCOMPARE(path->text(), u"/srv/slips"_s);
    });
    QVERIFY(shown);
    // The folder prompt is the only text shown, so the dialog raised no other message.
    QCOMPARE(messages.texts(), QStringList{u"选择电子工资条存放路径"_s});
}

void TestEleEleGZBill::untouchedWritesNothing()
{
    TestFolder tf;
    addMonth(tf);
    // Snapshot of the data folder: opening and closing an untouched dialog must not create
    // comm.ini or any other file.
    const QStringList before = QDir(tf.path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    open(session, [](QDialog &) {});
    QCOMPARE(QDir(tf.path(QString())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(messages.texts(), QStringList());
}

void TestEleEleGZBill::generationNeedsFolder()
{
    TestFolder tf;
    addMonth(tf);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    open(session, [](QDialog &d) {
        // Without a folder, generation shows a message and leaves Button2 enabled; sending then
        // shows a second, different message.
        click(d, u"Button2"_s);
        QVERIFY(child<QPushButton>(d, u"Button2"_s)->isEnabled());
        click(d, u"cmdEmail"_s);
    });
    QCOMPARE(messages.messages(), (QStringList{u"请指定电子工资条的存放路径！"_s, u"工资条存放路径尚未指定！"_s}));
}

void TestEleEleGZBill::commandNeedsMonth()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    bool shown = false;
    // With no month the dialog is never shown; the month message is the only output.
    open(session, [&shown](QDialog &) { shown = true; }, QString());
    QVERIFY(!shown);
    QCOMPARE(messages.messages(), QStringList{u"请首先建立/选择工资发放月度！"_s});
}

// The whole run by its buttons: the folder chosen, the slips generated with
// their progress, then mailed through a local server; the settings are saved.
void TestEleEleGZBill::generateAndSend()
{
    TestFolder tf;
    addMonth(tf);
    QVERIFY(QDir(tf.path(QString())).mkpath(u"RPT"_s));
    // Excel generation fills the RPT/GZBill.xls template, copied here from the source tree's
    // template folder.
    QVERIFY(QFile::copy(QStringLiteral(QUOR_SLIP_TEMPLATES) + u"/GZBill.xls"_s, tf.path(u"RPT/GZBill.xls"_s)));
    QTemporaryDir out;
    SmtpTestServer server({u"--user"_s, u"hr"_s, u"--password"_s, u"secret"_s});
    QVERIFY(server.port() > 0);
    // The test server offers no STARTTLS: a plain login only as comm.ini allows it.
    QVERIFY(tf.write(u"comm.ini"_s, "[comm]\r\nallowplainlogin=1\r\n"));

    FakeMessages messages;
    messages.folders = {out.path()};
    // The single yes/no answer declines the question asked at the end of generation.
    messages.yesNo = {false}; // do not open the folder
    quor::Session session(tf.folder(), messages);
    // Loads the parameters addMonth stored into the session state, including the enterprise name.
    quor::loadParameters(session.dm, session.state);
    QStringList statuses;
    open(session, [&](QDialog &d) {
        QLabel *plain = child<QLabel>(d, u"lblPlainLogin"_s);
        QVERIFY(!plain->isHidden());
        QCOMPARE(plain->text(), u"comm.ini 中设置了 allowplainlogin=1：邮件服务器不支持加密连接时，"
                                u"SMTP用户名和密码将以明文发送。"_s);
        click(d, u"Button1"_s);
        QCOMPARE(child<QLineEdit>(d, u"EditPath"_s)->text(), out.path());
        clickAndWait(d, u"Button2"_s);
        // "3/3" and the bar value of 3 are one step per employee; after generation Button2 is
        // disabled and cmdEmail enabled.
        QCOMPARE(child<QLabel>(d, u"lblHint"_s)->text(), u"3/3"_s);
        QCOMPARE(child<QProgressBar>(d, u"ProgressBar1"_s)->value(), 3);
        QVERIFY(!child<QPushButton>(d, u"Button2"_s)->isEnabled());
        QVERIFY(child<QPushButton>(d, u"cmdEmail"_s)->isEnabled());

        fillMail(d, server.port(), u"11月工资条"_s, u"您好：\n附件是您的工资条。"_s);
        QStatusBar *status = child<QStatusBar>(d, u"StatusBar1"_s);
        // The status bar is the connection's context, so the recording lambda is disconnected when
        // the bar is destroyed.
        QObject::connect(status, &QStatusBar::messageChanged, status,
                         [&statuses](const QString &text) { statuses.append(text); });
        clickAndWait(d, u"cmdEmail"_s);
        // The attachment field keeps the last employee's slip path, 0003 李四, even though no mail
        // went to him.
        QCOMPARE(child<QLineEdit>(d, u"ledAttachment"_s)->text(), quor::slipFilePath(out.path(), 3, u"李四"_s));
        QCOMPARE(child<QProgressBar>(d, u"ProgressBar1"_s)->value(), 3);
        QVERIFY(!child<QPushButton>(d, u"btnStop"_s)->isEnabled());
    });
    QCOMPARE(messages.messages(), QStringList());
    // Only the first three texts are fixed: the folder prompt, the end of generation and the
    // open-folder question.
    QCOMPARE(messages.texts().mid(0, 3), (QStringList{u"选择电子工资条存放路径"_s, u"生成工资条结束！"_s,
                                                     u"是否立即打开工资条文件所在目录？"_s}));
    // One summary of each run, every employee on a line of the mail's.
    const QList<FakeMessages::Entry> reports = messages.reports();
    QCOMPARE(reports.size(), 2);
    // Report 0 is the generation run and carries no lines; report 1 is the send, warning because
    // one address is invalid.
    QCOMPARE(reports.at(0).lines, QStringList());
    QCOMPARE(reports.at(1).text, u"发送完成... 已发送 2 封，1 人邮件地址无效"_s);
    QCOMPARE(reports.at(1).icon, quor::MessageIcon::Warning);
    QCOMPARE(reports.at(1).lines, (QStringList{u"0001 王五 <wangwu@example.com>：已发送"_s,
                                              u"0002 张三 <zhang.san@example.com>：已发送"_s,
                                              u"0003 李四 <>：邮件地址无效"_s}));
    QCOMPARE(messages.opened(), QStringList());
    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{u"0001_王五.xls"_s, u"0002_张三.xls"_s, u"0003_李四.xls"_s}));
    // One status per addressed employee (1/3, 2/3) and no line for 李四, then the summary that
    // matches the report.
    QCOMPARE(statuses, (QStringList{u"正在连接邮件服务器 127.0.0.1 ..."_s, u"正在发送... (1/3) wangwu@example.com"_s,
                                    u"正在发送... (2/3) zhang.san@example.com"_s,
                                    u"发送完成... 已发送 2 封，1 人邮件地址无效"_s}));

    const QList<QJsonObject> received = server.received();
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).value(u"subject"_s).toString(), u"11月工资条"_s);
    QCOMPARE(received.at(1).value(u"to"_s).toString(), u"zhang.san@example.com"_s);
    const quor::MailSettings saved = quor::loadMailSettings(tf.folder());
    // The port is stored as text, so it is compared with the server's port formatted as a string.
    QCOMPARE(saved.port, QString::number(server.port()));
    QVERIFY(saved.authentication);
    QVERIFY(saved.allowPlainLogin); // the user's line stays
    QCOMPARE(quor::loadMailContent(tf.folder()), u"您好：\n附件是您的工资条。"_s);
}

void TestEleEleGZBill::closingSavesChangedSettings()
{
    TestFolder tf;
    addMonth(tf);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // Only the title changes; the runner's reject closes the dialog, and closing writes the
    // changed settings.
    open(session, [](QDialog &d) { child<QLineEdit>(d, u"le_title"_s)->setText(u"工资条"_s); });
    QCOMPARE(quor::loadMailSettings(tf.folder()).emailTitle, u"工资条"_s);
    // comm.ini must end up unreadable by group and others.
    QCOMPARE(QFile::permissions(tf.path(u"comm.ini"_s)) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

// One string per row of the send log: column 1 (the name) and column 3 (the status) joined by a
// space, e.g. "王五 未发送".
QStringList statusColumn(QDialog &d)
{
    QTableWidget *table = child<QTableWidget>(d, u"twSendStatus"_s);
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows.append(table->item(r, 1)->text() + u' ' + table->item(r, 3)->text());
    return rows;
}

// PDF slips chosen in the dialog, protected by the employee code; the send
// log shows each employee, and the second run mails only the failed one.
void TestEleEleGZBill::pdfSlipsAndSendStatus()
{
    TestFolder tf;
    addMonth(tf);
    QTemporaryDir out;
    // --reject wangwu makes the server refuse that recipient, which yields the "550 5.1.1" failure
    // checked below.
    SmtpTestServer server({u"--user"_s, u"hr"_s, u"--password"_s, u"secret"_s, u"--reject"_s, u"wangwu"_s});
    QVERIFY(tf.write(u"comm.ini"_s, "[comm]\r\nallowplainlogin=1\r\n"));
    FakeMessages messages;
    messages.folders = {out.path()};
    messages.yesNo = {false};
    quor::Session session(tf.folder(), messages);
    quor::loadParameters(session.dm, session.state);
    open(
        session,
        [&](QDialog &d) {
            QComboBox *format = child<QComboBox>(d, u"cbFormat"_s);
            QComboBox *password = child<QComboBox>(d, u"cbPdfPassword"_s);
            QVERIFY(!password->isEnabled()); // Excel slips carry no password
            QCOMPARE(statusColumn(d), (QStringList{u"王五 未发送"_s, u"张三 未发送"_s, u"李四 未发送"_s}));
            format->setCurrentIndex(format->findData(u"pdf"_s));
            QVERIFY(password->isEnabled());
            password->setCurrentIndex(password->findData(u"empcode"_s));
            click(d, u"Button1"_s);
            clickAndWait(d, u"Button2"_s);
            // [EmpName] and [PasswordHint] are replaced per mail: 张三's subject becomes "张三的工资条"
            // and the body gives the employee-code hint.
            fillMail(d, server.port(), u"[EmpName]的工资条"_s, u"[PasswordHint]"_s);
            // The default of cbSendWhich limits a send to employees not yet sent or failed.
            QCOMPARE(child<QComboBox>(d, u"cbSendWhich"_s)->currentText(), u"只发送未发送和失败的"_s);
            clickAndWait(d, u"cmdEmail"_s);
            const QStringList first = statusColumn(d);
            QCOMPARE(first.size(), 3);
            QVERIFY2(first.at(0).startsWith(u"王五 失败 (550 5.1.1"_s), qPrintable(first.at(0)));
            QVERIFY2(first.at(1).startsWith(u"张三 已发送 ("_s), qPrintable(first.at(1)));
            QCOMPARE(first.at(2), u"李四 失败 (邮件地址无效)"_s);
            // The second send retries 王五 (rejected again) and 李四 (still invalid) and skips 张三, so
            // the server receives only 张三's mail from the first run.
            clickAndWait(d, u"cmdEmail"_s);
        },
        u"202611"_s, quor::allSlipWriters());

    QCOMPARE(QDir(out.path()).entryList(QDir::Files),
             (QStringList{u"0001_王五.pdf"_s, u"0002_张三.pdf"_s, u"0003_李四.pdf"_s}));
    const QList<QJsonObject> received = server.received();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().value(u"subject"_s).toString(), u"张三的工资条"_s);
    QCOMPARE(received.first().value(u"body"_s).toString(), u"密码为您的员工编号\n"_s);
    // The last report belongs to the second send; its summary counts 张三 as already sent.
    const FakeMessages::Entry second = messages.reports().last();
    QVERIFY2(second.text.endsWith(u"1 人已发送过"_s), qPrintable(second.text));
    QVERIFY2(second.lines.at(0).startsWith(u"0001 王五 <wangwu@example.com>：失败（550"_s), qPrintable(second.lines.at(0)));
    QCOMPARE(second.lines.mid(1), (QStringList{u"0002 张三 <zhang.san@example.com>：已发送过，未重复发送"_s,
                                              u"0003 李四 <>：邮件地址无效"_s}));
    const quor::MailSettings saved = quor::loadMailSettings(tf.folder());
    // The format and password chosen in the dialog are saved as settings.
    QCOMPARE(saved.slipFormat, quor::SlipFormat::Pdf);
    QCOMPARE(saved.pdfPassword, quor::SlipPassword::EmpCode);
}

namespace {

// A server that accepts connections and never says a word: the greeting a
// mail client waits for never comes.
class SilentServer
{
public:
    // Listens on a free localhost port. Accepted sockets are stored in m_held, so they stay open
    // and can be counted, and they remain children of m_server.
    SilentServer()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("cannot listen");
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_held.append(socket);
        });
    }
    int port() const { return m_server.serverPort(); }
    // The tests wait until this reaches 1, meaning the mail client has connected and is now
    // waiting for a greeting.
    int connections() const { return int(m_held.size()); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_held;
};

// Opens the dialog with slips generated and the mail settings of a silent server.
void prepareSilentRun(QDialog &d, const SilentServer &server)
{
    click(d, u"Button1"_s);
    clickAndWait(d, u"Button2"_s);
    fillMail(d, server.port(), u"工资条"_s, u"工资条"_s);
    // Authentication off: the run needs no login and blocks only on the missing greeting.
    child<QCheckBox>(d, u"cb_authentication"_s)->setChecked(false);
}

// The month, a folder for its slips and a server that never answers; "yesNo"
// answers the dialog's questions (the first: do not open the slip folder).
struct SilentRun
{
    explicit SilentRun(const QList<bool> &yesNo)
    {
        addMonth(tf);
        messages.folders = {out.path()};
        messages.yesNo = yesNo;
        // Runs after every member is built, including the session that uses tf and messages.
        quor::loadParameters(session.dm, session.state);
    }
    TestFolder tf;
    QTemporaryDir out;
    SilentServer server;
    FakeMessages messages;
    // Declared after tf and messages because its initializer uses both, and members are built in
    // declaration order.
    quor::Session session{tf.folder(), messages};
};

} // namespace

// A server that never answers holds nothing: the window keeps repainting
// while the run waits, progress arrives on the window's thread, and 停止
// ends the run within a second with what was sent.
void TestEleEleGZBill::stopWhileServerIsSilent()
{
    SilentRun run({false});
    const SilentServer &server = run.server;
    FakeMessages &messages = run.messages;
    open(run.session, [&](QDialog &d) {
        prepareSilentRun(d, server);
        // The dialog's SlipRunner emits the status signals watched here.
        auto *runner = d.findChild<quor::SlipRunner *>();
        QVERIFY(runner);
        QList<bool> onWindowThread;
        // With the dialog as context, each status slot records whether it ran on the GUI thread;
        // the final check requires every one to have done so.
        QObject::connect(runner, &quor::SlipRunner::status, &d, [&onWindowThread] {
            onWindowThread.append(QThread::currentThread() == qApp->thread());
        });
        click(d, u"cmdEmail"_s);
        QVERIFY(running(d));
        QPushButton *stop = child<QPushButton>(d, u"btnStop"_s);
        QVERIFY(stop->isEnabled());
        QVERIFY(!child<QPushButton>(d, u"cmdEmail"_s)->isEnabled());
        // Once the client is connected, the run is blocked waiting on the server.
        QTRY_COMPARE(server.connections(), 1);
        // The window's own timers keep firing while the run waits for the server.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &d, [&ticks] { ++ticks; });
        ticker.start(20);
        QTest::qWait(600);
        // 600 ms at a 20 ms interval allows about 30 ticks; requiring 10 shows that the event loop
        // is not blocked by the waiting send.
        QVERIFY2(ticks >= 10, qPrintable(QString::number(ticks)));
        QVERIFY(running(d));

        QElapsedTimer stopping;
        stopping.start();
        stop->click();
        // The stopping status is set synchronously by the click, before the run has ended.
        QCOMPARE(child<QStatusBar>(d, u"StatusBar1"_s)->currentMessage(), u"正在停止..."_s);
        QTRY_VERIFY_WITH_TIMEOUT(!running(d), 1000);
        QVERIFY2(stopping.elapsed() < 1000, qPrintable(QString::number(stopping.elapsed())));
        QVERIFY(child<QPushButton>(d, u"cmdEmail"_s)->isEnabled());
        QVERIFY(!stop->isEnabled());
        QVERIFY(!onWindowThread.contains(false));
    });
    const QList<FakeMessages::Entry> reports = messages.reports();
    QCOMPARE(reports.size(), 2);
    // After a stop, every employee is reported as not sent, 李四 included, rather than as invalid.
    QCOMPARE(reports.at(1).text, u"已停止... 已发送 0 封，3 人未发送"_s);
    QCOMPARE(reports.at(1).lines, (QStringList{u"0001 王五 <wangwu@example.com>：未发送"_s,
                                              u"0002 张三 <zhang.san@example.com>：未发送"_s,
                                              u"0003 李四 <>：未发送"_s}));
}

void TestEleEleGZBill::closingDuringRunAsks_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("no: the run goes on") << false;
    QTest::newRow("yes: stopped, reported, closed") << true;
}

void TestEleEleGZBill::closingDuringRunAsks()
{
    QFETCH(bool, close);
    // The first answer declines opening the slip folder; the second answers the question asked on
    // close.
    SilentRun run({false, close});
    const SilentServer &server = run.server;
    FakeMessages &messages = run.messages;
    open(run.session, [&](QDialog &d) {
        prepareSilentRun(d, server);
        click(d, u"cmdEmail"_s);
        QTRY_COMPARE(server.connections(), 1);
        // Closing during a run asks first. With yes, the run is stopped and the dialog rejected;
        // with no, the dialog stays open and the run goes on until the stop button below ends it.
        d.reject();
        QVERIFY(messages.texts().contains(u"正在生成或发送工资条，是否停止并关闭？"_s));
        QCOMPARE(d.result() == QDialog::Rejected && !running(d), close);
        if (!close) {
            QVERIFY(running(d));
            click(d, u"btnStop"_s);
            QTRY_VERIFY(!running(d));
        }
    });
    // Either way, there are two reports: generation, and the stopped send.
    QCOMPARE(messages.reports().size(), 2);
    QCOMPARE(messages.reports().last().text, u"已停止... 已发送 0 封，3 人未发送"_s);
}

QTEST_MAIN(TestEleEleGZBill)
#include "tst_eleelegzbill.moc"
