/*
 * Tests the data layer behind the record editor, without a GUI. It covers how an item field name
 * maps to a TGZ column, which items a month displays, loading and saving a WageRecord, and taking
 * a WageCalculation's results into a record. It also checks the row version and data mark that let
 * a save, or the main window, notice another writer. Each case builds a fresh TestFolder and a
 * Program, a session with a fake message sink, and reads results back as one pipe-joined string
 * through row(). The usual path is loadDisplayedItems and loadWageRecord, then edits, then
 * saveDetailRecord given the fixed time kNow, so LOGTime compares as exact text.
 */
#include "calc/detailrecord.h"
#include "calc/monthrecalc.h"
#include "calc/taxrules.h"

#include "data/listtotals.h"
#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/monthops.h"
#include "data/parameters.h"
#include "data/recordlistmodel.h"
#include "data/session.h"
#include "data/sqlitedialect.h"
#include "data/wageitems.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using quor::WageRecord;
using quor::DisplayedItems;
using quor::WageItem;

namespace {

const QString kMonth = u"202401"_s;
// Every save gets this fixed clock, so a stamped LOGTime can be checked as an exact string.
const QDateTime kNow(QDate(2024, 1, 31), QTime(9, 30, 5));

// The fields of one side's items: GZ1 … GZ30 or KK1 … KK15.
QStringList sideFields(quor::ItemSide side)
{
    QStringList fields;
    // maxItems gives the item count of the side, and itemColumnName builds each column name from
    // number 1 up.
    for (int n = 1; n <= quor::maxItems(side); ++n)
        fields.append(quor::itemColumnName(side, n));
    return fields;
}

// What a case does to a folder whose month has a copy of BASE's set.
using Setup = std::function<void(const TestFolder &)>;

// "name:field:formula" of each item, joined with "|".
QString describe(const QList<WageItem> &items)
{
    QStringList parts;
    for (const WageItem &item : items)
        parts.append(item.name + u':' + item.field + u':' + item.formula);
    return parts.join(u'|');
}

// These two strings are BASE's displayed set as describe prints it. There are six earnings without
// formulas and five deductions: four insurances taken as shares of 基本工资 + 岗位工资, and 个人所得税 through
// [&个税].
const QString kBaseEarnings =
    u"基本工资:GZ1:|岗位工资:GZ2:|绩效工资:GZ3:|加班工资:GZ4:|津贴补贴:GZ5:|奖金:GZ6:"_s;
const QString kBaseDeductions = u"养老保险:KK1:([基本工资]+[岗位工资])*0.08|医疗保险:KK2:([基本工资]+[岗位工资])*0.02|"
                                "失业保险:KK3:([基本工资]+[岗位工资])*0.005|住房公积金:KK4:([基本工资]+[岗位工资])*0.07|"
                                "个人所得税:KK5:[&个税]"_s;

// A program on a test folder.
struct Program
{
    // messages is declared before session, so it already exists when the session receives a
    // reference to it.
    explicit Program(const TestFolder &tf) : session(tf.folder(), messages) {}
    FakeMessages messages;
    quor::Session session;
    QString sql(const QString &query, const QVariantList &params = {}) const
    {
        return session.dm.GetDataBySQL(query, params).value;
    }
};

// Column values of one TGZ row, "|"-separated, NULL shown as "NULL".
QString row(const Program &p, int id, const QString &columns)
{
    QStringList parts;
    // Each column is wrapped in coalesce so NULL prints as NULL. The columns are spliced into the
    // SQL as text, so an entry may be an expression such as Count(*); only the id is bound.
    for (const QString &c : columns.split(u','))
        parts.append(u"coalesce("_s + c + u",'NULL')"_s);
    return p.sql(u"select "_s + parts.join(u" || '|' || "_s) + u" from TGZ where ID=?"_s, {id});
}

int insertRecord(const TestFolder &tf)
{
    // The fields are positional: month, department, code and name, then earnings GZ1 3000, GZ2 500
    // and GZ7 55 with GZ3–GZ6 left empty, then KK1 100. The three totals follow: YFTotal 3555,
    // KKTotal 100 and GZTotal 3455.
    NewRecord r{kMonth, u"生产部"_s, u"E01"_s, u"张三"_s, {3000, 500, {}, {}, {}, {}, 55}, {100}, 3555, 100, 3455, {}};
    r.fields = {{u"ZWName"_s, u"技工"_s}, {u"WorkDays"_s, 21.5}, {u"HourCount"_s, 8}, {u"OneDayMOney"_s, 200},
                {u"QM"_s, u"备注"_s}, {u"MobileCode"_s, u"13800000000"_s}, {u"BankNo"_s, u"6222"_s},
                {u"EMail"_s, u"zs@example.com"_s}, {u"LOGTime"_s, u"2023-12-01 08:00:00"_s}};
    addRecord(tf, r);
    // 1 is the id of the only row in a fresh folder, and callers use it as the record's id.
    return 1;
}

// The file store with every failure read as a server connection gone.
class LostServerDialect final : public quor::SqliteDialect
{
public:
    // Any valid error counts as a lost connection, so a failure forced by a trigger produces the
    // connection-lost wording.
    quor::StoreFailure failureOf(const QSqlError &error) const override
    {
        return error.isValid() ? quor::StoreFailure::ConnectionLost : quor::StoreFailure::None;
    }
};

} // namespace

