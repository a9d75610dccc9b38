#include "data/datacopy.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(quor::CopyResult)

namespace {

const QDateTime now(QDate(2026, 12, 11), QTime(9, 30, 0));

// A month with two records: one full, one with an empty job title and NULLs.
void addSourceMonth(const TestFolder &tf, const QString &month)
{
    addMonth(tf, month);
    QVariantList gz(30);
    gz.first() = 0.1;
    gz.last() = 3500.125;
    QVariantList kk(15);
    kk.first() = 12.3;
    kk.last() = 1;
    addRecord(tf, {.month = month,
                   .depart = u"生产部"_s,
                   .code = u"E01"_s,
                   .name = u"张三"_s,
                   .gz = gz,
                   .kk = kk,
                   .yfTotal = 3500.225,
                   .kkTotal = 13.3,
                   .gzTotal = 3486.925,
                   .fields = {{u"ZWName"_s, u"经理"_s},
                              {u"WorkDays"_s, 21.5},
                              {u"HourCount"_s, 8},
                              {u"OneDayMOney"_s, 150},
                              {u"QM"_s, u"签"_s},
                              {u"MobileCode"_s, u"13800000000"_s},
                              {u"BankNo"_s, u"6222"_s},
                              {u"EMail"_s, u"z@example.com"_s},
                              // Not the column's default: a copy that dropped it would show.
                              {u"IDType"_s, u"港澳居民来往内地通行证"_s},
                              {u"IDNo"_s, u"H01234567"_s},
                              {u"LOGTime"_s, u"2025-01-02 03:04:05"_s},
                              {u"SelectStu"_s, 1}}});
    addRecord(tf, {.month = month, .name = u"李四"_s, .gz = {100}, .fields = {{u"ZWName"_s, u""_s}}});
}

QList<QVariantList> rowsOf(quor::TDM &dm, const QString &month)
{
    QList<QVariantList> rows;
    QSqlQuery q(dm.ADOLocal());
    quor::runQuery(q, u"select * from TGZ where GZMonth=? order by ID"_s, {month});
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i));
        rows.append(row);
    }
    return rows;
}

int column(quor::TDM &dm, const QString &name)
{
    QSqlQuery q(dm.ADOLocal());
    quor::runQuery(q, u"select * from TGZ where 1=0"_s);
    return q.record().indexOf(name);
}

QStringList itemNames(quor::TDM &dm, const QString &month)
{
    QStringList names;
    dm.GetDataBySQLToItems(u"select GZField1 || '=' || GZName from TGZSet where GZMonth=? order by ID"_s, names,
                           true, {month});
    return names;
}

} // namespace

class TestDataCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthCopyIntoNewMonth();
    void monthCopyOntoItself();
    void monthCopyFromMonthWithoutItems();
    void monthCopyIsOneTransaction();
    void refusedTargets_data();
    void refusedTargets();
    void employeeCopy();
    void employeeCopyOfMissingRecord();
};

