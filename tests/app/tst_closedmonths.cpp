/*
 * Drives a main window built on a test folder with May and June wages, where June is optionally
 * closed. The first test closes and reopens June with the close button and checks the icon,
 * tooltip, button text and title, the password asked on reopening, and a No. The second runs each
 * writing command against closed June and expects only the refusal, no dialog and an unchanged
 * database snapshot. The third opens a record and checks that its dialog is read-only.
 */
#include "support/builders.h"
#include "support/mainwindowprogram.h"

#include "app/monthlistmodel.h"
#include "app/ui/recordgrid.h"
#include "common/ui/dialogrunner.h"
#include "data/monthclose.h"

#include <QDialog>
#include <QGroupBox>
#include <QIcon>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using Program = MainWindowProgram;

namespace {

// The exact and only message each write into closed June must give.
const QString kRefusal = u"月度[202606]已结账，不能修改。"_s;

// May (open, 王五) and June (张三, 李四), June closed when asked.
void prepare(const TestFolder &tf, bool juneClosed)
{
    // Both months exist, and June is closed, before any record is added.
    addMonths(tf, {u"202605"_s, u"202606"_s});
    if (juneClosed)
        closeMonth(tf, u"202606"_s);
    addRecords(tf, {{.month = u"202605"_s, .depart = u"财务部"_s, .code = u"E003"_s, .name = u"王五"_s, .gz = {5000},
                     .yfTotal = 5000, .gzTotal = 5000},
                    {.month = u"202606"_s, .depart = u"财务部"_s, .code = u"E001"_s, .name = u"张三"_s, .gz = {8000},
                     .yfTotal = 8000, .gzTotal = 8000},
                    {.month = u"202606"_s, .depart = u"销售部"_s, .code = u"E002"_s, .name = u"李四"_s, .gz = {6000},
                     .yfTotal = 6000, .gzTotal = 6000}});
}

QTableView *monthGrid(const Program &p)
{
    return p.find<QTableView>(u"DBGridEh1"_s);
}

// What a write could touch.
QString snapshot(const Program &p)
{
    // Record rows, month rows with their closed state, and the count of TGZSet rows: equal
    // snapshots before and after show that none of these was written.
    return p.sql(u"select group_concat(ID || GZMonth || EmpName || GZ1 || YFTotal || GZTotal, ';') from TGZ"_s)
        + p.sql(u"select group_concat(ID || GZMonth || JZStu, ';') from TGZMonth"_s)
        + p.sql(u"select count(*) from TGZSet"_s);
}

} // namespace

class TestClosedMonths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void closeAndReopenInTheMonthBox();
    void everyWriteCommandRefused();
    void recordOpensReadOnly();
};

