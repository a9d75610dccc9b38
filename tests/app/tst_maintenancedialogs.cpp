#include "app/ui/frmabout.h"
#include "app/ui/frmpassset.h"
#include "app/ui/frmrebulid.h"
#include "app/ui/frmzwdict.h"
#include "app/ui/maintenancecommands.h"

#include "common/ui/dialogrunner.h"
#include "data/databaseurl.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Installs a runner that shows each dialog, lets "drive" act on it and closes
// it with Cancel when "drive" left it open.
struct Driver
{
    explicit Driver(std::function<void(QDialog &)> drive)
        : runner([this, drive](QDialog &dialog) {
            dialog.show();
            shown.append(dialog.objectName());
            drive(dialog);
            stayedOpen = dialog.isVisible();
            if (stayedOpen)
                dialog.reject();
            return dialog.result();
        })
    {
    }
    QStringList shown;
    bool stayedOpen = false;
    quor::ScopedDialogRunner runner;
};

void click(QDialog &dialog, const QString &button)
{
    QTest::mouseClick(dialog.findChild<QPushButton *>(button), Qt::LeftButton);
}

void type(QDialog &dialog, const QString &field, const QString &text)
{
    auto *edit = dialog.findChild<QLineEdit *>(field);
    edit->setFocus();
    edit->setText(text);
}

QString storedPassword(const quor::TDM &dm)
{
    return dm.GetDataBySQL(u"Select LogPass from TPara"_s).value;
}

// The command set of the maintenance commands over a fixed record list.
struct Commands
{
    Commands(quor::Session &session, quor::WageListView view)
        : list(std::move(view))
        , commands(session, [this] { return list; }, &window)
    {
    }
    QAction *action(const QString &name) const { return commands.findChild<QAction *>(name); }
    quor::WageListView list;
    QWidget window;
    quor::MaintenanceCommands commands;
};

} // namespace

class TestMaintenanceDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passSetControls();
    void passSet_data();
    void passSet();
    void passSetStoreFailureCloses();
    void zwDictionary();
    void zwDictionarySaveFailureStays();
    void aboutBox();
    void databaseServer();
    void rebuildControls();
    void rebuild_data();
    void rebuild();
    void rebuildAsksPassword();
    void monthCopyOntoItself();
    void employeeCopy_data();
    void employeeCopy();
    void skinChoiceAppliesAtOnce();
    void updater_data();
    void updater();
};

void TestMaintenanceDialogs::passSetControls()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TfrmPassSet dialog(session);
    QCOMPARE(dialog.windowTitle(), u"参数修改密码设置"_s);
    for (const QString &name : {u"EditOldPass"_s, u"EditNewPass"_s, u"EditConfirmPass"_s})
        QCOMPARE(dialog.findChild<QLineEdit *>(name)->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.findChild<QLabel *>(u"lblInitial"_s)->text(), u"初始密码为746"_s);
    QCOMPARE(dialog.findChild<QGroupBox *>(u"gbHint"_s)->title(), u"提示"_s);
    QCOMPARE(dialog.findChild<QPlainTextEdit *>(u"memHint"_s)->toPlainText().split(u'\n'),
             (QStringList{u"如果密码修改为初始密码为空（或746），则表示"_s, u"登陆不需要输入密码！否则，表示登陆（清除数据"_s,
                          u"以及还原数据）需要输入密码。"_s}));
    QCOMPARE(dialog.findChild<QPushButton *>(u"Button1"_s)->text(), u"确认(&E)"_s);

    // Opened and cancelled untouched: nothing stored, nothing said.
    Driver driver([](QDialog &d) { click(d, u"Button2"_s); });
    QVERIFY(!quor::ShowPassSet(session, nullptr));
    QCOMPARE(storedPassword(session.dm), u"746"_s);
    QVERIFY(messages.texts().isEmpty());
}

