#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/monthstale.h"
#include "data/session.h"
#include "data/structupdate.h"
#include "data/wagerecord.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestStructUpdate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completesPartialBase();
    void lowerCaseFieldCountsAsPresent();
    void monthsWithAndWithoutItems();
    void keepsExistingAndDuplicateRows();
    void olderDatabaseGainsClosedState();
    void olderDatabaseGainsStaleMark();
    void olderDatabaseGainsRowVersion();
    void olderDatabaseGainsSendLog();

private:
    static QString count(const quor::TDM &dm, const QString &where)
    {
        return dm.GetDataBySQL(u"select Count(*) from TGZSet where "_s + where).value;
    }
};

void TestStructUpdate::completesPartialBase()
{
    TestFolder tf;
    QStringList beyond; // all but the first ten earnings
    for (const QVariantList &item : tf.rows(u"select GZField1, SortIdx from TGZSet"_s)) {
        if (!item.at(0).toString().startsWith(u"GZ"_s) || item.at(1).toInt() > 10)
            beyond.append(item.at(0).toString());
    }
    removeItems(tf, quor::baseMonthKey(), beyond);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::TDM &dm = session.dm;
    QCOMPARE(count(dm, u"GZMonth='BASE'"_s), u"10"_s);

    quor::StructUpdate(session.dm);
    QCOMPARE(count(dm, u"GZMonth='BASE'"_s), u"45"_s);
    // The new rows: named 工资项目, disabled, no formula, SortIdx = number, right type.
    QCOMPARE(count(dm, u"GZMonth='BASE' and ID > 45"_s), u"35"_s);
    QCOMPARE(count(dm, u"ID > 45 and GZName='工资项目' and ShowStu=1 and CalcStr is null"_s), u"35"_s);
    QCOMPARE(count(dm, u"ID > 45 and GZField1 like 'GZ%' and GZType=0"_s), u"20"_s);
    QCOMPARE(count(dm, u"ID > 45 and GZField1 like 'KK%' and GZType=1"_s), u"15"_s);
    QCOMPARE(count(dm, u"SortIdx <> Cast(substr(GZField1, 3) as integer)"_s), u"0"_s);
    QCOMPARE(dm.GetDataBySQL(u"select GZField1 from TGZSet where ID > 45 order by ID"_s).value, u"GZ11"_s);

    quor::StructUpdate(session.dm); // a second run adds nothing
    QCOMPARE(count(dm, u"1=1"_s), u"45"_s);
    QVERIFY(messages.entries.isEmpty());
}

void TestStructUpdate::lowerCaseFieldCountsAsPresent()
{
    TestFolder tf;
    updateItems(tf, quor::baseMonthKey(), {{u"GZField1"_s, u"gz5"_s}}, {u"GZ5"_s});
    updateItems(tf, quor::baseMonthKey(), {{u"GZField1"_s, u"GZ 6"_s}}, {u"GZ6"_s}); // not a whole-value match
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::StructUpdate(session.dm);
    QCOMPARE(count(session.dm, u"GZField1='GZ5'"_s), u"1"_s);
    QCOMPARE(count(session.dm, u"GZField1='GZ6'"_s), u"1"_s);
    QCOMPARE(count(session.dm, u"1=1"_s), u"46"_s);
}

