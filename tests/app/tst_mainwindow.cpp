/*
 * Qt Test cases that drive the payroll main window through a MainWindowProgram fixture built on a
 * temporary TestFolder, with fake messages standing in for prompts and dialogs. Each test first
 * prepares the folder with parameters, months, records and marker files such as NotFirst.txt or
 * AutoBakPath.txt, then constructs a Program, which builds the session and window before login. It
 * then calls FormActivate, shows the window or triggers an action, and checks titles, models,
 * combo items, timers, files and the message texts the fake recorded. Scripted answers such as
 * passwords, yesNo, folders and files must be set on p.messages before the step that consumes
 * them. Any help window a test opens is closed again by helpWindowShown, so it does not leak into
 * later tests.
 */
#include "app/ui/frmmaingzt.h"
#include "app/ui/helpwindow.h"
#include "data/recordlistmodel.h"

#include "common/ui/dialogrunner.h"
#include "common/gbk.h"
#include "data/maintenance.h"
#include "data/monthkey.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/mainwindowprogram.h"
#include "support/testfolder.h"

#include <QDir>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The only message expected while NotFirst.txt does not yet exist; firstAndSecondRun compares the
// whole message list against it.
const QString kFirstRunText = u"您是首次运行本软件，点击确认按钮然后查看软件使用说明！"_s;

// A program started on a test folder; the tests activate the window themselves.
struct Program : MainWindowProgram
{
    // BeforeLogin is forwarded to the fixture, so each test can script p.messages answers before
    // it calls FormActivate or show.
    explicit Program(TestFolder &tf)
        : MainWindowProgram(tf, BeforeLogin)
    {
    }
};

// Whether the help window is open; closes it, so the next test starts without.
bool helpWindowShown()
{
    // Walks every top-level widget instead of stopping at the first match, so a second visible
    // help window is closed as well; the result is true if at least one was visible.
    bool shown = false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<quor::HelpWindow *>(widget) && widget->isVisible()) {
            shown = true;
            widget->close();
        }
    }
    return shown;
}

} // namespace

// Each private slot is one test case; Qt Test calls a slot ending in _data first, to supply the
// rows for the test of the same name.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleWithoutIisIni();
    void brandingFromGbkIni();
    void login_data();
    void login();
    void firstAndSecondRun();
    void monthListNewestFirst();
    void emptyMonthList();
    void filterListsCoverAllMonths();
    void paintsBeforeTheMonthIsRead();
    void startsWithoutDatabase();
    void parametersWithNulls_data();
    void parametersWithNulls();
    void completesItemSetsAtStart();
    void toolbarCommands();
    void toolbarIconsOfOneSize();
    void recordBoxCommands();
    void helpCommandOpensGuide();
    void closeCommandClosesWindow();
    void taxThresholdTakesEffectAtOnce();
    void closeCommandOffersBackup_data();
    void closeCommandOffersBackup();
    void timerAsksForBackupFolder();
    void restoreEndsProgram();
};

void TestMainWindow::titleWithoutIisIni()
{
    // With no iis.ini, the brand falls back to the built-in value; the home page and company name
    // are only required to be non-empty, and no message may be shown.
    TestFolder tf;
    Program p(tf);
    // The title names the database in use.
    QCOMPARE(p.window->windowTitle(),
             u"岚舟工资条制作打印软件 - "_s + QDir::toNativeSeparators(tf.path(quor::TDM::databaseFile())));
    QCOMPARE(p.session->state.brand, u"岚舟"_s);
    QVERIFY(!p.session->state.homePage.isEmpty());
    QVERIFY(!p.session->state.brandEntName.isEmpty());
    QVERIFY(p.messages.entries.isEmpty());
}

void TestMainWindow::brandingFromGbkIni()
{
    // The ini is GBK-encoded with CRLF line endings in a [Last] section; Brand feeds the window
    // title, while EntName and HomePage land in the session state.
    TestFolder tf;
    QVERIFY(tf.write(u"iis.ini"_s, quor::encodeGbk(u"[Last]\r\nEntName=云帆科技\r\nHomePage=http://yf.example.com\r\n"
                                                    "Brand=云帆\r\n"_s)));
    Program p(tf);
    QVERIFY(p.window->windowTitle().startsWith(u"云帆工资条制作打印软件 - "_s));
    QCOMPARE(p.session->state.brandEntName, u"云帆科技"_s);
    QCOMPARE(p.session->state.homePage, u"http://yf.example.com"_s);
}