void TestClosedMonths::closeAndReopenInTheMonthBox()
{
    TestFolder tf;
    prepare(tf, false);
    Program p(tf);
    auto *close = p.find<QPushButton>(u"btnCloseMonth"_s);
    // Row 0 is June, the newer month, as the next check confirms.
    const QModelIndex june = monthGrid(p)->model()->index(0, quor::MonthListModel::MonthColumn);
    QCOMPARE(june.data().toString(), u"202606"_s);
    QCOMPARE(close->text(), u"结账"_s);
    QVERIFY(june.data(Qt::DecorationRole).isNull());

    // Answers Yes to the confirmation that closing asks for.
    p.messages.yesNo = {true};
    p.click(u"btnCloseMonth"_s);
    QVERIFY(p.messages.texts().constFirst().endsWith(u"是否结账？"_s));
    QVERIFY(quor::isMonthClosed(p.session->dm, u"202606"_s));
    QVERIFY(!june.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(june.data(Qt::ToolTipRole).toString(), u"已结账"_s);
    QCOMPARE(close->text(), u"取消结账"_s);
    QCOMPARE(p.title(), u"月度[202606]工资发放明细表（已结账）"_s);
    // May, selected, is open.
    monthGrid(p)->setCurrentIndex(monthGrid(p)->model()->index(1, quor::MonthListModel::MonthColumn));
    QCOMPARE(close->text(), u"结账"_s);
    QCOMPARE(p.title(), u"月度[202605]工资发放明细表"_s);
    // Back to June for the reopening steps.
    monthGrid(p)->setCurrentIndex(june);

    // Reopening asks for the login password when one is set.
    p.session->state.logPass = u"123"_s;
    p.messages.clear();
    p.messages.yesNo = {true};
    // "12" does not match "123": only the error shows and June stays closed.
    p.messages.passwords = {u"12"_s};
    p.click(u"btnCloseMonth"_s);
    QCOMPARE(p.messages.messages(), QStringList{u"密码错误！"_s});
    QVERIFY(quor::isMonthClosed(p.session->dm, u"202606"_s));
    // Answers are queued again for the second try, this time with the right password.
    p.messages.yesNo = {true};
    p.messages.passwords = {u"123"_s};
    p.click(u"btnCloseMonth"_s);
    QVERIFY(!quor::isMonthClosed(p.session->dm, u"202606"_s));
    QCOMPARE(close->text(), u"结账"_s);
    QCOMPARE(p.title(), u"月度[202606]工资发放明细表"_s);
    QVERIFY(june.data(Qt::DecorationRole).isNull());

    // A No to the question changes nothing.
    p.messages.yesNo = {false};
    p.click(u"btnCloseMonth"_s);
    QVERIFY(!quor::isMonthClosed(p.session->dm, u"202606"_s));
}

// Every command that would write into the closed month says so and asks nothing else.
void TestClosedMonths::everyWriteCommandRefused()
{
    TestFolder tf;
    prepare(tf, true);
    Program p(tf);
    bool dialogShown = false;
    // Any dialog a command opens is recorded and refused, so nothing after it can proceed.
    quor::ScopedDialogRunner runner([&dialogShown](QDialog &) {
        dialogShown = true;
        return int(QDialog::Rejected);
    });
    // Every row is selected, so the delete commands have something to act on.
    p.window->recordGrid()->view()->selectAll();
    const QString before = snapshot(p);
    const QList<std::pair<QString, std::function<void()>>> commands = {
        {u"增加明细"_s, [&] { p.click(u"Button4"_s); }},
        {u"删除明细"_s, [&] { p.click(u"Button6"_s); }},
        {u"重新计算本月工资"_s, [&] { p.click(u"btnRecalcMonth"_s); }},
        {u"批量删除"_s, [&] { p.find<QAction>(u"N4"_s)->trigger(); }},
        {u"月度数据复制"_s, [&] { p.click(u"Button9"_s); }},
        {u"从Excel导入"_s, [&] { QTest::mouseClick(p.find<QToolButton>(u"tbImport"_s), Qt::LeftButton); }},
        {u"工资项目参数设置"_s, [&] { QTest::mouseClick(p.find<QToolButton>(u"ToolButton21"_s), Qt::LeftButton); }},
        {u"修改月度"_s, [&] { p.click(u"Button2"_s); }},
        {u"删除月度"_s, [&] { p.click(u"Button3"_s); }},
    };
    for (const auto &[caption, command] : commands) {
        // Messages are cleared before each command, so the check sees only that command's output.
        p.messages.clear();
        command();
        // A failure prints the caption and the messages received, joined by '|'.
        QVERIFY2(p.messages.texts() == QStringList{kRefusal}, qPrintable(caption + p.messages.texts().join(u'|')));
        QVERIFY2(!dialogShown, qPrintable(caption));
        QVERIFY2(snapshot(p) == before, qPrintable(caption));
    }
    // June's two records are still listed.
    QCOMPARE(p.window->records()->rowCount(), 2);

    // A record of May copied into June.
    monthGrid(p)->setCurrentIndex(monthGrid(p)->model()->index(1, quor::MonthListModel::MonthColumn));
    p.messages.clear();
    p.messages.yesNo = {true};
    p.messages.inputs = {u"202606"_s};
    p.click(u"Button10"_s);
    QCOMPARE(p.messages.messages(), QStringList{kRefusal});
    QCOMPARE(snapshot(p), before);
}

void TestClosedMonths::recordOpensReadOnly()
{
    TestFolder tf;
    prepare(tf, true);
    Program p(tf);
    bool readOnly = false;
    {
        // Shows the dialog, checks that Button1 is disabled and the title marks it read-only, then
        // closes it with Button2 and returns its result.
        quor::ScopedDialogRunner runner([&readOnly](QDialog &dialog) {
            dialog.show();
            readOnly = !dialog.findChild<QPushButton *>(u"Button1"_s)->isEnabled()
                && dialog.windowTitle().contains(u"已结账，只读"_s);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button2"_s), Qt::LeftButton);
            return dialog.result();
        });
        // The runner lasts only for this block, so later dialogs run normally.
        p.click(u"Button5"_s);
    }
    QVERIFY(readOnly);
    // Opening a closed month's record gives no message at all.
    QVERIFY(p.messages.entries.isEmpty());
}

QTEST_MAIN(TestClosedMonths)
#include "tst_closedmonths.moc"
