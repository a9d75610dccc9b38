/*
 * Checks that a closed payroll month (202606) refuses every write made through library functions
 * and the detail editor, leaving the database unchanged. It also checks that the closed month can
 * still be read and copied out, and that it closes and reopens as expected. ClosedJune builds a
 * test folder with an open May, a June holding two records, and a base item set in each month,
 * then closes June unless asked not to. snapshot joins the TGZ rows, each month's JZStu and June's
 * TGZSet, so a test can compare the database before and after a write. In the write tables, each
 * lambda returns true when the write went through or was refused with the wrong text.
 */
#include "calc/taxmonths.h"
#include "calc/detailrecord.h"
#include "calc/itemset.h"
#include "calc/monthrecalc.h"
#include "calc/ui/frmgzdetailedit.h"

#include "data/datacopy.h"
#include "data/listtotals.h"
#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/monthops.h"
#include "data/recordlistmodel.h"
#include "data/session.h"
#include "exchange/recordimport.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kOpen = u"202605"_s;
const QString kClosed = u"202606"_s;
// Exact text that every refusing function and message must give for the closed month.
const QString kRefusal = u"月度[202606]已结账，不能修改。"_s;

// May open with 王五; June with 张三 and 李四, each with its own item set; June closed.
struct ClosedJune
{
    // With close false, June stays open so that another session can close it later.
    explicit ClosedJune(bool close = true)
    {
        addMonths(tf, {kOpen, kClosed});
        // June's stored totals differ from what its formulas give, so a recomputation that got
        // through would show in the snapshot.
        addRecords(tf, {{kOpen, u"财务部"_s, u"E003"_s, u"王五"_s, {5000}, {300}, 5000, 300, 4700, {}},
                        {kClosed, u"财务部"_s, u"E001"_s, u"张三"_s, {8000}, {500}, 1, 1, 0, {}},
                        {kClosed, u"销售部"_s, u"E002"_s, u"李四"_s, {6000}, {400}, 1, 1, 0, {}}});
        session = std::make_unique<quor::Session>(tf.folder(), messages);
        quor::loadParameters(session->dm, session->state);
        for (const QString &month : {kOpen, kClosed}) {
            if (!quor::AddBaseGZSet(session->dm, month, quor::baseMonthKey()))
                qFatal("no item set");
        }
        // Only Done counts; any other result stops the run.
        if (close && quor::closeMonth(session->dm, kClosed) != quor::MonthCloseResult::Done)
            qFatal("not closed");
    }

    int idOf(const QString &name) const
    {
        return session->dm.GetDataBySQL(u"select ID from TGZ where EmpName=?"_s, {name}).value.toInt();
    }
    // Everything a write could touch.
    QString snapshot() const
    {
        // ifnull keeps rows whose QM or CalcStr is NULL, since in SQLite concatenating NULL with
        // || yields NULL and group_concat skips it.
        return session->dm.GetDataBySQL(
                   u"select group_concat(ID || GZMonth || EmpName || ifnull(QM,'') || GZ1 || KK1 || YFTotal || KKTotal "
                   "|| GZTotal, ';') from TGZ"_s).value
            + session->dm.GetDataBySQL(u"select group_concat(GZMonth || JZStu, ';') from TGZMonth"_s).value
            + session->dm.GetDataBySQL(
                u"select group_concat(GZField1 || GZName || ShowStu || ifnull(CalcStr,''), ';') from TGZSet "
                "where GZMonth=?"_s,
                {kClosed}).value;
    }

    TestFolder tf;
    FakeMessages messages;
    // Declared after tf and messages, which it uses, so it is destroyed before them.
    std::unique_ptr<quor::Session> session;
};

} // namespace

class TestClosedMonth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyWriteRefused_data();
    void everyWriteRefused();
    void unreadableStateRefusesWrites();
    void readsAndCopiesOutStillWork();
    void closeAndReopen();
    void editorOpensReadOnly();
};

void TestClosedMonth::everyWriteRefused_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("closed here") << false;
    // Two connections to one database stand for two PCs: B shows the month
    // open, then A closes it; B's writes read the state as they write.
    QTest::newRow("closed on another PC meanwhile") << true;
}