void TestMainWindow::login_data()
{
    // stored is the LogPass parameter, typed is the reply fed to the password prompt, prompted
    // says whether the prompt must appear, and ends says whether the program must quit.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("prompted");
    QTest::addColumn<bool>("ends");

    QTest::newRow("initial 746 asks nothing") << u"746"_s << QString() << false << false;
    QTest::newRow("empty asks nothing") << QString() << QString() << false << false;
    QTest::newRow("right password") << u"Secret"_s << u"Secret"_s << true << false;
    QTest::newRow("other letter case fails") << u"Secret"_s << u"secret"_s << true << true;
    // A null QString stands for the user cancelling the prompt.
    QTest::newRow("cancelled prompt fails") << u"Secret"_s << QString() << true << true;
    // The comparison is exact: no trimming and case-sensitive, so an extra trailing space is
    // rejected.
    QTest::newRow("trailing blank counts") << u"Secret"_s << u"Secret "_s << true << true;
}

void TestMainWindow::login()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, prompted);
    QFETCH(bool, ends);

    TestFolder tf;
    // A month and NotFirst.txt are added so that neither the first-run text nor an empty list adds
    // messages; the password exchange is then the only thing recorded.
    setParameters(tf, {{u"LogPass"_s, stored}});
    addMonth(tf, u"202401"_s);
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    Program p(tf);
    // A single scripted reply, which the password prompt consumes.
    p.messages.passwords = {typed};
    // The spy is attached before show, so an emission during activation is counted.
    QSignalSpy ended(p.window.get(), &quor::TfrmMainGZT::programEnded);
    p.window->show();
    QVERIFY(p.window->firstActivationPending());

    p.window->FormActivate();
    p.window->FormActivate(); // only the first activation counts
    QVERIFY(!p.window->firstActivationPending());

    QStringList expected;
    if (prompted)
        expected << u"请输入登陆密码："_s;
    if (ends)
        expected << u"密码错误！"_s;
    // A failed login yields the prompt then the error text, one programEnded signal, a closed
    // database, a hidden window, closed records and a stopped backup timer; success yields the
    // opposite for each of these.
    QCOMPARE(p.messages.texts(), expected);
    if (prompted)
        QCOMPARE(p.messages.entries.first().caption, u"请输入登陆密码："_s);
    QCOMPARE(ended.count(), ends ? 1 : 0);
    QCOMPARE(p.session->dm.isOpen(), !ends);
    QCOMPARE(p.window->isVisible(), !ends);
    QCOMPARE(p.window->recordsOpen(), !ends);
    QCOMPARE(p.window->backupTimer()->isActive(), !ends);
}

void TestMainWindow::firstAndSecondRun()
{
    TestFolder tf;
    {
        // The two Programs share one folder in turn: this scope destroys the first before the
        // second is built, so the second sees the NotFirst.txt written by the first.
        Program first(tf);
        first.window->FormActivate();
        QCOMPARE(first.messages.texts(), QStringList{kFirstRunText});
        QVERIFY(helpWindowShown()); // the help opens inside the program, no browser needed
        QVERIFY(QFileInfo::exists(tf.path(u"NotFirst.txt"_s)));
        QVERIFY(!first.window->backupTimer()->isActive()); // no backup check on the very first run
    }
    {
        Program second(tf);
        second.window->FormActivate();
        QVERIFY(second.messages.entries.isEmpty());
        QTimer *timer = second.window->backupTimer();
        QVERIFY(timer->isActive());
        QVERIFY(timer->isSingleShot());
        // The backup check is a single-shot timer of 1000 ms; the QTRY waits up to 3000 ms for it
        // to fire once and go inactive.
        QCOMPARE(timer->interval(), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 3000); // fires once
    }
}

