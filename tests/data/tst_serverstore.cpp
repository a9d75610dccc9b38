#include "data/bulkinsert.h"
#include "data/datamodule.h"
#include "data/maintenance.h"
#include "data/monthkey.h"
#include "data/monthops.h"
#include "data/postgresdialect.h"
#include "data/session.h"
#include "data/wagerecord.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <bit>

using namespace Qt::Literals::StringLiterals;
using quor::StoreFailure;

Q_DECLARE_METATYPE(quor::StoreFailure)
Q_DECLARE_METATYPE(QSqlError::ErrorType)

namespace {

// A month "202401" with one record (A01, 张三), open in a session.
struct OneRecord
{
    OneRecord()
    {
        addMonth(tf, u"202401"_s);
        addRecords(tf, {{u"202401"_s, u"部门"_s, u"A01"_s, u"张三"_s}});
    }
    TestFolder tf;
    FakeMessages messages;
    quor::Session session{tf.folder(), messages};
};

} // namespace

// The database server's store, and what both stores must answer alike.
class TestServerStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void caseBlindKeys();
    void serverFailures_data();
    void serverFailures();
    void unreachableServer();
    void serverSnapshot();
    void serverReadOnly();
    void serverBulkInsert();
    void preparedWriteBindsAsQt();
    void rowReaderOnTheConnection();
    void restoreIntoServerAsksFirst();
};