// Registers the std::function type with Qt's meta-type system, which QTest::addColumn and QFETCH
// need before they can carry it in a data table.
Q_DECLARE_METATYPE(Setup)

class TestDetailRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemColumn_data();
    void itemColumn();
    void displayedItems_data();
    void displayedItems();
    void displayedItemsUnreadable_data();
    void displayedItemsUnreadable();
    void loadRecord();
    void saveNewRecord();
    void saveKeepsLogTimeAndHiddenColumns();
    void recordGoneIsStoredAsNewRow_data();
    void recordGoneIsStoredAsNewRow();
    void refusedWriteChangesNothing();
    void calculatedRecordAsTheGeneratorMakesIt();
    void calculationWithNonNumber();
    void switchedOffDeductionsComputeNothing();
    void twoClerksSaveOneRecord();
    void changesAdvanceVersionAndMark_data();
    void changesAdvanceVersionAndMark();
    void lostConnectionIsNamed();
};

void TestDetailRecord::itemColumn_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    // Only the exact names GZ1–GZ30 and KK1–KK15 map to a column, in any letter case. Leading
    // zeros, signs, blanks, trailing text, totals and the empty string all give an empty result.
    QTest::newRow("lower case") << u"gz7"_s << u"GZ7"_s;
    QTest::newRow("last deduction") << u"KK15"_s << u"KK15"_s;
    QTest::newRow("last earning") << u"Gz30"_s << u"GZ30"_s;
    QTest::newRow("deduction 16") << u"KK16"_s << QString();
    QTest::newRow("earning 31") << u"GZ31"_s << QString();
    QTest::newRow("zero") << u"GZ0"_s << QString();
    QTest::newRow("leading zero") << u"GZ07"_s << QString();
    QTest::newRow("sign") << u"GZ+7"_s << QString();
    QTest::newRow("blank") << u"GZ 7"_s << QString();
    QTest::newRow("SQL after it") << u"GZ1=0,GZ2"_s << QString();
    QTest::newRow("total") << u"YFTotal"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestDetailRecord::itemColumn()
{
    QFETCH(QString, field);
    QFETCH(QString, column);
    QCOMPARE(quor::itemColumn(field), column);
    WageRecord record;
    // setAmount refuses any name itemColumn rejects, and amount then has nothing to return. An
    // accepted name reads back as set.
    QCOMPARE(record.setAmount(field, 1.5), !column.isEmpty());
    QCOMPARE(record.amount(field).has_value(), !column.isEmpty());
}

