/*
 * Tests the wage record list model against a real test folder: loading a month's records through
 * the session, column layout and titles, key order, cell formats and footer, filters, total
 * recalculation, attendance column modes, in-memory sorting, row deletion and the list view
 * snapshot. Most slots build a Fixture, which creates one month with three records plus one record
 * in another month. Its load() runs ReadyGrid, which sets up the columns for a month and
 * attendance mode, before filling the rows. Its recalc() repeats the main window's recalculation,
 * so totals written to the store can be read back with totals(). A few slots build their own
 * folder when they need other records.
 */
#include "data/recordlistmodel.h"

#include "data/listtotals.h"
#include "data/monthkey.h"
#include "data/session.h"
#include "data/wagerecord.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using quor::RecordFilters;
using quor::RecordListModel;

namespace {

// A month "202401" with three records and its own item set (a copy of BASE).
struct Fixture
{
    // Builds the month, copies the base item set into it and inserts four records. The last record
    // belongs to another month, so tests can check that loading, totals and deletion stay within
    // one month.
    Fixture()
    {
        addMonth(tf, u"202401"_s);
        copyBaseItems(tf, u"202401"_s);
        // The second record lists only two earning amounts, so its third earning stays NULL. The
        // third record stores zeros instead. Tests use that difference for blank cells and for
        // NULL-first sorting.
        addRecords(tf, {{.month = u"202401"_s, .depart = u"销售部"_s, .code = u"S01"_s, .name = u"Zhang San"_s,
                         .gz = {3000, 500, 100}, .kk = {240, 60},
                         .fields = {{u"WorkDays"_s, 21.5}, {u"SelectStu"_s, 1}}},
                        {.month = u"202401"_s, .depart = u"财务部"_s, .code = u"C01"_s, .name = u"李四"_s,
                         .gz = {4000, 800}, .kk = {384, 96}, .fields = {{u"WorkDays"_s, 22}, {u"SelectStu"_s, 1}}},
                        {.month = u"202401"_s, .depart = u"财务部"_s, .code = u"C02"_s, .name = u"O'Brien 王"_s,
                         .gz = {3500.5, 0, 0}, .kk = {0, 0}, .fields = {{u"WorkDays"_s, 20}, {u"SelectStu"_s, 0}}},
                        {.month = u"202402"_s, .depart = u"财务部"_s, .code = u"C09"_s, .name = u"别的月"_s,
                         .gz = {9999, 0, 0}, .kk = {0, 0}, .fields = {{u"WorkDays"_s, 0}, {u"SelectStu"_s, 1}}}});
    }
    TestFolder tf;
    FakeMessages messages;
    // Declared after tf and messages because members initialise in declaration order, and the
    // session is built from both.
    quor::Session session{tf.folder(), messages};
    RecordListModel model;

    bool load(const RecordFilters &filters = {}, const QString &month = u"202401"_s)
    {
        // Short-circuits: if ReadyGrid fails for the month, load is never called and false is
        // returned. The session's printDays is passed as the attendance mode.
        return model.ReadyGrid(session.dm, month, session.state.printDays) && model.load(session.dm, month, filters);
    }
    // The list's totals re-added as the main window does it.
    bool recalc()
    {
        // Reads the item set of the month the model last loaded, not the fixture's month, so a
        // test that loaded another month totals with that month's enabled items.
        const std::optional<quor::ItemSet> items = quor::loadItemSet(session.dm, model.month());
        // A local list for recalcListTotals to work on. Only a successful run reaches showTotals,
        // so on failure the model keeps the totals it already showed.
        QList<quor::WageRecord> records = model.records();
        if (!items || !quor::recalcListTotals(session.dm, *items, records))
            return false;
        model.showTotals(records);
        return true;
    }
    QString totals(const QString &code) const
    {
        // As each store prints a double: "3500.0" from the file, "3500" from a server.
        QString text = session.dm.GetDataBySQL(u"select YFTotal || '/' || KKTotal || '/' || GZTotal from TGZ where EmpCode=?"_s,
                                               {code}).value;
        if (TestFolder::onServer())
            text = text.split(u'/').replaceInStrings(QRegularExpression(u"^(-?\\d+)$"_s), u"\\1.0"_s).join(u'/');
        return text;
    }
    QStringList column(int col) const
    {
        // Collects the displayed text of one column, top row first, so tests see the formatting
        // and the order a user would see.
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.append(model.index(row, col).data().toString());
        return texts;
    }
};

} // namespace