// Month keys, codes and item names compare without regard to letter case on
// both stores, and sort alike.
void TestServerStore::caseBlindKeys()
{
    TestFolder tf;
    addMonth(tf, u"2024a"_s);
    addRecords(tf, {{u"2024a"_s, u"部门"_s, u"b01"_s, u"Bob"_s},
                    {u"2024a"_s, u"部门"_s, u"A01"_s, u"abe"_s},
                    {u"2024a"_s, u"部门"_s, u"a02"_s, u"ABC"_s}});
    updateItems(tf, quor::baseMonthKey(), {{u"GZName"_s, u"Bonus"_s}}, {u"GZ2"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TDM &dm = session.dm;

    QCOMPARE(quor::storedMonthKey(dm, u"2024A"_s).value, u"2024a"_s);
    QVERIFY(!quor::insertMonth(dm, u"2024A"_s)); // the unique key knows it already
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZMonth"_s).value, u"1"_s);
    QCOMPARE(dm.GetDataBySQL(u"select EmpName from TGZ where EmpCode=? and GZMonth=?"_s, {u"B01"_s, u"2024A"_s}).value,
             u"Bob"_s);
    QCOMPARE(dm.GetDataBySQL(u"select GZField1 from TGZSet where GZMonth=? and GZName=?"_s, {u"base"_s, u"BONUS"_s})
                 .value,
             u"GZ2"_s);
    QStringList names;
    QVERIFY(!dm.GetDataBySQLToItems(u"select EmpName from TGZ where EmpName like ? order by EmpName"_s, names, true,
                                    {u"ab%"_s})
                 .failed());
    QCOMPARE(names, (QStringList{u"ABC"_s, u"abe"_s}));
    QStringList codes;
    dm.GetDataBySQLToItems(u"select EmpCode from TGZ order by EmpCode"_s, codes, true);
    QCOMPARE(codes, (QStringList{u"A01"_s, u"a02"_s, u"b01"_s}));
}

void TestServerStore::serverFailures_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QSqlError::ErrorType>("type");
    QTest::addColumn<StoreFailure>("failure");
    const auto statement = QSqlError::StatementError;
    QTest::newRow("connection broken") << u"08006"_s << statement << StoreFailure::ConnectionLost;
    QTest::newRow("server shut down") << u"57P01"_s << statement << StoreFailure::ConnectionLost;
    QTest::newRow("no server at open") << QString() << QSqlError::ConnectionError << StoreFailure::ConnectionLost;
    QTest::newRow("serialization") << u"40001"_s << statement << StoreFailure::Busy;
    QTest::newRow("deadlock") << u"40P01"_s << statement << StoreFailure::Busy;
    QTest::newRow("lock wait ended") << u"55P03"_s << statement << StoreFailure::Busy;
    QTest::newRow("disk full") << u"53100"_s << statement << StoreFailure::DiskFull;
    QTest::newRow("read-only transaction") << u"25006"_s << statement << StoreFailure::ReadOnly;
    QTest::newRow("missing table") << u"42P01"_s << statement << StoreFailure::MissingObject;
    QTest::newRow("missing column") << u"42703"_s << statement << StoreFailure::MissingObject;
    QTest::newRow("damaged page") << u"XX001"_s << statement << StoreFailure::Damaged;
    QTest::newRow("unique key") << u"23505"_s << statement << StoreFailure::Other;
}

void TestServerStore::serverFailures()
{
    QFETCH(QString, state);
    QFETCH(QSqlError::ErrorType, type);
    QFETCH(StoreFailure, failure);
    QCOMPARE(quor::serverDialect().failureOf(QSqlError(u"driver"_s, u"words"_s, type, state)), failure);
    QCOMPARE(quor::serverDialect().failureOf(QSqlError()), StoreFailure::None);
}

// A server that cannot be reached, or a URL that cannot be read, is named and
// nothing is opened: never the folder's file in its place.
void TestServerStore::unreachableServer()
{
    TestFolder tf(TestFolder::FileDatabase);
    QVERIFY(tf.write(u"Database.ini"_s, "[database]\nurl=postgresql://quor@127.0.0.1:1/wages\n"));
    FakeMessages messages;
    {
        quor::Session session(tf.folder(), messages);
        QVERIFY(!session.dm.isOpen());
        QCOMPARE(session.dm.serverName(), u"PostgreSQL 127.0.0.1:1/wages"_s);
    }
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY2(messages.texts().first().startsWith(u"无法连接数据库服务器"_s), qPrintable(messages.texts().first()));
    QVERIFY(messages.texts().first().contains(u"127.0.0.1:1/wages"_s));

    QVERIFY(tf.write(u"Database.ini"_s, "[database]\nurl=mysql://somewhere/wages\n"));
    FakeMessages unreadable;
    quor::Session session(tf.folder(), unreadable);
    QVERIFY(!session.dm.isOpen());
    QCOMPARE(unreadable.texts().size(), 1);
    QVERIFY(unreadable.texts().first().startsWith(u"无法连接数据库服务器"_s));
    QVERIFY(unreadable.texts().first().contains(u"Database.ini"_s));
}

// The backup's snapshot of a server: a database file with every row as it was
// at one moment, amounts to the last bit, and IDs that never come again.
void TestServerStore::serverSnapshot()
{
    if (!TestFolder::onServer())
        QSKIP("needs the test server");
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    addRecords(tf, {{u"202401"_s, u"部门"_s, u"A01"_s, u"张三"_s, {0.1 + 0.2, 1e-7}},
                    {u"202401"_s, u"部门"_s, u"A02"_s, u"李四"_s, {1234.56}}});
    removeRecordsWhere(tf, {{u"EmpCode"_s, u"A02"_s}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::StoreDialect &dialect = session.dm.dialect();
    QCOMPARE(dialect.integrityCheck(session.dm.ADOLocal()), u"ok"_s);
    QCOMPARE(dialect.companionSuffixes(), QStringList());
    const QString lastId = session.dm.GetDataBySQL(u"select max(ID) from TGZ"_s).value;

    QTemporaryDir out;
    const QString copy = out.filePath(u"ZYDB.dat"_s);
    QSqlError error;
    QVERIFY2(dialect.snapshot(session.dm.ADOLocal(), copy, &error), qPrintable(error.text()));
    QVERIFY(!dialect.snapshot(session.dm.ADOLocal(), copy, &error)); // never over a file

    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(quor::fileDialect().driverName(), name);
        quor::fileDialect().configure(db, copy, quor::DataAccess::ReadOnly);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(u"select EmpName, GZ1, GZ2 from TGZ"_s));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), u"张三"_s);
        QCOMPARE(query.value(1).toDouble(), 0.1 + 0.2);
        QCOMPARE(query.value(2).toDouble(), 1e-7);
        QVERIFY(!query.next());
        QVERIFY(query.exec(u"select count(*) from TGZSet"_s) && query.next());
        QCOMPARE(query.value(0).toString(), session.dm.GetDataBySQL(u"select count(*) from TGZSet"_s).value);
        // The deleted record's ID is counted: the next record of the file gets a new one.
        QVERIFY(query.exec(u"select seq from sqlite_sequence where name='TGZ'"_s) && query.next());
        QCOMPARE(query.value(0).toString(), QString::number(lastId.toInt() + 1));
        QVERIFY(query.exec(u"select ClientVer from TPara"_s) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral(QUOR_VERSION));
    }
    QSqlDatabase::removeDatabase(name);
}