void TestMaintenanceDialogs::passSet_data()
{
    QTest::addColumn<QString>("oldPass");
    QTest::addColumn<QString>("newPass");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("fieldsAfter"); // old, new, confirm when the dialog stays
    QTest::newRow("746 to a password") << u"746"_s << u"Ab 1"_s << u"Ab 1"_s << u"修改密码成功！"_s << true
                                       << u"Ab 1"_s << QStringList{};
    QTest::newRow("746 to empty") << u"746"_s << u""_s << u""_s << u"修改密码成功！"_s << true << u""_s
                                  << QStringList{};
    QTest::newRow("wrong old password") << u"747"_s << u"x"_s << u"x"_s << u"要修改密码，必须输入正确的原密码！"_s
                                        << false << u"746"_s << QStringList{u""_s, u"x"_s, u"x"_s};
    QTest::newRow("confirmation differs") << u"746"_s << u"x"_s << u"X"_s << u"新密码与确认输入的新密码不一致！"_s
                                          << false << u"746"_s << QStringList{u"746"_s, u""_s, u""_s};
}

void TestMaintenanceDialogs::passSet()
{
    QFETCH(QString, oldPass);
    QFETCH(QString, newPass);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    QFETCH(QString, stored);
    QFETCH(QStringList, fieldsAfter);
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QStringList fields;
    Commands c(session, {});
    Driver driver([&](QDialog &d) {
        type(d, u"EditOldPass"_s, oldPass);
        type(d, u"EditNewPass"_s, newPass);
        type(d, u"EditConfirmPass"_s, confirm);
        click(d, u"Button1"_s);
        for (const QString &name : {u"EditOldPass"_s, u"EditNewPass"_s, u"EditConfirmPass"_s})
            fields.append(d.findChild<QLineEdit *>(name)->text());
    });
    c.action(u"N28"_s)->trigger();
    QCOMPARE(driver.shown, QStringList{u"TfrmPassSet"_s});
    QCOMPARE(messages.messages(), QStringList{message});
    QCOMPARE(!driver.stayedOpen, closes);
    QCOMPARE(storedPassword(session.dm), stored);
    if (closes)
        QCOMPARE(session.state.logPass, newPass);
    else
        QCOMPARE(fields, fieldsAfter);
}