class TestRecordList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modelIsConsistent();
    void columnsAndTitles();
    void loadsInPinyinOrder();
    void compareKeys_data();
    void compareKeys();
    void recordsComeInKeyOrder();
    void readsEveryKindOfField();
    void formatsAndFooter_data();
    void formatsAndFooter();
    void filters_data();
    void filters();
    void disabledItemLeftOutOfTotals();
    void totalsFollowTheItemSetNotTheColumns();
    void deductionTotalColumnFollowsItems();
    void attendanceModes_data();
    void attendanceModes();
    void monthWithoutItemsUsesBase();
    void sortsInMemory();
    void sortsALongListAsAStableSort();
    void deleteRows();
    void failedWritesChangeNothing();
    void listViewIsTheListAsShown();
};

void TestRecordList::modelIsConsistent()
{
    Fixture f;
    // The tester checks the model's signals and index answers from here on and reports breaches as
    // QtTest failures. The load, sort, delete and clear below are each checked this way.
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(f.load());
    f.model.sortBy(RecordListModel::ColGZ1, Qt::DescendingOrder);
    QVERIFY(f.model.deleteRows(f.session.dm, {0}));
    f.model.clear();
}

void TestRecordList::columnsAndTitles()
{
    // The column layout is fixed: 65 columns, with the last three checked by raw index.
    QCOMPARE(int(RecordListModel::ColumnCount), 65);
    QCOMPARE(RecordListModel::fieldName(RecordListModel::ColYFTotal), u"YFTotal"_s);
    QCOMPARE(RecordListModel::fieldName(RecordListModel::ColKK1 + 14), u"KK15"_s);
    QCOMPARE(RecordListModel::fieldName(62), u"IDType"_s);
    QCOMPARE(RecordListModel::fieldName(63), u"IDNo"_s);
    QCOMPARE(RecordListModel::fieldName(64), u"LOGTime"_s);
    // GetCol ignores letter case, so "gz30" finds GZ30 at 39, which places GZ1 at 10. That matches
    // the header checked below. An unknown name gives -1.
    QCOMPARE(RecordListModel::GetCol(u"gz30"_s), 39);
    QCOMPARE(RecordListModel::GetCol(u"KKTotal"_s), 56);
    QCOMPARE(RecordListModel::GetCol(u"nothing"_s), -1);

    Fixture f;
    QVERIFY(f.load());
    // A header joins the group caption and the item caption with '|'. The net pay column has no
    // group.
    QCOMPARE(f.model.headerData(10, Qt::Horizontal).toString(), u"应发工资|基本工资"_s);
    QCOMPARE(f.model.headerData(40, Qt::Horizontal).toString(), u"应发工资|合计"_s);
    QCOMPARE(f.model.headerData(45, Qt::Horizontal).toString(), u"应扣/代扣工资|个人所得税"_s);
    QCOMPARE(f.model.headerData(57, Qt::Horizontal).toString(), u"实发工资"_s);
    QVERIFY(f.model.isColumnVisible(15));  // GZ6 奖金
    QVERIFY(!f.model.isColumnVisible(16)); // GZ7 disabled
    QVERIFY(!f.model.isColumnVisible(RecordListModel::ColID));
}

