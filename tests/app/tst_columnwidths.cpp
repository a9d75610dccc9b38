/*
 * Builds a month of a few or several hundred records whose last record, in the model's order,
 * carries the longest name and code, loads it into a RecordGrid and calls fitColumns. It then
 * checks the name and code section widths against the view's own font metrics. The widths must be
 * at least as wide as the longest values. For a name longer than ten wide characters, the name
 * width must be exactly ten '工' plus 12.
 */
#include "app/ui/recordgrid.h"

#include "data/recordlistmodel.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::RecordListModel;

// The record list's text columns fitted to their values: a large month is not
// measured row by row, yet its longest texts still fit.
class TestColumnWidths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textColumnsFitTheLongestValue_data();
    void textColumnsFitTheLongestValue();
};

void TestColumnWidths::textColumnsFitTheLongestValue_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("capped");
    // Latin codes are narrow, Chinese names wide.
    QTest::newRow("few rows") << 3 << u"赵钱孙李周吴郑王"_s << u"EMPLOYEE-0009"_s << false;
    // 420 rows put the longest values far past the first rows, so a width taken only from the
    // start of the list would be too narrow.
    QTest::newRow("longest past the sampled rows") << 420 << u"赵钱孙李周吴郑王"_s << u"EMPLOYEE-0009"_s << false;
    // Twelve wide characters exceed the cap computed below from ten, so the name column must stop
    // exactly at the cap; the short code leaves the code column unchecked.
    QTest::newRow("longest past the sampled rows, capped")
        << 420 << u"赵钱孙李周吴郑王冯陈褚卫"_s << u"E1"_s << true;
}

void TestColumnWidths::textColumnsFitTheLongestValue()
{
    QFETCH(int, count);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(bool, capped);
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    QList<NewRecord> records;
    // count - 1 filler rows with short codes and names; with count 3 that is two, plus the long
    // record appended after them.
    for (int n = 1; n < count; ++n)
        records.append({.month = u"202401"_s, .depart = u"生产部"_s, .code = u"E%1"_s.arg(n), .name = u"张三"_s});
    // Last in pinyin order: zhao after zhang.
    records.append({.month = u"202401"_s, .depart = u"生产部"_s, .code = code, .name = name});
    addRecords(tf, records);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    RecordListModel model;
    quor::RecordGrid grid(&model);
    // Both calls must succeed for the month; the row count and the last row's name then confirm
    // the long record is the final row.
    QVERIFY(model.ReadyGrid(session.dm, u"202401"_s, 1) && model.load(session.dm, u"202401"_s, {}));
    QCOMPARE(model.rowCount(), count);
    QCOMPARE(model.index(count - 1, RecordListModel::ColEmpName).data().toString(), name);
    grid.fitColumns();

    QHeaderView *header = grid.header();
    const QFontMetrics values = grid.view()->fontMetrics();
    // The cap and the base use the same font and the same 12 added, so they compare exactly with
    // section sizes.
    const int cap = values.horizontalAdvance(QString(10, u'工')) + 12;
    // Wider than a column of short texts is.
    const int base = values.horizontalAdvance(u"职员编码编码"_s) + 12;
    // Guards the data: the long name must be wider than the base, or a column merely left at its
    // base width would pass.
    QVERIFY(values.horizontalAdvance(name) + 12 > base);
    if (capped) {
        QCOMPARE(header->sectionSize(RecordListModel::ColEmpName), cap);
    } else {
        QVERIFY(header->sectionSize(RecordListModel::ColEmpName) >= values.horizontalAdvance(name));
        QVERIFY(values.horizontalAdvance(code) + 12 > base);
        QVERIFY(header->sectionSize(RecordListModel::ColEmpCode) >= values.horizontalAdvance(code));
    }
}

QTEST_MAIN(TestColumnWidths)
#include "tst_columnwidths.moc"
