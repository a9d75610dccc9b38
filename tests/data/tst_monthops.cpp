/*
 * Tests the month operations on a month-keyed database. They cover copying an item set from a
 * source month or the BASE template, renaming and deleting months together with their records and
 * items, refusing reserved and over-long keys, proposing the next month key, building filter
 * lists, and closing a month while another connection writes. Each test builds a Fixture, seeds
 * rows with the builders, runs one operation, and reads results back as single values through SQL.
 */
#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/monthops.h"

#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {
// Each test gets its own folder, fake messages and session. The members are declared in this order
// so the session is built after the folder and messages it uses.
struct Fixture
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session{tf.folder(), messages};
    // Returns the query's single value as text, so counts compare as strings such as 45.
    QString sql(const QString &query, const QVariantList &params = {}) const
    {
        return session.dm.GetDataBySQL(query, params).value;
    }
};
} // namespace

class TestMonthOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesItemSet();
    void missingSourceFallsBackToBase();
    void replacesTargetRows();
    void failedCopyKeepsTarget();
    void renameMovesRecordsAndItems();
    void renameThatFailsMovesNothing();
    void reservedKeyNeverTouchesTemplate_data();
    void reservedKeyNeverTouchesTemplate();
    void keyLongerThanColumnRefused();
    void keyTakenInAnyCase();
    void deleteRemovesEverything();
    void historyMonths();
    void proposedMonth_data();
    void proposedMonth();
    void monthKeyRefusal_data();
    void monthKeyRefusal();
    void filterListsOfMonth();
    void closeWaitsForAWriteInProgress();
};

void TestMonthOps::copiesItemSet()
{
    Fixture f;
    // Gives the template's GZ2 item an empty formula before copying.
    updateItems(f.tf, quor::baseMonthKey(), {{u"CalcStr"_s, u""_s}}, {u"GZ2"_s});
    QVERIFY(quor::AddBaseGZSet(f.session.dm, u"202401"_s, u"BASE"_s));
    // The template has 45 rows, so the copy must have 45 too.
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth='202401'"_s), u"45"_s);
    // Empty and NULL formulas arrive as one blank; others as they were.
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth='202401' and CalcStr=' '"_s), u"40"_s);
    QCOMPARE(f.sql(u"select CalcStr from TGZSet where GZMonth='202401' and GZField1='KK5'"_s), u"[&个税]"_s);
    // The self-join checks that every copied row matches a template row on field, name, type, sort
    // order and show flag.
    QCOMPARE(f.sql(u"select Count(*) from TGZSet a join TGZSet b on a.GZField1=b.GZField1 and a.GZName=b.GZName "
                   "and a.GZType=b.GZType and a.SortIdx=b.SortIdx and a.ShowStu=b.ShowStu "
                   "where a.GZMonth='202401' and b.GZMonth='BASE'"_s),
             u"45"_s);
}

void TestMonthOps::missingSourceFallsBackToBase()
{
    Fixture f;
    // Month 201001 has no items, so the copy falls back to the template.
    QVERIFY(quor::AddBaseGZSet(f.session.dm, u"202402"_s, u"201001"_s));
    QCOMPARE(f.sql(u"select GZName from TGZSet where GZMonth='202402' and GZField1='GZ1'"_s), u"基本工资"_s);
}

void TestMonthOps::replacesTargetRows()
{
    Fixture f;
    // The key contains a quote. The copy must still work, and the target's old item must be
    // replaced by the source's single item.
    addItems(f.tf, {{.month = u"2024'01"_s, .field = u"GZ1"_s, .name = u"旧项目"_s},
                    {.month = u"src"_s, .field = u"GZ1"_s, .name = u"来源"_s}});
    QVERIFY(quor::AddBaseGZSet(f.session.dm, u"2024'01"_s, u"src"_s));
    QCOMPARE(f.sql(u"select group_concat(GZName) from TGZSet where GZMonth=?"_s, {u"2024'01"_s}), u"来源"_s);
}

