#include "data/bulkinsert.h"
#include "data/datamodule.h"
#include "data/newdatabase.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"
#include "support/writelock.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kNoDatabase = u"请确认您的程序是否安装正确，或者没有安装MDAC数据访问组件！"_s;
const QString kInUse = u"数据库正被其他程序使用，暂时无法打开！\n请关闭使用数据库的程序后重试。是否重试？"_s;
} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensShippedDatabase();
    void unusableDatabase_data();
    void unusableDatabase();
    void busyDatabase_data();
    void busyDatabase();
    void nestedTransactions();
    void databaseFoundInOtherCase();
    void getDataBySQL_data();
    void getDataBySQL();
    void readOnlyAccess();
    void getDataBySQLToItems();
    void caseInsensitiveNamesAndTexts_data();
    void caseInsensitiveNamesAndTexts();
    void boundTextWithQuote();
    void shippedContent();
    void createDatabaseNeverReplaces();
    void bulkInsertStoresAsBound();
};

void TestDataModule::opensShippedDatabase()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(session.dm.isOpen());
    QVERIFY(messages.entries.isEmpty());
    QVERIFY(session.dm.dsPara.open());
    QCOMPARE(session.dm.dsPara.field(u"logpass"_s)->toString(), u"746"_s);
}

void TestDataModule::unusableDatabase_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("sql"); // run on the file first
    QTest::newRow("missing file") << false << QByteArray() << QString();
    QTest::newRow("not a database") << true << QByteArray("this is not a database file, just text\n").repeated(200)
                                    << QString();
    QTest::newRow("empty file") << true << QByteArray() << QString();
    QTest::newRow("database of another program") << true << QByteArray() << u"create table Notes (Text)"_s;
}

void TestDataModule::unusableDatabase()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QString, sql);
    TestFolder tf(TestFolder::WithoutDatabase);
    if (present)
        QVERIFY(tf.write(u"DB\\ZYDB.dat"_s, content));
    if (!sql.isEmpty())
        tf.exec(sql);

    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(!session.dm.isOpen());
    QCOMPARE(messages.messages(), QStringList{kNoDatabase});
    // Everything after runs on quietly, and no empty database appears.
    QCOMPARE(session.dm.GetDataBySQL(u"select * from TPara"_s).value, QString());
    QStringList items{u"kept"_s};
    session.dm.GetDataBySQLToItems(u"select GZName from TGZSet"_s, items, true);
    QCOMPARE(items, QStringList{u"kept"_s});
    QVERIFY(!session.dm.dsPara.open());
    QCOMPARE(QFileInfo::exists(tf.databasePath()), present);
    QCOMPARE(messages.entries.size(), 1);
}

void TestDataModule::busyDatabase_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("opened");
    // The lock outlasts the first wait and ends during the second.
    QTest::newRow("retried") << QList<bool>{true} << true;
    QTest::newRow("given up") << QList<bool>{false} << false;
}

void TestDataModule::busyDatabase()
{
    QFETCH(QList<bool>, answers);
    QFETCH(bool, opened);
    SKIP_ON_SERVER("a lock on the database file");
    TestFolder tf;
    WriteLock lock(tf.databasePath(), std::chrono::milliseconds(opened ? 6500 : 60000));
    QVERIFY(lock.locked());

    FakeMessages messages;
    messages.yesNo = answers;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(session.dm.isOpen(), opened);
    QCOMPARE(messages.texts(), QStringList{kInUse}); // never the text of a broken installation
    QCOMPARE(messages.entries.first().kind, FakeMessages::Kind::YesNo);
    if (opened)
        QCOMPARE(session.dm.GetDataBySQL(u"select Count(*) from TGZSet"_s).value, u"45"_s);
}