void TestMainWindow::monthListNewestFirst()
{
    TestFolder tf;
    // Months are added in the order 202410, 202412, 202411, so the grid puts 202411 at row 0 with
    // 编号 1, then 202412 with 2, then 202410 with 3.
    addMonths(tf, {u"202410"_s, u"202412"_s, u"202411"_s});
    addRecords(tf, {{.month = u"202411"_s, .depart = u"生产部"_s, .name = u"张三"_s},
                    {.month = u"202410"_s, .depart = u"财务部"_s, .name = u"李四"_s}});
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    Program p(tf);
    QCOMPARE(p.find<QGroupBox>(u"gbDetail"_s)->title(), u"月度[XXXX]工资发放明细表"_s); // nothing before the login
    p.window->FormActivate();
    auto *grid = p.find<QTableView>(u"DBGridEh1"_s);
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"编号"_s);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), u"发放月度"_s);
    const QStringList keys = {u"202411"_s, u"202412"_s, u"202410"_s}; // creation order, newest first
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model->index(row, 0).data().toInt(), row + 1);
        QCOMPARE(model->index(row, 1).data().toString(), keys.at(row));
    }
    // After activation the first row is current, so the group title carries 202411.
    QCOMPARE(p.window->selectedMonth(), u"202411"_s);
    QCOMPARE(p.find<QGroupBox>(u"gbDetail"_s)->title(), u"月度[202411]工资发放明细表"_s);

    // Choosing another month shows its key.
    grid->setCurrentIndex(model->index(2, 1));
    // Making row 2 current selects 202410; the employee combo then holds only 李四, the single
    // record of that month.
    QCOMPARE(p.window->selectedMonth(), u"202410"_s);
    QCOMPARE(p.find<QGroupBox>(u"gbDetail"_s)->title(), u"月度[202410]工资发放明细表"_s);
    QCOMPARE(p.comboItems(u"cmbEmpName"_s), QStringList{u"李四"_s});
}

void TestMainWindow::emptyMonthList()
{
    // On an empty database no month is current, the key is empty and the title keeps the XXXX
    // placeholder.
    TestFolder tf;
    Program p(tf);
    QVERIFY(!p.window->hasMonth());
    QCOMPARE(p.window->selectedMonth(), QString());
    QCOMPARE(p.find<QGroupBox>(u"gbDetail"_s)->title(), u"月度[XXXX]工资发放明细表"_s);
}

void TestMainWindow::filterListsCoverAllMonths()
{
    TestFolder tf;
    addMonths(tf, {u"202401"_s, u"202402"_s});
    // Department B部 appears twice, 丁 has an empty department and the last 甲 has none; the
    // department combo must end up as just A部 and B部, and the four distinct names 乙, 甲, 丙 and 丁
    // make the name count 4.
    addRecords(tf, {{.month = u"202401"_s, .depart = u"B部"_s, .name = u"乙"_s},
                    {.month = u"202401"_s, .depart = u"A部"_s, .name = u"甲"_s},
                    {.month = u"202402"_s, .depart = u"B部"_s, .name = u"丙"_s},
                    {.month = u"202402"_s, .depart = u""_s, .name = u"丁"_s},
                    {.month = u"202402"_s, .name = u"甲"_s}});
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    Program p(tf);
    // The newest month, 202402, is already current at construction, before any activation.
    QCOMPARE(p.window->selectedMonth(), u"202402"_s);
    // Read with the month at the first activation, not before the window shows.
    QCOMPARE(p.comboItems(u"cmbDepart"_s), QStringList());
    p.window->FormActivate();
    QCOMPARE(p.comboItems(u"cmbDepart"_s), (QStringList{u"A部"_s, u"B部"_s}));
    // Filled over all months after the newest month was loaded.
    QCOMPARE(p.comboItems(u"cmbEmpName"_s).size(), 4);
    // No record sets an employee code, so the code combo stays empty.
    QCOMPARE(p.comboItems(u"cmbEmpCode"_s), QStringList());
    // None of the three combos preselects an entry.
    for (const QString &name : {u"cmbDepart"_s, u"cmbEmpName"_s, u"cmbEmpCode"_s})
        QCOMPARE(p.find<QComboBox>(name)->currentText(), QString());
}

namespace {

// The rows the list had when its area was first painted.
class FirstPaint final : public QObject
{
public:
    // The filter goes on the viewport because a QTableView paints its cells there, not on the view
    // widget itself.
    explicit FirstPaint(QTableView *list)
        : m_list(list)
    {
        list->viewport()->installEventFilter(this);
    }
    // -1 means not yet painted; the first Paint event stores the model's row count, and the rows <
    // 0 check ignores every later paint.
    int rows = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && rows < 0)
            rows = m_list->model()->rowCount();
        // Returning false lets the paint go ahead as normal.
        return false;
    }

