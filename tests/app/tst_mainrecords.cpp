/*
 * Drives the main window of a logged-in program built on a test folder through its month list,
 * record commands, filters, sorting, column layout and window size. Most tests script FakeMessages
 * answers (inputs for prompts, yesNo for confirmations) and a ScopedDialogRunner for the dialogs a
 * button opens. They then click a button by object name and compare the recorded messages, the
 * listed rows, the title and SQL results from the database. The builders fill the database before
 * the program is made, except where a test adds records later on purpose to check a reload.
 */
#include "app/ui/frmmaingzt.h"
#include "app/ui/recordgrid.h"
#include "data/recordlistmodel.h"

#include "common/ui/dialogrunner.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include "support/mainwindowprogram.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using Program = MainWindowProgram;
using quor::RecordListModel;

namespace {

// Closes the history month dialog by choosing its first month, or by cancelling.
quor::DialogRunner historyChoice(bool choose)
{
    // The dialog is shown, the chosen button clicked, and the dialog's result after the click is
    // returned as the runner's answer.
    return [choose](QDialog &dialog) {
        dialog.show();
        QTest::mouseClick(dialog.findChild<QPushButton *>(choose ? u"cmdSelect"_s : u"cmdCancel"_s), Qt::LeftButton);
        return dialog.result();
    };
}

// Types text key by key, as a user (or an input method) would.
void type(QWidget *widget, const QString &text)
{
    // Each character goes out as its own key event carrying only its text.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Shown right after the new month's name prompt, as addMonthWithCancelledPrompt checks.
const QString kCopyNote = u"注意，需要选择复制哪个月度的工资结构，如果不选择，则采用系统默认工资结构！"_s;

} // namespace

class TestMainRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addMonthWithCancelledPrompt();
    void addExistingMonthInOtherCase();
    void addMonthCopiesChosenHistoryMonth();
    void firstMonthChoosesTheDefaultStructure();
    void renameMonth();
    void monthKeysRefused_data();
    void monthKeysRefused();
    void deleteOnlyMonth();
    void recordCommandsNeedAMonth();
    void loadClearsPrintMarks();
    void filters();
    void filterListsFollowTheFirstRecords();
    void proposedMonthFollowsTheNewest();
    void titleClicksShareOneToggle();
    void batchDeleteWithNothingSelected();
    void deleteRecord();
    void addAndEditThroughTheEditor();
    void itemSetUpRecalculatesTotals();
    void headerAndFooterStayAligned();
    void firstRowIsCurrentAfterLoad_data();
    void firstRowIsCurrentAfterLoad();
    void filterTextIsNotCompleted();
    void filterListsInPinyinOrder();
    void itemColumnsFitTitlesAndValues();
    void windowFitsSmallScreen();
};

void TestMainRecords::addMonthWithCancelledPrompt()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    Program p(tf);
    quor::ScopedDialogRunner runner(historyChoice(false));
    p.messages.inputs = {std::nullopt}; // cancelled: the proposed key is taken
    // Button1 is the add-month command; the input prompt comes first, then kCopyNote, then the
    // history dialog, cancelled here.
    p.click(u"Button1"_s);
    const QString key = u"202402"_s; // the first month after the newest
    QCOMPARE(p.messages.texts(), (QStringList{u"请输入新的工资发放月度："_s, kCopyNote}));
    QCOMPARE(p.messages.entries.first().caption, u"请输入新的工资发放月度"_s);
    QCOMPARE(p.months(), (QStringList{u"202401"_s, key})); // a new month stays at the end
    QCOMPARE(p.window->selectedMonth(), key);
    QCOMPARE(p.title(), u"月度["_s + key + u"]工资发放明细表"_s);
    // A cancelled history choice still gives the new month 45 TGZSet rows, the same count BASE
    // holds in monthKeysRefused.
    QCOMPARE(p.sql(u"select Count(*) from TGZSet where GZMonth='"_s + key + u"'"_s), u"45"_s);
}

void TestMainRecords::addExistingMonthInOtherCase()
{
    TestFolder tf;
    // Jan24 and JAN24 differ only in case; the add is refused as an existing month, so keys
    // compare without regard to case.
    addMonths(tf, {u"Jan24"_s, u"202402"_s});
    Program p(tf);
    QCOMPARE(p.window->selectedMonth(), u"202402"_s);
    p.messages.inputs = {u"JAN24"_s};
    p.click(u"Button1"_s);
    QCOMPARE(p.messages.messages(), QStringList{u"名称为[JAN24]的月度已经存在！"_s});
    // The refusal also selects the month that already exists, under its stored spelling.
    QCOMPARE(p.window->selectedMonth(), u"Jan24"_s); // the list moved to it
    // No third month row is written.
    QCOMPARE(p.sql(u"select Count(*) from TGZMonth"_s), u"2"_s);
}