void TestRecordList::loadsInPinyinOrder()
{
    Fixture f;
    QVERIFY(f.load());
    // 财 (cai) before 销 (xiao), whatever their code points.
    QCOMPARE(f.column(RecordListModel::ColDepartName), (QStringList{u"财务部"_s, u"财务部"_s, u"销售部"_s}));
    // Sort indexes are numbered from 1 in the loaded order; they are not read from the table.
    QCOMPARE(f.column(RecordListModel::ColSortIdx), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
}

void TestRecordList::compareKeys_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("ASCII letters without regard to case") << u"abc"_s << u"ABD"_s << -1;
    QTest::newRow("equal but for case") << u"Li Si"_s << u"LI si"_s << 0;
    QTest::newRow("a prefix first") << u"ab"_s << u"AbC"_s << -1;
    // NULL and empty text are distinct keys, and NULL comes first.
    QTest::newRow("NULL before empty") << QString() << u""_s << -1;
    QTest::newRow("NULL equals NULL") << QString() << QString() << 0;
    QTest::newRow("empty before any text") << u""_s << u" "_s << -1;
    // Letters are folded before comparing. '_' (0x5F) lies between 'A' (0x41) and 'a' (0x61), so
    // 'A' folded to 'a' sorts after '_'.
    QTest::newRow("letters folded to lower case") << u"_"_s << u"A"_s << -1;
    // Only ASCII letters fold, so U+00C4 and U+00E4 compare by code point.
    QTest::newRow("other letters keep their case") << u"Ä"_s << u"ä"_s << -1;
    // Keys compare by code point, not by UTF-16 unit. The first key's high surrogate 0xD842 is
    // below 0xFF21, yet the key sorts after it because U+20BB7 exceeds U+FF21.
    QTest::newRow("code points past U+FFFF last") << u"\U00020BB7"_s << u"\uFF21"_s << 1;
    QTest::newRow("Chinese by code point") << u"张"_s << u"李"_s << -1;
}

// The order of keys both stores give: the file's NOCASE, ASCII letters only.
void TestRecordList::compareKeys()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // Only the sign matters, so each result is mapped to -1, 0 or 1 before comparing.
    QCOMPARE(quor::compareKeys(a, b) < 0 ? -1 : (quor::compareKeys(a, b) > 0 ? 1 : 0), order);
    // Swapping the arguments must flip the sign, so each row also checks that the comparison is
    // antisymmetric.
    QCOMPARE(quor::compareKeys(b, a) < 0 ? -1 : (quor::compareKeys(b, a) > 0 ? 1 : 0), -order);
}

// A month's records come ordered by department, then name, as the file's
// "order by" gave them, on either store.
void TestRecordList::recordsComeInKeyOrder()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    // Some departments differ only in letter case or by ASCII punctuation, so names must break the
    // ties. The last record is in another month and must not appear.
    addRecords(tf, {{u"202401"_s, u"b部"_s, u"E1"_s, u"x"_s},
                    {u"202401"_s, u"B部"_s, u"E2"_s, u"a"_s},
                    {u"202401"_s, u"A部"_s, u"E3"_s, u"李"_s},
                    {u"202401"_s, u"a部"_s, u"E4"_s, u"Li"_s},
                    {u"202401"_s, u"部"_s, u"E5"_s, u"z"_s},
                    {u"202401"_s, u"部"_s, u"E6"_s, u"y"_s},
                    {u"202401"_s, u"_部"_s, u"E7"_s, u"w"_s},
                    {u"202402"_s, u"A部"_s, u"E8"_s, u"a"_s}});
    // One department is set to NULL and one to empty text, to check that both lead and that NULL
    // comes first.
    tf.exec(u"update TGZ set DepartName=NULL where EmpCode='E5'"_s);
    tf.exec(u"update TGZ set DepartName='' where EmpCode='E6'"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const std::optional<QList<quor::WageRecord>> records = quor::loadWageRecords(session.dm, u"202401"_s, {});
    QVERIFY(records);
    QStringList codes;
    for (const quor::WageRecord &record : *records)
        codes.append(record.empCode);
    // Traced: NULL (E5), then empty (E6), then '_部' because '_' precedes folded letters. 'a部' and
    // 'A部' tie, so names decide and ASCII "Li" precedes the Chinese name. 'B部' and 'b部' tie the
    // same way, with "a" before "x". E8 is in another month and is left out.
    QCOMPARE(codes, (QStringList{u"E5"_s, u"E6"_s, u"E7"_s, u"E4"_s, u"E3"_s, u"E2"_s, u"E1"_s}));
}