private:
    QTableView *m_list;
};

} // namespace

// A large month must not keep the window black: it shows first, with the
// list empty, and the list fills right after.
void TestMainWindow::paintsBeforeTheMonthIsRead()
{
    TestFolder tf;
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    addMonth(tf, u"202401"_s);
    // 1234567.5 is the widest amount; the width check later needs its column to fit it shown with
    // two decimals as 1234567.50.
    addRecords(tf, {{.month = u"202401"_s, .depart = u"A部"_s, .name = u"甲"_s, .gz = {1234567.5}},
                    {.month = u"202401"_s, .depart = u"A部"_s, .name = u"乙"_s, .gz = {2}},
                    {.month = u"202401"_s, .depart = u"B部"_s, .name = u"丙"_s, .gz = {3}}});
    Program p(tf);
    auto *list = p.find<QTableView>(u"DBGridEh2"_s);
    FirstPaint watch(list);
    // Read once: the window's activation before the load must not read the month as well.
    int reads = 0;
    quor::RecordListModel *records = p.window->records();
    // Adds 1 only for resets that leave rows, so a reset to an empty model does not count as a
    // read.
    QObject::connect(records, &QAbstractItemModel::modelReset, records, [&] { reads += records->rowCount() > 0; });
    p.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    // Waits until the three rows arrive; watch.rows being 0 proves the list was painted while
    // still empty, before the month was read.
    QTRY_COMPARE(list->model()->rowCount(), 3);
    QCOMPARE(watch.rows, 0);
    // Leaves 100 ms for any second, late read to happen before asserting there was exactly one.
    QTest::qWait(100);
    QCOMPARE(reads, 1);
    QVERIFY(p.find<QGroupBox>(u"gbDetail"_s)->title().contains(u"202401"_s));
    QTRY_COMPARE(p.comboItems(u"cmbDepart"_s), (QStringList{u"A部"_s, u"B部"_s}));
    // The widest amount of the sampled rows fits its column.
    const int width = list->horizontalHeader()->sectionSize(quor::RecordListModel::ColGZ1);
    QVERIFY(width >= list->fontMetrics().horizontalAdvance(u"1234567.50"_s));
    QVERIFY(p.messages.texts().isEmpty());
}

void TestMainWindow::startsWithoutDatabase()
{
    // Without a database the constructor shows one installation message, yet the window still
    // builds with the default brand, no month and decimals off; activation adds no further message
    // and creates no database file.
    TestFolder tf(TestFolder::WithoutDatabase);
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    Program p(tf);
    QCOMPARE(p.messages.texts(),
             QStringList{u"请确认您的程序是否安装正确，或者没有安装MDAC数据访问组件！"_s});
    QVERIFY(p.window->windowTitle().startsWith(u"岚舟工资条制作打印软件 - "_s));
    QVERIFY(!p.window->hasMonth());
    QVERIFY(!p.window->records()->showDecimals());
    p.window->FormActivate();
    QCOMPARE(p.messages.entries.size(), 1);
    QVERIFY(!QFileInfo::exists(tf.databasePath()));
}

void TestMainWindow::parametersWithNulls_data()
{
    // Each row's map is written to TPara; format is only compared with 0.00 to decide whether
    // showDecimals is expected.
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("format");
    QVariantMap nulls;
    for (const QString &name : {u"EntName"_s, u"LogPass"_s, u"GSLimit"_s, u"PrintDays"_s, u"ShowFloat"_s, u"ShowXH"_s,
                                u"TopPos"_s, u"JJUnit"_s, u"PageWidth"_s})
        nulls.insert(name, QVariant());
    // Every listed parameter is stored as a null QVariant; startup must then use whole units and
    // show no message.
    QTest::newRow("all null") << nulls << u"0"_s;
    QTest::newRow("decimals") << QVariantMap{{u"ShowFloat"_s, 1}} << u"0.00"_s;
    QTest::newRow("whole units") << QVariantMap{{u"ShowFloat"_s, 0}} << u"0"_s;
}

void TestMainWindow::parametersWithNulls()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, format);
    TestFolder tf;
    setParameters(tf, parameters);
    Program p(tf);
    QCOMPARE(p.window->records()->showDecimals(), format == u"0.00"_s);
    QVERIFY(p.messages.entries.isEmpty());
}