void TestMainRecords::addMonthCopiesChosenHistoryMonth()
{
    TestFolder tf;
    addMonths(tf, {u"202401"_s, u"202402"_s});
    addRecords(tf, {{.month = u"202401"_s, .name = u"甲"_s},
                    {.month = u"202402"_s, .name = u"乙"_s}});
    addItems(tf, {{.month = u"202402"_s, .field = u"GZ1"_s, .name = u"二月工资"_s}});
    Program p(tf);
    quor::ScopedDialogRunner runner(historyChoice(true)); // the first offered month is the newest, 202402
    // The apostrophe must reach the database as data; the queries below double it to match.
    p.messages.inputs = {u"2024'03"_s};
    p.click(u"Button1"_s);
    QCOMPARE(p.sql(u"select GZName from TGZSet where GZMonth='2024''03' and GZField1='GZ1'"_s), u"二月工资"_s);
    QCOMPARE(p.sql(u"select Count(*) from TGZSet where GZMonth='2024''03'"_s), u"45"_s);
    // The column title joins the upper and lower header texts with '|', the lower one taken from
    // the copied month's item.
    QCOMPARE(p.window->records()->columnTitle(RecordListModel::ColGZ1), u"应发工资|二月工资"_s);
    // The structure is copied, the records are not.
    QCOMPARE(p.window->records()->rowCount(), 0);

    // A history month without item rows gives BASE.
    p.messages.inputs = {u"202404"_s};
    {
        quor::ScopedDialogRunner second([](QDialog &dialog) {
            auto *grid = dialog.findChild<QTableWidget *>();
            grid->setCurrentCell(1, 0); // 202401, which has no item set
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdSelect"_s), Qt::LeftButton);
            return dialog.result();
        });
        p.click(u"Button1"_s);
    }
    QCOMPARE(p.sql(u"select Count(*) from TGZSet where GZMonth='202404' and GZName='基本工资'"_s), u"1"_s);
}

// The first month's chooser offers the default structure instead of an empty list.
void TestMainRecords::firstMonthChoosesTheDefaultStructure()
{
    TestFolder tf;
    Program p(tf);
    QStringList offered;
    bool chosen = false;
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        auto *grid = dialog.findChild<QTableWidget *>();
        for (int row = 0; row < grid->rowCount(); ++row)
            offered.append(grid->item(row, 0)->text());
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdSelect"_s), Qt::LeftButton);
        chosen = dialog.result() == QDialog::Accepted;
        return dialog.result();
    });
    p.messages.inputs = {u"202401"_s};
    p.click(u"Button1"_s);
    // With no month yet, only the default structure is offered, and choosing it gives the same 45
    // rows.
    QCOMPARE(offered, QStringList{u"系统默认工资结构"_s});
    QVERIFY(chosen);
    QCOMPARE(p.sql(u"select Count(*) from TGZSet where GZMonth='202401'"_s), u"45"_s);
    QCOMPARE(p.sql(u"select Count(*) from TGZSet where GZMonth='202401' and GZName='基本工资'"_s), u"1"_s);

    // The second month offers the first one, then the default.
    offered.clear();
    p.messages.inputs = {u"202402"_s};
    p.click(u"Button1"_s);
    QCOMPARE(offered, (QStringList{u"202401"_s, u"系统默认工资结构"_s}));
}

void TestMainRecords::renameMonth()
{
    TestFolder tf;
    addMonths(tf, {u"202401"_s, u"202402"_s});
    addRecord(tf, {.month = u"202402"_s, .name = u"甲"_s});
    Program p(tf);
    p.messages.inputs = {std::nullopt}; // cancelled: its own name, which succeeds
    p.click(u"Button2"_s);
    QCOMPARE(p.messages.messages(), QStringList());
    // After the rename to its own name, 202402 is listed first.
    QCOMPARE(p.months(), (QStringList{u"202402"_s, u"202401"_s}));

    p.messages.inputs = {u"202401"_s};
    p.click(u"Button2"_s);
    // Renaming to another existing month is refused with a message naming it.
    QCOMPARE(p.messages.messages(), QStringList{u"名称为：202401的月度已经存在！"_s});

    p.messages.inputs = {u"2024-02"_s};
    p.click(u"Button2"_s);
    QCOMPARE(p.months(), (QStringList{u"2024-02"_s, u"202401"_s}));
    QCOMPARE(p.title(), u"月度[2024-02]工资发放明细表"_s);
    // The month's record follows it to the new key.
    QCOMPARE(p.listed(RecordListModel::ColEmpName), QStringList{u"甲"_s});
}