// A read-only module of a server reads, and its writes fail as on a read-only file.
void TestServerStore::serverReadOnly()
{
    if (!TestFolder::onServer())
        QSKIP("needs the test server");
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages, quor::DataAccess::ReadOnly);
    quor::TDM &dm = session.dm;
    QVERIFY(dm.isOpen());
    QCOMPARE(dm.GetDataBySQL(u"select Count(*) from TGZSet"_s).value, u"45"_s);
    const quor::WriteResult written = dm.ExecSQL(u"insert into TGZMonth (GZMonth) values ('202401')"_s);
    QVERIFY(!written);
    QCOMPARE(written.cause, StoreFailure::ReadOnly);
    QVERIFY(messages.entries.isEmpty());
}

// The import's COPY stores what Qt's binding would, in the caller's
// transaction.
void TestServerStore::serverBulkInsert()
{
    if (!TestFolder::onServer())
        QSKIP("needs the test server");
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TDM &dm = session.dm;
    const QDateTime entered(QDate(2026, 3, 4), QTime(5, 6, 7));
    const quor::WriteResult stored = dm.inTransaction([&] {
        quor::BulkInsert insert(dm, u"TGZ"_s, {u"GZMonth"_s, u"EmpName"_s, u"ZWName"_s, u"GZ1"_s, u"LOGTime"_s});
        return insert.insert({u"202601"_s, u"O'Neil\t张三\\"_s, QString(), 0.1 + 0.2, entered})
               && insert.insert({u"202601"_s, u"line\nbreak"_s, QVariant(), QVariant(), QVariant()})
               && insert.finish();
    });
    QVERIFY2(stored, qPrintable(stored.error.text()));
    QCOMPARE(dm.GetDataBySQL(u"select EmpName from TGZ where GZ1 is not null"_s).value, u"O'Neil\t张三\\"_s);
    QCOMPARE(dm.GetDataBySQL(u"select GZ1 from TGZ where GZ1 is not null"_s).value, quor::valueText(0.1 + 0.2));
    QCOMPARE(dm.GetDataBySQL(u"select LOGTime from TGZ where GZ1 is not null"_s).value, quor::storedDateTime(entered));
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ where ZWName is null"_s).value, u"2"_s);
    QCOMPARE(dm.GetDataBySQL(u"select EmpName from TGZ where GZ1 is null"_s).value, u"line\nbreak"_s);

    // Amounts to the last bit, whatever form their shortest text takes.
    const QList<double> amounts{1e-7, 0.0001, 1e20, -1234.5, 5e-324, 1.7976931348623157e308, -0.0, 12345678.901234567};
    const quor::WriteResult exact = dm.inTransaction([&] {
        quor::BulkInsert insert(dm, u"TGZ"_s, {u"GZMonth"_s, u"GZ1"_s});
        bool ok = true;
        for (const double amount : amounts)
            ok = ok && insert.insert({u"202603"_s, amount});
        return ok && insert.finish();
    });
    QVERIFY2(exact, qPrintable(exact.error.text()));
    const std::unique_ptr<quor::RowReader> read =
        dm.dialect().rowReader(dm.ADOLocal(), u"select GZ1 from TGZ where GZMonth='202603' order by ID"_s, {});
    QList<double> back;
    while (read->next())
        back.append(read->number(0));
    QCOMPARE(back.size(), amounts.size());
    for (qsizetype i = 0; i < amounts.size(); ++i)
        QCOMPARE(std::bit_cast<quint64>(back.at(i)), std::bit_cast<quint64>(amounts.at(i)));
    dm.ExecSQL(u"delete from TGZ where GZMonth='202603'"_s);

    // Rows the server refuses, in several batches, anywhere in a batch: those
    // rows alone are left out and named, the rest stored in the same transaction.
    QList<qsizetype> refused;
    const QString name(200, u'名');
    const quor::WriteResult kept = dm.inTransaction([&] {
        quor::BulkInsert insert(dm, u"TGZ"_s, {u"GZMonth"_s, u"EmpName"_s, u"SelectStu"_s});
        bool ok = true;
        for (int i = 0; ok && i < 3000; ++i)
            ok = insert.insert({u"202602"_s, name, i == 0 || i % 1000 == 999 ? QVariant(u"not a number"_s) : QVariant(i)});
        ok = ok && insert.finish();
        refused = insert.refusedRows();
        return ok;
    });
    QVERIFY2(kept, qPrintable(kept.error.text()));
    QCOMPARE(refused, (QList<qsizetype>{0, 999, 1999, 2999}));
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ where GZMonth='202602'"_s).value, u"2996"_s);
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ where GZMonth='202602' and SelectStu=998"_s).value, u"1"_s);
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ"_s).value, u"2998"_s);

    // Rows are sent while they come: an insert given up before finish() stores
    // none of its unfinished batch and leaves the connection to the statements
    // after it.
    const quor::WriteResult givenUp = dm.inTransaction([&] {
        {
            quor::BulkInsert insert(dm, u"TGZ"_s, {u"GZMonth"_s, u"EmpName"_s});
            for (int i = 0; i < 300; ++i) // 180 KB: sent, not a whole batch
                insert.insert({u"202604"_s, name});
        }
        return dm.ExecSQL(u"insert into TGZMonth (GZMonth) values ('202604')"_s).ok;
    });
    QVERIFY2(givenUp, qPrintable(givenUp.error.text()));
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ where GZMonth='202604'"_s).value, u"0"_s);
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZMonth where GZMonth='202604'"_s).value, u"1"_s);
}