void TestMainWindow::completesItemSetsAtStart()
{
    TestFolder tf;
    // KK15 and GZ30 are removed from the BASE item set beforehand; startup must bring the set back
    // to 45 rows.
    removeItems(tf, quor::baseMonthKey(), {u"KK15"_s, u"GZ30"_s});
    Program p(tf);
    QCOMPARE(p.session->dm.GetDataBySQL(u"select Count(*) from TGZSet where GZMonth='BASE'"_s).value, u"45"_s);
}

void TestMainWindow::toolbarCommands()
{
    TestFolder tf;
    Program p(tf);
    auto *toolBar = p.find<QToolBar>(u"ToolBar1"_s);
    QStringList captions;
    // Only actions backed by a QToolButton are collected, which skips separators and other widgets
    // and keeps toolbar order.
    for (QAction *action : toolBar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            captions.append(button->text());
    }
    QCOMPARE(captions, (QStringList{u"工资编辑与打印"_s, u"工资统计"_s, u"工资项目参数设置"_s, u"系统参数设置"_s,
                                    u"发送Excel"_s, u"从Excel导入"_s, u"数据库维护"_s, u"在线升级"_s, u"帮助"_s,
                                    u"关闭"_s}));

    const auto menuTexts = [&](const QString &button) {
        QStringList texts;
        for (QAction *a : p.find<QToolButton>(button)->menu()->actions())
            texts.append(a->text());
        return texts;
    };
    QCOMPARE(menuTexts(u"tbEditPrint"_s),
             (QStringList{u"打印明细表"_s, u"打印工资条"_s, u"POS工资条"_s, QString(), u"重新计算本月工资"_s}));
    QCOMPARE(menuTexts(u"ToolButton1"_s),
             (QStringList{u"基本参数设置"_s, u"设置登陆密码"_s, u"职务字典"_s, u"个人所得税规则"_s,
                          u"专项附加扣除"_s, u"数据库服务器"_s}));
    QCOMPARE(menuTexts(u"tbExcel"_s), (QStringList{u"发送Excel2010以下版本(快速)"_s, u"发送Excel （较慢）"_s,
                                                   QString(), u"导出个税扣缴申报表"_s}));
    QCOMPARE(menuTexts(u"TBDatabase"_s), (QStringList{u"数据库备份"_s, u"数据库还原"_s, u"数据清除"_s}));
    QCOMPARE(menuTexts(u"TBHelp"_s), (QStringList{u"使用帮助"_s, u"界面风格"_s, u"关于.."_s}));
    QStringList skins;
    for (QAction *a : p.find<QMenu>(u"mnuSkin"_s)->actions())
        skins.append(a->text());
    QCOMPARE(skins, (QStringList{u"沙漠"_s, u"夜色"_s, u"蓝天"_s, u"绿草"_s, u"柔和旧苹果界面"_s}));

    // What works is enabled; the rest is shown but disabled.
    for (const QString &name : {u"ToolButton1"_s, u"ToolButton2"_s, u"ToolButton11"_s, u"TBHelp"_s, u"TBDatabase"_s})
        QVERIFY2(p.find<QToolButton>(name)->isEnabled(), qPrintable(name));
    // These menu actions are looked up by object name and must all be enabled.
    for (const QString &name : {u"N13"_s, u"N15"_s, u"N26"_s, u"N28"_s, u"N30"_s, u"MenuItem1"_s, u"MenuItem2"_s,
                                u"N2"_s, u"N32_1"_s, u"N32_5"_s, u"Button9"_s, u"Button10"_s})
        QVERIFY2(p.find<QAction>(name)->isEnabled(), qPrintable(name));
    QVERIFY(p.find<QMenu>(u"mnuSkin"_s)->menuAction()->isEnabled());
    QVERIFY(p.find<QToolButton>(u"tbStatistics"_s)->isEnabled());
}

