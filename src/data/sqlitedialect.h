#pragma once

#include "storedialect.h"

struct sqlite3;

namespace quor {

// The program's own database: one SQLite file. Text keys are declared
// COLLATE NOCASE, so plain "=" on them is case-blind already.
class SqliteDialect : public StoreDialect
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

    QString beginWrite() const override;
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
    std::unique_ptr<RowReader> rowReader(const QSqlDatabase &db, const QString &sql,
                                         const QVariantList &params) const override;
};

// The SQLite bulk insert: the statement prepared once on SQLite's own handle,
// since binding thousands of rows through Qt's SQL layer costs more than
// SQLite's own work.
std::unique_ptr<BulkInserter> sqliteBulkInserter(const QSqlDatabase &db, const QString &table,
                                                 const QStringList &fields);

// SQLite's own handle of an open connection of Qt's SQLite driver; nullptr
// for a closed connection or another driver.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// The SQLite row reader: the statement stepped on SQLite's own handle.
std::unique_ptr<RowReader> sqliteRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &params);

} // namespace quor