void TestMonthOps::failedCopyKeepsTarget()
{
    Fixture f;
    addItems(f.tf, {{.month = u"202401"_s, .field = u"GZ1"_s, .name = u"旧项目"_s}});
    // Inserting the KK3 row is refused partway through the copy. The copy therefore fails, and the
    // target must keep its old row untouched.
    refuseWrites(f.tf, {.table = u"TGZSet"_s, .write = Refusal::Insert, .column = u"GZField1"_s, .pattern = u"KK3"_s});
    QVERIFY(!quor::AddBaseGZSet(f.session.dm, u"202401"_s, u"BASE"_s));
    QCOMPARE(f.sql(u"select group_concat(GZName) from TGZSet where GZMonth='202401'"_s), u"旧项目"_s);
}

void TestMonthOps::renameMovesRecordsAndItems()
{
    Fixture f;
    const std::optional<int> id = quor::insertMonth(f.session.dm, u"202401"_s);
    QVERIFY(id);
    QVERIFY(quor::AddBaseGZSet(f.session.dm, u"202401"_s, u"BASE"_s));
    // Renaming the month's GZ1 item shows that the set is moved with the month, not rebuilt from
    // the template.
    updateItems(f.tf, u"202401"_s, {{u"GZName"_s, u"一月底薪"_s}}, {u"GZ1"_s});
    addRecords(f.tf, {{.month = u"202401"_s, .name = u"甲"_s},
                      {.month = u"202401"_s, .name = u"乙"_s},
                      {.month = u"202312"_s, .name = u"丙"_s}});
    // Rows an older version left behind under the new name belong to no month.
    addItems(f.tf, {{.month = u"2024年1月"_s, .field = u"GZ1"_s, .name = u"孤立项目"_s}});

    // Renaming a key to itself succeeds and leaves the set as it was.
    QVERIFY(quor::renameMonth(f.session.dm, *id, u"202401"_s, u"202401"_s)); // to itself: nothing changes
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth='202401'"_s), u"45"_s);
    QVERIFY(quor::renameMonth(f.session.dm, *id, u"202401"_s, u"2024年1月"_s));
    QCOMPARE(f.sql(u"select GZMonth from TGZMonth where ID=?"_s, {*id}), u"2024年1月"_s);
    // Only the two records of the renamed month move; the 202312 record stays where it is.
    QCOMPARE(f.sql(u"select Count(*) from TGZ where GZMonth='2024年1月'"_s), u"2"_s);
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth='202401'"_s), u"0"_s);
    // Still 45 rows, and GZ1 keeps the month's own name, so the orphaned row that was already
    // under the new key is gone.
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth='2024年1月'"_s), u"45"_s);
    QCOMPARE(f.sql(u"select GZName from TGZSet where GZMonth='2024年1月' and GZField1='GZ1'"_s), u"一月底薪"_s);

    // Only the letter case changes: the set stays whole.
    QVERIFY(quor::renameMonth(f.session.dm, *id, u"2024年1月"_s, u"2024年1月"_s));
    // Renaming through a longer key and then back in another letter case must keep all 45 rows.
    QVERIFY(quor::renameMonth(f.session.dm, *id, u"2024年1月"_s, u"2024年1月X"_s));
    QVERIFY(quor::renameMonth(f.session.dm, *id, u"2024年1月X"_s, u"2024年1月x"_s));
    // Concatenating an empty string drops any column collation, so the comparison is exact and
    // only rows spelled with the lower-case x count.
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth || ''='2024年1月x'"_s), u"45"_s);
}

void TestMonthOps::renameThatFailsMovesNothing()
{
    Fixture f;
    const std::optional<int> id = quor::insertMonth(f.session.dm, u"202401"_s);
    QVERIFY(quor::AddBaseGZSet(f.session.dm, u"202401"_s, u"BASE"_s));
    addRecord(f.tf, {.month = u"202401"_s, .name = u"甲"_s});
    // A refused write on the KK15 row makes the rename fail, and the month, the record and the
    // item set must all keep the old key.
    refuseWrites(f.tf, {.table = u"TGZSet"_s, .column = u"GZField1"_s, .pattern = u"KK15"_s});
    QVERIFY(!quor::renameMonth(f.session.dm, *id, u"202401"_s, u"202402"_s));
    QCOMPARE(f.sql(u"select GZMonth from TGZMonth"_s), u"202401"_s);
    QCOMPARE(f.sql(u"select GZMonth from TGZ"_s), u"202401"_s);
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth='202401'"_s), u"45"_s);
}