void TestStructUpdate::monthsWithAndWithoutItems()
{
    TestFolder tf;
    addMonths(tf, {u"202401"_s, u"202402"_s, u"2024'03"_s});
    addItems(tf, {{.month = u"202402"_s, .field = u"KK2"_s, .name = u"医保"_s, .sortIdx = 2},
                  {.month = u"2024'03"_s, .field = u"GZ1"_s, .name = u"底薪"_s}});
    // Rows of a month that is no longer in the month list are not completed.
    addItems(tf, {{.month = u"201901"_s, .field = u"GZ1"_s, .name = u"old"_s}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::StructUpdate(session.dm);

    QCOMPARE(count(session.dm, u"GZMonth='202401'"_s), u"0"_s);
    QCOMPARE(count(session.dm, u"GZMonth='202402'"_s), u"45"_s);
    QCOMPARE(count(session.dm, u"GZMonth='2024''03'"_s), u"45"_s);
    QCOMPARE(count(session.dm, u"GZMonth='201901'"_s), u"1"_s);
    QCOMPARE(session.dm.GetDataBySQL(u"select GZName from TGZSet where GZMonth='202402' and GZField1='KK2'"_s).value,
             u"医保"_s);
}

void TestStructUpdate::keepsExistingAndDuplicateRows()
{
    TestFolder tf;
    addItems(tf, {{.month = u"BASE"_s, .field = u"GZ1"_s, .name = u"重复"_s}});
    updateItems(tf, quor::baseMonthKey(), {{u"GZName"_s, u"改过"_s}, {u"ShowStu"_s, 1}, {u"CalcStr"_s, u"1+1"_s}},
                {u"GZ2"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::StructUpdate(session.dm);
    QCOMPARE(count(session.dm, u"GZField1='GZ1'"_s), u"2"_s);
    QCOMPARE(count(session.dm, u"GZField1='GZ2' and GZName='改过' and ShowStu=1 and CalcStr='1+1'"_s), u"1"_s);
    QCOMPARE(count(session.dm, u"1=1"_s), u"46"_s);
}

// A database from before months could be closed: until the start-up adds the
// column that keeps the state, a month's state cannot be read and the month
// is not taken for an open one.
void TestStructUpdate::olderDatabaseGainsClosedState()
{
    TestFolder tf;
    tf.exec(u"ALTER TABLE TGZMonth DROP COLUMN JZStu"_s);
    addMonth(tf, u"202401"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::MonthClosed unread = quor::isMonthClosed(session.dm, u"202401"_s);
    QVERIFY(unread && !unread.failure.isEmpty());
    QCOMPARE(quor::closeMonth(session.dm, u"202401"_s), quor::MonthCloseResult::Failed);

    quor::StructUpdate(session.dm);
    QCOMPARE(session.dm.GetDataBySQL(u"select JZStu from TGZMonth"_s).value, u"0"_s);
    QCOMPARE(quor::closeMonth(session.dm, u"202401"_s), quor::MonthCloseResult::Done);
    QVERIFY(quor::isMonthClosed(session.dm, u"202401"_s));
    quor::StructUpdate(session.dm); // a second run keeps the state
    QVERIFY(quor::isMonthClosed(session.dm, u"202401"_s));
    QVERIFY(messages.entries.isEmpty());
}

// A database from before the mark of months awaiting recomputation: the mark
// cannot be read (and so counts as set) and marking fails until the start-up
// adds the column; a new database has it.
void TestStructUpdate::olderDatabaseGainsStaleMark()
{
    TestFolder fresh;
    FakeMessages messages;
    {
        quor::Session session(fresh.folder(), messages);
        QVERIFY(session.dm.GetDataBySQL(session.dm.dialect().columnExistsQuery(), {u"TGZMonth"_s, u"CXJSStu"_s})
                    .found());
    }

    TestFolder tf;
    tf.exec(u"ALTER TABLE TGZMonth DROP COLUMN CXJSStu"_s);
    addMonths(tf, {u"202401"_s, u"202402"_s});
    quor::Session session(tf.folder(), messages);
    QString failure;
    QVERIFY(quor::isMonthStale(session.dm, u"202401"_s, &failure));
    QVERIFY2(failure.endsWith(u"无法确认月度[202401]的工资是否需要重新计算。"_s), qPrintable(failure));
    QVERIFY(!quor::clearMonthStale(session.dm, u"202401"_s));
    QVERIFY(!quor::markMonthsStale(session.dm, {u"202401"_s}));

    quor::StructUpdate(session.dm);
    QCOMPARE(session.dm.GetDataBySQL(u"select group_concat(CXJSStu) from TGZMonth"_s).value, u"0,0"_s);
    QVERIFY(quor::markMonthsStale(session.dm, {u"202401"_s}));
    quor::StructUpdate(session.dm); // a second run keeps the mark
    QVERIFY(quor::isMonthStale(session.dm, u"202401"_s));
    QVERIFY(!quor::isMonthStale(session.dm, u"202402"_s));
    QVERIFY(messages.entries.isEmpty());
}

// A database from before row versions: its records start at version 0 and
// can be read and versioned once the start-up added the column.
void TestStructUpdate::olderDatabaseGainsRowVersion()
{
    TestFolder tf;
    tf.exec(u"ALTER TABLE TGZ DROP COLUMN RowVer"_s);
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{.month = u"202401"_s, .name = u"甲"_s}, {.month = u"202401"_s, .name = u"乙"_s}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(!quor::loadWageRecords(session.dm, u"202401"_s, {}));

    quor::StructUpdate(session.dm);
    const auto records = quor::loadWageRecords(session.dm, u"202401"_s, {});
    QVERIFY(records && records->size() == 2);
    QCOMPARE(records->at(0).rowVer, 0);
    QVERIFY(quor::updateWageRecord(session.dm, records->at(0).id, {u"QM"_s}, {u"改"_s}, 0));
    quor::StructUpdate(session.dm); // a second run keeps the versions
    QCOMPARE(session.dm.GetDataBySQL(u"select RowVer from TGZ where ID=?"_s, {records->at(0).id}).value, u"1"_s);
    QCOMPARE(session.dm.GetDataBySQL(u"select Sum(RowVer) from TGZ"_s).value, u"1"_s);
    // A row written without a version gets one.
    addRecord(tf, {.month = u"202401"_s, .name = u"丙"_s});
    QCOMPARE(session.dm.GetDataBySQL(u"select RowVer from TGZ where EmpName='丙'"_s).value, u"0"_s);
    QVERIFY(messages.entries.isEmpty());
}

// A database from before slips were logged gets the log, with the columns of
// the shipped schema; a second run leaves its rows alone.
void TestStructUpdate::olderDatabaseGainsSendLog()
{
    // The columns as the store lists them (a server in lower case).
    const auto columns = [](const quor::TDM &dm) {
        return dm.dialect().columns(dm.ADOLocal(), u"TSlipSend"_s).value_or(QStringList{u"<failed>"_s}).join(u',');
    };
    TestFolder shipped;
    FakeMessages messages;
    const QString expected = columns(quor::Session(shipped.folder(), messages).dm);
    QVERIFY2(expected.startsWith(u"ID,GZMonth"_s, Qt::CaseInsensitive), qPrintable(expected));

    TestFolder tf;
    tf.exec(u"DROP TABLE TSlipSend"_s);
    quor::Session session(tf.folder(), messages);
    QCOMPARE(columns(session.dm), QString());
    quor::StructUpdate(session.dm);
    QCOMPARE(columns(session.dm), expected);
    QVERIFY(session.dm.ExecSQL(u"insert into TSlipSend (GZMonth, GZID, Sent) values ('202401', 1, 1)"_s));
    quor::StructUpdate(session.dm);
    QCOMPARE(session.dm.GetDataBySQL(u"select count(*) from TSlipSend"_s).value, u"1"_s);
}

QTEST_GUILESS_MAIN(TestStructUpdate)
#include "tst_structupdate.moc"