void TestDetailRecord::displayedItems_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("ownSet");
    QTest::addColumn<QString>("earnings");
    QTest::addColumn<QString>("deductions");
    const QStringList earnings = sideFields(quor::ItemSide::Earning);
    const QStringList deductions = sideFields(quor::ItemSide::Deduction);

    // An empty Setup with ownSet false leaves the month without item rows of its own.
    QTest::newRow("month without item rows uses BASE") << Setup() << false << kBaseEarnings << kBaseDeductions;
    QTest::newRow("own set, enabled only, SortIdx order")
        << Setup([](const TestFolder &tf) {
               // ShowStu 1 switches an item off, so GZ2–GZ5 drop out. GZ9 is switched on under the
               // name 补发 with a formula.
               updateItems(tf, kMonth, {{u"ShowStu"_s, 1}}, {u"GZ2"_s, u"GZ3"_s, u"GZ4"_s, u"GZ5"_s});
               updateItems(tf, kMonth, {{u"ShowStu"_s, 0}, {u"GZName"_s, u"补发"_s}, {u"CalcStr"_s, u"[奖金]*2"_s}},
                           {u"GZ9"_s});
               for (int n = 1; n <= quor::kMaxEarningItems; ++n) // BASE sorts GZn as n
                   updateItems(tf, kMonth, {{u"SortIdx"_s, 40 - n}}, {quor::itemColumnName(quor::ItemSide::Earning, n)});
               // SortIdx 40 − n puts the enabled items in the order GZ9 (31), GZ6 (34), GZ1 (39),
               // as expected. KK1's field, written here as lower-case kk1, is still read as KK1.
               updateItems(tf, kMonth, {{u"GZField1"_s, u"kk1"_s}}, {u"KK1"_s});
           })
        << true << u"补发:GZ9:[奖金]*2|奖金:GZ6:|基本工资:GZ1:"_s << kBaseDeductions;
    // A side whose items are all switched off has none: the base set never
    // computes its insurances into a month that switched them off.
    QTest::newRow("no enabled deduction: none")
        << Setup([deductions](const TestFolder &tf) {
               updateItems(tf, kMonth, {{u"ShowStu"_s, 1}}, deductions);
               // Renaming GZ1 shows that the month's own rows are read, names included, even when
               // one whole side is empty.
               updateItems(tf, kMonth, {{u"GZName"_s, u"底薪"_s}}, {u"GZ1"_s});
           })
        << true << QString(kBaseEarnings).replace(u"基本工资"_s, u"底薪"_s) << QString();
    QTest::newRow("no enabled earning: none")
        << Setup([earnings, deductions](const TestFolder &tf) {
               QStringList allButKK2 = earnings + deductions;
               allButKK2.removeAll(u"KK2"_s);
               updateItems(tf, kMonth, {{u"ShowStu"_s, 1}}, allButKK2);
           })
        << true << QString() << u"医疗保险:KK2:([基本工资]+[岗位工资])*0.02"_s;
    QTest::newRow("other month's set is not used")
        << Setup([](const TestFolder &tf) {
               // Moving all of the month's item rows to 202312 leaves kMonth without rows, so it
               // falls back to BASE whatever 202312 switches off.
               updateItems(tf, kMonth, {{u"GZMonth"_s, u"202312"_s}});
               updateItems(tf, u"202312"_s, {{u"ShowStu"_s, 1}});
           })
        << true << kBaseEarnings << kBaseDeductions;
}

void TestDetailRecord::displayedItems()
{
    QFETCH(Setup, setup);
    QFETCH(bool, ownSet);
    QFETCH(QString, earnings);
    QFETCH(QString, deductions);
    TestFolder tf;
    // ownSet copies BASE's rows into the month before the case changes them.
    if (ownSet)
        copyBaseItems(tf, kMonth);
    if (setup)
        setup(tf);
    Program p(tf);
    const std::optional<DisplayedItems> items = quor::loadDisplayedItems(p.session.dm, kMonth);
    QVERIFY(items);
    QCOMPARE(describe(items->earnings), earnings);
    QCOMPARE(describe(items->deductions), deductions);
    // Loading gives only the item definitions; no value is filled in.
    for (const WageItem &item : items->earnings + items->deductions)
        QVERIFY(item.value.isEmpty());
}

void TestDetailRecord::displayedItemsUnreadable_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("readable");
    // Each Setup changes one field name in BASE's rows, which a month without rows of its own
    // displays.
    const auto renamed = [](const QString &field, const QString &to) {
        return Setup([field, to](const TestFolder &tf) {
            updateItems(tf, quor::baseMonthKey(), {{u"GZField1"_s, to}}, {field});
        });
    };
    // An enabled item whose field names no item column, or names a total, makes the whole set
    // unreadable. GZ9 is outside BASE's displayed set, so its bad field is ignored.
    QTest::newRow("item names no TGZ column") << renamed(u"GZ2"_s, u"GZ31"_s) << false;
    QTest::newRow("item names a total column") << renamed(u"KK1"_s, u"YFTotal"_s) << false;
    QTest::newRow("bad field of a disabled item is not read") << renamed(u"GZ9"_s, u"x"_s) << true;
    // A damaged file: no statement of the program's makes one.
    QTest::newRow("no item table") << Setup([](const TestFolder &tf) { dropTable(tf, u"TGZSet"_s); }) << false;
}

