/*
 * Tests the store dialect, which adapts SQL text and error handling to the database in use.
 * Portable schema marks become SQLite text, driver errors map to failure causes and their reasons,
 * and keys compare blind to case and surrounding blanks. The catalogue lists tables, indexes and
 * columns. Snapshots, integrity checks and connection modes are tried on the file store through
 * Connection, a named connection of its own, while ServerWordsDialect shows that the data module
 * takes causes and transaction starts from the dialect it is given. The row readers are held value
 * by value to Qt's own query, over a fixed row and over a generated month.
 */
#include "cli/demodata.h"
#include "data/datamodule.h"
#include "data/session.h"
#include "data/sqlitedialect.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;
using quor::StoreFailure;

Q_DECLARE_METATYPE(quor::StoreFailure)

namespace {

// The file store with failures read as a server would name them: the data
// module must take every cause from its dialect.
class ServerWordsDialect final : public quor::SqliteDialect
{
public:
    // Every valid error becomes DiskFull, so a missing table or column reading as disk full shows
    // that the module asked this dialect for the cause.
    StoreFailure failureOf(const QSqlError &error) const override
    {
        return error.isValid() ? StoreFailure::DiskFull : StoreFailure::None;
    }
    // Counts each write transaction the module starts through the dialect, then begins it as the
    // file dialect does.
    QString beginWrite() const override
    {
        ++begins;
        return quor::SqliteDialect::beginWrite();
    }
    // Mutable because beginWrite is const. The test reads it after one transaction.
    mutable int begins = 0;
};

// A connection of its own to a database file, closed at the end.
class Connection
{
public:
    // A fresh UUID in the name keeps each connection apart from the program's and from one another
    // in Qt's connection registry.
    explicit Connection(const QString &file, quor::DataAccess access = quor::DataAccess::ReadWrite)
        : m_name(u"dialect-"_s + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(quor::fileDialect().driverName(), m_name);
        quor::fileDialect().configure(db, file, access);
        // The open result is kept. The connection stays registered either way, so the destructor
        // always removes it.
        m_open = db.open();
    }
    ~Connection()
    {
        // The temporary handle dies at the end of this statement, so no copy still uses the name
        // when it is removed.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QString value(const QString &sql) const
    {
        QSqlQuery query(db());
        // The first column of the first row as text, or "<failed>" when the query fails or returns
        // no row. A mismatch then names the failure instead of showing an empty value.
        return query.exec(sql) && query.next() ? query.value(0).toString() : u"<failed>"_s;
    }

private:
    QString m_name;
    bool m_open = false;
};

} // namespace

class TestStoreDialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void schemaMarks_data();
    void schemaMarks();
    void failures_data();
    void failures();
    void caseBlindTrimmedComparison();
    void catalogue();
    void snapshotAndIntegrity();
    void connectionModes();
    void dataModuleTakesItsDialect();
    void rowReader_data();
    void rowReader();
    void rowReaderOverMonth_data();
    void rowReaderOverMonth();
};

void TestStoreDialect::schemaMarks_data()
{
    QTest::addColumn<QString>("portable");
    QTest::addColumn<QString>("sqlite");
    // IDENTITY becomes an autoincrement primary key, and CASEBLIND and CASEBLIND_KEY become a
    // NOCASE collation after the type or column. Text with no mark passes unchanged, and an
    // unknown word in braces, even inside quotes, stays as it is.
    QTest::newRow("identity") << u"CREATE TABLE T ({IDENTITY ID}, N INTEGER)"_s
                              << u"CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, N INTEGER)"_s;
    QTest::newRow("case-blind column") << u"EmpCode {CASEBLIND VARCHAR(20)},"_s
                                       << u"EmpCode VARCHAR(20) COLLATE NOCASE,"_s;
    QTest::newRow("case-blind index key")
        << u"CREATE INDEX I ON T ({CASEBLIND_KEY GZMonth}, GZID)"_s << u"CREATE INDEX I ON T (GZMonth COLLATE NOCASE, GZID)"_s;
    QTest::newRow("no mark") << u"INSERT INTO T (N) VALUES (1)"_s << u"INSERT INTO T (N) VALUES (1)"_s;
    QTest::newRow("braces of no mark stay") << u"'{NOCASE}'"_s << u"'{NOCASE}'"_s;
}