// Each library write into the closed month is refused and changes nothing,
// whichever front end calls it, and whichever PC closed the month.
void TestClosedMonth::everyWriteRefused()
{
    QFETCH(bool, elsewhere);
    // In the "elsewhere" case June is still open here and is closed later through A's session.
    ClosedJune june(!elsewhere);
    std::unique_ptr<quor::Session> pcB;
    if (elsewhere) {
        // A second Session on the same folder stands for PC B.
        pcB = std::make_unique<quor::Session>(june.tf.folder(), june.messages);
        quor::loadParameters(pcB->dm, pcB->state);
    }
    quor::Session &session = elsewhere ? *pcB : *june.session;
    quor::TDM &dm = session.dm;
    const std::optional<quor::DisplayedItems> items = quor::loadDisplayedItems(dm, kClosed);
    QVERIFY(items);
    const auto saved = [&](int id, const QString &month) {
        std::optional<quor::WageRecord> record = quor::loadWageRecord(dm, id);
        record->month = month;
        record->qm = u"改过"_s;
        return bool(quor::saveDetailRecord(dm, *record, *items));
    };
    quor::RecordListModel list;
    // Rows, items and monthId are all read while the month may still look open, so each write must
    // read the closed state itself.
    QVERIFY(list.ReadyGrid(dm, kClosed, 0) && list.load(dm, kClosed, {}));
    const int monthId = dm.GetDataBySQL(u"select ID from TGZMonth where GZMonth=?"_s, {kClosed}).value.toInt();
    // Closes the month on A only after B has loaded everything.
    if (elsewhere)
        QCOMPARE(quor::closeMonth(june.session->dm, kClosed), quor::MonthCloseResult::Done);
    QString error;

    const QList<std::pair<const char *, std::function<bool()>>> writes = {
        {"a new record", [&] { return saved(-1, kClosed); }},
        {"a change", [&] { return saved(june.idOf(u"张三"_s), kClosed); }},
        {"a record moved out", [&] { return saved(june.idOf(u"张三"_s), kOpen); }},
        {"a record moved in", [&] { return saved(june.idOf(u"王五"_s), kClosed); }},
        {"deleting records",
         [&] {
             QString why;
             // Counts as a failure unless the deletion fails and gives exactly kRefusal.
             return list.deleteRows(dm, {0, 1}, &why) || why != kRefusal;
         }},
        {"re-adding the totals",
         [&] {
             QList<quor::WageRecord> records = list.records();
             return quor::recalcListTotals(dm, *quor::loadItemSet(dm, kClosed), records);
         }},
        {"an import",
         [&] {
             quor::ImportedRow row;
             row.values = quor::RowValues({u"GZMonth"_s, u"EmpName"_s}, {kClosed, u"赵六"_s});
             const quor::ImportOutcome outcome = quor::storeImportedRows(session, {row}, kClosed);
             // Nothing may be stored, and both the refusal and its summary must equal kRefusal.
             return outcome.stored || outcome.refused != kRefusal || quor::importSummary(outcome) != kRefusal;
         }},
        {"a month copied in",
         [&] {
             // The first month argument is the target: this copies May into the closed June.
             return quor::copyMonthData(dm, kClosed, kOpen, QDateTime::currentDateTime())
                 != quor::CopyResult::ClosedTarget;
         }},
        {"a record copied in",
         [&] {
             return quor::copyEmployeeData(dm, june.idOf(u"王五"_s), u"202606"_s, QDateTime::currentDateTime())
                 != quor::CopyResult::ClosedTarget;
         }},
        {"the item set replaced", [&] { return quor::AddBaseGZSet(dm, kClosed, kOpen); }},
        {"an item edited",
         [&] {
             quor::ItemDefinitionSet set(dm);
             // Loading, the month check and the edit must all succeed, so that the refusal comes
             // from save itself.
             return !set.load(kClosed) || set.month() != kClosed || !set.earnings().setItem(0, u"底薪"_s, {}, 0)
                 || set.save();
         }},
        {"a recomputation",
         [&] { return quor::recalcMonth(session, kClosed, &error).has_value() || error != kRefusal; }},
        {"a rename", [&] { return quor::renameMonth(dm, monthId, kClosed, u"202699"_s); }},
        {"the month deleted", [&] { return quor::deleteMonth(dm, monthId, kClosed); }},
    };
    // A single snapshot is taken for all writes, so partial changes from any write are caught.
    const QString before = june.snapshot();
    for (const auto &[what, write] : writes) {
        QVERIFY2(!write(), what);
        QVERIFY2(june.snapshot() == before, what);
    }
    QCOMPARE(quor::copyResultMessage(quor::CopyResult::ClosedTarget, quor::CopyKind::Employee, kClosed), kRefusal);
    // The refused deletion also leaves both rows in the model.
    QCOMPARE(list.rowCount(), 2);
    // Refusals travel through return values and texts, not through message boxes.
    QVERIFY(june.messages.entries.isEmpty());
}