void TestDetailRecord::displayedItemsUnreadable()
{
    QFETCH(Setup, setup);
    QFETCH(bool, readable);
    TestFolder tf;
    setup(tf);
    Program p(tf);
    // An unreadable set yields no value at all, not an empty set.
    QCOMPARE(quor::loadDisplayedItems(p.session.dm, kMonth).has_value(), readable);
}

void TestDetailRecord::loadRecord()
{
    TestFolder tf;
    const int id = insertRecord(tf);
    Program p(tf);

    // There are three outcomes: a found record, a record with found false for an id without a row,
    // and no value when the table cannot be read.
    const std::optional<WageRecord> record = quor::loadWageRecord(p.session.dm, id);
    QVERIFY(record);
    QVERIFY(record->found);
    QCOMPARE(record->id, id);
    QCOMPARE(record->month, kMonth);
    QCOMPARE((QStringList{record->departName, record->empCode, record->empName, record->zwName, record->qm,
                          record->mobileCode, record->bankNo, record->email}),
             (QStringList{u"生产部"_s, u"E01"_s, u"张三"_s, u"技工"_s, u"备注"_s, u"13800000000"_s, u"6222"_s,
                          u"zs@example.com"_s}));
    QCOMPARE(record->workDays, 21.5);
    QCOMPARE(record->hourCount, 8.0);
    QCOMPARE(record->oneDayMoney, 200.0);
    // Amounts are looked up by item field in any case, and a NULL column reads as 0.
    QCOMPARE(record->amount(u"gz1"_s), 3000.0);
    QCOMPARE(record->amount(u"GZ7"_s), 55.0);
    QCOMPARE(record->amount(u"GZ3"_s), 0.0); // NULL
    QCOMPARE(record->amount(u"KK1"_s), 100.0);
    QCOMPARE(record->yfTotal, 3555.0);
    QCOMPARE(record->gzTotal, 3455.0);
    QCOMPARE(record->logTime, QDateTime(QDate(2023, 12, 1), QTime(8, 0)));

    // An id with no row still yields a record, keeping the id with found false.
    const std::optional<WageRecord> missing = quor::loadWageRecord(p.session.dm, 99);
    QVERIFY(missing);
    QVERIFY(!missing->found);
    QCOMPARE(missing->id, 99);
    QVERIFY(missing->empName.isEmpty());

    // Dropping the table makes the read fail outright.
    dropTable(tf, u"TGZ"_s);
    QVERIFY(!quor::loadWageRecord(p.session.dm, id));
}

void TestDetailRecord::saveNewRecord()
{
    TestFolder tf;
    Program p(tf);
    const std::optional<DisplayedItems> items = quor::loadDisplayedItems(p.session.dm, kMonth);
    QVERIFY(items);
    // Id −1 loads an empty record with found false, and the save inserts it.
    std::optional<WageRecord> record = quor::loadWageRecord(p.session.dm, -1);
    QVERIFY(record && !record->found);
    record->month = kMonth;
    record->departName = u"财务部"_s;
    record->empName = u"O'Brien"_s; // a quote is only data
    record->workDays = 22;
    record->setAmount(u"GZ1"_s, 5000);
    record->setAmount(u"GZ6"_s, 800.5);
    record->setAmount(u"GZ9"_s, 777);  // not displayed: not written
    record->setAmount(u"KK5"_s, 12.34);
    record->yfTotal = 5800.5;
    record->kkTotal = 12.34;
    record->gzTotal = 5788.16;

    // The insert assigns the new id, marks the record found and stamps LOGTime with the time
    // passed in.
    QVERIFY(quor::saveDetailRecord(p.session.dm, *record, *items, kNow));
    QVERIFY(record->id > 0);
    QVERIFY(record->found);
    QCOMPARE(record->logTime, kNow);
    // In the stored row the empty ZWName is a single space and EmpCode an empty string. GZ2,
    // displayed but never set, is written as 0.0, while GZ9, outside the displayed set, stays
    // NULL.
    QCOMPARE(row(p, record->id, u"GZMonth,DepartName,EmpName,ZWName,EmpCode,WorkDays,GZ1,GZ2,GZ6,GZ9,KK5,YFTotal,"
                                 "KKTotal,GZTotal,LOGTime"_s),
             u"202401|财务部|O'Brien| ||22.0|5000.0|0.0|800.5|NULL|12.34|5800.5|12.34|5788.16|2024-01-31 09:30:05"_s);

    // Saving the same record again changes that row; it is no longer new.
    record->empName = u"李四"_s;
    // The second save updates the row: the count stays 1, and LOGTime keeps the insert's time, not
    // the later one passed here.
    QVERIFY(quor::saveDetailRecord(p.session.dm, *record, *items, kNow.addDays(1)));
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), u"1"_s);
    QCOMPARE(row(p, record->id, u"EmpName,LOGTime"_s), u"李四|2024-01-31 09:30:05"_s);
}