// On each store: texts, amounts and their NULLs, the entry time as stored.
void TestRecordList::readsEveryKindOfField()
{
    Fixture f;
    updateRecordsWhere(f.tf, {{u"LOGTime"_s, u"2026-12-11 09:30:00"_s}, {u"ZWName"_s, u"技工"_s}},
                       {{u"EmpCode"_s, u"C01"_s}});
    QVERIFY(f.load());
    // The row is found by code because the load order is tested elsewhere.
    const int row = int(f.column(RecordListModel::ColEmpCode).indexOf(u"C01"_s));
    QVERIFY(row >= 0);
    const quor::WageRecord &r = f.model.record(row);
    // The stored entry time text is parsed into a QDateTime.
    QCOMPARE(r.logTime, QDateTime(QDate(2026, 12, 11), QTime(9, 30)));
    QCOMPARE((QStringList{r.month, r.departName, r.empName, r.zwName}),
             (QStringList{u"202401"_s, u"财务部"_s, u"李四"_s, u"技工"_s}));
    QCOMPARE(r.workDays, 22.0);
    QCOMPARE(r.amount(u"GZ2"_s), 800.0);
    // itemAmount takes a 1-based item number on a side: Earning 2 is GZ2, which held 800, and
    // Earning 3 is the unset GZ3.
    QVERIFY(!r.isNull(quor::WageRecord::itemAmount(quor::ItemSide::Earning, 2)));
    QVERIFY(r.isNull(quor::WageRecord::itemAmount(quor::ItemSide::Earning, 3)));
    // Picks any other row, whose entry time was never set, so an unset time loads as a null
    // QDateTime.
    QVERIFY(f.model.record(row == 0 ? 1 : 0).logTime.isNull());
}

void TestRecordList::formatsAndFooter_data()
{
    QTest::addColumn<bool>("decimals");
    QTest::addColumn<QString>("gz1");   // of the O'Brien record
    QTest::addColumn<QString>("sum1");  // footer of GZ1
    // GZ1 sum traced: 3000 + 4000 + 3500.5 = 10500.5, shown as "10500.50" when decimals are on.
    QTest::newRow("two decimals") << true << u"3500.50"_s << u"10500.50"_s;
    // Whole units round only the display: 3500.5 shows as 3501 and the sum as 10501, while the
    // stored value stays 3500.5.
    QTest::newRow("whole units") << false << u"3501"_s << u"10501"_s;
}

void TestRecordList::formatsAndFooter()
{
    QFETCH(bool, decimals);
    QFETCH(QString, gz1);
    QFETCH(QString, sum1);
    Fixture f;
    f.model.setShowDecimals(decimals);
    QVERIFY(f.load());
    const int row = f.column(RecordListModel::ColEmpCode).indexOf(u"C02"_s);
    QCOMPARE(f.model.index(row, RecordListModel::ColGZ1).data().toString(), gz1);
    QCOMPARE(f.model.amount(row, RecordListModel::ColGZ1), 3500.5); // stored value unchanged
    QCOMPARE(f.model.footerText(RecordListModel::ColGZ1), sum1);
    QCOMPARE(f.model.footerText(RecordListModel::ColSortIdx), u"合计"_s);
    // The name column's footer counts rows: three loaded, with the other month's record excluded.
    QCOMPARE(f.model.footerText(RecordListModel::ColEmpName), u"3条"_s);
    // Work days sum to 21.5 + 22 + 20 = 63.5, printed without the two-decimal padding the cells
    // get.
    QCOMPARE(f.model.footerText(RecordListModel::ColWorkDays), u"63.5"_s);
    QCOMPARE(f.model.footerText(RecordListModel::ColDepartName), QString());
    const int li = f.column(RecordListModel::ColEmpName).indexOf(u"李四"_s);
    QCOMPARE(f.model.index(li, RecordListModel::ColGZ1 + 2).data().toString(), QString()); // NULL shows nothing
    // Work-day cells keep two decimals in both data rows, whether amounts show decimals or not.
    QCOMPARE(f.model.index(li, RecordListModel::ColWorkDays).data().toString(), u"22.00"_s);
}