void TestStoreDialect::schemaMarks()
{
    QFETCH(QString, portable);
    QFETCH(QString, sqlite);
    QCOMPARE(quor::fileDialect().schemaText(portable), sqlite);
}

void TestStoreDialect::failures_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<StoreFailure>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("busy") << u"5"_s << u"database is locked"_s << StoreFailure::Busy << u"数据库正被其他程序使用"_s;
    // 262 is an extended code whose low byte is 6, locked, so it reads as busy like 5.
    QTest::newRow("locked table, extended code") << u"262"_s << QString() << StoreFailure::Busy
                                                 << u"数据库正被其他程序使用"_s;
    // With no code, the text alone decides, because a commit's error carries only the message.
    QTest::newRow("commit keeps only the text") << QString() << u"database is locked"_s << StoreFailure::Busy
                                                << u"数据库正被其他程序使用"_s;
    QTest::newRow("full") << u"13"_s << QString() << StoreFailure::DiskFull << u"磁盘空间不足"_s;
    QTest::newRow("read-only") << u"8"_s << QString() << StoreFailure::ReadOnly << u"数据库文件是只读的"_s;
    QTest::newRow("disk") << u"10"_s << QString() << StoreFailure::DiskError << u"读写磁盘时发生错误"_s;
    QTest::newRow("corrupt") << u"11"_s << QString() << StoreFailure::Damaged << u"数据库文件已损坏"_s;
    QTest::newRow("not a database") << u"26"_s << QString() << StoreFailure::Damaged << u"数据库文件已损坏"_s;
    QTest::newRow("missing table") << u"1"_s << u"no such table: TX"_s << StoreFailure::MissingObject
                                   << u"数据库缺少程序需要的表或字段"_s;
    // A constraint failure maps to Other, which has no reason text.
    QTest::newRow("constraint") << u"19"_s << u"UNIQUE constraint failed"_s << StoreFailure::Other << QString();
}

void TestStoreDialect::failures()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(StoreFailure, failure);
    QFETCH(QString, reason);
    const QSqlError error(u"driver"_s, text, QSqlError::StatementError, code);
    QCOMPARE(quor::fileDialect().failureOf(error), failure);
    QCOMPARE(quor::failureReason(failure), reason);
    // A default QSqlError is invalid and must read as no failure at all.
    QCOMPARE(quor::fileDialect().failureOf(QSqlError()), StoreFailure::None);
}