void TestDetailRecord::saveKeepsLogTimeAndHiddenColumns()
{
    TestFolder tf;
    const int id = insertRecord(tf);
    Program p(tf);
    const std::optional<DisplayedItems> items = quor::loadDisplayedItems(p.session.dm, kMonth);
    std::optional<WageRecord> record = quor::loadWageRecord(p.session.dm, id);
    QVERIFY(items && record);
    record->setAmount(u"GZ1"_s, 3100);
    record->setAmount(u"GZ7"_s, 0);    // GZ7 is disabled: its stored 55 stays
    record->zwName.clear();
    // Saving a found record updates its row by id, writes displayed columns only and leaves
    // LOGTime as loaded.
    QVERIFY(quor::saveDetailRecord(p.session.dm, *record, *items, kNow));
    QCOMPARE(record->id, id);
    QCOMPARE(record->logTime, QDateTime(QDate(2023, 12, 1), QTime(8, 0)));
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), u"1"_s);
    QCOMPARE(row(p, id, u"GZ1,GZ7,ZWName,LOGTime"_s), u"3100.0|55.0| |2023-12-01 08:00:00"_s);
}

void TestDetailRecord::recordGoneIsStoredAsNewRow_data()
{
    QTest::addColumn<bool>("goneBeforeLoading");
    QTest::newRow("deleted before the editor opened") << true;
    QTest::newRow("deleted while the editor was open") << false;
}

void TestDetailRecord::recordGoneIsStoredAsNewRow()
{
    QFETCH(bool, goneBeforeLoading);
    TestFolder tf;
    const int id = insertRecord(tf);
    Program p(tf);
    // removeRecords empties the table. Here it runs before the load; in the other case it runs
    // after.
    if (goneBeforeLoading)
        removeRecords(tf);
    std::optional<WageRecord> record = quor::loadWageRecord(p.session.dm, id);
    const std::optional<DisplayedItems> items = quor::loadDisplayedItems(p.session.dm, kMonth);
    QVERIFY(record && items);
    QCOMPARE(record->found, !goneBeforeLoading);
    if (!goneBeforeLoading)
        removeRecords(tf);
    record->month = kMonth;
    record->empName = u"王五"_s;
    record->setAmount(u"GZ2"_s, 600);

    // Whether the row vanished before or after loading, the save inserts a new row with a new id.
    // LOGTime stays empty on both the record and the row.
    QVERIFY(quor::saveDetailRecord(p.session.dm, *record, *items, kNow));
    QCOMPARE(p.sql(u"select Count(*) from TGZ"_s), u"1"_s);
    QVERIFY(record->id > 0);
    QVERIFY(record->logTime.isNull());
    QCOMPARE(row(p, record->id, u"EmpName,GZ2,LOGTime"_s), u"王五|600.0|NULL"_s);
}

void TestDetailRecord::refusedWriteChangesNothing()
{
    TestFolder tf;
    const int id = insertRecord(tf);
    // Both inserts and updates into TGZ are refused, so both save paths fail.
    refuseWrites(tf, {.table = u"TGZ"_s, .write = Refusal::Insert});
    refuseWrites(tf, {.table = u"TGZ"_s, .write = Refusal::Update});
    Program p(tf);
    const std::optional<DisplayedItems> items = quor::loadDisplayedItems(p.session.dm, kMonth);
    QVERIFY(items);

    std::optional<WageRecord> added = quor::loadWageRecord(p.session.dm, -1);
    added->empName = u"新人"_s;
    QVERIFY(!quor::saveDetailRecord(p.session.dm, *added, *items, kNow));
    // A failed insert leaves the record untouched: no id, not found, no LOGTime, and no space put
    // into ZWName.
    QCOMPARE(added->id, -1);
    QVERIFY(!added->found);
    QVERIFY(added->logTime.isNull());
    QVERIFY(added->zwName.isEmpty());

    std::optional<WageRecord> changed = quor::loadWageRecord(p.session.dm, id);
    changed->empName = u"改名"_s;
    QVERIFY(!quor::saveDetailRecord(p.session.dm, *changed, *items, kNow));
    // Count(*) || EmpName checks in one query that no row was added and that the name was not
    // changed.
    QCOMPARE(p.sql(u"select Count(*) || EmpName from TGZ"_s), u"1张三"_s);
}

