/*
 * Tests the main window's command that recomputes the selected month's payroll records. It covers
 * where the command appears, refusal with no month or a closed month, the offer to continue
 * through later unclosed months, one combined error message when formulas fail, and the progress
 * bar for a large month. Each test builds a TestFolder database with the builders, opens a
 * MainWindowProgram on it, selects a month in the list grid and clicks btnRecalcMonth. Answers
 * come from the fake messages' queued yes/no values; results are read back by SQL from TGZ and
 * from the recorded messages.
 */
#include "support/builders.h"
#include "support/mainwindowprogram.h"

#include "app/monthlistmodel.h"
#include "calc/ui/monthrecompute.h"
#include "data/monthclose.h"
#include "data/monthkey.h"

#include <QMenu>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using Program = MainWindowProgram;
using quor::RecordListModel;

namespace {

// 工资 (GZ1), 社会保险 (KK1) and the cumulative tax (KK2) for every month;
// January to March, one record each for 张三, nothing computed yet.
void prepareQuarter(const TestFolder &tf)
{
    // ShowStu 1 first disables every base item; the next three calls set 0 on GZ1, KK1 and KK2
    // only, leaving those three enabled.
    const QString base = quor::baseMonthKey();
    updateItems(tf, base, {{u"ShowStu"_s, 1}});
    updateItems(tf, base, {{u"GZName"_s, u"工资"_s}, {u"ShowStu"_s, 0}}, {u"GZ1"_s});
    // KK1 has a null formula, so its stored 1000 stands; KK2 takes the cumulative tax.
    updateItems(tf, base, {{u"GZName"_s, u"社会保险"_s}, {u"CalcStr"_s, QVariant()}, {u"ShowStu"_s, 0}}, {u"KK1"_s});
    updateItems(tf, base, {{u"GZName"_s, u"个人所得税"_s}, {u"CalcStr"_s, u"[&累计个税]"_s}, {u"ShowStu"_s, 0}},
                {u"KK2"_s});
    for (const QString &month : {u"202601"_s, u"202602"_s, u"202603"_s}) {
        addMonth(tf, month);
        // Totals stored as 0 so that a recompute shows in them.
        addRecord(tf, {.month = month, .depart = u"财务部"_s, .code = u"E001"_s, .name = u"张三"_s, .gz = {20000},
                       .kk = {1000, 0}, .yfTotal = 0, .kkTotal = 0, .gzTotal = 0});
    }
}

void selectMonth(Program &p, const QString &month)
{
    // The month whose MonthColumn cell matches becomes the grid's current index.
    auto *grid = p.find<QTableView>(u"DBGridEh1"_s);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QModelIndex index = grid->model()->index(row, quor::MonthListModel::MonthColumn);
        if (index.data().toString() == month)
            grid->setCurrentIndex(index);
    }
}

QString taxes(const Program &p)
{
    // Taxes of all records in month order joined by '/', e.g. 420.00/420.00/840.00 for three
    // months.
    return p.sql(u"select group_concat(printf('%.2f', KK2), '/') from (select KK2 from TGZ order by GZMonth)"_s);
}

} // namespace

class TestMonthRecompute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandInMenuAndBesideTheList();
    void recomputeOffersTheYear_data();
    void recomputeOffersTheYear();
    void errorsListedInOneMessage();
    void longMonthShowsProgress();
};

void TestMonthRecompute::commandInMenuAndBesideTheList()
{
    TestFolder tf;
    Program p(tf);
    auto *button = p.find<QPushButton>(u"btnRecalcMonth"_s);
    QVERIFY(button);
    QCOMPARE(button->text(), u"重新计算本月工资"_s);
    QAction *command = p.find<QAction>(u"mnuRecalcMonth"_s);
    QVERIFY(p.find<QToolButton>(u"tbEditPrint"_s)->menu()->actions().contains(command));
    // Without a month there is nothing to compute.
    p.click(u"btnRecalcMonth"_s);
    // Clicking with no month selected only shows this prompt.
    QCOMPARE(p.messages.messages(), QStringList{u"请首先建立/选择工资发放月度！"_s});
}

void TestMonthRecompute::recomputeOffersTheYear_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("februaryClosed");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("done");
    // 19,000 − 5,000 a month: 420 at 3 % in January and February; March's 42,000 for the
    // year reaches the 10 % bracket: 1,680 for the year less 840.
    QTest::newRow("yes: through the year") << true << false << u"202602至202603"_s << u"420.00/420.00/840.00"_s
                                           << u"已重新计算202601、202602、202603的 3 条工资记录。"_s;
    // No recomputes January alone: February and March keep their stored 0.
    QTest::newRow("no: the month alone") << false << false << u"202602至202603"_s << u"420.00/0.00/0.00"_s
                                         << u"已重新计算202601的 1 条工资记录。"_s;
    // February stays as it was withheld (0); March catches up: 1,680 less 420.
    QTest::newRow("a closed month skipped") << true << true << u"202603"_s << u"420.00/0.00/1260.00"_s
                                            << u"已重新计算202601、202603的 2 条工资记录。"_s;
}