// A statement prepared once and run many times binds as Qt's driver does on
// both stores: NULL for a null text, numbers to the last bit, texts whole, a
// "?" inside quotes left alone; it counts the rows it changed.
void TestServerStore::preparedWriteBindsAsQt()
{
    OneRecord f;
    quor::TDM &dm = f.session.dm;
    const int id = dm.GetDataBySQL(u"select ID from TGZ"_s).value.toInt();
    const std::unique_ptr<quor::PreparedWrite> update = dm.prepareWrite(
        u"update TGZ set EmpName=?, ZWName=?, GZ1=?, SelectStu=?, BankNo=? where ID=? and EmpCode<>'?'"_s);
    QVERIFY(update->isValid());
    quor::WriteResult written =
        dm.execPrepared(*update, {u"O'Neil ?\t"_s, QString(), 0.1 + 0.2, 7, QVariant(), id});
    QVERIFY2(written, qPrintable(written.error.text()));
    QCOMPARE(written.rowsAffected, 1);
    QCOMPARE(dm.GetDataBySQL(u"select EmpName from TGZ"_s).value, u"O'Neil ?\t"_s);
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ where ZWName is null and BankNo is null"_s).value, u"1"_s);
    QCOMPARE(dm.GetDataBySQL(u"select GZ1 from TGZ"_s).value, quor::valueText(0.1 + 0.2));
    QCOMPARE(dm.GetDataBySQL(u"select count(*) from TGZ where GZ1=?"_s, {0.1 + 0.2}).value, u"1"_s);
    QCOMPARE(dm.GetDataBySQL(u"select SelectStu from TGZ"_s).value, u"7"_s);
    // Run again: no row of that ID, none changed.
    written = dm.execPrepared(*update, {u"李四"_s, u" "_s, 1, 0, u"6222"_s, id + 100});
    QVERIFY(written);
    QCOMPARE(written.rowsAffected, 0);
    QCOMPARE(dm.GetDataBySQL(u"select EmpName from TGZ"_s).value, u"O'Neil ?\t"_s);
    QVERIFY(!dm.prepareWrite(u"update NoSuchTable set EmpName=?"_s)->isValid());
}