// A month whose closed state cannot be read (the column is gone) is not taken
// for an open one: every write is refused with the read's cause, nothing changes.
void TestClosedMonth::unreadableStateRefusesWrites()
{
    ClosedJune june;
    quor::TDM &dm = june.session->dm;
    const std::optional<quor::DisplayedItems> items = quor::loadDisplayedItems(dm, kOpen);
    QVERIFY(items);
    // After the rename, reading the closed state fails for every month, including the open May.
    june.tf.exec(u"alter table TGZMonth rename column JZStu to JZStuLost"_s);
    const QString cause = u"读取数据库发生错误！数据库缺少程序需要的表或字段。无法确认月度[202605]是否已结账，不能修改。"_s;
    const int monthId = dm.GetDataBySQL(u"select ID from TGZMonth where GZMonth=?"_s, {kOpen}).value.toInt();
    QString failure;
    // True, meaning the test fails, when the write was not refused or was refused with another
    // text.
    const auto named = [&](bool refused) { return !refused || failure != cause; };

    const QList<std::pair<const char *, std::function<bool()>>> writes = {
        {"a record saved",
         [&] {
             std::optional<quor::WageRecord> record = quor::loadWageRecord(dm, june.idOf(u"王五"_s));
             record->qm = u"改过"_s;
             const quor::DetailSave saved = quor::saveDetailRecord(dm, *record, *items);
             failure = saved.failure;
             return named(!saved);
         }},
        {"an import",
         [&] {
             quor::ImportedRow row;
             row.values = quor::RowValues({u"GZMonth"_s, u"EmpName"_s}, {kOpen, u"赵六"_s});
             const quor::ImportOutcome outcome = quor::storeImportedRows(*june.session, {row}, kOpen);
             failure = outcome.refused;
             return named(!outcome.stored);
         }},
        {"a month copied in",
         [&] {
             return named(quor::copyMonthData(dm, kOpen, kClosed, QDateTime::currentDateTime(), nullptr, &failure)
                          == quor::CopyResult::Failed);
         }},
        {"the item set replaced", [&] { return named(!quor::AddBaseGZSet(dm, kOpen, kClosed, &failure)); }},
        {"a rename", [&] { return named(!quor::renameMonth(dm, monthId, kOpen, u"202699"_s, &failure)); }},
        {"the month deleted", [&] { return named(!quor::deleteMonth(dm, monthId, kOpen, &failure)); }},
        {"the month closed",
         [&] { return named(quor::closeMonth(dm, kOpen, &failure) == quor::MonthCloseResult::Failed); }},
        {"a recomputation", [&] { return named(!quor::recalcMonth(*june.session, kOpen, &failure)); }},
        {"the open months of the year",
         [&] { return named(!quor::monthsOfYear(dm, 2026, 1, &failure).has_value()); }},
    };
    const QString before = june.snapshot();
    for (const auto &[what, write] : writes) {
        // Cleared so each reported text comes from its own write.
        failure.clear();
        QVERIFY2(!write(), qPrintable(QString::fromUtf8(what) + u": "_s + failure));
        QVERIFY2(june.snapshot() == before, what);
    }
}

// A closed month is read as ever, and its records may be copied into an open month.
void TestClosedMonth::readsAndCopiesOutStillWork()
{
    ClosedJune june;
    quor::TDM &dm = june.session->dm;
    quor::RecordListModel list;
    QVERIFY(list.ReadyGrid(dm, kClosed, 0) && list.load(dm, kClosed, {}));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(quor::copyEmployeeData(dm, june.idOf(u"张三"_s), kOpen, QDateTime::currentDateTime()),
             quor::CopyResult::Copied);
    QCOMPARE(quor::copyMonthData(dm, kOpen, kClosed, QDateTime::currentDateTime()), quor::CopyResult::Copied);
    // May's 王五, 张三 copied in, and June's two records copied in give 4.
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ where GZMonth=?"_s, {kOpen}).value, u"4"_s);
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ where GZMonth=?"_s, {kClosed}).value, u"2"_s);
    QVERIFY(quor::recalcMonth(*june.session, kOpen, nullptr));
}