void TestMainRecords::monthKeysRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    // The message begins with the key in brackets, in the case the user typed it.
    const QString reserved = u"是系统默认工资结构的保留名称，不能作为月度名称！"_s;
    // 51 characters, longer than the month column: the save fails with a generic error and nothing
    // changes.
    const QString tooLong(51, u'月');
    QTest::newRow("add base") << u"Button1"_s << u"base"_s << u"[base]"_s + reserved;
    QTest::newRow("add BASE") << u"Button1"_s << u"BASE"_s << u"[BASE]"_s + reserved;
    QTest::newRow("rename to Base") << u"Button2"_s << u"Base"_s << u"[Base]"_s + reserved;
    QTest::newRow("add longer than the column") << u"Button1"_s << tooLong << u"保存数据发生错误！"_s;
    QTest::newRow("rename longer than the column") << u"Button2"_s << tooLong << u"保存数据发生错误！"_s;
}

void TestMainRecords::monthKeysRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(QString, message);
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    Program p(tf);
    quor::ScopedDialogRunner runner(historyChoice(false));
    p.messages.inputs = {key};
    p.click(button);
    QCOMPARE(p.messages.messages(), QStringList{message});
    QCOMPARE(p.months(), QStringList{u"202401"_s});
    // Whatever the refusal, the database keeps its one month, and TGZSet still holds only BASE's
    // 45 rows, none for the refused key.
    QCOMPARE(p.sql(u"select GZMonth from TGZMonth"_s), u"202401"_s);
    QCOMPARE(p.sql(u"select Count(*) from TGZSet where GZMonth || ''='BASE'"_s), u"45"_s);
    QCOMPARE(p.sql(u"select Count(*) from TGZSet"_s), u"45"_s);
}

void TestMainRecords::deleteOnlyMonth()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecord(tf, {.month = u"202401"_s, .name = u"甲"_s});
    Program p(tf);
    // The first confirmation is answered No; the month stays.
    p.messages.yesNo = {false};
    p.click(u"Button3"_s);
    QCOMPARE(p.months(), QStringList{u"202401"_s});

    p.click(u"Button3"_s); // unscripted: Yes
    QCOMPARE(p.messages.texts().last(), u"您确认删除选定月度的数据吗？相应的工资发放明细也将一并删除！"_s);
    QCOMPARE(p.months(), QStringList());
    QCOMPARE(p.window->records()->rowCount(), 0);
    // With no month left the title shows empty brackets, TGZ is empty and the column titles fall
    // back to BASE's.
    QCOMPARE(p.title(), u"月度[]工资发放明细表"_s);
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), u"0"_s);
    QCOMPARE(p.window->records()->columnTitle(RecordListModel::ColGZ1), u"应发工资|基本工资"_s);
}

void TestMainRecords::recordCommandsNeedAMonth()
{
    TestFolder tf;
    Program p(tf);
    p.click(u"Button4"_s);
    p.click(u"Button5"_s);
    QCOMPARE(p.messages.messages(), (QStringList{u"请首先增加月度！"_s, u"请首先增加月度！"_s}));
    // Button6 on an empty list shows no message; only the two earlier messages are recorded.
    p.click(u"Button6"_s); // an empty list: nothing
    QCOMPARE(p.messages.entries.size(), 2);
}

void TestMainRecords::loadClearsPrintMarks()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .depart = u"A"_s, .name = u"甲"_s, .fields = {{u"SelectStu"_s, 1}}},
                    {.month = u"202401"_s, .depart = u"B"_s, .name = u"乙"_s, .fields = {{u"SelectStu"_s, 1}}},
                    {.month = u"202312"_s, .depart = u"B"_s, .name = u"丙"_s, .fields = {{u"SelectStu"_s, 1}}}});
    Program p(tf);
    p.find<QComboBox>(u"cmbDepart"_s)->setEditText(u"A"_s);
    p.window->applyFilters();
    QCOMPARE(p.listed(RecordListModel::ColEmpName), QStringList{u"甲"_s});
    // Also the records the filter hides; other months keep theirs.
    QCOMPARE(p.sql(u"select group_concat(SelectStu) from (select SelectStu from TGZ order by ID) ordered"_s), u"0,0,1"_s);

    // A database that refuses the reset still shows its records, unmarked.
    updateRecordsWhere(tf, {{u"SelectStu"_s, 1}}, {});
    refuseWrites(tf, {.table = u"TGZ"_s, .ofColumn = u"SelectStu"_s});
    p.find<QComboBox>(u"cmbDepart"_s)->setEditText(QString());
    p.window->applyFilters();
    QCOMPARE(p.window->records()->rowCount(), 2);
    // The model row shows 0 although the refused write left the table as it was, and no error
    // message is given.
    QCOMPARE(p.window->records()->record(0).selectStu, 0);
    QVERIFY(p.messages.entries.isEmpty());

    // The whole month read with a mark among it: the table is cleared too.
    allowWrites(tf, {.table = u"TGZ"_s, .ofColumn = u"SelectStu"_s});
    updateRecordsWhere(tf, {{u"SelectStu"_s, 0}}, {});
    // Only 乙's record carries a mark before the reload of the unfiltered month.
    updateRecordsWhere(tf, {{u"SelectStu"_s, 1}}, {{u"EmpName"_s, u"乙"_s}});
    p.window->applyFilters();
    QCOMPARE(p.sql(u"select group_concat(SelectStu) from (select SelectStu from TGZ order by ID) ordered"_s), u"0,0,0"_s);
}

