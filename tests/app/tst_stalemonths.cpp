/*
 * Tests that a month marked as needing recomputation makes each output command ask first, and that
 * recomputing clears the mark. prepare builds month 202606 with the mark and two records. Each
 * test opens the main window on it and installs a ScopedDialogRunner that counts and rejects any
 * dialog, so a dialog opened after the question would show in the count.
 */
#include "support/builders.h"
#include "support/mainwindowprogram.h"

#include "calc/monthrecalc.h"
#include "common/ui/dialogrunner.h"
#include "data/monthstale.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using Program = MainWindowProgram;

namespace {

// Parts of the question are joined by \r, as the window builds it.
const QString kQuestion = u"月度[202606]的工资需要重新计算：工资项目、个人所得税规则或数据改变后还没有重新计算，"
                          "现存的应发、扣款、个税和实发可能与公式不符。\r是否仍按现存数据继续？"_s;

void prepare(const TestFolder &tf)
{
    addMonth(tf, u"202606"_s);
    // The mark is set before the records are added, and the stored totals equal the single
    // earning, 8000 and 6000.
    markStale(tf, u"202606"_s);
    addRecords(tf, {{.month = u"202606"_s, .depart = u"财务部"_s, .code = u"E001"_s, .name = u"张三"_s, .gz = {8000},
                     .yfTotal = 8000, .gzTotal = 8000},
                    {.month = u"202606"_s, .depart = u"销售部"_s, .code = u"E002"_s, .name = u"李四"_s, .gz = {6000},
                     .yfTotal = 6000, .gzTotal = 6000}});
}

} // namespace

class TestStaleMonths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputsAskFirst_data();
    void outputsAskFirst();
    void titleTellsUntilRecomputed();
};

void TestStaleMonths::outputsAskFirst_data()
{
    QTest::addColumn<QString>("action");
    // Row names are the command captions; the data is the action's object name.
    QTest::newRow("打印明细表") << u"mnuPrintList"_s;
    QTest::newRow("列表打印-打印选定行") << u"mnuPrintSelected"_s;
    QTest::newRow("工资单-全部打印") << u"N7"_s;
    QTest::newRow("工资条-打印选定行") << u"N39"_s;
    QTest::newRow("POS工资条") << u"mnuPosAll"_s;
    QTest::newRow("发送Excel") << u"mnuExcelFast"_s;
    QTest::newRow("生成电子工资条并EMail") << u"btnEMail"_s;
}

// Printing, slips, mail and exports of a month awaiting recomputation ask
// first; "否" does nothing else.
void TestStaleMonths::outputsAskFirst()
{
    QFETCH(QString, action);
    TestFolder tf;
    prepare(tf);
    Program p(tf);
    int dialogs = 0;
    quor::ScopedDialogRunner runner([&dialogs](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    // No to the question; nothing may follow: no dialog, no file dialog, no tmp.Txt.
    p.messages.yesNo = {false};
    p.find<QAction>(action)->trigger();
    QCOMPARE(p.messages.texts(), QStringList{kQuestion});
    QCOMPARE(dialogs, 0);
    QVERIFY(p.messages.lastFileDialog.title.isEmpty());
    QVERIFY(!QFileInfo::exists(tf.path(u"tmp.Txt"_s)));
}

// The list's title tells of the mark until the month is recomputed; then
// nothing is asked before an output.
void TestStaleMonths::titleTellsUntilRecomputed()
{
    TestFolder tf;
    prepare(tf);
    Program p(tf);
    QCOMPARE(p.title(), u"月度[202606]工资发放明细表（需重新计算）"_s);
    // Recompute the month with a null third argument, then reload the list so the title drops the
    // mark.
    QVERIFY(quor::recalcMonth(*p.session, u"202606"_s, nullptr));
    QVERIFY(p.window->ReadyGZList(u"202606"_s));
    QCOMPARE(p.title(), u"月度[202606]工资发放明细表"_s);

    int dialogs = 0;
    quor::ScopedDialogRunner runner([&dialogs](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    p.messages.clear();
    p.find<QAction>(u"btnEMail"_s)->trigger();
    // Once recomputed, e-mail goes straight to its dialog: one dialog, rejected, and no question
    // asked.
    QCOMPARE(dialogs, 1);
    QVERIFY(!p.messages.texts().contains(kQuestion));
}

QTEST_MAIN(TestStaleMonths)
#include "tst_stalemonths.moc"