// The server's own reader runs on the program's connection: it sees what the
// open transaction wrote, and a connection that broke is named as lost, never
// read as an empty month.
void TestServerStore::rowReaderOnTheConnection()
{
    if (!TestFolder::onServer())
        QSKIP("needs the test server");
    OneRecord f;
    quor::TDM &dm = f.session.dm;
    const auto names = [&dm] {
        const std::unique_ptr<quor::RowReader> reader = dm.dialect().rowReader(
            dm.ADOLocal(), u"select EmpName from TGZ where GZMonth=? and EmpCode<>'?' order by EmpName"_s,
            {u"202401"_s});
        QStringList found;
        while (reader->next())
            found.append(reader->text(0));
        return found;
    };
    QStringList seen;
    dm.inTransaction([&] {
        dm.ExecSQL(u"update TGZ set EmpName=? where EmpCode=?"_s, {u"李四"_s, u"A01"_s});
        seen = names();
        return false;
    });
    QCOMPARE(seen, QStringList{u"李四"_s});
    QCOMPARE(names(), QStringList{u"张三"_s});

    f.tf.exec(u"select pg_terminate_backend(?)"_s, {dm.GetDataBySQL(u"select pg_backend_pid()"_s).value.toInt()});
    const std::unique_ptr<quor::RowReader> reader =
        dm.dialect().rowReader(dm.ADOLocal(), u"select EmpName from TGZ"_s, {});
    QVERIFY(!reader->isValid());
    QVERIFY(!reader->next());
    QCOMPARE(dm.dialect().failureOf(reader->error()), StoreFailure::ConnectionLost);
    QVERIFY(!quor::loadWageRecords(dm, u"202401"_s, {}));
    QVERIFY2(quor::recordsReadFailure(dm).contains(u"无法连接数据库服务器"_s), qPrintable(quor::recordsReadFailure(dm)));
}

// The window's restore replaces every clerk's data on a server: it asks first,
// and a "no" leaves the server and the open module as they were.
void TestServerStore::restoreIntoServerAsksFirst()
{
    if (!TestFolder::onServer())
        QSKIP("needs the test server");
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    FakeMessages messages;
    messages.files = {tf.path(u"any.GZBK"_s)};
    messages.yesNo = {false};
    quor::Session session(tf.folder(), messages);
    QCOMPARE(quor::runRestoreCommand(session.dm, session.state, messages), quor::MaintenanceOutcome::Stay);
    QVERIFY2(messages.texts().last().contains(session.dm.serverName()), qPrintable(messages.texts().join(u'|')));
    QCOMPARE(messages.entries.last().kind, FakeMessages::Kind::YesNo);
    QVERIFY(session.dm.isOpen());
    QCOMPARE(session.dm.GetDataBySQL(u"select GZMonth from TGZMonth"_s).value, u"202401"_s);
}

QTEST_GUILESS_MAIN(TestServerStore)
#include "tst_serverstore.moc"