void TestDataModule::nestedTransactions()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TDM &dm = session.dm;
    const auto insert = [&dm](const QString &key) {
        return dm.ExecSQL(u"insert into TGZMonth (GZMonth) values (?)"_s, {key});
    };
    const auto months = [&dm] {
        QStringList keys;
        dm.GetDataBySQLToItems(u"select GZMonth from TGZMonth order by ID"_s, keys, true);
        return keys.join(u',');
    };

    // An inner unit that succeeds goes when the outer one fails.
    QVERIFY(!dm.inTransaction([&] { return insert(u"a"_s) && dm.inTransaction([&] { return insert(u"b"_s); })
                                            && false; }));
    QCOMPARE(months(), QString());
    // An inner unit that fails takes back only its own changes.
    QVERIFY(dm.inTransaction([&] {
        return insert(u"c"_s) && !dm.inTransaction([&] { return insert(u"d"_s) && false; }) && insert(u"e"_s);
    }));
    QCOMPARE(months(), u"c,e"_s);
    // Both succeeding: everything is kept, and the connection is usable on its own afterwards.
    QVERIFY(dm.inTransaction([&] { return insert(u"f"_s) && dm.inTransaction([&] { return insert(u"g"_s); }); }));
    QVERIFY(dm.inTransaction([&] { return insert(u"h"_s); }));
    QCOMPARE(months(), u"c,e,f,g,h"_s);
}

void TestDataModule::databaseFoundInOtherCase()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    QVERIFY(quor::createDatabase(tf.folder().root() + u"db/zydb.DAT"_s));
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(session.dm.isOpen());
    QVERIFY(messages.entries.isEmpty());
}

void TestDataModule::getDataBySQL_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    constexpr int row = quor::Lookup::Row, none = quor::Lookup::NoRow, failed = quor::Lookup::Failed;
    QTest::newRow("no row") << u"select GZMonth from TGZMonth"_s << none << QString();
    QTest::newRow("null value") << u"select CalcStr from TGZSet where GZField1='GZ1'"_s << row << QString();
    QTest::newRow("syntax error") << u"selec GZMonth fro TGZMonth"_s << failed << QString();
    QTest::newRow("unknown table") << u"select * from TNothing"_s << failed << QString();
    QTest::newRow("unknown column") << u"select JZStuLost from TGZMonth"_s << failed << QString();
    QTest::newRow("text") << u"select GZName from TGZSet where GZField1='GZ1' and GZMonth='BASE'"_s << row
                          << u"基本工资"_s;
    QTest::newRow("whole double") << u"select GSLimit from TPara"_s << row << u"5000"_s;
    // Brackets around a name are SQLite's; the server knows the plain name only.
    QTest::newRow("double with decimals")
        << (TestFolder::onServer() ? u"select BillHeight from TPara"_s : u"select [BillHeight] from TPara"_s) << row
        << u"296.78"_s;
    QTest::newRow("integer") << u"select Count(*) from TGZSet"_s << row << u"45"_s;
    QTest::newRow("first row of many") << u"Select Top 1 SLRate from TGSModel"_s << failed
                                       << QString(); // Top is not SQLite
    QTest::newRow("max") << u"select Max(SLRate) from TGSModel"_s << row << u"45"_s;
}

void TestDataModule::getDataBySQL()
{
    QFETCH(QString, sql);
    QFETCH(int, status);
    QFETCH(QString, expected);
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::Lookup found = session.dm.GetDataBySQL(sql);
    QCOMPARE(int(found.status), status);
    QCOMPARE(found.value, expected);
    // A failure carries its cause, and says so only when asked.
    QCOMPARE(found.error.isValid(), found.failed());
    if (found.failed())
        QVERIFY2(found.failureText().startsWith(u"读取数据库发生错误！"_s), qPrintable(found.failureText()));
    QVERIFY(messages.entries.isEmpty());
}