void TestMaintenanceDialogs::passSetStoreFailureCloses()
{
    TestFolder tf;
    refuseWrites(tf, {.table = u"TPara"_s, .why = u"read-only"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    session.state.logPass.clear();
    Driver driver([&](QDialog &d) {
        type(d, u"EditOldPass"_s, u"746"_s);
        type(d, u"EditNewPass"_s, u"new"_s);
        type(d, u"EditConfirmPass"_s, u"new"_s);
        click(d, u"Button1"_s);
    });
    QVERIFY(!quor::ShowPassSet(session, nullptr));
    QVERIFY(!driver.stayedOpen);
    QCOMPARE(messages.messages(), QStringList{u"存储数据发生错误！"_s});
    QCOMPARE(storedPassword(session.dm), u"746"_s);
    QVERIFY(session.state.logPass.isEmpty()); // the old (no) password stays in force
}

void TestMaintenanceDialogs::zwDictionary()
{
    TestFolder tf;
    addMonths(tf, {u"202611"_s, u"202612"_s});
    addRecords(tf, {{.month = u"202611"_s, .name = u"a"_s, .fields = {{u"ZWName"_s, u"经理"_s}}},
                    {.month = u"202612"_s, .name = u"b"_s, .fields = {{u"ZWName"_s, u"出纳"_s}}},
                    {.month = u"202612"_s, .name = u"c"_s, .fields = {{u"ZWName"_s, u" "_s}}},
                    {.month = u"202612"_s, .name = u"d"_s, .fields = {{u"ZWName"_s, u""_s}}},
                    {.month = u"202611"_s, .name = u"e"_s, .fields = {{u"ZWName"_s, u"经理"_s}}}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    Commands c(session, {});

    // Untouched and cancelled: no file.
    QString first;
    {
        Driver driver([&](QDialog &d) {
            QCOMPARE(d.windowTitle(), u"常用职务字典"_s);
            first = d.findChild<QPlainTextEdit *>(u"EditZW"_s)->toPlainText();
            click(d, u"cmdCancel"_s);
        });
        c.action(u"N30"_s)->trigger();
        QCOMPARE(driver.shown, QStringList{u"TfrmZWDict"_s});
    }
    QVERIFY(first.isEmpty());
    QVERIFY(!tf.folder().exists(u"ZW.Txt"_s));

    // "自动获取" replaces the text; "保存(&S)" writes it.
    QString collected;
    {
        Driver driver([&](QDialog &d) {
            auto *edit = d.findChild<QPlainTextEdit *>(u"EditZW"_s);
            edit->setPlainText(u"旧的"_s);
            click(d, u"cmdAuto"_s);
            collected = edit->toPlainText();
            click(d, u"cmdSH"_s);
        });
        c.action(u"N30"_s)->trigger();
        QVERIFY(!driver.stayedOpen);
    }
    const QStringList titles = collected.split(u'\n');
    QCOMPARE(titles.size(), 2);
    QVERIFY(titles.contains(u"经理"_s) && titles.contains(u"出纳"_s));
    QVERIFY(tf.folder().exists(u"zw.txt"_s));

    // Opening again shows the file.
    Driver driver([&](QDialog &d) { first = d.findChild<QPlainTextEdit *>(u"EditZW"_s)->toPlainText(); });
    c.action(u"N30"_s)->trigger();
    QCOMPARE(first.split(u'\n'), titles);
    QVERIFY(messages.texts().isEmpty());
}

void TestMaintenanceDialogs::zwDictionarySaveFailureStays()
{
    TestFolder tf;
    QVERIFY(QDir().mkpath(tf.path(u"ZW.Txt"_s))); // a folder where the file should go
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    Driver driver([&](QDialog &d) {
        d.findChild<QPlainTextEdit *>(u"EditZW"_s)->setPlainText(u"经理"_s);
        click(d, u"cmdSH"_s);
    });
    QVERIFY(!quor::ShowZWDict(session, nullptr));
    QVERIFY(driver.stayedOpen);
    QCOMPARE(messages.messages(),
             QStringList{u"存储数据发生错误，确认当前系统操作员有对本软件安装路径下的写入权限！\n无法写入文件 %1：已有同名的文件夹"_s
                             .arg(tf.path(u"ZW.Txt"_s))});
}

void TestMaintenanceDialogs::aboutBox()
{
    TestFolder tf(TestFolder::FileDatabase); // the file it names
    setParameters(tf, {{u"ClientVer"_s, u"3.2.1"_s}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    session.state.brand = u"岚舟"_s;
    session.state.homePage = u"http://www.example.com/gz"_s;
    Commands c(session, {});
    Driver driver([&](QDialog &d) {
        QCOMPARE(d.windowTitle(), u"岚舟工资条制作打印软件"_s);
        QCOMPARE(d.findChild<QLabel *>(u"lblTitle"_s)->text(), u"岚舟工资条制作打印软件"_s);
        QCOMPARE(d.findChild<QLabel *>(u"lblVersion"_s)->text(), u"版本：3.2.1"_s);
        QVERIFY(d.findChild<QLabel *>(u"lblDatabase"_s)->text().endsWith(u"ZYDB.dat"_s));
        auto *link = d.findChild<QLabel *>(u"lblHomePage"_s);
        QVERIFY(link->text().contains(u"http://www.example.com/gz"_s));
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        Q_EMIT link->linkActivated(u"http://www.example.com/gz"_s);
        auto *logo = d.findChild<QLabel *>(u"Image1"_s);
        QCOMPARE(logo->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(logo, Qt::LeftButton);
        auto *ok = d.findChild<QPushButton *>(u"btnOK"_s);
        QCOMPARE(ok->text(), u"确认(&E)"_s);
        QVERIFY(ok->isDefault());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    c.action(u"N15"_s)->trigger();
    QCOMPARE(driver.shown, QStringList{u"TfrmAbout"_s});
    QVERIFY(!driver.stayedOpen);
    QCOMPARE(messages.opened(), (QStringList{u"http://www.example.com/gz"_s, u"http://www.example.com/gz"_s}));
}

// "数据库服务器" under 系统参数设置: a field left out is named, a saved server
// comes back (password masked), clearing asks and goes back to the file.
void TestMaintenanceDialogs::databaseServer()
{
    qunsetenv(quor::databaseUrlVariable);
    TestFolder tf(TestFolder::FileDatabase); // no server set yet
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    Commands c(session, {});
    Driver driver([&](QDialog &d) {
        QCOMPARE(d.windowTitle(), u"数据库服务器"_s);
        QCOMPARE(d.findChild<QLineEdit *>(u"edtPort"_s)->text(), u"5432"_s);
        QCOMPARE(d.findChild<QLineEdit *>(u"edtPassword"_s)->echoMode(), QLineEdit::Password);
        QVERIFY(d.findChild<QLabel *>(u"lblNote"_s)->text().contains(u"ZYDB.dat"_s));
        type(d, u"edtHost"_s, u"db.office"_s);
        type(d, u"edtUser"_s, u"clerk"_s);
        type(d, u"edtPassword"_s, u"s3cret"_s);
        click(d, u"btnTest"_s);
        click(d, u"btnSave"_s);
        QVERIFY(d.isVisible()); // the database was left out
        type(d, u"edtDatabase"_s, u"payroll"_s);
        click(d, u"btnSave"_s);
    });
    c.action(u"mnuDBServer"_s)->trigger();
    QCOMPARE(driver.shown, QStringList{u"TfrmDBServer"_s});
    QVERIFY(!driver.stayedOpen);
    QCOMPARE(messages.messages().value(0), u"请输入数据库名。"_s);
    QCOMPARE(messages.messages().value(1), u"请输入数据库名。"_s);
    QVERIFY(messages.messages().value(2).contains(u"请重新启动程序"_s));
    QCOMPARE(quor::configuredDatabase(tf.folder()).server,
             quor::DatabaseUrl::parse(u"postgresql://clerk:s3cret@db.office/payroll"_s));

    messages.entries.clear();
    messages.yesNo = {false, true};
    Driver again([&](QDialog &d) {
        QCOMPARE(d.findChild<QLineEdit *>(u"edtHost"_s)->text(), u"db.office"_s);
        QCOMPARE(d.findChild<QLineEdit *>(u"edtPassword"_s)->text(), u"s3cret"_s);
        click(d, u"btnClear"_s); // No: nothing changes
        QVERIFY(d.isVisible());
        click(d, u"btnClear"_s);
    });
    c.action(u"mnuDBServer"_s)->trigger();
    QVERIFY(!again.stayedOpen);
    QVERIFY(!quor::configuredDatabase(tf.folder()).usesServer());

    qputenv(quor::databaseUrlVariable, "postgresql://x@envhost/db2");
    Driver fromEnvironment([&](QDialog &d) {
        QVERIFY(d.findChild<QLabel *>(u"lblNote"_s)->text().contains(u"环境变量 QUOR_DATABASE"_s));
    });
    c.action(u"mnuDBServer"_s)->trigger();
    qunsetenv(quor::databaseUrlVariable);
    QVERIFY(fromEnvironment.stayedOpen);
}

void TestMaintenanceDialogs::rebuildControls()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TfrmReBulid dialog(session);
    QCOMPARE(dialog.windowTitle(), u"系统重建"_s);
    QCOMPARE(dialog.findChild<QGroupBox *>(u"gbWarning"_s)->title(), u"警告！！！"_s);
    auto *warning = dialog.findChild<QPlainTextEdit *>(u"memWarning"_s);
    QVERIFY(warning->isReadOnly());
    QCOMPARE(warning->toPlainText().split(u'\n'), quor::rebuildWarningLines());
    auto *tick = dialog.findChild<QCheckBox *>(u"chkBusiness"_s);
    QCOMPARE(tick->text(), u"清除业务数据"_s);
    QVERIFY(!tick->isChecked());
    QCOMPARE(dialog.findChild<QPushButton *>(u"cmdSH"_s)->text(), u"系统重建"_s);
    QCOMPARE(dialog.findChild<QPushButton *>(u"cmdCancel"_s)->text(), u"取消(&X)"_s);
}

void TestMaintenanceDialogs::rebuild_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("ends");
    const QString nothing = u"至少需要选择一项清除项目！"_s;
    const QString confirm = u"系统重建将清除所有数据，请确认您已经备份了数据库，是否继续？"_s;
    QTest::newRow("not ticked") << false << QList<bool>{} << QStringList{nothing} << false;
    QTest::newRow("ticked, declined") << true << QList<bool>{false} << QStringList{confirm} << false;
    QTest::newRow("ticked, confirmed") << true << QList<bool>{true} << QStringList{confirm, u"系统重建完成！"_s}
                                       << true;
}

void TestMaintenanceDialogs::rebuild()
{
    QFETCH(bool, tick);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, texts);
    QFETCH(bool, ends);
    TestFolder tf;
    addMonth(tf, u"202611"_s);
    addRecord(tf, {.month = u"202611"_s, .name = u"张三"_s});
    addSlipSend(tf, u"202611"_s, 1, true);
    QVERIFY(tf.write(u"DB/ContractFile/sub/a.doc"_s, "x"));
    FakeMessages messages;
    messages.yesNo = answers;
    quor::Session session(tf.folder(), messages);
    Commands c(session, {});
    QSignalSpy endSpy(&c.commands, &quor::MaintenanceCommands::programMustEnd);
    QSignalSpy monthsSpy(&c.commands, &quor::MaintenanceCommands::monthsChanged);
    Driver driver([&](QDialog &d) {
        d.findChild<QCheckBox *>(u"chkBusiness"_s)->setChecked(tick);
        click(d, u"cmdSH"_s);
    });
    c.action(u"N2"_s)->trigger();
    QCOMPARE(driver.shown, QStringList{u"TfrmReBulid"_s});
    QCOMPARE(messages.texts(), texts);
    QCOMPARE(driver.stayedOpen, !ends);
    QCOMPARE(endSpy.count(), ends ? 1 : 0);
    QCOMPARE(monthsSpy.count(), ends ? 0 : 1); // closed with Cancel: the month list is read again
    QCOMPARE(QFile::exists(tf.path(u"DB/ContractFile/sub/a.doc"_s)), !ends);
    QVERIFY(QDir(tf.path(u"DB/ContractFile/sub"_s)).exists());
    // Clearing takes the months, their records and the log of mailed slips together.
    FakeMessages after;
    quor::Session reopened(tf.folder(), after);
    for (const QString &table : {u"TGZ"_s, u"TGZMonth"_s, u"TSlipSend"_s})
        QCOMPARE(reopened.dm.GetDataBySQL(u"select count(*) from "_s + table).value, ends ? u"0"_s : u"1"_s);
}

void TestMaintenanceDialogs::rebuildAsksPassword()
{
    TestFolder tf;
    FakeMessages messages;
    messages.passwords = {u"SECRET"_s};
    quor::Session session(tf.folder(), messages);
    session.state.logPass = u"secret"_s;
    Commands c(session, {});
    Driver driver([](QDialog &) {});
    c.action(u"N2"_s)->trigger();
    QVERIFY(driver.shown.isEmpty());
    QCOMPARE(messages.texts(), (QStringList{u"请输入登陆/管理密码："_s, u"密码错误！"_s}));
    QCOMPARE(messages.entries.first().caption, u"请输入登陆/管理密码："_s);
}

void TestMaintenanceDialogs::monthCopyOntoItself()
{
    TestFolder tf;
    addMonth(tf, u"202611"_s);
    addRecord(tf, {.month = u"202611"_s, .name = u"张三"_s, .gz = {10}, .yfTotal = 10, .fields = {{u"ZWName"_s, u""_s}}});
    addItems(tf, {{.month = u"202611"_s, .field = u"GZ1"_s, .name = u"本月基本"_s, .formula = u" "_s}});
    FakeMessages messages;
    messages.yesNo = {true, false};
    quor::Session session(tf.folder(), messages);
    quor::WageListView view;
    view.month = u"202611"_s;
    view.records.append(quor::WageRecord{});
    Commands c(session, view);
    QSignalSpy copied(&c.commands, &quor::MaintenanceCommands::monthCopied);
    Driver driver([](QDialog &d) {
        auto *grid = d.findChild<QTableWidget *>(u"DBGridEh1"_s);
        QCOMPARE(grid->item(0, 0)->text(), u"202611"_s);
        grid->setCurrentCell(0, 0);
        click(d, u"cmdSelect"_s);
    });
    c.action(u"Button9"_s)->trigger();
    QCOMPARE(messages.texts(),
             (QStringList{u"月度数据复制应针对新的月度！您确认继续复制吗？\r选定月度下已经有数据，可能会造成数据重复！"_s,
                          u"月度[202611]的数据已复制到月度[202611]，复制来的计算项目、个人所得税和合计还是月度[202611]的。"
                          "\r是否现在重新计算以下月度的工资：\r202611\r选择“否”，这些月度标记为“需重新计算”，打印、发送前会提示。"_s}));
    QCOMPARE(copied.count(), 1);
    // Not recomputed: the month says so.
    QCOMPARE(session.dm.GetDataBySQL(u"select CXJSStu from TGZMonth where GZMonth='202611'"_s).value, u"1"_s);
    QCOMPARE(session.dm.GetDataBySQL(u"select count(*) from TGZ where GZMonth='202611' and EmpName='张三'"_s).value, u"2"_s);
    // The copy carries a blank job title as one blank; the item set stays the month's own.
    QCOMPARE(session.dm.GetDataBySQL(u"select count(*) from TGZ where ZWName=' '"_s).value, u"1"_s);
    QCOMPARE(session.dm.GetDataBySQL(u"select GZName from TGZSet where GZMonth='202611' and GZField1='GZ1'"_s).value,
             u"本月基本"_s);
}

void TestMaintenanceDialogs::employeeCopy_data()
{
    QTest::addColumn<std::optional<QString>>("typed");
    QTest::addColumn<QString>("month");     // where the copy lands; empty when none
    QTest::addColumn<QString>("message");
    QTest::newRow("into another month") << std::optional<QString>(u"202612"_s) << u"202612"_s << QString();
    QTest::newRow("own month typed") << std::optional<QString>(u"202611"_s) << u"202611"_s << QString();
    // 取消 once wrote a duplicate into the record's own month.
    QTest::newRow("prompt cancelled: nothing copied") << std::optional<QString>() << QString() << QString();
    QTest::newRow("missing month") << std::optional<QString>(u"209901"_s) << QString() << u"您输入的新月度不存在!"_s;
}

void TestMaintenanceDialogs::employeeCopy()
{
    QFETCH(std::optional<QString>, typed);
    QFETCH(QString, month);
    QFETCH(QString, message);
    TestFolder tf;
    addMonths(tf, {u"202611"_s, u"202612"_s});
    addRecords(tf, {{.month = u"202611"_s, .name = u"甲"_s, .gz = {1}, .fields = {{u"ZWName"_s, u""_s}}},
                    {.month = u"202611"_s, .name = u"乙"_s, .gz = {2}, .fields = {{u"ZWName"_s, u""_s}}}});
    FakeMessages messages;
    messages.yesNo = {true};
    messages.inputs = {typed};
    quor::Session session(tf.folder(), messages);
    quor::WageListView view;
    view.month = u"202611"_s;
    for (int id : {1, 2}) {
        quor::WageRecord record;
        record.id = id;
        record.month = u"202611"_s;
        view.records.append(record);
    }
    view.currentRow = 1; // 乙, also with both rows selected
    view.selectedRows = {0, 1};
    Commands c(session, view);
    QSignalSpy copied(&c.commands, &quor::MaintenanceCommands::employeeCopied);
    c.action(u"Button10"_s)->trigger();
    QCOMPARE(messages.entries.at(0).text, u"您确认复制选定的工资记录为新记录吗？"_s);
    QCOMPARE(messages.entries.at(1).caption, u"请输入新的月度"_s);
    QCOMPARE(messages.entries.at(1).text, u"请输入新的月度:"_s);
    QCOMPARE(messages.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(copied.count(), month.isEmpty() ? 0 : 1);
    QCOMPARE(session.dm.GetDataBySQL(u"select count(*) from TGZ"_s).value, month.isEmpty() ? u"2"_s : u"3"_s);
    if (!month.isEmpty()) {
        QCOMPARE(session.dm.GetDataBySQL(u"select GZMonth from TGZ where ID=3"_s).value, month);
        QCOMPARE(session.dm.GetDataBySQL(u"select EmpName from TGZ where ID=3"_s).value, u"乙"_s);
        QCOMPARE(session.dm.GetDataBySQL(u"select ZWName from TGZ where ID=3"_s).value, QString()); // unchanged, empty
    }
}

void TestMaintenanceDialogs::skinChoiceAppliesAtOnce()
{
    TestFolder tf;
    QVERIFY(QDir().mkpath(tf.path(u"RPT"_s)));
    for (int n = 1; n <= 5; ++n) {
        const QString name = u"Skin"_s + QString::number(n) + u".skn"_s;
        QVERIFY(QFile::copy(QStringLiteral(QUOR_RPT_DIR) + u'/' + name, tf.path(u"RPT/"_s + name)));
    }
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    Commands c(session, {});
    c.action(u"N32_2"_s)->trigger();
    QFile chosen(QStringLiteral(QUOR_RPT_DIR) + u"/Skin2.skn"_s);
    QVERIFY(chosen.open(QIODevice::ReadOnly));
    QFile active(tf.path(u"RPT/Skin.Skn"_s));
    QVERIFY(active.open(QIODevice::ReadOnly));
    const QByteArray sheet = chosen.readAll();
    QCOMPARE(active.readAll(), sheet);
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(sheet));
    QCOMPARE(messages.messages(), QStringList{u"部分色彩重新启动本软件后生效！"_s});
    qApp->setStyleSheet(QString());

    // A missing skin file.
    QVERIFY(QFile::remove(tf.path(u"RPT/Skin4.skn"_s)));
    messages.clear();
    c.action(u"N32_4"_s)->trigger();
    QCOMPARE(messages.messages(), QStringList{u"复制文件发生错误！"_s});
    QVERIFY(qApp->styleSheet().isEmpty());
}

void TestMaintenanceDialogs::updater_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("runs");
    QTest::newRow("Nobrun.exe") << u"Nobrun.exe"_s << true;
    QTest::newRow("Nobrun") << u"Nobrun"_s << true;
    QTest::newRow("none") << QString() << false;
}

void TestMaintenanceDialogs::updater()
{
    QFETCH(QString, name);
    QFETCH(bool, runs);
    TestFolder tf;
    const QString marker = tf.path(u"started.txt"_s);
    if (!name.isEmpty()) {
        QVERIFY(tf.write(name, "#!/bin/sh\ntouch \"$(dirname \"$0\")/started.txt\"\n"));
        QFile::setPermissions(tf.path(name), QFile::permissions(tf.path(name)) | QFile::ExeOwner);
    }
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    Commands c(session, {});
    QCOMPARE(quor::updaterProgram(session.folder).has_value(), runs);
    c.action(u"ToolButton11"_s)->trigger();
    if (runs)
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 5000);
    else
        QVERIFY(!QFile::exists(marker));
    QVERIFY(messages.texts().isEmpty());
}

QTEST_MAIN(TestMaintenanceDialogs)
#include "tst_maintenancedialogs.moc"
