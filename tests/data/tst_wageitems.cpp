/*
 * Tests item sets loaded for a month with fallback to the base set, the order their rows come in,
 * how an attendance setting maps to flags and captions, and how a record list turns a selection
 * into marks. The data-driven cases use Qt's `_data` tables. In `itemSetFallback` each row carries
 * a `Setup` callable that changes a fresh `TestFolder` first. The `Session` is opened only after
 * that, so it reads the changed database. The other cases build their input directly and need no
 * callable.
 */
#include "data/monthkey.h"
#include "data/session.h"
#include "data/wageitems.h"
#include "data/wagelistview.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using quor::AttendanceMode;
using quor::ItemDefinition;
using quor::ItemSide;

// What a case does to a new folder.
using Setup = std::function<void(const TestFolder &)>;
// Registering the `std::function` type lets `QTest::addColumn<Setup>` and `QFETCH` carry it
// through the QVariant-based test table; without it those calls do not compile.
Q_DECLARE_METATYPE(Setup)

namespace {

// Collects `gzName` of each row in the given order, so loaded definitions can be compared with a
// plain list of expected titles; no rows gives an empty list.
QStringList names(const QList<ItemDefinition> &rows)
{
    QStringList list;
    for (const ItemDefinition &row : rows)
        list.append(row.gzName);
    return list;
}

} // namespace

class TestWageItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemSetFallback_data();
    void itemSetFallback();
    void rowsInSortIdxOrder();
    void attendanceMode_data();
    void attendanceMode();
    void markSelection_data();
    void markSelection();
};

// Columns: whether 202401 has rows of its own, the title of its first earning, how many deduction
// rows it has, and the titles of its enabled deductions in order.
void TestWageItems::itemSetFallback_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("ownRows");
    QTest::addColumn<QString>("firstEarning");
    QTest::addColumn<int>("deductionRows");
    QTest::addColumn<QStringList>("enabledDeductions");

    const QString month = u"202401"_s;
    QStringList deductions;
    // Every deduction column name from 1 to `kMaxDeductionItems`, so a setup can remove or disable
    // the whole deduction side in one call.
    for (int n = 1; n <= quor::kMaxDeductionItems; ++n)
        deductions.append(quor::itemColumnName(ItemSide::Deduction, n));
    const QStringList baseDeductions = {u"养老保险"_s, u"医疗保险"_s, u"失业保险"_s, u"住房公积金"_s, u"个人所得税"_s};
    // The base set is copied into the month and only the month's GZ1 and KK1 are renamed, so those
    // two show the new titles while every other deduction keeps its base title.
    QTest::newRow("the month's own set")
        << Setup([month](const TestFolder &tf) {
               copyBaseItems(tf, month);
               updateItems(tf, month, {{u"GZName"_s, u"月薪"_s}}, {u"GZ1"_s});
               updateItems(tf, month, {{u"GZName"_s, u"社保"_s}}, {u"KK1"_s});
           })
        << true << u"月薪"_s << 15
        << QStringList{u"社保"_s, u"医疗保险"_s, u"失业保险"_s, u"住房公积金"_s, u"个人所得税"_s};
    // A default-constructed `Setup` is empty and is skipped by `itemSetFallback`, so the folder
    // stays as shipped and the month has no rows.
    QTest::newRow("a month without rows uses the base set") << Setup() << false << u"基本工资"_s << 15
                                                            << baseDeductions;
    // Once the month has rows of its own the base set never stands in for a side.
    QTest::newRow("a side without rows stays empty")
        << Setup([month, deductions](const TestFolder &tf) {
               copyBaseItems(tf, month);
               removeItems(tf, month, deductions);
               // KK1 is renamed in the base set, not the month: if the base were consulted for the
               // empty side, 社保 would appear, so the empty expectation proves it is not.
               updateItems(tf, quor::baseMonthKey(), {{u"GZName"_s, u"社保"_s}}, {u"KK1"_s});
           })
        << true << u"基本工资"_s << 0 << QStringList{};
    // Every deduction switched off: the list keeps their titles, a record shows none.
    QTest::newRow("a side whose items are all disabled shows none")
        << Setup([month, deductions](const TestFolder &tf) {
               copyBaseItems(tf, month);
               // `ShowStu`=1 marks an item disabled: the deduction count stays as copied, but
               // `enabledRows` returns none.
               updateItems(tf, month, {{u"ShowStu"_s, 1}}, deductions);
           })
        << true << u"基本工资"_s << 15 << QStringList{};
}

void TestWageItems::itemSetFallback()
{
    QFETCH(Setup, setup);
    QFETCH(bool, ownRows);
    QFETCH(QString, firstEarning);
    QFETCH(int, deductionRows);
    QFETCH(QStringList, enabledDeductions);

    TestFolder tf;
    // Calling an empty `std::function` throws `std::bad_function_call`, hence the check.
    if (setup)
        setup(tf);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // `loadItemSet` gives no value on failure; `QVERIFY` ends the case before the dereferences
    // below.
    const std::optional<quor::ItemSet> set = quor::loadItemSet(session.dm, u"202401"_s);
    QVERIFY(set);
    QCOMPARE(set->hasOwnRows(), ownRows);
    // Every case keeps at least one earning row, since `first()` needs a non-empty list.
    QCOMPARE(set->rows(ItemSide::Earning).first().gzName, firstEarning);
    QCOMPARE(set->rows(ItemSide::Deduction).size(), deductionRows);
    QCOMPARE(names(set->enabledRows(ItemSide::Deduction)), enabledDeductions);
}