void TestMainWindow::toolbarIconsOfOneSize()
{
    TestFolder tf;
    Program p(tf);
    p.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    auto *toolBar = p.find<QToolBar>(u"ToolBar1"_s);
    // Every icon must come out at exactly the toolbar's icon size, and its opaque pixels must span
    // at least three quarters of it each way; for a 32 by 32 size that is 32 * 3 / 4 = 24 pixels
    // in integer math.
    const QSize size = toolBar->iconSize();
    QList<QToolButton *> buttons;
    for (QAction *action : toolBar->actions()) {
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(action)))
            buttons.append(button);
    }
    QCOMPARE(buttons.size(), 10);
    for (QToolButton *button : std::as_const(buttons)) {
        const QString name = button->objectName();
        QCOMPARE(button->icon().actualSize(size), size);
        // The drawing fills its square as the others do, so every caption sits on one line.
        const QImage image = button->icon().pixmap(size).toImage();
        // Starts as a null rect; uniting a null rect with a pixel rect yields that pixel rect, so
        // the bounding box grows from the first opaque pixel.
        QRect drawn;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    drawn |= QRect(x, y, 1, 1);
            }
        }
        QVERIFY2(drawn.height() >= size.height() * 3 / 4, qPrintable(name));
        QVERIFY2(drawn.width() >= size.width() * 3 / 4, qPrintable(name));
        // All ten buttons must share the first button's y position and height.
        QCOMPARE(button->y(), buttons.first()->y());
        QCOMPARE(button->height(), buttons.first()->height());
    }
}

void TestMainWindow::recordBoxCommands()
{
    TestFolder tf;
    Program p(tf);
    QCOMPARE(p.find<QGroupBox>(u"gbMonth"_s)->title(), u"工资发放月度"_s);
    const QList<std::pair<QString, QString>> buttons = {
        {u"Button1"_s, u"增加月度"_s}, {u"Button2"_s, u"修改"_s}, {u"Button3"_s, u"删除"_s},
        {u"Button15"_s, u"清除条件"_s}, {u"Button4"_s, u"增加明细"_s}, {u"Button5"_s, u"修改明细"_s},
        {u"Button6"_s, u"删除明细"_s}, {u"btnRecalcMonth"_s, u"重新计算本月工资"_s}, {u"btnRefresh"_s, u"刷新"_s}, {u"btnPrintList"_s, u"打印明细表"_s}, {u"btnPrintBill"_s, u"打印工资条"_s},
        {u"btnPosBill"_s, u"POS工资条"_s}, {u"Button9"_s, u"月度数据复制"_s}, {u"Button10"_s, u"职员数据复制"_s},
        {u"btnEMail"_s, u"生成电子工资条并EMail"_s}};
    // QVERIFY2 runs before the dereference, so a missing button fails with its object name instead
    // of crashing.
    for (const auto &[name, text] : buttons) {
        auto *button = p.find<QPushButton>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), text);
    }
    QStringList bill;
    for (QAction *a : p.find<QPushButton>(u"btnPrintBill"_s)->menu()->actions())
        bill.append(a->isSeparator() ? u"-"_s : a->text());
    QCOMPARE(bill, (QStringList{u"工资单-全部打印"_s, u"工资单-打印选定行"_s, u"-"_s, u"工资条-全部打印"_s,
                                u"工资条-打印选定行"_s}));
    QStringList popup;
    for (QAction *a : p.find<QMenu>(u"PopupDetail"_s)->actions()) {
        if (!a->isSeparator())
            popup.append(a->text());
    }
    QCOMPARE(popup, (QStringList{u"增加明细"_s, u"修改明细"_s, u"删除明细"_s, u"刷新"_s, u"发送到&Excel"_s,
                                 u"发送到Exce&l（临时文件方式）"_s, u"批量删除-先鼠标拖选"_s,
                                 u"列表打印-打印选定行"_s, u"显示的列"_s}));
}

void TestMainWindow::helpCommandOpensGuide()
{
    TestFolder tf;
    Program p(tf);
    QCOMPARE(p.find<QAction>(u"N13"_s)->text(), u"使用帮助"_s);
    // Triggering help must open the in-program HelpWindow and must not ask the message fake to
    // open anything outside.
    p.find<QAction>(u"N13"_s)->trigger();
    QVERIFY(helpWindowShown());
    QVERIFY(p.messages.opened().isEmpty());
}