// Blanks of any width around a key, and its letter case, do not tell two keys apart.
void TestStoreDialect::caseBlindTrimmedComparison()
{
    TestFolder tf;
    // The first code has an ideographic space before it and a blank and a tab after it. The third
    // record has no code at all.
    addRecords(tf, {{.month = u"202401"_s, .code = u"\u3000a01 \t"_s, .name = u"a"_s},
                    {.month = u"202401"_s, .code = u"A02"_s, .name = u"b"_s},
                    {.month = u"202401"_s, .name = u"c"_s}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::StoreDialect &dialect = session.dm.dialect();
    // trimmedText strips blanks of any width from the column, and caseBlindEquals compares the
    // result with the bound value ignoring case.
    const QString sql = u"select EmpName from TGZ where "_s + dialect.caseBlindEquals(dialect.trimmedText(u"EmpCode"_s));
    QCOMPARE(session.dm.GetDataBySQL(sql, {u"A01"_s}).value, u"a"_s);
    QCOMPARE(session.dm.GetDataBySQL(sql, {QString(u""_s)}).value, u"c"_s); // NULL reads as empty text
    // A prefix matches nothing, because the comparison is on the whole key.
    QCOMPARE(session.dm.GetDataBySQL(sql, {u"A0"_s}).value, QString());
}

void TestStoreDialect::catalogue()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::StoreDialect &dialect = session.dm.dialect();
    // Catalogue queries take names as bound values. A missing table or column gives NoRow, not a
    // failure.
    QVERIFY(session.dm.GetDataBySQL(dialect.tableExistsQuery(), {u"TGZMonth"_s}).found());
    QCOMPARE(session.dm.GetDataBySQL(dialect.tableExistsQuery(), {u"TNothing"_s}).status, quor::Lookup::NoRow);
    // The column is asked for in lower case and still found, while JZ, a prefix of a real column's
    // name, is not.
    QVERIFY(session.dm.GetDataBySQL(dialect.columnExistsQuery(), {u"TGZMonth"_s, u"jzstu"_s}).found());
    QCOMPARE(session.dm.GetDataBySQL(dialect.columnExistsQuery(), {u"TGZMonth"_s, u"JZ"_s}).status, quor::Lookup::NoRow);

    const std::optional<QList<quor::StoreObject>> objects = dialect.objects(session.dm.ADOLocal());
    QVERIFY(objects);
    QStringList listed;
    for (const quor::StoreObject &object : *objects)
        listed.append(object.type + u' ' + object.name);
    // A server folds unquoted names to lower case.
    QVERIFY(listed.contains(u"table TGZ"_s, Qt::CaseInsensitive));
    QVERIFY(listed.contains(u"index TGZ_GZMonth"_s, Qt::CaseInsensitive));
    QCOMPARE(listed.filter(u"sequence"_s).join(u','), QString()); // identities' own
    // Primary-key indexes are not listed, and neither is any object of SQLite's own.
    QCOMPARE(listed.filter(u"pkey"_s).join(u','), QString());
    QVERIFY2(!listed.join(u',').contains(u"sqlite_"_s, Qt::CaseInsensitive), qPrintable(listed.join(u',')));

    const std::optional<QStringList> columns = dialect.columns(session.dm.ADOLocal(), u"TGZMonth"_s);
    QVERIFY(columns);
    // Columns come in table order. Lower-casing keeps the comparison valid on a server that folds
    // names.
    QCOMPARE(columns->join(u',').toLower(), u"id,gzmonth,jzstu,cxjsstu"_s);
    // An unknown table gives an empty list, not an empty optional, because the lookup itself did
    // not fail.
    QCOMPARE(dialect.columns(session.dm.ADOLocal(), u"TNothing"_s), QStringList());
}

void TestStoreDialect::snapshotAndIntegrity()
{
    SKIP_ON_SERVER("the file's own snapshot; serverSnapshot checks the server's");
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    QTemporaryDir out;
    const QString copy = out.filePath(u"copy.dat"_s);
    {
        Connection source(tf.databasePath());
        QVERIFY(source.isOpen());
        QCOMPARE(quor::fileDialect().integrityCheck(source.db()), u"ok"_s);
        QSqlError error;
        // The first snapshot goes to a path that does not exist yet. A second one to the same path
        // must fail and set the error.
        QVERIFY(quor::fileDialect().snapshot(source.db(), copy, &error));
        QVERIFY(!quor::fileDialect().snapshot(source.db(), copy, &error)); // never over a file
        QVERIFY(error.isValid());
    }
    // Opened read-only after the block closed the source, the copy must hold the month written
    // there.
    Connection snapshot(copy, quor::DataAccess::ReadOnly);
    QVERIFY(snapshot.isOpen());
    QCOMPARE(snapshot.value(u"select GZMonth from TGZMonth"_s), u"202401"_s);

    // A file that is no database is found damaged, not merely unchecked.
    const QString junk = out.filePath(u"junk.dat"_s);
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Bytes of 'x' make no database header. The open still succeeds because SQLite reads the file
    // lazily, and only the check finds the damage.
    file.write(QByteArray(4096, 'x'));
    file.close();
    Connection broken(junk);
    QVERIFY(broken.isOpen());
    QCOMPARE(quor::fileDialect().integrityCheck(broken.db()), u"damaged"_s);
    QCOMPARE(quor::fileDialect().companionSuffixes(), (QStringList{u"-journal"_s, u"-wal"_s, u"-shm"_s}));
}

void TestStoreDialect::connectionModes()
{
    SKIP_ON_SERVER("connections to database files");
    TestFolder tf;
    QTemporaryDir out;
    // A missing database is an error, never a new empty one.
    Connection missing(out.filePath(u"missing.dat"_s));
    // The open may succeed lazily, but then any query must fail. In neither case may a file appear
    // at the path.
    QVERIFY(!missing.isOpen() || missing.value(u"select count(*) from TGZ"_s) == u"<failed>"_s);
    QVERIFY(!QFile::exists(out.filePath(u"missing.dat"_s)));
    Connection reader(tf.databasePath(), quor::DataAccess::ReadOnly);
    QVERIFY(reader.isOpen());
    QSqlQuery write(reader.db());
    // A write on a read-only connection must fail and be mapped to ReadOnly.
    QVERIFY(!write.exec(u"insert into TGZMonth (GZMonth) values ('202401')"_s));
    QCOMPARE(quor::fileDialect().failureOf(write.lastError()), StoreFailure::ReadOnly);
}

void TestStoreDialect::dataModuleTakesItsDialect()
{
    SKIP_ON_SERVER("a dialect of the file");
    TestFolder tf;
    FakeMessages messages;
    const ServerWordsDialect dialect;
    // The module gets the dialect by reference and must use that same object, as the address
    // comparison shows.
    quor::TDM dm(tf.folder(), messages, quor::DataAccess::ReadWrite, dialect);
    QVERIFY(dm.isOpen());
    QCOMPARE(&dm.dialect(), &dialect);
    const quor::Lookup read = dm.GetDataBySQL(u"select Nothing from TGZ"_s);
    // A missing column reads as DiskFull, the only cause this dialect gives, and the text joins
    // the read prefix with that reason.
    QCOMPARE(read.cause, StoreFailure::DiskFull);
    QCOMPARE(read.failureText(), u"读取数据库发生错误！磁盘空间不足。"_s);
    const quor::WriteResult written = dm.inTransaction([&] { return dm.ExecSQL(u"insert into TNothing values (1)"_s).ok; });
    // One transaction asked the dialect once to begin. The failed insert is reported with the
    // write prefix and the same reason.
    QCOMPARE(dialect.begins, 1);
    QCOMPARE(written.failureText(), u"存储数据发生错误！磁盘空间不足。"_s);
}

QTEST_GUILESS_MAIN(TestStoreDialect)
// The row reader reads every kind of stored value as Qt's SQL layer does:
// the text as valueText(), the number as QVariant::toDouble() and the time as
// readStoredDateTime() give them; the store's own reader and the portable one
// through Qt's SQL layer alike.
void TestStoreDialect::rowReader_data()
{
    QTest::addColumn<bool>("portable");
    // Each test runs twice: once with the dialect's own reader and once with the base StoreDialect
    // reader.
    QTest::newRow("the store's own") << false;
    QTest::newRow("through Qt's SQL layer") << true;
}

void TestStoreDialect::rowReader()
{
    QFETCH(bool, portable);
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const QSqlDatabase db = session.dm.ADOLocal();
    const quor::StoreDialect &dialect = session.dm.dialect();
    const auto read = [&](const QString &sql, const QVariantList &params) {
        // Qualifying the call with quor::StoreDialect:: skips virtual dispatch, so the base
        // class's reader runs even when the dialect overrides it.
        return portable ? dialect.quor::StoreDialect::rowReader(db, sql, params) : dialect.rowReader(db, sql, params);
    };
    // One row of mixed values: two bound marks, a quoted '?' that must take no value, texts that
    // look like numbers, a blob, a NULL, a doubled quote, date-time texts in two forms and one
    // text that is no date.
    QString sql = u"select ?, 42, -7, 1.25, 0.1 + 0.2, 1e300, 'abc', '', '12.5', ' 7 ', '3x', x'3132', NULL, "
                  "? as Named, 'O''Neil 王', '2026-12-11 09:30:00', '2026-12-11T09:30:00.250', 'later', '?'"_s;
    // The server's own types, which the file does not have.
    if (TestFolder::onServer())
        sql += u", true, false, cast(5000000000 as bigint), cast(3 as smallint), cast(2.50 as numeric), "
               "cast(-1e-7 as double precision), cast('NaN' as float8), cast('-Infinity' as float8), "
               "cast(0.1 as real), cast(1e400 as numeric), cast(1e-400 as numeric), date '2026-12-11', "
               "time '09:30:00', timestamp '2026-12-11 09:30:00', timestamptz '2026-12-11 09:30:00+08', "
               "cast('2026-12-11 09:30:00' as citext), cast('ab' as bytea), count(*) over ()"_s;
    const QVariantList params{u"绑定的值"_s, 3};
    QSqlQuery query(db);
    // Qt's query over the same SQL and values is the reference each reader is held to.
    QVERIFY(quor::runQuery(query, sql, params) && query.next());
    const std::unique_ptr<quor::RowReader> reader = read(sql, params);
    QVERIFY2(reader->isValid(), qPrintable(reader->error().text()));
    QVERIFY(reader->next());
    // Text nullness is checked on its own, because QString treats a null text and an empty one as
    // equal.
    for (int column = 0; column < query.record().count(); ++column) {
        const QVariant value = query.value(column);
        QCOMPARE(reader->isNull(column), value.isNull());
        QCOMPARE(reader->text(column), quor::valueText(value));
        QCOMPARE(reader->text(column).isNull(), quor::valueText(value).isNull());
        QCOMPARE(reader->number(column), value.toDouble());
        QCOMPARE(reader->dateTime(column), quor::readStoredDateTime(value));
    }
    // Column 18 is the quoted '?', so the marks were bound by position outside quotes only, and
    // the second value, 3, went to Named at index 13.
    QCOMPARE(reader->text(18), u"?"_s); // a mark in quotes is no value
    // Column names are matched without regard to case, and a name not in the result gives -1.
    QCOMPARE(reader->indexOf(u"NAMED"_s), 13);
    QCOMPARE(reader->indexOf(u"nothing"_s), -1);
    QVERIFY(!reader->next());
    // After the single row, next() returns false with no error, which tells the end of the rows
    // apart from a failure.
    QVERIFY(!reader->error().isValid());

    // A text repeated from row to row, changed and repeated again.
    const std::unique_ptr<quor::RowReader> rows =
        read(u"select column1 from (values ('a'), ('a'), ('b'), (''), ('a'), (NULL), ('a')) v"_s, {});
    QStringList texts;
    while (rows->next())
        texts.append(rows->isNull(0) ? u"<null>"_s : rows->text(0));
    QCOMPARE(texts, (QStringList{u"a"_s, u"a"_s, u"b"_s, u""_s, u"a"_s, u"<null>"_s, u"a"_s}));

    // A query on a missing table gives an invalid reader. Its error maps to MissingObject, and
    // next() on it just returns false.
    const std::unique_ptr<quor::RowReader> broken = read(u"select Missing from Nowhere"_s, {});
    QVERIFY(!broken->isValid());
    QCOMPARE(dialect.failureOf(broken->error()), StoreFailure::MissingObject);
    QVERIFY(!broken->next());
}

// Both readers of the store read every kind of column of a generated month
// alike, row by row, nulls and empty texts among them.
void TestStoreDialect::rowReaderOverMonth_data()
{
    // Every amount column of a record: the fixed totals, then GZ1 to GZ30 and KK1 to KK15.
    QStringList amounts{u"WorkDays"_s, u"HourCount"_s, u"OneDayMOney"_s, u"YFTotal"_s, u"KKTotal"_s, u"GZTotal"_s};
    for (int item = 1; item <= 30; ++item)
        amounts.append(u"GZ"_s + QString::number(item));
    for (int item = 1; item <= 15; ++item)
        amounts.append(u"KK"_s + QString::number(item));
    QTest::addColumn<QString>("sql");
    // nullsAndEmpties marks the queries whose columns the setup below leaves null or empty, so the
    // test also proves such values were actually met.
    QTest::addColumn<bool>("nullsAndEmpties");
    QTest::newRow("case-blind texts") << u"select GZMonth, DepartName, EmpCode, EmpName, ZWName, QM, MobileCode, BankNo, "
                                         "EMail, IDType, IDNo from TGZ where GZMonth=? order by ID"_s
                                      << true;
    QTest::newRow("amounts") << u"select "_s + amounts.join(u',') + u" from TGZ where GZMonth=? order by ID"_s << true;
    QTest::newRow("integers and the entry time")
        << u"select ID, SelectStu, RowVer, LOGTime from TGZ where GZMonth=? order by ID"_s << false;
    // Counts, sums, averages and a max over a time give result types the table's own columns do
    // not.
    QTest::newRow("counts, sums and averages")
        << u"select DepartName, count(*), sum(GZTotal), avg(YFTotal), sum(RowVer), max(LOGTime), min(KK1) "
           "from TGZ where GZMonth=? group by DepartName order by DepartName"_s
        << false;
    QTest::newRow("the month's items") << u"select * from TGZSet where GZMonth=? order by ID"_s << false;
}

void TestStoreDialect::rowReaderOverMonth()
{
    QFETCH(QString, sql);
    QFETCH(bool, nullsAndEmpties);
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TDM &dm = session.dm;
    QString error;
    QVERIFY2(quor::addDemoMonth(session, {u"202612"_s, 60, 7}, &error), qPrintable(error));
    const int first = dm.GetDataBySQL(u"select min(ID) from TGZ"_s).value.toInt();
    // Records with IDs below first + 5 get nulls, an empty QM and no entry time. Those above first
    // + 50 get a negative amount and an empty bank number, so both readers meet nulls, empties and
    // a sign.
    QVERIFY(dm.ExecSQL(u"update TGZ set GZ5=NULL, KK1=NULL, QM='', EMail=NULL, LOGTime=NULL where ID<?"_s,
                       {first + 5}));
    QVERIFY(dm.ExecSQL(u"update TGZ set GZ7=-0.01, BankNo='' where ID>?"_s, {first + 50}));

    const QSqlDatabase db = dm.ADOLocal();
    const std::unique_ptr<quor::RowReader> own = dm.dialect().rowReader(db, sql, {u"202612"_s});
    const std::unique_ptr<quor::RowReader> qt = dm.dialect().quor::StoreDialect::rowReader(db, sql, {u"202612"_s});
    QVERIFY2(own->isValid(), qPrintable(own->error().text()));
    QVERIFY(qt->isValid());
    QSqlQuery query(db);
    // Qt's query serves only for the column count and the names in messages. The values are
    // compared between the two readers.
    QVERIFY(quor::runQuery(query, sql, {u"202612"_s}));
    const int columns = query.record().count();
    int rows = 0;
    bool nulls = false;
    bool empties = false;
    // The base reader leads. The own reader must give a row for each of its rows, and none after
    // them.
    while (qt->next()) {
        QVERIFY(own->next());
        ++rows;
        for (int column = 0; column < columns; ++column) {
            const QString where = u"row %1 column %2"_s.arg(rows).arg(query.record().fieldName(column));
            QVERIFY2(own->isNull(column) == qt->isNull(column), qPrintable(where));
            QVERIFY2(own->text(column) == qt->text(column), qPrintable(where + u": "_s + own->text(column)));
            QVERIFY2(own->text(column).isNull() == qt->text(column).isNull(), qPrintable(where));
            QVERIFY2(own->number(column) == qt->number(column), qPrintable(where));
            QVERIFY2(own->dateTime(column) == qt->dateTime(column), qPrintable(where));
            nulls = nulls || qt->isNull(column);
            // An empty text counts only where the value is not null, because a null also reads as
            // empty text.
            empties = empties || (!qt->isNull(column) && qt->text(column).isEmpty());
        }
    }
    QVERIFY(!own->next());
    QVERIFY(!own->error().isValid());
    QVERIFY(rows > 0);
    // The amounts query holds GZ5, where the nulls set above are enough.
    if (nullsAndEmpties)
        QVERIFY(nulls && (empties || sql.contains(u"GZ5"_s)));
}

#include "tst_storedialect.moc"