// GZ1 gets `SortIdx` 99 so it sorts last, and GZ3 gets 2, which GZ2 already has; the tie is broken
// by ID, giving GZ2, GZ3, …, GZ1.
void TestWageItems::rowsInSortIdxOrder()
{
    TestFolder tf;
    updateItems(tf, quor::baseMonthKey(), {{u"SortIdx"_s, 99}}, {u"GZ1"_s});
    updateItems(tf, quor::baseMonthKey(), {{u"SortIdx"_s, 2}}, {u"GZ3"_s}); // ties GZ2: ID order
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const std::optional<quor::ItemSet> set = quor::loadItemSet(session.dm, u"BASE"_s);
    QVERIFY(set);
    const QList<ItemDefinition> rows = set->rows(ItemSide::Earning);
    QCOMPARE(rows.first().gzField1, u"GZ2"_s);
    QCOMPARE(rows.at(1).gzField1, u"GZ3"_s);
    QCOMPARE(rows.last().gzField1, u"GZ1"_s);
    // In ID order for the dialog and for copies.
    QCOMPARE(set->baseRows(ItemSide::Earning).first().gzField1, u"GZ1"_s);
}

void TestWageItems::attendanceMode_data()
{
    // `listed` packs `listsAttendance` and `listsHours` as two '0'/'1' characters; "10" means
    // attendance listed, hours not.
    QTest::addColumn<int>("printDays");
    QTest::addColumn<QString>("listed");      // attendance, hours
    QTest::addColumn<QString>("listTitle");
    QTest::addColumn<QString>("daysCaption");
    QTest::addColumn<QString>("rateCaption");
    QTest::addColumn<bool>("entersHours");
    QTest::addColumn<bool>("paysByHour");

    QTest::newRow("0 none") << 0 << u"00"_s << u"出勤天数"_s << u"出勤天数"_s << u"工资/天"_s << true << false;
    QTest::newRow("1 day rate") << 1 << u"10"_s << u"出勤天数"_s << u"出勤天数"_s << u"工资/天"_s << false << false;
    QTest::newRow("2 hour rate") << 2 << u"11"_s << u"出勤天数"_s << u"出勤天数"_s << u"工资/小时"_s << true << true;
    QTest::newRow("3 piece rate") << 3 << u"10"_s << u"出勤数"_s << u"完工件数"_s << u"工资/套"_s << false << false;
    // A value outside 0 to 3 (here 7) behaves exactly like 0.
    QTest::newRow("other values as none") << 7 << u"00"_s << u"出勤天数"_s << u"出勤天数"_s << u"工资/天"_s << true
                                          << false;
}

void TestWageItems::attendanceMode()
{
    QFETCH(int, printDays);
    QFETCH(QString, listed);
    QFETCH(QString, listTitle);
    QFETCH(QString, daysCaption);
    QFETCH(QString, rateCaption);
    QFETCH(bool, entersHours);
    QFETCH(bool, paysByHour);

    // The unit 套 is what the piece-rate case shows in its caption 工资/套.
    const AttendanceMode mode(printDays, u"套"_s);
    QCOMPARE(QString(QChar(mode.listsAttendance() ? u'1' : u'0')) + QChar(mode.listsHours() ? u'1' : u'0'), listed);
    QCOMPARE(mode.listDaysTitle(), listTitle);
    QCOMPARE(mode.daysCaption(), daysCaption);
    QCOMPARE(mode.rateCaption(), rateCaption);
    QCOMPARE(mode.entersHours(), entersHours);
    QCOMPARE(mode.paysByHour(), paysByHour);
}

// Rows index `view.records` (0 to 4 in `markSelection`); `marked` is the list `markSelection`
// returns.
void TestWageItems::markSelection_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("marked");

    QTest::newRow("selected rows in the order of selection") << QList<int>{3, 1} << 0 << QList<int>{3, 1};
    QTest::newRow("nothing selected marks the current row") << QList<int>{} << 2 << QList<int>{2};
    QTest::newRow("nothing selected and no current row") << QList<int>{} << -1 << QList<int>{};
    // The second 1 is dropped, 9 is past the five rows and −1 is no row; the current row 0 is
    // ignored because something is selected.
    QTest::newRow("repeated and missing rows are left out") << QList<int>{1, 1, 9, -1} << 0 << QList<int>{1};
}

void TestWageItems::markSelection()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QList<int>, marked);

    quor::WageListView view;
    for (int id = 1; id <= 5; ++id) {
        quor::WageRecord record;
        record.id = id;
        // Record 5 starts marked; the expected list below includes it only if marked now, so
        // `markSelection` must clear earlier marks.
        record.selectStu = id == 5 ? 1 : 0; // an earlier mark goes
        view.records.append(record);
    }
    view.selectedRows = selected;
    view.currentRow = current;
    QCOMPARE(view.markSelection(), marked);
    QList<int> ids;
    for (const quor::WageRecord &record : view.markedRecords())
        ids.append(record.id);
    QList<int> expected;
    // Ids follow list order: `selected` {3, 1} returns rows {3, 1} but `markedRecords` yields ids
    // 2 then 4.
    for (int row = 0; row < view.records.size(); ++row) {
        if (marked.contains(row))
            expected.append(row + 1); // list order, not selection order
    }
    QCOMPARE(ids, expected);
}

QTEST_GUILESS_MAIN(TestWageItems)
#include "tst_wageitems.moc"