// A read-only module reads as ever and cannot change the file; a write through
// it fails with the cause, and a transaction says so before any work is done.
void TestDataModule::readOnlyAccess()
{
    SKIP_ON_SERVER("the bytes of the database file");
    TestFolder tf;
    QFile file(tf.databasePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    FakeMessages messages;
    {
        quor::Session session(tf.folder(), messages, quor::DataAccess::ReadOnly);
        quor::TDM &dm = session.dm;
        QVERIFY(dm.isOpen());
        QCOMPARE(dm.GetDataBySQL(u"select Count(*) from TGZSet"_s).value, u"45"_s);
        const quor::WriteResult written = dm.ExecSQL(u"insert into TGZMonth (GZMonth) values ('202401')"_s);
        QVERIFY(!written);
        QCOMPARE(written.failureText(), u"存储数据发生错误！数据库文件是只读的。"_s);
        bool worked = false;
        const quor::WriteResult transaction = dm.inTransaction([&] { return worked = true; });
        QVERIFY(!transaction && !worked);
        QCOMPARE(transaction.failureText(), u"存储数据发生错误！数据库文件是只读的。"_s);
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QVERIFY(messages.entries.isEmpty());
}

void TestDataModule::getDataBySQLToItems()
{
    TestFolder tf;
    addRecords(tf, {{.month = u"202401"_s, .depart = u"生产部"_s, .name = u"张三"_s},
                    {.month = u"202401"_s, .name = u"李四"_s},
                    {.month = u"202401"_s, .depart = u""_s, .name = u"王五"_s},
                    {.month = u"202402"_s, .depart = u"财务部"_s, .name = u"张三"_s}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::TDM &dm = session.dm;

    // A failing query leaves the list as it was, even with clearing asked for.
    QStringList items{u"old"_s};
    QVERIFY(dm.GetDataBySQLToItems(u"select nothing from nowhere"_s, items, true).failed());
    QCOMPARE(items, QStringList{u"old"_s});

    // A query without rows clears it.
    dm.GetDataBySQLToItems(u"select EmpName from TGZ where GZMonth='209901'"_s, items, true);
    QVERIFY(items.isEmpty());

    // NULL and empty departments are skipped.
    dm.GetDataBySQLToItems(u"Select Distinct DepartName from TGZ order by DepartName"_s, items, true);
    QCOMPARE(items.size(), 2);
    QVERIFY(items.contains(u"生产部"_s) && items.contains(u"财务部"_s));

    // Duplicates stay as the query returns them; without clearing the list grows.
    items = QStringList{u"first"_s};
    dm.GetDataBySQLToItems(u"Select EmpName from TGZ where EmpName=? order by ID"_s, items, false, {u"张三"_s});
    QCOMPARE(items, (QStringList{u"first"_s, u"张三"_s, u"张三"_s}));
    QVERIFY(messages.entries.isEmpty());
}

void TestDataModule::caseInsensitiveNamesAndTexts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("SortIDx SHowStu gztype") << u"select Count(*) from TGZSet where SHowStu=0 and gztype=1 "
                                               "and SortIDx>0 and GZMonth='BASE'"_s
                                            << u"5"_s;
    QTest::newRow("table and column case") << u"select gzname from tgzset where GZFIELD1='KK5'"_s << u"个人所得税"_s;
    QTest::newRow("text equals any case") << u"select Count(*) from TGZSet where GZMonth='base' and GZField1='gz1'"_s
                                          << u"1"_s;
    QTest::newRow("like any case") << u"select Count(*) from TGZSet where GZField1 like 'kk%'"_s << u"15"_s;
    QTest::newRow("LOGTime and LogTime") << u"select Count(LogTime) + Count(LOGTime) from TGZ"_s << u"0"_s;
}

void TestDataModule::caseInsensitiveNamesAndTexts()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(session.dm.GetDataBySQL(sql).value, expected);
}

void TestDataModule::boundTextWithQuote()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QSqlQuery insert(session.dm.ADOLocal());
    QVERIFY(insert.prepare(u"insert into TGZ (GZMonth, DepartName) values (?, ?)"_s));
    insert.addBindValue(u"2024'01"_s);
    insert.addBindValue(u"O'Neil 研发部"_s);
    QVERIFY(insert.exec());
    QCOMPARE(session.dm.GetDataBySQL(u"select DepartName from TGZ where GZMonth=?"_s, {u"2024'01"_s}).value,
             u"O'Neil 研发部"_s);
    QCOMPARE(session.dm.GetDataBySQL(u"select Count(*) from TGZ where DepartName like ?"_s, {u"%o'neil%"_s}).value,
             u"1"_s);
}

void TestDataModule::shippedContent()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::TDM &dm = session.dm;

    QCOMPARE(dm.GetDataBySQL(u"select Count(*) from TPara"_s).value, u"1"_s);
    const QStringList para = {u"LogPass"_s, u"GSLimit"_s, u"PrintDays"_s, u"ShowFloat"_s, u"ShowXH"_s,
                              u"NameOnTitle"_s, u"PrintOrientation"_s, u"TopPos"_s, u"JJUnit"_s,
                              u"BillHeight"_s, u"Paragraph"_s, u"StepTitleGrid"_s, u"PageWidth"_s,
                              u"EntName"_s};
    const QStringList values = {u"746"_s, u"5000"_s, u"0"_s, u"1"_s, u"1"_s, u"0"_s, u"0"_s, u"2"_s,
                                u"件"_s, u"296.78"_s, u"0"_s, u"0"_s, u"210"_s, QString()};
    for (qsizetype i = 0; i < para.size(); ++i)
        QCOMPARE(dm.GetDataBySQL(u"select "_s + para.at(i) + u" from TPara"_s).value, values.at(i));
    QCOMPARE(dm.GetDataBySQL(u"select ClientVer from TPara"_s).value, QStringLiteral(QUOR_VERSION));

    QStringList brackets;
    QSqlQuery rows(dm.ADOLocal());
    QVERIFY(quor::runQuery(rows, u"select ClassIdx, YNSTotal, SLRate, SQKCS from TGSModel Order by ClassIdx"_s));
    while (rows.next()) {
        brackets.append(QStringList{quor::valueText(rows.value(0)), quor::valueText(rows.value(1)),
                                    quor::valueText(rows.value(2)), quor::valueText(rows.value(3))}
                            .join(u':'));
    }
    QCOMPARE(brackets, (QStringList{u"1:3000:3:0"_s, u"2:12000:10:210"_s, u"3:25000:20:1410"_s, u"4:35000:25:2660"_s,
                                    u"5:55000:30:4410"_s, u"6:80000:35:7160"_s, u"7:999999999:45:15160"_s}));
    QCOMPARE(dm.GetDataBySQL(u"select Count(*) from TGSModel where YNSTotalNJ<>YNSTotal"_s).value, u"0"_s);

    // A complete BASE set: one row per field, SortIdx = field number, disabled rows named 工资项目.
    QCOMPARE(dm.GetDataBySQL(u"select Count(Distinct GZField1) from TGZSet where GZMonth='BASE'"_s).value, u"45"_s);
    QCOMPARE(dm.GetDataBySQL(u"select Count(*) from TGZSet where SortIdx <> Cast(substr(GZField1, 3) as integer)"_s).value,
             u"0"_s);
    QCOMPARE(dm.GetDataBySQL(u"select Count(*) from TGZSet where ShowStu=1 and GZName<>'工资项目'"_s).value, u"0"_s);
    QCOMPARE(dm.GetDataBySQL(u"select Count(*) from TGZSet where GZType=0 and GZField1 like 'GZ%'"_s).value, u"30"_s);
    QStringList enabled;
    dm.GetDataBySQLToItems(u"select GZName from TGZSet where ShowStu=0 and GZType=1 Order by SortIdx"_s, enabled,
                           true);
    QCOMPARE(enabled, (QStringList{u"养老保险"_s, u"医疗保险"_s, u"失业保险"_s, u"住房公积金"_s, u"个人所得税"_s}));
    QCOMPARE(dm.GetDataBySQL(u"select CalcStr from TGZSet where GZName='个人所得税'"_s).value, u"[&个税]"_s);
    QCOMPARE(dm.GetDataBySQL(u"select GZName from TGZSet where GZField1='GZ1'"_s).value, u"基本工资"_s);
}