void TestClosedMonth::closeAndReopen()
{
    ClosedJune june;
    quor::TDM &dm = june.session->dm;
    QVERIFY(quor::isMonthClosed(dm, u"202606"_s));
    QVERIFY(!quor::isMonthClosed(dm, kOpen));
    // A month absent from the database reads as not closed.
    QVERIFY(!quor::isMonthClosed(dm, u"209901"_s));
    QCOMPARE(quor::closeMonth(dm, kClosed), quor::MonthCloseResult::AlreadyInState);
    QCOMPARE(quor::closeMonth(dm, u"209901"_s), quor::MonthCloseResult::MissingMonth);
    QCOMPARE(quor::closedMonthsAmong(dm, {kOpen, kClosed}).value(), QStringList{kClosed});

    // With a login password, reopening takes it.
    june.session->state.logPass = u"123"_s;
    // Queued answers to the password prompt.
    june.messages.passwords = {u"321"_s};
    QCOMPARE(quor::reopenMonth(dm, june.session->state, june.messages, kClosed),
             quor::MonthCloseResult::WrongPassword);
    QCOMPARE(june.messages.texts(), (QStringList{u"请输入登陆/管理密码："_s, u"密码错误！"_s}));
    QVERIFY(quor::isMonthClosed(dm, kClosed));
    june.messages.passwords = {u"123"_s};
    QCOMPARE(quor::reopenMonth(dm, june.session->state, june.messages, kClosed), quor::MonthCloseResult::Done);
    QVERIFY(!quor::isMonthClosed(dm, kClosed));
    QCOMPARE(quor::reopenMonth(dm, june.session->state, june.messages, kClosed),
             quor::MonthCloseResult::AlreadyInState);

    // Open again, it takes changes.
    QString error;
    QVERIFY2(quor::recalcMonth(*june.session, kClosed, &error), qPrintable(error));
    // 640.00 is 8 % of 8,000 by the item formula, replacing the stored 500.
    QCOMPARE(dm.GetDataBySQL(u"select printf('%.2f', KK1) from TGZ where EmpName='张三'"_s).value, u"640.00"_s);
}

// A closed month's record opens read-only: nothing typed, computed or saved; no new record opens.
void TestClosedMonth::editorOpensReadOnly()
{
    ClosedJune june;
    quor::TfrmGZDetailEdit dialog(*june.session);
    // The record loads but opens read-only.
    QVERIFY(dialog.ReadyData(june.idOf(u"张三"_s), kClosed));
    QVERIFY(dialog.isReadOnly());
    QCOMPARE(dialog.windowTitle(), u"查看工资明细（月度[202606]已结账，只读）"_s);
    for (const QString &button : {u"Button1"_s, u"Button3"_s, u"Button5"_s})
        QVERIFY2(!dialog.findChild<QPushButton *>(button)->isEnabled(), qPrintable(button));
    QCOMPARE(dialog.findChild<QPushButton *>(u"Button2"_s)->text(), u"关闭(&X)"_s);
    QVERIFY(!dialog.findChild<QComboBox *>(u"cmbEmpName"_s)->isEnabled());
    QVERIFY(dialog.findChild<QLineEdit *>(u"EditQM"_s)->isReadOnly());
    QVERIFY(dialog.itemEdit(quor::ItemSide::Earning, 1)->isReadOnly());
    // The stored 养老保险 stays as paid, though its formula now gives 8 % of 8,000.
    QVERIFY(!dialog.recalcRecord());
    QCOMPARE(dialog.itemEdit(quor::ItemSide::Deduction, 1)->text(), u"500.00"_s);

    const QString before = june.snapshot();
    // Saving fails with exactly one refusal message and changes nothing.
    QVERIFY(!dialog.SaveData());
    QCOMPARE(june.messages.messages(), QStringList{kRefusal});
    QCOMPARE(june.snapshot(), before);

    june.messages.clear();
    // A new record (id −1) in the closed month is refused before any editor opens.
    QVERIFY(!quor::EditGZDetail(*june.session, -1, kClosed, nullptr));
    QCOMPARE(june.messages.messages(), QStringList{kRefusal});
}

QTEST_MAIN(TestClosedMonth)
#include "tst_closedmonth.moc"