void TestMonthOps::reservedKeyNeverTouchesTemplate_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("lower case") << u"base"_s;
    QTest::newRow("mixed case") << u"Base"_s;
    QTest::newRow("as the template") << u"BASE"_s;
}

void TestMonthOps::reservedKeyNeverTouchesTemplate()
{
    QFETCH(QString, key);
    Fixture f;
    // The template must keep its 45 rows and its GZ1 name, and no other rows may exist. The || ''
    // makes BASE match exactly.
    const auto templateIntact = [&f] {
        return f.sql(u"select Count(*) from TGZSet where GZMonth || ''='BASE'"_s) == u"45"_s
            && f.sql(u"select GZName from TGZSet where GZMonth='BASE' and GZField1='GZ1'"_s) == u"基本工资"_s
            && f.sql(u"select Count(*) from TGZSet"_s) == u"45"_s;
    };
    const std::optional<int> id = quor::insertMonth(f.session.dm, u"202401"_s);
    // The reserved key is refused in every letter case, whether as a new month, a copy target or a
    // rename target.
    QVERIFY(!quor::insertMonth(f.session.dm, key));
    QVERIFY(!quor::AddBaseGZSet(f.session.dm, key, u"202401"_s));
    QVERIFY(!quor::renameMonth(f.session.dm, *id, u"202401"_s, key));
    QCOMPARE(f.sql(u"select GZMonth from TGZMonth"_s), u"202401"_s);
    QVERIFY(templateIntact());

    // A database of an older version may hold such a month: deleting or
    // renaming it leaves the template where it is.
    addMonth(f.tf, key);
    addRecord(f.tf, {.month = key, .name = u"甲"_s});
    const int old = f.sql(u"select ID from TGZMonth where GZMonth=?"_s, {key}).toInt();
    QVERIFY(quor::renameMonth(f.session.dm, old, key, u"202402"_s));
    QCOMPARE(f.sql(u"select GZMonth from TGZ"_s), u"202402"_s);
    QVERIFY(templateIntact());
    // The month is set back to the reserved key so its deletion can be checked too. Only that
    // month goes, leaving 202401 and the template rows.
    updateMonth(f.tf, u"202402"_s, {{u"GZMonth"_s, key}});
    QVERIFY(quor::deleteMonth(f.session.dm, old, key));
    QCOMPARE(f.sql(u"select Count(*) from TGZMonth"_s), u"1"_s);
    QVERIFY(templateIntact());
}

void TestMonthOps::keyLongerThanColumnRefused()
{
    Fixture f;
    // Fifty characters fit the column; one more is refused on both insert and rename.
    const QString longest(50, u'月');
    const std::optional<int> id = quor::insertMonth(f.session.dm, longest);
    QVERIFY(id);
    QVERIFY(!quor::insertMonth(f.session.dm, longest + u'x'));
    QVERIFY(!quor::renameMonth(f.session.dm, *id, longest, longest + u'x'));
    QCOMPARE(f.sql(u"select GZMonth from TGZMonth"_s), longest);
}

void TestMonthOps::keyTakenInAnyCase()
{
    Fixture f;
    const std::optional<int> id = quor::insertMonth(f.session.dm, u"Jan2024"_s);
    QVERIFY(id);
    // Another ID holding the key in a different case counts as taken, but the month's own ID does
    // not.
    QVERIFY(quor::otherMonthWithKey(f.session.dm, u"JAN2024"_s, *id + 1).found());
    QVERIFY(!quor::otherMonthWithKey(f.session.dm, u"jan2024"_s, *id).found()); // its own name
    QVERIFY(!quor::insertMonth(f.session.dm, u"jan2024"_s));       // the store refuses a duplicate too
}