void TestRecordList::filters_data()
{
    QTest::addColumn<QString>("depart");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("no filter") << QString() << QString() << QString()
                               << QStringList{u"C01"_s, u"C02"_s, u"S01"_s};
    // Matches part of the name regardless of letter case.
    QTest::newRow("name part in other case") << QString() << u"zhang"_s << QString() << QStringList{u"S01"_s};
    // A single quote inside the filter text must not break the query.
    QTest::newRow("name with quote") << QString() << u"o'brien"_s << QString() << QStringList{u"C02"_s};
    QTest::newRow("chinese department") << u"财务"_s << QString() << QString()
                                        << QStringList{u"C01"_s, u"C02"_s};
    // '%' and '_' are matched as plain characters, not as LIKE wildcards, so neither filter
    // matches any record.
    QTest::newRow("percent is literal") << QString() << u"%"_s << QString() << QStringList();
    QTest::newRow("underscore is literal") << QString() << QString() << u"_"_s << QStringList();
    // The three filters must all match. "c0" fits C01 and C02 case-blind, but only C02's name
    // holds 王.
    QTest::newRow("all three") << u"部"_s << u"王"_s << u"c0"_s << QStringList{u"C02"_s};
}

void TestRecordList::filters()
{
    QFETCH(QString, depart);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QStringList, codes);
    Fixture f;
    QVERIFY(f.load({depart, name, code}));
    QStringList loaded = f.column(RecordListModel::ColEmpCode);
    // Sorted so that only the set of rows is compared, not the load order.
    loaded.sort();
    QCOMPARE(loaded, codes);
}

void TestRecordList::disabledItemLeftOutOfTotals()
{
    Fixture f;
    // Disables GZ3 for the month; the records keep their GZ3 values.
    updateItems(f.tf, u"202401"_s, {{u"ShowStu"_s, 1}}, {u"GZ3"_s});
    QVERIFY(f.load());
    QVERIFY(!f.model.isColumnVisible(RecordListModel::ColGZ1 + 2));
    QVERIFY(f.recalc());
    // S01 traced: earnings 3000 + 500 = 3500 without the disabled 100, deductions 240 + 60 = 300,
    // net 3500 − 300 = 3200.
    QCOMPARE(f.totals(u"S01"_s), u"3500.0/300.0/3200.0"_s);
    QCOMPARE(f.session.dm.GetDataBySQL(u"select GZ3 from TGZ where EmpCode='S01'"_s).value, u"100"_s); // still stored
    // Recalculation only writes the loaded month, so the other month's total stays NULL.
    QCOMPARE(f.session.dm.GetDataBySQL(u"select YFTotal from TGZ where EmpCode='C09'"_s).value, QString()); // other month
    const int row = f.column(RecordListModel::ColEmpCode).indexOf(u"S01"_s);
    // showTotals carried the new net into the displayed row.
    QCOMPARE(f.model.index(row, RecordListModel::ColGZTotal).data().toString(), u"3200"_s);
}

// A month whose item set has fewer rows than the list has columns: the totals
// take its own enabled items, not the columns another month left shown.
void TestRecordList::totalsFollowTheItemSetNotTheColumns()
{
    Fixture f;
    // The other month gets its own item set with one earning and one deduction item. Only the
    // earning item ends up totalled, as the counts below show.
    addItems(f.tf, {{u"202402"_s, u"GZ1"_s, u"工资"_s, {}, 1, 0}, {u"202402"_s, u"KK1"_s, u"扣款"_s, {}, 1, 1}});
    // GZ2 and KK2 get amounts that the other month's enabled items do not cover, so those amounts
    // must stay out of its totals.
    updateRecordsWhere(f.tf, {{u"GZ2"_s, 50}, {u"KK2"_s, 7}}, {{u"EmpCode"_s, u"C09"_s}});
    QVERIFY(f.load()); // GZ2 and KK2 shown for 202401
    QVERIFY(f.load({}, u"202402"_s));
    // After loading the other month, the column is hidden again and its title no longer comes from
    // the first month's items.
    QVERIFY(!f.model.isColumnVisible(RecordListModel::ColGZ1 + 1));
    QCOMPARE(f.model.columnTitle(RecordListModel::ColGZ1 + 1), u"应发工资|工资项目"_s);
    QVERIFY(f.recalc());
    // C09 traced: earnings 9999 with GZ2's 50 ignored, deductions 0 with KK2's 7 ignored, net
    // 9999.
    QCOMPARE(f.totals(u"C09"_s), u"9999.0/0.0/9999.0"_s);
    const quor::TotalledColumns columns = quor::totalledColumns(*quor::loadItemSet(f.session.dm, u"202402"_s));
    QCOMPARE(columns.earnings.count(), 1u);
    QCOMPARE(columns.deductions.count(), 0u);
}