void TestMainRecords::filters()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .depart = u"生产部"_s, .code = u"A1"_s, .name = u"Anna"_s},
                    {.month = u"202401"_s, .depart = u"财务部"_s, .code = u"B2"_s, .name = u"bob"_s},
                    {.month = u"202401"_s, .depart = u"生产部"_s, .code = u"C3"_s, .name = u"Bobby"_s}});
    Program p(tf);
    auto *depart = p.find<QComboBox>(u"cmbDepart"_s);
    // Two distinct departments among three records; the code list has one entry per record.
    QCOMPARE(depart->count(), 2);
    QCOMPARE(p.find<QComboBox>(u"cmbEmpCode"_s)->count(), 3);
    depart->setCurrentIndex(depart->findText(u"生产部"_s));
    Q_EMIT depart->activated(depart->currentIndex()); // choosing an entry reloads
    QCOMPARE(p.window->records()->rowCount(), 2);

    auto *name = p.find<QComboBox>(u"cmbEmpName"_s);
    // BO matches bob and Bobby regardless of case, and with the 生产部 filter still applied only
    // Bobby, code C3, remains.
    name->lineEdit()->setText(u"BO"_s);
    QTest::keyClick(name->lineEdit(), Qt::Key_Return); // Enter reloads with all filters
    QCOMPARE(p.listed(RecordListModel::ColEmpCode), QStringList{u"C3"_s});
    QCOMPARE(name->currentText(), u"BO"_s); // the name list refill keeps what was typed

    // Button15 clears every filter text and reloads all three records.
    p.click(u"Button15"_s);
    QCOMPARE(p.window->records()->rowCount(), 3);
    QCOMPARE(depart->currentText(), QString());
    QCOMPARE(name->currentText(), QString());
}

// The first start has no records: the lists fill as soon as records come,
// not only at the next start.
void TestMainRecords::filterListsFollowTheFirstRecords()
{
    TestFolder tf;
    addMonth(tf, u"202611"_s);
    Program p(tf);
    auto *depart = p.find<QComboBox>(u"cmbDepart"_s);
    auto *code = p.find<QComboBox>(u"cmbEmpCode"_s);
    // No records exist at start-up, so the list is empty.
    QCOMPARE(depart->count(), 0);
    addRecords(tf, {{.month = u"202611"_s, .depart = u"生产部"_s, .code = u"A1"_s, .name = u"甲"_s},
                    {.month = u"202611"_s, .depart = u"财务部"_s, .code = u"B2"_s, .name = u"乙"_s}});
    // The records are added while the program runs; only the reload on Enter brings them into the
    // three lists.
    depart->lineEdit()->setText(u"部"_s);
    QTest::keyClick(depart->lineEdit(), Qt::Key_Return); // the list reloads
    QCOMPARE(depart->count(), 2);
    QCOMPARE(code->count(), 2);
    QCOMPARE(p.find<QComboBox>(u"cmbEmpName"_s)->count(), 2);
    QCOMPARE(depart->currentText(), u"部"_s); // what is typed stays
}

void TestMainRecords::proposedMonthFollowsTheNewest()
{
    TestFolder tf;
    addMonths(tf, {u"202610"_s, u"202612"_s, u"202701"_s});
    Program p(tf);
    quor::ScopedDialogRunner runner(historyChoice(false));
    p.messages.inputs = {std::nullopt};
    p.click(u"Button1"_s);
    // The newest month 202701 gives 202702; the gap at 202611 is not filled.
    QCOMPARE(p.months().constLast(), u"202702"_s);
}