void TestDataCopy::monthCopyIntoNewMonth()
{
    TestFolder tf;
    addSourceMonth(tf, u"202611"_s);
    addItems(tf, {{.month = u"202611"_s, .field = u"GZ1"_s, .name = u"基本工资"_s, .formula = u""_s}});
    addMonth(tf, u"202612"_s);
    addItems(tf, {{.month = u"202612"_s, .field = u"GZ1"_s, .name = u"旧名称"_s}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);

    int copied = 0;
    QCOMPARE(quor::copyMonthData(session.dm, u"202612"_s, u"202611"_s, now, &copied), quor::CopyResult::Copied);
    QCOMPARE(copied, 2);
    const QList<QVariantList> source = rowsOf(session.dm, u"202611"_s);
    const QList<QVariantList> target = rowsOf(session.dm, u"202612"_s);
    QCOMPARE(target.size(), 2);
    const int id = column(session.dm, u"ID"_s), month = column(session.dm, u"GZMonth"_s),
              zw = column(session.dm, u"ZWName"_s), logTime = column(session.dm, u"LOGTime"_s),
              selectStu = column(session.dm, u"SelectStu"_s);
    for (int r = 0; r < 2; ++r) {
        QVERIFY(target[r][id] != source[r][id]);
        QCOMPARE(target[r][month].toString(), u"202612"_s);
        QCOMPARE(target[r][logTime].toString(), u"2026-12-11 09:30:00"_s);
        QVERIFY(target[r][selectStu].isNull());
        for (int c = 0; c < source[r].size(); ++c) {
            if (c == id || c == month || c == logTime || c == selectStu || c == zw)
                continue;
            QCOMPARE(target[r][c], source[r][c]); // exact, NULL stays NULL
        }
    }
    QCOMPARE(target[0][zw].toString(), u"经理"_s);
    QCOMPARE(target[1][zw].toString(), u" "_s);
    QCOMPARE(target[0][column(session.dm, u"IDNo"_s)].toString(), u"H01234567"_s);
    // The item set is the source's, replacing the target's own.
    QCOMPARE(itemNames(session.dm, u"202612"_s), QStringList{u"GZ1=基本工资"_s});
    QCOMPARE(session.dm.GetDataBySQL(u"select '[' || CalcStr || ']' from TGZSet where GZMonth='202612'"_s).value,
             u"[ ]"_s);
}

void TestDataCopy::monthCopyOntoItself()
{
    TestFolder tf;
    addSourceMonth(tf, u"202611"_s);
    addItems(tf, {{.month = u"202611"_s, .field = u"GZ1"_s, .name = u"基本工资"_s},
                  {.month = u"202611"_s, .field = u"KK1"_s, .name = u"社保"_s}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);

    int copied = 0;
    QCOMPARE(quor::copyMonthData(session.dm, u"202611"_s, u"202611"_s, now, &copied), quor::CopyResult::Copied);
    QCOMPARE(copied, 2); // each record once, not again its own copies
    QCOMPARE(rowsOf(session.dm, u"202611"_s).size(), 4);
    QCOMPARE(session.dm.GetDataBySQL(u"select count(*) from TGZ where EmpName='张三'"_s).value, u"2"_s);
    QCOMPARE(itemNames(session.dm, u"202611"_s), (QStringList{u"GZ1=基本工资"_s, u"KK1=社保"_s}));
}

void TestDataCopy::monthCopyFromMonthWithoutItems()
{
    TestFolder tf;
    addSourceMonth(tf, u"202611"_s);
    addMonth(tf, u"202612"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(quor::copyMonthData(session.dm, u"202612"_s, u"202611"_s, now), quor::CopyResult::Copied);
    QStringList base = itemNames(session.dm, u"BASE"_s);
    QVERIFY(!base.isEmpty());
    QCOMPARE(itemNames(session.dm, u"202612"_s), base);
}

void TestDataCopy::monthCopyIsOneTransaction()
{
    TestFolder tf;
    addSourceMonth(tf, u"202611"_s);
    addMonth(tf, u"202612"_s);
    // The item set cannot be written: the records must not stay either.
    refuseWrites(tf, {.table = u"TGZSet"_s, .write = Refusal::Insert, .why = u"full"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(quor::copyMonthData(session.dm, u"202612"_s, u"202611"_s, now), quor::CopyResult::Failed);
    QCOMPARE(rowsOf(session.dm, u"202612"_s).size(), 0);
    QCOMPARE(quor::copyResultMessage(quor::CopyResult::Failed, quor::CopyKind::Month), u"复制数据失败！"_s);
}

void TestDataCopy::refusedTargets_data()
{
    QTest::addColumn<bool>("monthCopy");
    QTest::addColumn<QString>("target");
    QTest::addColumn<quor::CopyResult>("result");
    QTest::addColumn<QString>("message");

    const QString reserved = u"“BASE”是工资项目模板的保留名称，不能作为工资发放月度！"_s;
    QTest::newRow("employee copy into a missing month") << false << u"209901"_s << quor::CopyResult::MissingTarget
                                                        << u"您输入的新月度不存在!"_s;
    QTest::newRow("employee copy into empty text") << false << QString() << quor::CopyResult::MissingTarget
                                                   << u"您输入的新月度不存在!"_s;
    QTest::newRow("employee copy into base") << false << u"base"_s << quor::CopyResult::ReservedTarget << reserved;
    QTest::newRow("month copy into Base") << true << u"Base"_s << quor::CopyResult::ReservedTarget << reserved;
    QTest::newRow("month copy into a missing month") << true << u"209901"_s << quor::CopyResult::MissingTarget
                                                     << u"请首先增加新的工资发放月度作为数据复制的目的月度！"_s;
}

void TestDataCopy::refusedTargets()
{
    QFETCH(bool, monthCopy);
    QFETCH(QString, target);
    QFETCH(quor::CopyResult, result);
    QFETCH(QString, message);

    TestFolder tf;
    addSourceMonth(tf, u"202611"_s);
    // An old database may hold a month "base"; it is still no copy target.
    addMonth(tf, u"base"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const int recordId = session.dm.GetDataBySQL(u"select min(ID) from TGZ"_s).value.toInt();
    const QString baseItems = itemNames(session.dm, u"BASE"_s).join(u',');

    const quor::CopyResult actual = monthCopy ? quor::copyMonthData(session.dm, target, u"202611"_s, now)
                                              : quor::copyEmployeeData(session.dm, recordId, target, now);
    QCOMPARE(actual, result);
    QCOMPARE(quor::copyResultMessage(actual, monthCopy ? quor::CopyKind::Month : quor::CopyKind::Employee), message);
    QCOMPARE(session.dm.GetDataBySQL(u"select count(*) from TGZ"_s).value, u"2"_s);
    QCOMPARE(itemNames(session.dm, u"BASE"_s).join(u','), baseItems);
}

void TestDataCopy::employeeCopy()
{
    TestFolder tf;
    addSourceMonth(tf, u"202611"_s);
    addMonth(tf, u"202612"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const QList<QVariantList> source = rowsOf(session.dm, u"202611"_s);
    const int id = column(session.dm, u"ID"_s), month = column(session.dm, u"GZMonth"_s),
              logTime = column(session.dm, u"LOGTime"_s), selectStu = column(session.dm, u"SelectStu"_s);

    for (int r = 0; r < 2; ++r) {
        int newId = 0;
        QCOMPARE(quor::copyEmployeeData(session.dm, source[r][id].toInt(), u"202612"_s, now, &newId),
                 quor::CopyResult::Copied);
        QVERIFY(newId > source[1][id].toInt());
    }
    // Into its own month, as when the prompt is cancelled.
    QCOMPARE(quor::copyEmployeeData(session.dm, source[0][id].toInt(), u"202611"_s, now), quor::CopyResult::Copied);

    const QList<QVariantList> target = rowsOf(session.dm, u"202612"_s);
    QCOMPARE(target.size(), 2);
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(target[r][month].toString(), u"202612"_s);
        QCOMPARE(target[r][logTime].toString(), u"2026-12-11 09:30:00"_s);
        QVERIFY(target[r][selectStu].isNull());
        for (int c = 0; c < source[r].size(); ++c) {
            if (c != id && c != month && c != logTime && c != selectStu)
                QCOMPARE(target[r][c], source[r][c]); // the empty job title stays empty
        }
    }
    QCOMPARE(target[0][column(session.dm, u"IDType"_s)].toString(), u"港澳居民来往内地通行证"_s);
    QCOMPARE(rowsOf(session.dm, u"202611"_s).size(), 3);
}

void TestDataCopy::employeeCopyOfMissingRecord()
{
    TestFolder tf;
    addSourceMonth(tf, u"202611"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(quor::copyEmployeeData(session.dm, 9999, u"202611"_s, now), quor::CopyResult::Failed);
    QCOMPARE(rowsOf(session.dm, u"202611"_s).size(), 2);
}

QTEST_GUILESS_MAIN(TestDataCopy)
#include "tst_datacopy.moc"