void TestDataModule::createDatabaseNeverReplaces()
{
    SKIP_ON_SERVER("the database file");
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    QString error;
    QVERIFY(!quor::createDatabase(tf.databasePath(), &error));
    QVERIFY(!error.isEmpty());
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(session.dm.GetDataBySQL(u"select GZMonth from TGZMonth"_s).value, u"202401"_s);
}

// The import's fast path stores what Qt's binding would: NULL for a null text,
// numbers as numbers, texts whole; a row the store refuses is reported.
void TestDataModule::bulkInsertStoresAsBound()
{
    SKIP_ON_SERVER("SQLite's storage classes (typeof) and its refusal of single rows");
    TestFolder tf;
    FakeMessages messages;
    quor::TDM dm(tf.folder(), messages);
    QVERIFY(!quor::BulkInsert(dm, u"TGZ"_s, {u"NoSuchColumn"_s}).isValid());

    quor::BulkInsert insert(dm, u"TGZ"_s, {u"GZMonth"_s, u"EmpName"_s, u"ZWName"_s, u"GZ1"_s, u"SelectStu"_s});
    QVERIFY(insert.isValid());
    QVERIFY(insert.insert({u"202601"_s, u"O'Neil 张三"_s, QString(), 1234.5, 1}));
    QVERIFY(insert.insert({u"202601"_s, QString(u""_s), QVariant(), QVariant(), QDate(2026, 1, 2)}));
    QVERIFY(!insert.insert({u"202601"_s})); // a value short
    QVERIFY(insert.finish());
    quor::BulkInsert timed(dm, u"TGZ"_s, {u"GZMonth"_s, u"LOGTime"_s});
    const QDateTime entered(QDate(2026, 3, 4), QTime(5, 6, 7));
    QVERIFY(timed.insert({u"202602"_s, entered}));
    QVERIFY(timed.finish());
    QCOMPARE(dm.GetDataBySQL(u"select LOGTime from TGZ where GZMonth='202602'"_s).value, quor::storedDateTime(entered));
    QCOMPARE(dm.GetDataBySQL(u"select EmpName || '|' || typeof(ZWName) || '|' || GZ1 || '|' || typeof(GZ1) "
                             "from TGZ where GZ1 is not null"_s).value,
             u"O'Neil 张三|null|1234.5|real"_s);
    QCOMPARE(dm.GetDataBySQL(u"select typeof(EmpName) || '|' || SelectStu from TGZ where GZ1 is null"_s).value,
             u"text|2026-01-02"_s);

    // Rows go in several to a statement: each keeps its own texts and times,
    // in order, and a row the unique key refuses costs only itself, whether in
    // a full lot or among the last rows.
    quor::BulkInsert months(dm, u"TGZMonth"_s, {u"GZMonth"_s, u"CXJSStu"_s});
    QList<qsizetype> refusedExpected;
    QStringList keptExpected;
    // Keys of different lengths: a text moved or overwritten while bound shows.
    const auto keyOf = [](int i) -> QString { return u"月"_s + QString(i % 9 + 1, u'字') + QString::number(i); };
    for (int i = 0; i < 45; ++i) {
        const bool again = i == 7 || i == 20 || i == 43;
        const QString key = keyOf(again ? i - 1 : i);
        if (again)
            refusedExpected.append(i);
        else
            keptExpected.append(key + u'|' + QString::number(i));
        QVERIFY(months.insert({key, i}));
    }
    QVERIFY(months.finish());
    QCOMPARE(months.refusedRows(), refusedExpected);
    QVERIFY(months.rowRefused());
    QSqlQuery kept(dm.ADOLocal());
    QVERIFY(kept.exec(u"select GZMonth || '|' || CXJSStu from TGZMonth where GZMonth like '月%' order by ID"_s));
    QStringList keptRows;
    while (kept.next())
        keptRows.append(kept.value(0).toString());
    QCOMPARE(keptRows, keptExpected);
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