// The first message is the offer naming the later unclosed months, the second the completion
// notice; the list then shows January's net 18,580 = 20,000 − 1,000 − 420.
void TestMonthRecompute::recomputeOffersTheYear()
{
    QFETCH(bool, answer);
    QFETCH(bool, februaryClosed);
    QFETCH(QString, offered);
    QFETCH(QString, expected);
    QFETCH(QString, done);
    TestFolder tf;
    prepareQuarter(tf);
    if (februaryClosed)
        closeMonth(tf, u"202602"_s);
    Program p(tf);
    selectMonth(p, u"202601"_s);
    // One queued answer for the offer.
    p.messages.yesNo = {answer};
    p.click(u"btnRecalcMonth"_s);
    QCOMPARE(p.messages.entries.size(), 2);
    QCOMPARE(p.messages.entries.at(0).kind, FakeMessages::Kind::YesNo);
    QVERIFY2(p.messages.entries.at(0).text.contains(u"是否接着重新计算未结账的"_s + offered + u"的工资？"_s),
             qPrintable(p.messages.entries.at(0).text));
    QCOMPARE(p.messages.messages(), QStringList{done});
    QCOMPARE(taxes(p), expected);
    // The list shows what was stored.
    QCOMPARE(p.title(), u"月度[202601]工资发放明细表"_s);
    QCOMPARE(p.listed(RecordListModel::ColGZTotal), QStringList{u"18580.00"_s});

    // A closed month is refused as every other write.
    closeMonth(tf, u"202601"_s);
    p.messages.clear();
    // Taxes read before the click, so an unchanged value shows the refusal wrote nothing.
    const QString before = taxes(p);
    p.click(u"btnRecalcMonth"_s);
    QCOMPARE(p.messages.texts(), QStringList{u"月度[202601]已结账，不能修改。"_s});
    QCOMPARE(taxes(p), before);
}

// Each failing record is named with its row, item, formula and reason, all in
// one message; nothing is stored.
void TestMonthRecompute::errorsListedInOneMessage()
{
    TestFolder tf;
    addMonth(tf, u"202601"_s);
    updateItems(tf, quor::baseMonthKey(), {{u"GZName"_s, u"天数"_s}, {u"CalcStr"_s, QVariant()}}, {u"GZ2"_s});
    // 日薪 divides by 天数, which is 0 for 张三 and 王五 and 22 for 李四, so two of the three records fail.
    updateItems(tf, quor::baseMonthKey(), {{u"GZName"_s, u"日薪"_s}, {u"CalcStr"_s, u"[基本工资]/[天数]"_s}}, {u"GZ3"_s});
    // GZ3 holds 7 in every record; the last check finds 7/7/7, so even 李四's valid result is not
    // stored.
    addRecords(tf, {{.month = u"202601"_s, .depart = u"财务部"_s, .name = u"张三"_s, .gz = {3000, 0, 7}},
                    {.month = u"202601"_s, .depart = u"财务部"_s, .name = u"李四"_s, .gz = {2200, 22, 7}},
                    {.month = u"202601"_s, .depart = u"财务部"_s, .name = u"王五"_s, .gz = {4000, 0, 7}}});
    Program p(tf);
    selectMonth(p, u"202601"_s);
    // Rows as the list shows them: by pinyin.
    QCOMPARE(p.listed(RecordListModel::ColEmpName), (QStringList{u"李四"_s, u"王五"_s, u"张三"_s}));
    p.click(u"btnRecalcMonth"_s);
    const QString item = u" 工资项目[日薪] 公式“[基本工资]/[天数]”：除数为零，按0计算。"_s;
    // Parts are joined by \r; row numbers follow the list's order, so 王五 is row 2 and 张三 row 3.
    QCOMPARE(p.messages.messages(),
             QStringList{u"工资计算发生错误，没有任何改动。\r请修改以下工资项目的计算公式或数值后再重新计算：\r"
                         "月度[202601] 第2行 职员[王五]"_s
                         + item + u"\r月度[202601] 第3行 职员[张三]"_s + item});
    QCOMPARE(p.messages.entries.constFirst().icon, quor::MessageIcon::Error);
    QCOMPARE(p.sql(u"select group_concat(printf('%g', GZ3), '/') from TGZ"_s), u"7/7/7"_s);
}

void TestMonthRecompute::longMonthShowsProgress()
{
    TestFolder tf;
    addMonth(tf, u"202601"_s);
    // kRecomputeProgressRecords + 1 records, 301 by the expected message, one more than the count
    // constant, so the progress dialog opens.
    for (int n = 0; n <= quor::kRecomputeProgressRecords; ++n)
        addRecord(tf, {.month = u"202601"_s, .depart = u"财务部"_s, .name = u"职员"_s + QString::number(n), .gz = {6000}});
    Program p(tf);
    selectMonth(p, u"202601"_s);
    // The bar is modal: while it is up the events of the program still run.
    int shownMaximum = 0;
    // The zero-delay timer fires only once events are processed, which the modal bar allows, so it
    // reads the bar's maximum while the recompute runs.
    QTimer::singleShot(0, p.window.get(), [&] {
        if (auto *bar = p.window->findChild<QProgressDialog *>(u"RecomputeProgress"_s))
            shownMaximum = bar->maximum();
    });
    p.click(u"btnRecalcMonth"_s);
    // The bar's maximum is the number of records recomputed.
    QCOMPARE(shownMaximum, quor::kRecomputeProgressRecords + 1);
    QCOMPARE(p.messages.messages(), QStringList{u"已重新计算202601的 301 条工资记录。"_s});
    // The base set's insurance on every record; 6,000 less 17.5 % stays under the threshold.
    QCOMPARE(p.sql(u"select count(*) from TGZ where printf('%.2f', KK5)='0.00' and printf('%.2f', KK1)='480.00'"_s),
             u"301"_s);
}

QTEST_MAIN(TestMonthRecompute)
#include "tst_monthrecompute.moc"