void TestDetailRecord::calculatedRecordAsTheGeneratorMakesIt()
{
    TestFolder tf;
    Program p(tf);
    QVERIFY(quor::loadParameters(p.session.dm, p.session.state));
    // Indexes 0 and 1 are GZ1 and GZ2, the first two of BASE's earnings.
    std::optional<DisplayedItems> items = quor::loadDisplayedItems(p.session.dm, kMonth);
    QVERIFY(items);
    items->earnings[0].value = u"10000"_s;
    items->earnings[1].value = u"2000"_s;

    // The brackets are read from the session's database through this lambda when the calculation
    // asks for them.
    quor::WageCalculation calc([&p] { return quor::loadTaxBrackets(p.session.dm); });
    // gsLimit and the decimal setting come from the parameters loaded above.
    calc.setSettings({p.session.state.gsLimit, p.session.state.showDecimals()});
    calc.setItems(items->earnings, items->deductions);
    QVERIFY(calc.recalcFormulas());

    WageRecord record;
    record.month = kMonth;
    record.departName = u"生产部"_s;
    record.empName = u"赵六"_s;
    // No error: takeCalculation returns a ConversionError only for an item value that is not a
    // number.
    QVERIFY(!quor::takeCalculation(record, calc));
    // The tax is 4900 × 10 % − 210 = 280. With the insurances' 2100, the deductions come to 2380,
    // leaving 12000 − 2380 = 9620. ZWName, never set, is stored as a space.
    QVERIFY(quor::saveDetailRecord(p.session.dm, record, *items, kNow));
    // (10000 + 2000) × 8 %, 2 %, 0.5 %, 7 %; tax on 12000 − 2100 − 5000 at 10 % − 210.
    QCOMPARE(row(p, record.id, u"GZ1,GZ2,GZ3,KK1,KK2,KK3,KK4,KK5,YFTotal,KKTotal,GZTotal,ZWName"_s),
             u"10000.0|2000.0|0.0|960.0|240.0|60.0|840.0|280.0|12000.0|2380.0|9620.0| "_s);
    // The calculation also recorded no problems along the way.
    QVERIFY(calc.problems().isEmpty());
}

void TestDetailRecord::calculationWithNonNumber()
{
    quor::WageCalculation calc({});
    calc.setItems({{u"A"_s, u"GZ1"_s, {}, u"12"_s}, {u"B"_s, u"GZ2"_s, {}, u"1.2.3"_s}}, {});
    WageRecord record;
    const std::optional<quor::ConversionError> error = quor::takeCalculation(record, calc);
    QVERIFY(error);
    // The error names B by its zero-based place among the earnings, 1, not by its column GZ2, and
    // it quotes B's text.
    QCOMPARE(error->item, (quor::ItemRef{quor::ItemSide::Earning, 1}));
    QCOMPARE(error->text, u"1.2.3"_s);
}

// Every deduction of the month switched off: the record pays its gross. The
// base set's insurances and tax were once computed in, a net below gross with
// no deduction in the list.
void TestDetailRecord::switchedOffDeductionsComputeNothing()
{
    TestFolder tf;
    copyBaseItems(tf, kMonth);
    // ShowStu 1 on every deduction column switches that whole side off for the month.
    updateItems(tf, kMonth, {{u"ShowStu"_s, 1}}, sideFields(quor::ItemSide::Deduction));
    addMonth(tf, kMonth);
    // One record earns 10000 and already holds 30 in KK1.
    addRecord(tf, {kMonth, u"生产部"_s, {}, u"张三"_s, {10000}, {30}, {}, {}, {}, {}});
    Program p(tf);
    QVERIFY(quor::loadParameters(p.session.dm, p.session.state));
    const quor::RecalcOutcome outcome = quor::recomputeMonths(p.session, {kMonth});
    // When stored() is false, outcome.error says why, and the assertion prints it.
    QVERIFY2(outcome.stored(), qPrintable(outcome.error));
    // The switched-off item keeps what it holds and counts in no total.
    QCOMPARE(row(p, 1, u"KK1,KK2,KK5,YFTotal,KKTotal,GZTotal"_s), u"30.0|NULL|NULL|10000.0|0.0|10000.0"_s);
}