void TestMainWindow::closeCommandClosesWindow()
{
    TestFolder tf;
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    Program p(tf);
    p.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    QTest::mouseClick(p.find<QToolButton>(u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(!p.window->isVisible());
    // unscripted counts prompts that arrived without a scripted answer; closing must raise none.
    QVERIFY(p.messages.unscripted == 0);
}

void TestMainWindow::taxThresholdTakesEffectAtOnce()
{
    TestFolder tf;
    Program p(tf);
    // The default limit is 5000; the runner then answers the dialog by clearing EditGSLimit,
    // typing 3000, clicking Button2 and returning the dialog's result.
    QCOMPARE(p.session->state.gsLimit, 5000);
    quor::ScopedDialogRunner runner([](QDialog &dialog) {
        dialog.show();
        auto *edit = dialog.findChild<QLineEdit *>(u"EditGSLimit"_s);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->home(false);
        QTest::keyClicks(edit, u"3000"_s);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button2"_s), Qt::LeftButton);
        return dialog.result();
    });
    p.find<QAction>(u"mnuGSRule"_s)->trigger();
    // Both the stored TPara value and the in-memory state must read 3000 as soon as trigger
    // returns.
    QCOMPARE(p.session->dm.GetDataBySQL(u"select GSLimit from TPara"_s).value, u"3000"_s);
    QCOMPARE(p.session->state.gsLimit, 3000); // what the record editor computes with
}

void TestMainWindow::closeCommandOffersBackup_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("backup accepted") << true;
    QTest::newRow("backup declined") << false;
}

void TestMainWindow::closeCommandOffersBackup()
{
    QFETCH(bool, yes);
    TestFolder tf;
    QTemporaryDir bak;
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    // The backup folder is written with a trailing slash in UTF-8; the backup timer reads it after
    // activation, so the test waits until autoBakPath is set.
    QVERIFY(tf.write(u"AutoBakPath.txt"_s, (bak.path() + u'/').toUtf8()));
    Program p(tf);
    p.window->show();
    p.window->FormActivate();
    QTRY_VERIFY_WITH_TIMEOUT(!p.session->state.autoBakPath.isEmpty(), 3000); // the timer read the folder
    QVERIFY(p.messages.entries.isEmpty());
    // The yes/no answer is scripted only after the timer has run, so the close question is the
    // only prompt that consumes it.
    p.messages.yesNo = {yes};
    QTest::mouseClick(p.find<QToolButton>(u"ToolButton2"_s), Qt::LeftButton);
    // The archive name is the current date as yyyyMMdd followed by .GZBK inside the backup folder;
    // it must exist only when the backup was accepted.
    const QString archive = bak.path() + u'/' + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".GZBK"_s;
    QCOMPARE(p.messages.texts(), QStringList{quor::closeBackupQuestion(bak.path() + u'/', QDate::currentDate())});
    QCOMPARE(QFileInfo::exists(archive), yes);
    QVERIFY(!p.window->isVisible());
}

void TestMainWindow::timerAsksForBackupFolder()
{
    TestFolder tf;
    QTemporaryDir bak;
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    // The stored folder does not exist, so the timer asks for one; the scripted folder reply is
    // stored with a slash appended, and the folder request is the second of two recorded entries.
    QVERIFY(tf.write(u"AutoBakPath.txt"_s, "/no/such/folder/\n"));
    Program p(tf);
    p.messages.folders = {bak.path()};
    p.window->FormActivate();
    QTRY_COMPARE_WITH_TIMEOUT(p.messages.entries.size(), 2, 3000);
    QCOMPARE(p.messages.entries.at(1).text, u"选择自动备份文件保存的目标路径"_s);
    QCOMPARE(p.session->state.autoBakPath, bak.path() + u'/');
}

void TestMainWindow::restoreEndsProgram()
{
    TestFolder tf;
    QVERIFY(tf.write(u"NotFirst.txt"_s, {}));
    // The file has the .GZBK extension but holds plain text; restoring it via MenuItem2 must fail,
    // emit programEnded once, hide the window and report a message starting with the failure text.
    QVERIFY(tf.write(u"not-a-backup.GZBK"_s, "text"));
    Program p(tf);
    p.window->show();
    QSignalSpy ended(p.window.get(), &quor::TfrmMainGZT::programEnded);
    p.messages.files = {tf.path(u"not-a-backup.GZBK"_s)};
    p.find<QAction>(u"MenuItem2"_s)->trigger();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!p.window->isVisible());
    QVERIFY(p.messages.messages().first().startsWith(u"数据文件还原失败"_s));
}

// QTEST_MAIN builds the QApplication the widget tests need, and the moc include is required
// because TestMainWindow is declared with Q_OBJECT in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