void TestMainRecords::titleClicksShareOneToggle()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .depart = u"财务部"_s, .name = u"李四"_s},
                    {.month = u"202401"_s, .depart = u"销售部"_s, .name = u"王五"_s},
                    {.month = u"202401"_s, .depart = u"财务部"_s, .name = u"张三"_s}});
    Program p(tf);
    p.window->sortByTitle(RecordListModel::ColEmpName);
    // Ascending pinyin order: li, wang, zhang.
    QCOMPARE(p.listed(RecordListModel::ColEmpName), (QStringList{u"李四"_s, u"王五"_s, u"张三"_s}));
    QCOMPARE(p.window->sortText(), u"EmpName ASC"_s);
    p.window->sortByTitle(RecordListModel::ColEmpName);
    QCOMPARE(p.listed(RecordListModel::ColEmpName), (QStringList{u"张三"_s, u"王五"_s, u"李四"_s}));
    QCOMPARE(p.window->sortText(), u"EmpName DESC"_s);
    // The next title, another column, flips the same toggle: ascending.
    p.window->sortByTitle(RecordListModel::ColDepartName);
    QCOMPARE(p.window->sortText(), u"DepartName ASC"_s);
    p.window->sortByTitle(RecordListModel::ColEmpName);
    QCOMPARE(p.window->sortText(), u"EmpName DESC"_s); // "姓名" then "部门": the second descending
    // Sorting only reorders the list: the sort index column still reads 1, 2, 3 from the top and
    // TGZ keeps three records.
    QCOMPARE(p.listed(RecordListModel::ColSortIdx), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), u"3"_s);
}

void TestMainRecords::batchDeleteWithNothingSelected()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .name = u"甲"_s},
                    {.month = u"202401"_s, .name = u"乙"_s},
                    {.month = u"202401"_s, .name = u"丙"_s}});
    Program p(tf);
    QTableView *view = p.window->recordGrid()->view();
    // Unscripted, the confirmation answers Yes, yet with no row selected all three records stay.
    view->clearSelection();
    p.find<QAction>(u"N4"_s)->trigger();
    QCOMPARE(p.messages.texts(),
             QStringList{u"您确认删除选定的工资记录吗？\r批量删除一般用于期初批量导入数据出错的情况！"_s});
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), u"3"_s);

    // Rows 0 and 2 selected: two are deleted, one is left in the table and the list.
    view->selectionModel()->select(p.window->records()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(p.window->records()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    p.find<QAction>(u"N4"_s)->trigger();
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), u"1"_s);
    QCOMPARE(p.window->records()->rowCount(), 1);
}

void TestMainRecords::deleteRecord()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .name = u"甲"_s},
                    {.month = u"202401"_s, .name = u"乙"_s}});
    Program p(tf);
    QTableView *view = p.window->recordGrid()->view();
    view->setCurrentIndex(p.window->records()->index(1, RecordListModel::ColEmpName));
    const QString name = p.listed(RecordListModel::ColEmpName).at(1);
    // The first confirmation is answered No; the second, Yes, meets the refused delete below.
    p.messages.yesNo = {false, true};
    p.click(u"Button6"_s);
    QCOMPARE(p.window->records()->rowCount(), 2);
    const Refusal refusal{.table = u"TGZ"_s, .write = Refusal::Delete};
    refuseWrites(tf, refusal);
    p.click(u"Button6"_s);
    // The refused delete gives one error message and leaves both rows listed.
    QCOMPARE(p.messages.messages(), QStringList{u"删除数据发生错误！"_s});
    QCOMPARE(p.window->records()->rowCount(), 2);
    allowWrites(tf, refusal);
    // With writes allowed again, Yes deletes the current row 1.
    p.messages.yesNo = {true};
    p.click(u"Button6"_s);
    QCOMPARE(p.window->records()->rowCount(), 1);
    QVERIFY(!p.listed(RecordListModel::ColEmpName).contains(name));
}

void TestMainRecords::addAndEditThroughTheEditor()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .depart = u"财务部"_s, .name = u"李四"_s},
                    {.month = u"202401"_s, .depart = u"销售部"_s, .name = u"王五"_s},
                    {.month = u"202401"_s, .depart = u"财务部"_s, .name = u"张三"_s}});
    Program p(tf);
    // Fills the editor's department and name (when given) and remark, then saves.
    const auto editor = [](const QString &depart, const QString &name, const QString &remark) {
        return [=](QDialog &dialog) {
            dialog.show();
            if (!depart.isEmpty())
                dialog.findChild<QComboBox *>(u"cmbDepart"_s)->setEditText(depart);
            if (!name.isEmpty())
                dialog.findChild<QComboBox *>(u"cmbEmpName"_s)->setEditText(name);
            dialog.findChild<QLineEdit *>(u"EditQM"_s)->setText(remark);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
            return dialog.result();
        };
    };

    {
        quor::ScopedDialogRunner runner(editor(u"技术部"_s, u"赵六"_s, u"新来的"_s));
        p.click(u"Button4"_s);
    }
    // Three records plus the new one; the remark is saved with it.
    QCOMPARE(p.window->records()->rowCount(), 4);
    QCOMPARE(p.sql(u"select QM from TGZ where EmpName='赵六'"_s), u"新来的"_s);

    // An edit reloads the list, applies the remembered sort again and stays on the record.
    p.window->sortByTitle(RecordListModel::ColEmpName); // ascending: 李四 王五 张三 赵六
    QTableView *view = p.window->recordGrid()->view();
    const int row = p.listed(RecordListModel::ColEmpName).indexOf(u"王五"_s);
    view->setCurrentIndex(p.window->records()->index(row, RecordListModel::ColEmpName));
    {
        quor::ScopedDialogRunner runner(editor({}, {}, u"改过"_s));
        p.click(u"Button5"_s);
    }
    QCOMPARE(p.sql(u"select QM from TGZ where EmpName='王五'"_s), u"改过"_s);
    QCOMPARE(p.listed(RecordListModel::ColEmpName), (QStringList{u"李四"_s, u"王五"_s, u"张三"_s, u"赵六"_s}));
    // The current row after the reload is the edited record, wherever the sort puts it.
    QCOMPARE(p.window->records()->record(view->currentIndex().row()).empName, u"王五"_s);
    QVERIFY(p.messages.entries.isEmpty());
}

