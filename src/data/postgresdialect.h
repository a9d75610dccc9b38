#pragma once

#include "storedialect.h"

struct pg_conn;
struct pg_result;

namespace quor {

// A PostgreSQL server shared by several PCs. Text keys are CITEXT (a trusted
// extension its database owner creates), amounts DOUBLE PRECISION as the file
// keeps them, and a write takes one advisory lock of the database, so writers
// follow one another as they do on the file. "location" of configure() is the
// URL with its password (DatabaseUrl::text(true)).
class PostgresDialect : public StoreDialect
{
public:
    QString driverName() const override;
    void configure(QSqlDatabase &db, const QString &location, DataAccess access) const override;

    QString caseBlindType(const QString &type) const override;
    QString caseBlindKey(const QString &column) const override;
    QString caseBlindEquals(const QString &expression) const override;
    QString identityColumn(const QString &name) const override;
    QVariant insertedId(const QSqlQuery &query) const override;
    std::optional<qint64> identityCounter(const QSqlDatabase &db, const QString &table) const override;
    bool setIdentityCounter(const QSqlDatabase &db, const QString &table, qint64 last) const override;
    QString trimmedText(const QString &expression) const override;
    QString schemaText(const QString &portable) const override;
    QStringList newDatabaseStatements() const override;

    QString beginWrite() const override;
    QString takeWriteLock() const override;
    QString lockWholeDatabase() const override;
    void settleAfterRollback(const QSqlDatabase &db) const override;

    QString tableExistsQuery() const override;
    QString columnExistsQuery() const override;
    std::optional<QList<StoreObject>> objects(const QSqlDatabase &db, QSqlError *error = nullptr) const override;
    std::optional<QStringList> columns(const QSqlDatabase &db, const QString &table) const override;

    StoreFailure failureOf(const QSqlError &error) const override;

    QString integrityCheck(const QSqlDatabase &db) const override;
    bool snapshot(const QSqlDatabase &db, const QString &file, QSqlError *error) const override;
    QStringList companionSuffixes() const override;

    std::unique_ptr<BulkInserter> bulkInserter(const QSqlDatabase &db, const QString &table,
                                               const QStringList &fields) const override;
    std::unique_ptr<PreparedWrite> preparedWrite(const QSqlDatabase &db, const QString &sql) const override;
    std::unique_ptr<RowReader> rowReader(const QSqlDatabase &db, const QString &sql,
                                         const QVariantList &params) const override;
};

// Whether a driver's handle is libpq's connection (Qt names it "pg_conn*").
bool isPgConn(const QVariant &handle);

// libpq's connection of an open connection of Qt's driver; null for any other.
pg_conn *libpqConnection(const QSqlDatabase &db);

// The "?" marks of a statement as libpq's "$1", "$2"…, quoted text left
// alone; "count" is set to the number of marks.
QByteArray numberedParameters(const QString &sql, int *count);
// A bound value as the server reads it from text, as Qt's driver binds it; no
// value for NULL.
std::optional<QByteArray> parameterText(const QVariant &value);

// A failure of libpq ("result" null: of the connection) in the form of Qt's
// driver, SQLSTATE as the native code, so that failureOf reads it.
QSqlError libpqError(pg_conn *conn, const QString &text, const pg_result *result = nullptr);

// The dialect of every database server the program opens.
const StoreDialect &serverDialect();

// The bulk insert of a server: COPY … FROM STDIN on the connection's own
// handle, rows sent in batches behind savepoints; a refused row is left out
// and named by refusedRows(), the others are stored.
std::unique_ptr<BulkInserter> postgresBulkInserter(const QSqlDatabase &db, const QString &table,
                                                   const QStringList &fields);

// Every row of every table the file and the server share, from the open
// database "from" into "to" (both in a transaction of the caller's), "to"
// emptied first; the identity counters of "to" continue after those of "from".
bool copyTables(const StoreDialect &fromDialect, const QSqlDatabase &from, const StoreDialect &toDialect,
                const QSqlDatabase &to, QSqlError *error);

} // namespace quor