// Two clerks (two connections to one database file) open the same record: the
// second save is told the record changed and writes nothing; reloading shows
// the first clerk's values; overwriting writes and advances the version again.
void TestDetailRecord::twoClerksSaveOneRecord()
{
    TestFolder tf;
    const int id = insertRecord(tf);
    addMonth(tf, kMonth);
    Program a(tf);
    Program b(tf);
    const std::optional<DisplayedItems> items = quor::loadDisplayedItems(a.session.dm, kMonth);
    std::optional<WageRecord> first = quor::loadWageRecord(a.session.dm, id);
    std::optional<WageRecord> second = quor::loadWageRecord(b.session.dm, id);
    QVERIFY(items && first && second);
    // A record never saved through this layer starts at version 0.
    QCOMPARE(first->rowVer, 0);

    first->qm = u"甲改"_s;
    QVERIFY(quor::saveDetailRecord(a.session.dm, *first, *items, kNow));
    // A successful save increments RowVer in the row and in the record's copy.
    QCOMPARE(first->rowVer, 1);

    second->qm = u"乙改"_s;
    const WageRecord typed = *second;
    // b still holds version 0 while the row is at 1, so the save is refused as changed.
    const quor::DetailSave refused = quor::saveDetailRecord(b.session.dm, *second, *items, kNow);
    QVERIFY(refused.changed());
    QCOMPARE(refused.failure, u"该记录在您打开后已被其他用户修改"_s);
    QCOMPARE(second->qm, typed.qm); // the record keeps what was typed, for an overwrite
    QCOMPARE(second->rowVer, 0);
    // Nothing of b's reached the row.
    QCOMPARE(row(b, id, u"QM,RowVer"_s), u"甲改|1"_s);
    QCOMPARE(quor::loadWageRecord(b.session.dm, id)->qm, u"甲改"_s); // what a reload shows

    // Overwrite skips the version check, writes b's fields and moves the row to version 2.
    QVERIFY(quor::saveDetailRecord(b.session.dm, *second, *items, kNow, quor::RecordWrite::Overwrite));
    QCOMPARE(row(a, id, u"QM,RowVer,Count(*)"_s), u"乙改|2|1"_s);
    QCOMPARE(second->rowVer, 2);
    // The first clerk's next save is now the late one.
    first->qm = u"甲再改"_s;
    // a still holds 1 against the row's 2, so now a is refused. b, holding 2, then saves and makes
    // 3.
    QVERIFY(quor::saveDetailRecord(a.session.dm, *first, *items, kNow).changed());
    second->qm = u"乙再改"_s;
    QVERIFY(quor::saveDetailRecord(b.session.dm, *second, *items, kNow));
    QCOMPARE(row(a, id, u"QM,RowVer"_s), u"乙再改|3"_s);
}

void TestDetailRecord::changesAdvanceVersionAndMark_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("advancesVersion");
    QTest::addColumn<bool>("changesMark");
    QTest::newRow("editor save") << u"save"_s << true << true;
    QTest::newRow("list totals re-added") << u"totals"_s << true << true;
    QTest::newRow("month recomputed") << u"recalc"_s << true << true;
    QTest::newRow("month renamed") << u"rename"_s << true << true;
    QTest::newRow("record deleted") << u"delete"_s << false << true;
    QTest::newRow("month closed") << u"close"_s << false << true;
    QTest::newRow("another month added") << u"addMonth"_s << false << true;
    QTest::newRow("print marks cleared") << u"printMarks"_s << false << false;
}