void TestMainRecords::itemSetUpRecalculatesTotals()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecord(tf, {.month = u"202401"_s, .name = u"甲"_s,
                   .gz = {1000, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 50}, .kk = {80},
                   .yfTotal = 1, .kkTotal = 2, .gzTotal = 3});
    Program p(tf);
    bool shown = false;
    quor::ScopedDialogRunner runner([&shown](QDialog &) {
        shown = true;
        return int(QDialog::Rejected); // cancelled: the totals are re-added anyway
    });
    // ToolButton21 opens the item setup; the runner records that it was shown and cancels it.
    QTest::mouseClick(p.find<QToolButton>(u"ToolButton21"_s), Qt::LeftButton);
    QVERIFY(shown);
    // GZ7 is disabled in BASE, so it is left out.
    QCOMPARE(p.sql(u"select printf('%.1f/%.1f/%.1f', YFTotal, KKTotal, GZTotal) from TGZ"_s), u"1000.0/80.0/920.0"_s);
}

void TestMainRecords::headerAndFooterStayAligned()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .name = u"甲"_s, .gz = {1000, 200}},
                    {.month = u"202401"_s, .name = u"乙"_s, .gz = {2000.5, 300}}});
    Program p(tf);
    p.window->resize(900, 600);
    p.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    quor::RecordGrid *grid = p.window->recordGrid();
    QTableView *view = grid->view();

    // Earning columns and their total share one upper cell.
    const auto [first, last] = grid->header()->upperSpan(RecordListModel::ColGZ1);
    QCOMPARE(grid->header()->logicalIndex(first), int(RecordListModel::ColGZ1));
    QCOMPARE(grid->header()->logicalIndex(last), int(RecordListModel::ColYFTotal));
    // At least two text lines high, one per header level.
    QVERIFY(grid->header()->height() >= 2 * view->fontMetrics().height());

    // A footer cell lines up when its left edge, mapped into the grid, equals the view cell's and
    // its width equals the header section's.
    const auto aligned = [&](int column) {
        const QRect cell = view->visualRect(p.window->records()->index(0, column));
        const QPoint cellLeft = view->viewport()->mapTo(grid, cell.topLeft());
        const QRect footer = grid->footer()->cellRect(column);
        const QPoint footerLeft = grid->footer()->mapTo(grid, footer.topLeft());
        return cellLeft.x() == footerLeft.x() && footer.width() == grid->header()->sectionSize(column);
    };
    QVERIFY(aligned(RecordListModel::ColGZ1));
    // 1000 + 2000.5 = 3000.50 in the first earning column; the name column's footer counts the
    // rows instead.
    QCOMPARE(grid->footer()->cellText(RecordListModel::ColGZ1), u"3000.50"_s);
    QCOMPARE(grid->footer()->cellText(RecordListModel::ColEmpName), u"2条"_s);

    // Widening a column and scrolling halfway must move cells and footer together.
    grid->header()->resizeSection(RecordListModel::ColEmpName, 300);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
    QVERIFY(aligned(RecordListModel::ColGZ1));
    QVERIFY(aligned(RecordListModel::ColGZTotal));
}

void TestMainRecords::firstRowIsCurrentAfterLoad_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("records");
    // Start-up shows 202402, first 李四 (li before wang and zhang); 202401 starts with 钱七 (qian
    // before zhao); the 销售 filter leaves only 王五; adding 陈一 puts chen first and makes six records.
    QTest::newRow("start-up") << u"start-up"_s << u"李四"_s << 5;
    QTest::newRow("month change") << u"month"_s << u"钱七"_s << 5;
    QTest::newRow("filter") << u"filter"_s << u"王五"_s << 5;
    QTest::newRow("add") << u"add"_s << u"陈一"_s << 6;
}