void TestMonthOps::deleteRemovesEverything()
{
    Fixture f;
    const std::optional<int> id = quor::insertMonth(f.session.dm, u"202401"_s);
    QVERIFY(quor::AddBaseGZSet(f.session.dm, u"202401"_s, u"BASE"_s));
    addRecords(f.tf, {{.month = u"202401"_s, .name = u"甲"_s},
                      {.month = u"202402"_s, .name = u"乙"_s}});
    // Only the deleted month's records go; the 202402 record remains.
    QVERIFY(quor::deleteMonth(f.session.dm, *id, u"202401"_s));
    QCOMPARE(f.sql(u"select Count(*) from TGZMonth"_s), u"0"_s);
    QCOMPARE(f.sql(u"select Count(*) from TGZSet where GZMonth='202401'"_s), u"0"_s);
    QCOMPARE(f.sql(u"select group_concat(EmpName) from TGZ"_s), u"乙"_s);
}

void TestMonthOps::historyMonths()
{
    Fixture f;
    QCOMPARE(quor::monthsWithRecords(f.session.dm), QStringList());
    addRecords(f.tf, {{.month = u"202401"_s, .name = u"甲"_s},
                      {.month = u"202403"_s, .name = u"乙"_s},
                      {.month = u"202401"_s, .name = u"丙"_s}});
    // Each month is listed once, newest first, with duplicate records merged.
    QCOMPARE(quor::monthsWithRecords(f.session.dm), (QStringList{u"202403"_s, u"202401"_s}));
}

void TestMonthOps::proposedMonth_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected"); // today is 2026-12-13
    QTest::newRow("no month: this month") << QStringList() << u"202612"_s;
    // The proposal is the month after the newest yyyyMM key, or the current month when there is
    // none, and 202612 rolls over to 202701.
    QTest::newRow("after the newest") << QStringList{u"202609"_s, u"202610"_s} << u"202611"_s;
    QTest::newRow("newest listed first") << QStringList{u"202611"_s, u"202603"_s} << u"202612"_s;
    QTest::newRow("across the year") << QStringList{u"202612"_s} << u"202701"_s;
    QTest::newRow("newest is ahead of today") << QStringList{u"202702"_s} << u"202703"_s;
    // Keys that are not six digits forming a valid month are ignored, so 20261 and 202613 do not
    // count.
    QTest::newRow("other keys do not count") << QStringList{u"202605"_s, u"年终奖"_s, u"2026补发"_s, u"20261"_s}
                                             << u"202606"_s;
    QTest::newRow("only other keys: this month") << QStringList{u"测试"_s} << u"202612"_s;
    QTest::newRow("invalid month number ignored") << QStringList{u"202604"_s, u"202613"_s} << u"202605"_s;
}

void TestMonthOps::proposedMonth()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    const QString proposed = quor::proposedMonthKey(existing, QDate(2026, 12, 13));
    QCOMPARE(proposed, expected);
    // A proposal must never collide with an existing key.
    QVERIFY(!existing.contains(proposed));
}

void TestMonthOps::monthKeyRefusal_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("refusal");
    // Empty keys, the reserved name in any case, and keys wider than 50 characters are refused
    // with a message. Any other text is accepted.
    QTest::newRow("yyyyMM") << u"202611"_s << QString();
    QTest::newRow("any other name") << u"2026年终奖"_s << QString();
    QTest::newRow("as wide as the column") << QString(50, u'月') << QString();
    QTest::newRow("empty") << QString() << u"月度名称不能为空。"_s;
    QTest::newRow("base set in another case") << u"Base"_s
                                              << u"[Base]是系统默认工资结构的保留名称，不能作为月度名称！"_s;
    QTest::newRow("wider than the column") << QString(51, u'月') << u"月度名称不能超过50个字符。"_s;
}

void TestMonthOps::monthKeyRefusal()
{
    QFETCH(QString, key);
    QFETCH(QString, refusal);
    QCOMPARE(quor::monthKeyRefusal(key), refusal);
    // A key that can name a month can also hold its records.
    if (refusal.isEmpty())
        QVERIFY(quor::isRecordMonthKey(key));
}