// Every write that changes a record advances its version, and the mark the
// main window compares on regaining the focus moves with every change it
// shows, never with the print marks a list load clears.
void TestDetailRecord::changesAdvanceVersionAndMark()
{
    QFETCH(QString, change);
    QFETCH(bool, advancesVersion);
    QFETCH(bool, changesMark);
    TestFolder tf;
    const int id = insertRecord(tf);
    // The second record, id + 1, carries a print mark, so clearing the marks has something to
    // change.
    addRecord(tf, {.month = kMonth, .name = u"李四"_s, .fields = {{u"SelectStu"_s, 1}}});
    addMonth(tf, kMonth);
    Program p(tf);
    quor::TDM &dm = p.session.dm;
    quor::loadParameters(dm, p.session.state);
    // The mark is read for the month before the change. After a rename, it is read again under the
    // new key.
    const std::optional<QString> before = quor::shownDataMark(dm, kMonth);
    QVERIFY(before);
    QString month = kMonth;
    if (change == "save"_L1) {
        std::optional<WageRecord> record = quor::loadWageRecord(dm, id);
        QVERIFY(quor::saveDetailRecord(dm, *record, *quor::loadDisplayedItems(dm, kMonth), kNow));
    } else if (change == "totals"_L1) {
        QList<WageRecord> records{*quor::loadWageRecord(dm, id)};
        // Recomputing list totals writes the record, so its version advances just as an editor
        // save does.
        QVERIFY(quor::recalcListTotals(dm, *quor::loadItemSet(dm, kMonth), records));
    } else if (change == "recalc"_L1) {
        QString error;
        QVERIFY2(quor::recalcMonth(p.session, kMonth, &error), qPrintable(error));
    } else if (change == "rename"_L1) {
        month = u"202402"_s;
        const int monthId = p.sql(u"select ID from TGZMonth"_s).toInt();
        QVERIFY(quor::renameMonth(dm, monthId, kMonth, month));
    } else if (change == "delete"_L1) {
        quor::RecordListModel list;
        QVERIFY(list.ReadyGrid(dm, kMonth, 0) && list.load(dm, kMonth, {}));
        // This deletes the second record, not id, so id's version stays 0 while the month's data
        // still changes.
        QVERIFY(list.deleteRows(dm, {list.rowOfId(id + 1)}));
    } else if (change == "close"_L1) {
        QCOMPARE(quor::closeMonth(dm, kMonth), quor::MonthCloseResult::Done);
    } else if (change == "addMonth"_L1) {
        QVERIFY(quor::insertMonth(dm, u"202402"_s));
    } else {
        // Clearing the marks writes SelectStu 0, yet it counts neither as a record change nor as a
        // move of the mark.
        QVERIFY(quor::clearPrintMarks(dm, kMonth));
        QCOMPARE(p.sql(u"select Sum(SelectStu) from TGZ"_s), u"0"_s);
    }
    // Version 1 means exactly one increment from the inserted 0.
    QCOMPARE(p.sql(u"select RowVer from TGZ where ID=?"_s, {id}), advancesVersion ? u"1"_s : u"0"_s);
    QCOMPARE(quor::shownDataMark(dm, month) != before, changesMark);
}

// A save that fails because the server went away names it and leaves the
// record as it was; so does the read of the list afterwards.
void TestDetailRecord::lostConnectionIsNamed()
{
    TestFolder tf;
    const int id = insertRecord(tf);
    addMonth(tf, kMonth);
    FakeMessages messages;
    const LostServerDialect dialect;
    // This database object is built directly with the dialect that reads every error as a lost
    // connection.
    quor::TDM dm(tf.folder(), messages, quor::DataAccess::ReadWrite, dialect);
    const std::optional<DisplayedItems> items = quor::loadDisplayedItems(dm, kMonth);
    std::optional<WageRecord> record = quor::loadWageRecord(dm, id);
    QVERIFY(items && record);
    // The update goes through and the connection breaks before the next statement.
    tf.exec(u"create trigger lost after update on TGZ begin select raise(abort, 'server closed the connection'); end"_s);
    record->qm = u"改"_s;
    // The trigger's abort fails the update, and the dialect adds the connection-lost wording to
    // the store error.
    const quor::DetailSave saved = quor::saveDetailRecord(dm, *record, *items, kNow);
    QCOMPARE(saved.failure, u"存储数据库发生错误！无法连接数据库服务器，请检查网络和服务器后重试。"_s);
    // Read back, QM and RowVer are as inserted, so the failed save changed nothing.
    QCOMPARE(quor::loadWageRecord(dm, id)->qm, u"备注"_s);
    QCOMPARE(quor::loadWageRecord(dm, id)->rowVer, 0);
    // Once the database is closed, reading the records fails, and that message names the lost
    // connection too.
    dm.close();
    QCOMPARE(quor::recordsReadFailure(dm), u"读取数据库发生错误！无法连接数据库服务器，请检查网络和服务器后重试。"_s);
}

// Runs without a widget application, since no test here opens a window.
QTEST_GUILESS_MAIN(TestDetailRecord)
#include "tst_detailrecord.moc"
