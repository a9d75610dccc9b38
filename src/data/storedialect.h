#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

namespace quor {

// How the database is opened: a read-only module cannot change it at all.
enum class DataAccess { ReadWrite, ReadOnly };

// What a failed statement means for the user, whatever words the store used.
enum class StoreFailure {
    None,
    Busy,          // another program holds a lock
    DiskFull,
    ReadOnly,      // the database cannot be written
    DiskError,     // reading or writing the disk failed
    Damaged,       // the database is malformed or not a database
    MissingObject, // a table or column the program needs is missing
    ConnectionLost, // the database server cannot be reached
    Conflict,      // another user changed the row since it was read
    Other,         // nothing the user can act on
};

// An object of a database as its catalogue lists it: type in lower case
// ("table", "index", "trigger", "view") and name.
struct StoreObject
{
    QString type;
    QString name;
};

// Inserts many rows into one table through one statement prepared once, inside
// the caller's transaction on the program's connection. Only whitelisted
// names may be given.
class BulkInserter
{
public:
    virtual ~BulkInserter() = default;
    // False when the statement did not prepare.
    virtual bool isValid() const = 0;
    // One row, a value per field in order: null, a number, a date-time (as the
    // store keeps it), or text (anything else as its text). False when the
    // store refused it.
    virtual bool insert(const QVariantList &values) = 0;
    // Why the statement did not prepare or the last row was refused.
    virtual const QSqlError &error() const = 0;
    // Whether the refusal concerns that row alone (a constraint, a value too
    // big); anything else (a full disk, a lock) fails the whole transaction.
    virtual bool rowRefused() const = 0;
    // Sends what is still held back; the rows are in the table only after it.
    // False (and the cause in error()) when the store failed: the whole
    // transaction fails then.
    virtual bool finish() = 0;
    // The rows the store refused after insert() took them (a store that sends
    // rows in batches hears of a refusal only then), numbered from 0 among the
    // rows insert() took, in order; the others are stored. Final after finish().
    virtual QList<qsizetype> refusedRows() const { return {}; }
};

// One write statement prepared once on the program's connection and run many
// times with new values ("?" bound in order), inside the caller's transaction.
class PreparedWrite
{
public:
    virtual ~PreparedWrite() = default;
    // False when the statement did not prepare.
    virtual bool isValid() const = 0;
    // Runs it; false (and the cause in error()) when the store refused it.
    virtual bool exec(const QVariantList &values, qint64 *rowsAffected) = 0;
    virtual const QSqlError &error() const = 0;
};

// Reads the rows of one select through the store's own means, each value as
// its text or its number, without a QVariant per cell: for long reads, where
// Qt's SQL layer costs more than the store's own work.
class RowReader
{
public:
    virtual ~RowReader() = default;
    // False when the statement did not prepare or run.
    virtual bool isValid() const = 0;
    // Moves to the next row; false at the end or on an error (error() tells).
    virtual bool next() = 0;
    virtual const QSqlError &error() const = 0;
    // The number of rows, when the store has them all at once; -1 otherwise.
    virtual qsizetype rowCount() const { return -1; }
    // The result column of that name, compared without regard to case; -1 when none.
    virtual int indexOf(const QString &column) const = 0;
    virtual bool isNull(int column) const = 0;
    // The value as valueText() reads it from a QSqlQuery.
    virtual QString text(int column) const = 0;
    // The value as QVariant::toDouble() reads it (0 for NULL).
    virtual double number(int column) const = 0;
    // The value as readStoredDateTime() reads it (invalid for NULL).
    virtual QDateTime dateTime(int column) const = 0;
};

// Everything the program's SQL and its handling of the store differ in from
// one database to another. The rest of the program writes standard SQL (coalesce,
// not ifnull; LIMIT; "?" for every value) on columns whose text keys compare
// without regard to case, and asks the dialect of its data module for the rest.
class StoreDialect
{
public:
    virtual ~StoreDialect() = default;

    // Connecting. The Qt SQL driver, and the settings that point a connection
    // made with it at the database at "location"; a missing database is an
    // error, never a new empty one, and a read-only connection cannot write.
    virtual QString driverName() const = 0;
    virtual void configure(QSqlDatabase &db, const QString &location, DataAccess access) const = 0;