void TestMonthOps::filterListsOfMonth()
{
    Fixture f;
    // With no records, the lists are empty but still returned.
    std::optional<quor::FilterLists> lists = quor::filterLists(f.session.dm, u"202401"_s);
    QVERIFY(lists);
    QVERIFY(lists->departments.isEmpty() && lists->names.isEmpty() && lists->codes.isEmpty());
    addRecords(f.tf, {{.month = u"202401"_s, .depart = u"财务部"_s, .code = u"002"_s, .name = u"甲"_s},
                      {.month = u"202401"_s, .depart = u"生产部"_s, .code = u"001"_s, .name = u"乙"_s},
                      {.month = u"202401"_s, .depart = u"财务部"_s, .code = u""_s, .name = u"丙"_s},
                      {.month = u"202402"_s, .depart = u"销售部"_s, .code = u"003"_s, .name = u"丁"_s}});
    lists = quor::filterLists(f.session.dm, u"202401"_s);
    QVERIFY(lists);
    // Departments of every month; names and codes of the month, without blanks.
    QCOMPARE(lists->departments, (QStringList{u"生产部"_s, u"财务部"_s, u"销售部"_s}));
    // Each list comes back sorted ascending and without duplicates; the blank code is left out.
    QCOMPARE(lists->names, (QStringList{u"丙"_s, u"乙"_s, u"甲"_s}));
    QCOMPARE(lists->codes, (QStringList{u"001"_s, u"002"_s}));
    // No month: names and codes of every month.
    lists = quor::filterLists(f.session.dm, QString());
    QVERIFY(lists);
    // Four names from both months, and the blank code is still left out.
    QCOMPARE(lists->names.size(), 4);
    QCOMPARE(lists->codes, (QStringList{u"001"_s, u"002"_s, u"003"_s}));
}

// Two connections stand for two PCs: one has found the month open and is
// still writing when the other closes it. The close waits for the write, so
// the write lands before the close, never after it.
void TestMonthOps::closeWaitsForAWriteInProgress()
{
    Fixture f;
    const QString month = u"202601"_s;
    addMonth(f.tf, month);
    quor::TDM &writer = f.session.dm;
    // Set by the closer thread and read by the writer after its pause.
    std::atomic<bool> closeDone{false};
    quor::MonthCloseResult closed = quor::MonthCloseResult::Failed;
    QString cause;
    std::thread closer;
    bool closedWhileWriting = true;
    // Inside its transaction, the writer checks that the month is open, starts the closer on a
    // second connection, pauses, and then writes.
    const quor::WriteResult written = writer.inTransaction([&] {
        if (quor::closedMonthRefusal(writer, month))
            return false;
        closer = std::thread([&] {
            FakeMessages messages;
            // A separate TDM opened on the configured database gives a second connection to the
            // same store.
            quor::TDM other(f.tf.folder(), messages, quor::configuredDatabase(f.tf.folder()));
            closed = quor::closeMonth(other, month, &cause);
            closeDone = true;
        });
        // The pause leaves the closer enough time to finish if it did not wait; closeDone still
        // being false afterwards shows that it waited.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        closedWhileWriting = closeDone;
        return bool(writer.ExecSQL(u"insert into TGZ (GZMonth, EmpName) values (?, ?)"_s, {month, u"张三"_s}));
    });
    // A std::thread destroyed while still joinable terminates the program, so it is joined here.
    if (closer.joinable())
        closer.join();
    QVERIFY2(written, qPrintable(written.failureText()));
    QVERIFY2(closed == quor::MonthCloseResult::Done, qPrintable(cause));
    QVERIFY(!closedWhileWriting);
    QCOMPARE(f.sql(u"select count(*) from TGZ where GZMonth=?"_s, {month}), u"1"_s);
    // After the write, the close stored 1 in JZStu for the month.
    QCOMPARE(f.sql(u"select JZStu from TGZMonth where GZMonth=?"_s, {month}), u"1"_s);
    // And a write after the close is refused.
    QVERIFY(quor::closedMonthRefusal(writer, month));
}

QTEST_GUILESS_MAIN(TestMonthOps)
#include "tst_monthops.moc"