void TestRecordList::deductionTotalColumnFollowsItems()
{
    Fixture f;
    // The second month's only deduction item is disabled, so its deductions total column hides.
    // Back on the fixture's month, the column shows again.
    addItems(f.tf, {{.month = u"202402"_s, .field = u"GZ1"_s, .name = u"工资"_s},
                    {.month = u"202402"_s, .field = u"KK1"_s, .name = u"扣款"_s, .showStu = 1}});
    QVERIFY(f.load({}, u"202402"_s));
    QVERIFY(!f.model.isColumnVisible(RecordListModel::ColKKTotal));
    QVERIFY(f.load());
    QVERIFY(f.model.isColumnVisible(RecordListModel::ColKKTotal));
}

void TestRecordList::attendanceModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("visible"); // WorkDays, HourCount, OneDayMOney as 0/1
    QTest::addColumn<QString>("title");
    QTest::newRow("none") << 0 << u"000"_s << u"出勤天数"_s;
    QTest::newRow("day rate") << 1 << u"101"_s << u"出勤天数"_s;
    QTest::newRow("hour rate") << 2 << u"111"_s << u"出勤天数"_s;
    // Piece work keeps the same columns as the day rate but retitles the work-days column.
    QTest::newRow("piece work") << 3 << u"101"_s << u"出勤数"_s;
    // An unknown mode gets the same columns and title as mode 0.
    QTest::newRow("unknown") << 7 << u"000"_s << u"出勤天数"_s;
}

void TestRecordList::attendanceModes()
{
    QFETCH(int, mode);
    QFETCH(QString, visible);
    QFETCH(QString, title);
    Fixture f;
    // ReadyGrid alone sets the columns, so no records need loading here.
    QVERIFY(f.model.ReadyGrid(f.session.dm, u"202401"_s, mode));
    QString shown;
    for (int c : {RecordListModel::ColWorkDays, RecordListModel::ColHourCount, RecordListModel::ColOneDayMOney})
        shown += f.model.isColumnVisible(c) ? u'1' : u'0';
    QCOMPARE(shown, visible);
    QCOMPARE(f.model.columnTitle(RecordListModel::ColWorkDays), title);
}

void TestRecordList::monthWithoutItemsUsesBase()
{
    Fixture f;
    // Renames GZ1 in the base item set. The month loaded below has no item set of its own, so its
    // title must come from the base.
    updateItems(f.tf, quor::baseMonthKey(), {{u"GZName"_s, u"底薪"_s}}, {u"GZ1"_s});
    // A month with no records still loads successfully.
    QVERIFY(f.load({}, u"209912"_s));
    QCOMPARE(f.model.columnTitle(RecordListModel::ColGZ1), u"应发工资|底薪"_s);
    QCOMPARE(f.model.rowCount(), 0);
    QCOMPARE(f.model.footerText(RecordListModel::ColEmpName), u"0条"_s);
}