void TestMainRecords::firstRowIsCurrentAfterLoad()
{
    QFETCH(QString, load);
    QFETCH(QString, first);
    QFETCH(int, records);
    TestFolder tf;
    addMonths(tf, {u"202401"_s, u"202402"_s});
    addRecords(tf, {{.month = u"202402"_s, .depart = u"财务部"_s, .name = u"张三"_s},
                    {.month = u"202402"_s, .depart = u"销售部"_s, .name = u"王五"_s},
                    {.month = u"202402"_s, .depart = u"财务部"_s, .name = u"李四"_s},
                    {.month = u"202401"_s, .depart = u"生产部"_s, .name = u"赵六"_s},
                    {.month = u"202401"_s, .depart = u"生产部"_s, .name = u"钱七"_s}});
    Program p(tf);
    // What the user does before touching the list; no row is ever clicked.
    if (load == "month"_L1) {
        auto *months = p.find<QTableView>(u"DBGridEh1"_s);
        // Row 1 of the month list is the other month, 202401, holding 赵六 and 钱七.
        months->setCurrentIndex(months->model()->index(1, 1));
    } else if (load == "filter"_L1) {
        QLineEdit *depart = p.find<QComboBox>(u"cmbDepart"_s)->lineEdit();
        depart->setText(u"销售"_s);
        QTest::keyClick(depart, Qt::Key_Return);
    } else if (load == "add"_L1) {
        quor::ScopedDialogRunner runner([](QDialog &dialog) {
            dialog.findChild<QComboBox *>(u"cmbDepart"_s)->setEditText(u"财务部"_s);
            dialog.findChild<QComboBox *>(u"cmbEmpName"_s)->setEditText(u"陈一"_s);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
            return dialog.result();
        });
        p.click(u"Button4"_s);
    }
    QCOMPARE(p.listed(RecordListModel::ColEmpName).value(0), first);
    // Current, not selected: "selected rows" commands still mean the rows the user selected.
    QVERIFY(p.window->recordGrid()->view()->selectionModel()->selectedRows().isEmpty());

    // "修改明细" edits the first record, not a new one.
    QString opened;
    {
        quor::ScopedDialogRunner runner([&opened](QDialog &dialog) {
            opened = dialog.findChild<QComboBox *>(u"cmbEmpName"_s)->currentText();
            dialog.findChild<QLineEdit *>(u"EditQM"_s)->setText(u"改过"_s);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
            return dialog.result();
        });
        p.click(u"Button5"_s);
    }
    QCOMPARE(opened, first);
    // Exactly one record got the remark, and it is the first one listed.
    QCOMPARE(p.sql(u"select group_concat(EmpName) from TGZ where QM='改过'"_s), first);
    // The edit added no record.
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), QString::number(records));

    // "删除明细" deletes it, and the next record becomes current.
    p.messages.yesNo = {true};
    p.click(u"Button6"_s);
    QCOMPARE(p.sql(u"select Count(*) from TGZ where EmpName='"_s + first + u"'"_s), u"0"_s);
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), QString::number(records - 1));
    // After the filter case the only listed record is deleted, so an empty list has no current row
    // to check.
    if (p.window->records()->rowCount() > 0)
        QCOMPARE(p.window->recordGrid()->view()->currentIndex().row(), 0);
}

void TestMainRecords::filterTextIsNotCompleted()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .depart = u"财务部"_s, .name = u"王佳琪"_s},
                    {.month = u"202401"_s, .depart = u"销售部"_s, .name = u"王五"_s},
                    {.month = u"202401"_s, .depart = u"财务部"_s, .name = u"李四"_s}});
    Program p(tf);
    p.window->show();
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
    for (const QString &name : {u"cmbDepart"_s, u"cmbEmpName"_s}) {
        QLineEdit *edit = p.find<QComboBox>(name)->lineEdit();
        edit->setFocus();
        // Typed key by key, then Enter: the text must stay exactly as typed, not completed to a
        // longer entry of the list.
        type(edit, name == "cmbDepart"_L1 ? u"财"_s : u"王"_s);
        QCOMPARE(edit->text(), name == "cmbDepart"_L1 ? u"财"_s : u"王"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), name == "cmbDepart"_L1 ? u"财"_s : u"王"_s);
        // Clears the filters before the next field.
        p.click(u"Button15"_s);
    }
    QLineEdit *name = p.find<QComboBox>(u"cmbEmpName"_s)->lineEdit();
    type(name, u"王"_s);
    QTest::keyClick(name, Qt::Key_Return);
    // 王 lists both 王佳琪 and 王五.
    QCOMPARE(p.listed(RecordListModel::ColEmpName), (QStringList{u"王佳琪"_s, u"王五"_s}));
}