    // Text keys compared without regard to case: a column type
    // ("VARCHAR(50)" made case-blind), an index key of a column, and the
    // comparison of an expression with one bound value ("…=?").
    virtual QString caseBlindType(const QString &type) const = 0;
    virtual QString caseBlindKey(const QString &column) const = 0;
    virtual QString caseBlindEquals(const QString &expression) const = 0;
    // The definition of an ID column the store numbers itself, never reusing
    // a number, and the number it gave the row an insert just added on "query".
    virtual QString identityColumn(const QString &name) const = 0;
    virtual QVariant insertedId(const QSqlQuery &query) const = 0;
    // The last number the store gave an ID of "table" (0 when none, no value
    // when it cannot be read), and the counter set so the next one follows "last".
    virtual std::optional<qint64> identityCounter(const QSqlDatabase &db, const QString &table) const = 0;
    virtual bool setIdentityCounter(const QSqlDatabase &db, const QString &table, qint64 last) const = 0;
    // An expression's text without the blanks QString::trimmed() removes,
    // full-width ones included; NULL as empty text.
    virtual QString trimmedText(const QString &expression) const = 0;
    // The program's schema text with its portable marks replaced:
    // "{IDENTITY name}" for an ID column, "{CASEBLIND type}" for a column
    // type, "{CASEBLIND_KEY column}" for an index key. Column types are the
    // program's (VARCHAR(n), DOUBLE, DATETIME), which a store may spell its own way.
    virtual QString schemaText(const QString &portable) const;
    // What a new database needs before the schema's tables (extensions).
    virtual QStringList newDatabaseStatements() const { return {}; }

    // Transactions. The statement that starts a write and takes the write lock
    // at once; the one that keeps every other connection out of the whole
    // database until the transaction ends.
    virtual QString beginWrite() const = 0;
    // Run right after beginWrite() when not empty: a store whose BEGIN takes
    // no lock takes the write lock with it.
    virtual QString takeWriteLock() const { return {}; }
    virtual QString lockWholeDatabase() const = 0;
    // Puts a database back as it was after a rollback that may not have finished.
    virtual void settleAfterRollback(const QSqlDatabase &db) const = 0;

    // The catalogue. Queries answering one row when the table (parameter: its
    // name) or the column (parameters: table, column in any case) exists.
    virtual QString tableExistsQuery() const = 0;
    virtual QString columnExistsQuery() const = 0;
    // The program's objects, the store's own left out; no value (and the
    // cause in "error") when the catalogue cannot be read.
    virtual std::optional<QList<StoreObject>> objects(const QSqlDatabase &db, QSqlError *error = nullptr) const = 0;
    // The columns of a table; no value when they cannot be read.
    virtual std::optional<QStringList> columns(const QSqlDatabase &db, const QString &table) const = 0;

    // What a failed statement of this store means.
    virtual StoreFailure failureOf(const QSqlError &error) const = 0;

    // The whole database. Its own integrity check: "ok" for a sound database,
    // "damaged" when the check finds it malformed, empty when the check could
    // not run (busy, closed), otherwise the store's words.
    virtual QString integrityCheck(const QSqlDatabase &db) const = 0;
    // Writes a consistent copy of the whole database, read in one transaction,
    // to the new file "file" as fileDialect() keeps it: the backup's snapshot.
    virtual bool snapshot(const QSqlDatabase &db, const QString &file, QSqlError *error) const = 0;
    // The suffixes of the files the store keeps beside a database file while
    // it writes: never archived, and never left beside a restored database.
    virtual QStringList companionSuffixes() const = 0;

    // Many rows into one table of the connection's database.
    virtual std::unique_ptr<BulkInserter> bulkInserter(const QSqlDatabase &db, const QString &table,
                                                       const QStringList &fields) const = 0;
    // A write statement run many times: by default through Qt's SQL layer, a
    // store that would parse each run there gives its own.
    virtual std::unique_ptr<PreparedWrite> preparedWrite(const QSqlDatabase &db, const QString &sql) const;
    // The rows of a select on the connection, "?" bound to "params" in order;
    // by default through Qt's SQL layer, a store with faster means of its own
    // gives them here.
    virtual std::unique_ptr<RowReader> rowReader(const QSqlDatabase &db, const QString &sql,
                                                 const QVariantList &params) const;
};

// Makes "query" read its rows one by one where its driver lets other
// statements run on the connection meanwhile; a server's driver would drop the
// rest of the rows at the next statement, so its queries keep the whole result.
void readForward(QSqlQuery &query);

// The dialect of the database file a program folder keeps (DB\ZYDB.dat), which
// every backup archives and every restore puts back.
const StoreDialect &fileDialect();

// What a failure means in Chinese ("磁盘空间不足"); empty when it tells nothing
// more than that the statement failed.
QString failureReason(StoreFailure failure);

} // namespace quor
