#include "support/fakemessages.h"
#include "support/testfolder.h"

#include "data/datamodule.h"
#include "print/printinput.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

class TestPrintInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthWithoutItemsUsesBase();
    void monthItemsAndRecords();
    void parameterTexts();
    void listColumns();
    void marks();
};

void TestPrintInput::monthWithoutItemsUsesBase()
{
    TestFolder folder;
    folder.exec(u"INSERT INTO TGZMonth (GZMonth) VALUES ('202611')"_s);
    FakeMessages messages;
    TDM dm(folder.folder(), messages);
    PrintMonth month;
    QString error;
    QVERIFY2(loadPrintMonth(dm, ProgramState(), u"202611"_s, month, &error), qPrintable(error));
    QCOMPARE(month.items.size(), 45);
    QCOMPARE(month.items.first().name, u"基本工资"_s);
    QCOMPARE(month.items.first().showStu, 0);
    QVERIFY(month.records.isEmpty());
}

void TestPrintInput::monthItemsAndRecords()
{
    TestFolder folder;
    folder.exec(u"INSERT INTO TGZMonth (GZMonth) VALUES ('202611')"_s);
    folder.exec(u"INSERT INTO TGZSet (GZMonth, GZField1, GZName, GZType, SortIdx, ShowStu) "
                "VALUES ('202611', 'GZ2', '岗位', 0, 2, 0), ('202611', 'GZ1', '底薪', 0, 1, 0), "
                "('202611', 'KK1', '社保', 1, 1, 1)"_s);
    folder.exec(u"INSERT INTO TGZ (GZMonth, DepartName, EmpName, GZ1, GZTotal, SelectStu) VALUES "
                "('202611', '销售部', '赵六', 5000, 5000, 1), ('202611', '财务部', '钱七', 6000, 6000, 0), "
                "('202611', '财务部', '孙八', 5500.5, 5500.5, 0), ('202610', '财务部', '别月', 1, 1, 0)"_s);
    FakeMessages messages;
    TDM dm(folder.folder(), messages);
    PrintMonth month;
    QVERIFY(loadPrintMonth(dm, ProgramState(), u"202611"_s, month, nullptr));
    QCOMPARE(month.items.size(), 3);
    QCOMPARE(month.items.at(0).field, u"GZ1"_s);
    QCOMPARE(month.items.at(0).name, u"底薪"_s);
    // The list's order (department, then name), numbered from 1, marks not taken
    // from the database.
    QCOMPARE(month.records.size(), 3);
    QStringList names;
    for (const PrintRecord &record : std::as_const(month.records)) {
        names << record.values.value(u"EmpName"_s).toString();
        QVERIFY(!record.selectStu);
    }
    QCOMPARE(names, QStringList({u"孙八"_s, u"钱七"_s, u"赵六"_s}));
    QCOMPARE(month.records.at(2).sortIdx, 3);
    QCOMPARE(month.records.at(0).values.value(u"GZ1"_s).toDouble(), 5500.5);
}

void TestPrintInput::parameterTexts()
{
    TestFolder folder;
    folder.exec(u"UPDATE TPara SET EntName='东方纺织厂', BillHeight=NULL, Paragraph=5, PrintDays=NULL"_s);
    FakeMessages messages;
    TDM dm(folder.folder(), messages);
    ProgramState state;
    state.entName = u"旧名称"_s;
    PrintMonth month;
    QVERIFY(loadPrintMonth(dm, state, u"202611"_s, month, nullptr));
    QCOMPARE(month.entName(), u"东方纺织厂"_s);
    QCOMPARE(month.billHeight, QString());
    QCOMPARE(month.paragraph, u"5"_s);
    QCOMPARE(month.printDaysText, QString());
    QCOMPARE(month.state.entName, u"旧名称"_s);
}

void TestPrintInput::listColumns()
{
    const QList<PrintItem> items = {{3, u"KK1"_s, u"个税"_s, 1, 1, 0},
                                    {2, u"GZ2"_s, u"奖金"_s, 0, 2, 1},
                                    {1, u"GZ1"_s, u"基本工资"_s, 0, 1, 0}};
    const QList<PrintColumn> columns = listColumnsOf(items);
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns.at(0).field, u"GZ1"_s);
    QCOMPARE(columns.at(0).title, u"应发工资|基本工资"_s);
    QVERIFY(!columns.at(1).visible);
    QCOMPARE(columns.at(2).title, u"应扣/代扣工资|个税"_s);
}

void TestPrintInput::marks()
{
    QList<PrintRecord> records(4);
    markForPrint(records, {2, 0}, 3);
    QVERIFY(records[0].selectStu && records[2].selectStu);
    QVERIFY(!records[1].selectStu && !records[3].selectStu); // the current row only counts without a selection
    clearPrintMarks(records);
    markForPrint(records, {}, 1);
    QVERIFY(records[1].selectStu);
    QCOMPARE(std::count_if(records.cbegin(), records.cend(), [](const PrintRecord &r) { return r.selectStu; }), 1);
    clearPrintMarks(records);
    markForPrint(records, {}, -1);
    QCOMPARE(std::count_if(records.cbegin(), records.cend(), [](const PrintRecord &r) { return r.selectStu; }), 0);
}

QTEST_GUILESS_MAIN(TestPrintInput)
#include "tst_printinput.moc"