void TestMainRecords::filterListsInPinyinOrder()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .depart = u"技术部"_s, .name = u"张三"_s},
                    {.month = u"202401"_s, .depart = u"生产部"_s, .name = u"王五"_s},
                    {.month = u"202401"_s, .depart = u"行政部"_s, .name = u"李四"_s},
                    {.month = u"202401"_s, .depart = u"财务部"_s, .name = u"赵六"_s},
                    {.month = u"202312"_s, .depart = u"行政部"_s, .name = u"安娜"_s}});
    Program p(tf);
    // 行政部 appears in two records but once in the list, ordered by pinyin: cai, ji, sheng, xing.
    QCOMPARE(p.comboItems(u"cmbDepart"_s), (QStringList{u"财务部"_s, u"技术部"_s, u"生产部"_s, u"行政部"_s}));
    // At start the names of every month.
    QCOMPARE(p.comboItems(u"cmbEmpName"_s), (QStringList{u"安娜"_s, u"李四"_s, u"王五"_s, u"张三"_s, u"赵六"_s}));
}

void TestMainRecords::itemColumnsFitTitlesAndValues()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addItems(tf, {{.month = u"202401"_s, .field = u"GZ1"_s, .name = u"超长工资项目名称第01项"_s},
                  {.month = u"202401"_s, .field = u"GZ2"_s, .name = u"奖金"_s, .sortIdx = 2},
                  {.month = u"202401"_s, .field = u"KK1"_s, .name = u"住房公积金个人缴纳部分"_s}});
    addRecord(tf, {.month = u"202401"_s, .name = u"甲"_s, .gz = {1, 123456789012.5}});
    Program p(tf);
    quor::TwoLevelHeaderView *header = p.window->recordGrid()->header();
    const QFontMetrics titles = header->fontMetrics();
    const QFontMetrics values = p.window->recordGrid()->view()->fontMetrics();
    QVERIFY(header->sectionSize(RecordListModel::ColGZ1) > titles.horizontalAdvance(u"超长工资项目名称第01项"_s));
    QVERIFY(header->sectionSize(RecordListModel::ColKK1) > titles.horizontalAdvance(u"住房公积金个人缴纳部分"_s));
    // ColGZ1 + 1 holds 123456789012.5 as the list shows it; the section must be wider than that
    // text.
    const QString amount = p.listed(RecordListModel::ColGZ1 + 1).value(0);
    QVERIFY(header->sectionSize(RecordListModel::ColGZ1 + 1) > values.horizontalAdvance(amount));
    // The tooltip gives both title levels on separate lines, where the column title joins them
    // with '|'.
    QCOMPARE(p.window->records()->headerData(RecordListModel::ColGZ1, Qt::Horizontal, Qt::ToolTipRole).toString(),
             u"应发工资\n超长工资项目名称第01项"_s);
}

void TestMainRecords::windowFitsSmallScreen()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    // Sixty records, enough rows that the grid's vertical scroll bar must show and fit inside.
    for (int i = 0; i < 60; ++i)
        addRecord(tf, {.month = u"202401"_s, .depart = u"生产部"_s, .name = u"职员"_s + QString::number(i), .gz = {3000}});
    Program p(tf);
    // 1024 x 768 less a task bar and the window frame.
    const QSize room(1024, 768 - 40 - 30);
    QVERIFY(p.window->minimumSizeHint().width() <= room.width());
    QVERIFY(p.window->minimumSizeHint().height() <= room.height());
    p.window->resize(room);
    p.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
    // The window accepts the size, so its layout does not force it larger.
    QCOMPARE(p.window->size(), room);
    const QRect window = p.window->rect();
    const auto inside = [&](const QWidget *w) {
        // A widget counts as inside when it is visible and its whole rectangle, mapped into the
        // window, lies within the window's rectangle.
        return w->isVisible() && window.contains(QRect(w->mapTo(p.window.get(), QPoint(0, 0)), w->size()));
    };
    QVERIFY(inside(p.find<QPushButton>(u"btnEMail"_s)));
    QVERIFY(inside(p.find<QPushButton>(u"Button4"_s)));
    QVERIFY(inside(p.window->recordGrid()->view()->verticalScrollBar()));
    for (QToolButton *button : p.find<QToolBar>(u"ToolBar1"_s)->findChildren<QToolButton *>()) {
        if (!button->objectName().startsWith("qt_"_L1)) // the toolbar's own, shown only when buttons do not fit
            QVERIFY2(inside(button), qPrintable(button->objectName()));
    }
}

QTEST_MAIN(TestMainRecords)
#include "tst_mainrecords.moc"