void TestRecordList::sortsInMemory()
{
    Fixture f;
    QVERIFY(f.load());
    removeRecords(f.tf); // sorting does not read again
    f.model.sortBy(RecordListModel::ColGZ1, Qt::AscendingOrder);
    // Ascending GZ1: 3000 (S01), 3500.5 (C02), 4000 (C01). Sort indexes are renumbered to follow
    // the new order.
    QCOMPARE(f.column(RecordListModel::ColEmpCode), (QStringList{u"S01"_s, u"C02"_s, u"C01"_s}));
    QCOMPARE(f.column(RecordListModel::ColSortIdx), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    f.model.sortBy(RecordListModel::ColGZ1 + 2, Qt::AscendingOrder); // NULL first
    QCOMPARE(f.column(RecordListModel::ColEmpCode).first(), u"C01"_s);
    f.model.sortBy(RecordListModel::ColEmpName, Qt::DescendingOrder);
    // Descending by name puts C01 last, although its Chinese name has a higher code point than
    // either ASCII name, so the name sort does not go by code point.
    QCOMPARE(f.column(RecordListModel::ColEmpCode), (QStringList{u"S01"_s, u"C02"_s, u"C01"_s}));
}

// The rows move in place, cycle by cycle: on a list whose new order holds
// cycles of every length, each row lands where a stable sort puts it and a
// persistent index follows its row.
void TestRecordList::sortsALongListAsAStableSort()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    QList<NewRecord> records;
    // One record in three gets a different department. Names use (i * 7) % 60, which takes each
    // value once because 7 and 60 share no factor. Amounts (i * 37) % 23 fall in 0 to 22, so many
    // tie, and every i divisible by 11 (0, 11, 22, 33, 44, 55) gets NULL.
    for (int i = 0; i < 60; ++i) {
        // Amounts with ties and NULLs.
        records.append({.month = u"202401"_s, .depart = i % 3 == 0 ? u"财务部"_s : u"生产部"_s,
                        .code = u"E%1"_s.arg(i, 2, 10, QChar(u'0')), .name = u"职员%1"_s.arg((i * 7) % 60),
                        .gz = {i % 11 == 0 ? QVariant() : QVariant((i * 37) % 23)}});
    }
    addRecords(tf, records);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    RecordListModel model;
    QVERIFY(model.ReadyGrid(session.dm, u"202401"_s, session.state.printDays)
            && model.load(session.dm, u"202401"_s, {}));
    // Row 17 is followed through both sorts by a persistent index, which keeps pointing at the
    // same record only if the model updates persistent indexes as rows move.
    const QPersistentModelIndex followed = model.index(17, RecordListModel::ColEmpCode);
    const QString followedCode = followed.data().toString();

    for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        // The expected order is a stable sort of the order shown now. The descending pass
        // therefore starts from the ascending result, and tied rows must keep their relative
        // order.
        QList<quor::WageRecord> expected = model.records();
        const auto key = [](const quor::WageRecord &r) {
            // NULL maps to -1, below every amount, so NULLs come first in ascending order and last
            // in descending order.
            return r.isNull(quor::WageRecord::GZ1) ? -1.0 : r.gz[0];
        };
        std::stable_sort(expected.begin(), expected.end(), [&](const auto &a, const auto &b) {
            return order == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
        });
        model.sortBy(RecordListModel::ColGZ1, order);
        QStringList codes;
        for (const quor::WageRecord &r : std::as_const(expected))
            codes.append(r.empCode);
        QStringList shown;
        for (const quor::WageRecord &r : model.records())
            shown.append(r.empCode);
        QCOMPARE(shown, codes);
        // The same code after each sort shows that the persistent index moved with its record.
        QCOMPARE(followed.data().toString(), followedCode);
    }
}

void TestRecordList::deleteRows()
{
    Fixture f;
    QVERIFY(f.load());
    // An empty row list succeeds and removes nothing.
    QVERIFY(f.model.deleteRows(f.session.dm, {}));
    QCOMPARE(f.model.rowCount(), 3);
    // Rows are given out of order. The loaded order is C01, C02, S01, so rows 2 and 0 are S01 and
    // C01.
    QVERIFY(f.model.deleteRows(f.session.dm, {2, 0}));
    QCOMPARE(f.column(RecordListModel::ColEmpCode), QStringList{u"C02"_s});
    QCOMPARE(f.column(RecordListModel::ColSortIdx), QStringList{u"1"_s});
    // The table drops from four records to two, because the other month's record stays.
    QCOMPARE(f.session.dm.GetDataBySQL(u"select Count(*) from TGZ"_s).value, u"2"_s);
}

