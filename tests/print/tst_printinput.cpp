/*
 * Tests for loadPrintMonth, which turns a wage list view and the program state into an optional
 * PrintMonth read through a TDM. Each test seeds a TestFolder with the builder helpers (addMonth,
 * addItems, setParameters), opens a TDM over it with FakeMessages, and checks the month that comes
 * back. Together they pin down four things: which item rows are used, which values come from the
 * parameters and which from the state, that the list's records and marks pass through as given,
 * and how the current row is settled. A folder with no database yields no month at all.
 */
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include "data/datamodule.h"
#include "print/printinput.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

// The print input over the record list: what is read from the database and
// what is taken from the list as it is.
class TestPrintInput : public QObject
{
    Q_OBJECT

private:
    // Builds a list for the month whose records have ids 1..records and names carrying the same
    // number, so 3 records give ids 1, 2 and 3 and a last name ending in 3. A count of 0 leaves
    // the list empty with its default current row.
    static WageListView listOf(const QString &month, int records)
    {
        WageListView list;
        list.month = month;
        for (int r = 0; r < records; ++r) {
            WageRecord record;
            record.id = r + 1;
            record.empName = u"职员%1"_s.arg(r + 1);
            list.records.append(record);
        }
        return list;
    }

private Q_SLOTS:
    void monthWithoutItemsUsesBase();
    void monthItems();
    void parameterTexts();
    void currentRow_data();
    void currentRow();
    void unreadableDatabase();
};

void TestPrintInput::monthWithoutItemsUsesBase()
{
    TestFolder folder;
    addMonth(folder, u"202611"_s);
    FakeMessages messages;
    TDM dm(folder.folder(), messages);
    // The month exists but has no items of its own, so the base rows stand in. The empty list
    // keeps currentRow at -1, the same as the empty case in currentRow_data.
    const std::optional<PrintMonth> month = loadPrintMonth(dm, ProgramState(), listOf(u"202611"_s, 0));
    QVERIFY(month);
    QVERIFY(!month->items.hasOwnRows());
    QCOMPARE(month->items.baseRows().size(), 45);
    QCOMPARE(month->items.baseRows().first().gzName, u"基本工资"_s);
    QVERIFY(month->list.records.isEmpty());
    QCOMPARE(month->list.currentRow, -1);
}

void TestPrintInput::monthItems()
{
    TestFolder folder;
    addMonth(folder, u"202611"_s);
    // Three rows for the month, added with GZ2 first. The check below pins GZ2 as the first
    // earning row.
    addItems(folder, {{u"202611"_s, u"GZ2"_s, u"岗位"_s, {}, 2, 0},
                      {u"202611"_s, u"GZ1"_s, u"底薪"_s, {}, 1, 0},
                      {u"202611"_s, u"KK1"_s, u"社保"_s, {}, 1, 1}});
    FakeMessages messages;
    TDM dm(folder.folder(), messages);
    WageListView list = listOf(u"202611"_s, 3);
    list.records[1].selectStu = 1; // a mark in the list stays the list's
    const std::optional<PrintMonth> month = loadPrintMonth(dm, ProgramState(), list);
    QVERIFY(month);
    QCOMPARE(month->items.monthRows().size(), 3);
    QCOMPARE(month->items.monthRows(ItemSide::Earning).first().gzField1, u"GZ2"_s);
    QCOMPARE(month->list.records.size(), 3);
    QCOMPARE(month->list.records.at(2).empName, u"职员3"_s);
    QCOMPARE(month->list.records.at(1).selectStu, 1);
}

void TestPrintInput::parameterTexts()
{
    TestFolder folder;
    setParameters(folder, {{u"EntName"_s, u"东方纺织厂"_s}, {u"BillHeight"_s, QVariant()}, {u"Paragraph"_s, 5},
                           {u"PrintDays"_s, QVariant()}});
    FakeMessages messages;
    TDM dm(folder.folder(), messages);
    ProgramState state;
    state.entName = u"旧名称"_s;
    const std::optional<PrintMonth> month = loadPrintMonth(dm, state, listOf(u"202611"_s, 0));
    QVERIFY(month);
    // The enterprise name comes from the EntName parameter, not from state.entName, yet the state
    // itself comes back unchanged. Null parameters read as empty text and the integer 5 reads as
    // the text "5".
    QCOMPARE(month->entName(), u"东方纺织厂"_s);
    QCOMPARE(month->billHeight, QString());
    QCOMPARE(month->paragraph, u"5"_s);
    QCOMPARE(month->printDaysText, QString());
    QCOMPARE(month->state.entName, u"旧名称"_s);
}

// A list just loaded, with no row clicked, stands on its first record.
void TestPrintInput::currentRow_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing clicked") << 5 << -1 << 0;
    QTest::newRow("a row clicked") << 5 << 3 << 3;
    // An empty list has no first record, so -1 stays.
    QTest::newRow("empty list") << 0 << -1 << -1;
}

void TestPrintInput::currentRow()
{
    QFETCH(int, records);
    QFETCH(int, current);
    TestFolder folder;
    FakeMessages messages;
    TDM dm(folder.folder(), messages);
    WageListView list = listOf(u"202611"_s, records);
    list.currentRow = current;
    const std::optional<PrintMonth> month = loadPrintMonth(dm, ProgramState(), list);
    QVERIFY(month);
    // QTEST compares against the row's "expected" column.
    QTEST(month->list.currentRow, "expected");
}

void TestPrintInput::unreadableDatabase()
{
    // Without a database the result is an empty optional, even though the list holds records.
    TestFolder folder(TestFolder::WithoutDatabase);
    FakeMessages messages;
    TDM dm(folder.folder(), messages);
    QVERIFY(!loadPrintMonth(dm, ProgramState(), listOf(u"202611"_s, 2)));
}

QTEST_GUILESS_MAIN(TestPrintInput)
#include "tst_printinput.moc"