void TestRecordList::failedWritesChangeNothing()
{
    Fixture f;
    QVERIFY(f.load());
    // The store refuses to delete C02 and to write C02's YFTotal.
    refuseWrites(f.tf, {.table = u"TGZ"_s, .write = Refusal::Delete, .column = u"EmpCode"_s, .pattern = u"C02"_s});
    refuseWrites(f.tf, {.table = u"TGZ"_s, .ofColumn = u"YFTotal"_s, .column = u"EmpCode"_s, .pattern = u"C02"_s});
    // Deleting all three fails because of C02, and the model keeps every row.
    QVERIFY(!f.model.deleteRows(f.session.dm, {0, 1, 2}));
    QCOMPARE(f.model.rowCount(), 3);
    QCOMPARE(f.session.dm.GetDataBySQL(u"select Count(*) from TGZ"_s).value, u"4"_s); // all or nothing
    // Recalculation fails on C02's total, and afterwards no record in the table holds a YFTotal,
    // not even the rows handled before it.
    QVERIFY(!f.recalc());
    QCOMPARE(f.session.dm.GetDataBySQL(u"select Count(YFTotal) from TGZ"_s).value, u"0"_s);
    // The failed recalc never reached showTotals, so the cell stays blank.
    QCOMPARE(f.model.index(0, RecordListModel::ColYFTotal).data().toString(), QString());
}

void TestRecordList::listViewIsTheListAsShown()
{
    Fixture f;
    updateItems(f.tf, u"202401"_s, {{u"ShowStu"_s, 1}}, {u"GZ2"_s});
    QVERIFY(f.load());
    // Loading only reads: the list starts without print marks, the table keeps its own.
    QCOMPARE(f.session.dm.GetDataBySQL(u"select group_concat(SelectStu) from (select SelectStu from TGZ order by ID) ordered"_s).value, u"1,1,0,1"_s);
    // Sorted by GZ1 descending, the rows are C01 (4000), C02 (3500.5), S01 (3000).
    f.model.sortBy(RecordListModel::ColGZ1, Qt::DescendingOrder);

    // A snapshot with current row 1 and selected rows 2 and 0, which are passed through as given.
    const quor::WageListView view = f.model.listView(1, {2, 0});
    QCOMPARE(view.month, u"202401"_s);
    QStringList codes;
    for (const quor::WageRecord &record : view.records) {
        codes.append(record.empCode);
        // Print marks start at 0 in the view, whatever the table holds.
        QCOMPARE(record.selectStu, 0);
    }
    // Records come in the displayed order, not the load order.
    QCOMPARE(codes, f.column(RecordListModel::ColEmpCode));
    QVERIFY(view.records.first().isNull(quor::WageRecord::itemAmount(quor::ItemSide::Earning, 3))); // 李四's GZ3 is NULL
    QCOMPARE(view.columns.size(), int(RecordListModel::ColumnCount));
    // columnOf finds a column by field name regardless of letter case.
    const quor::WageListColumn &pay = view.columns.at(view.columnOf(u"gz1"_s));
    QCOMPARE(pay.caption, u"应发工资|基本工资"_s);
    QCOMPARE(pay.upperCaption(), u"应发工资"_s);
    // The upper and lower captions split the caption at '|'. A caption without '|' has an empty
    // upper part, as the name column shows below.
    QCOMPARE(pay.lowerCaption(), u"基本工资"_s);
    QVERIFY(pay.visible);
    // GZ2 was disabled above, so the view marks its column hidden.
    QVERIFY(!view.columns.at(RecordListModel::ColGZ1 + 1).visible);
    QCOMPARE(view.columns.at(RecordListModel::ColEmpName).upperCaption(), QString());
    QCOMPARE(view.currentRow, 1);
    QCOMPARE(view.selectedRows, (QList<int>{2, 0}));
}

QTEST_GUILESS_MAIN(TestRecordList)
#include "tst_recordlist.moc"
