#include "sqlitedialect.h"

#include "datamodule.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The primary result code of an error (SQLITE_BUSY is 5); -1 without one.
int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

} // namespace

QString SqliteDialect::driverName() const
{
    return u"QSQLITE"_s;
}

void SqliteDialect::configure(QSqlDatabase &db, const QString &location, DataAccess access) const
{
    // mode=rw: a missing file is an error, never a new empty database; mode=ro
    // cannot change the file at all. A lock of another program is waited for a while.
    db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"_s);
    db.setDatabaseName(QUrl::fromLocalFile(location).toString(QUrl::FullyEncoded)
                       + (access == DataAccess::ReadOnly ? u"?mode=ro"_s : u"?mode=rw"_s));
}

QString SqliteDialect::caseBlindType(const QString &type) const
{
    return type + u" COLLATE NOCASE"_s;
}

QString SqliteDialect::caseBlindKey(const QString &column) const
{
    return column + u" COLLATE NOCASE"_s;
}

QString SqliteDialect::caseBlindEquals(const QString &expression) const
{
    // An expression loses its column's collation: the comparison names it again.
    return expression + u"=? collate nocase"_s;
}

QString SqliteDialect::identityColumn(const QString &name) const
{
    return name + u" INTEGER PRIMARY KEY AUTOINCREMENT"_s;
}

QVariant SqliteDialect::insertedId(const QSqlQuery &query) const
{
    return query.lastInsertId();
}

std::optional<qint64> SqliteDialect::identityCounter(const QSqlDatabase &db, const QString &table) const
{
    QSqlQuery query(db);
    // AUTOINCREMENT keeps the last number in sqlite_sequence, which exists
    // once such a table was made.
    if (!runQuery(query, u"select seq from sqlite_sequence where name=? collate nocase"_s, {table}))
        return query.lastError().databaseText().contains("no such table"_L1) ? std::optional<qint64>(0) : std::nullopt;
    if (query.next())
        return query.value(0).toLongLong();
    return query.lastError().isValid() ? std::nullopt : std::optional<qint64>(0);
}

bool SqliteDialect::setIdentityCounter(const QSqlDatabase &db, const QString &table, qint64 last) const
{
    QSqlQuery query(db);
    if (!runQuery(query, u"update sqlite_sequence set seq=? where name=? collate nocase"_s, {last, table}))
        return false;
    return query.numRowsAffected() > 0
           || runQuery(query, u"insert into sqlite_sequence (name, seq) values (?, ?)"_s, {table, last});
}

QString SqliteDialect::trimmedText(const QString &expression) const
{
    return u"trim(coalesce("_s + expression + u",''),char(32,9,10,11,12,13,160,12288))"_s;
}

QString SqliteDialect::beginWrite() const
{
    // IMMEDIATE: the write lock is taken now, so another writer is found
    // before any work is done rather than at the commit.
    return u"BEGIN IMMEDIATE"_s;
}

QString SqliteDialect::lockWholeDatabase() const
{
    return u"BEGIN EXCLUSIVE"_s;
}

void SqliteDialect::settleAfterRollback(const QSqlDatabase &db) const
{
    // A rollback SQLite could not finish leaves the journal behind until the
    // next read puts the old pages back: read now, so the file is as it was
    // before (and readable read-only).
    QSqlQuery settle(db);
    settle.setForwardOnly(true);
    if (settle.exec(u"select count(*) from sqlite_master"_s))
        settle.next();
}

QString SqliteDialect::tableExistsQuery() const
{
    return u"select name from sqlite_master where type='table' and name=?"_s;
}

QString SqliteDialect::columnExistsQuery() const
{
    return u"select name from pragma_table_info(?) where name=? collate nocase"_s;
}

std::optional<QList<StoreObject>> SqliteDialect::objects(const QSqlDatabase &db, QSqlError *error) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"select type, name from sqlite_master"_s)) {
        if (error)
            *error = query.lastError();
        return std::nullopt;
    }
    QList<StoreObject> found;
    while (query.next()) {
        const QString name = query.value(1).toString();
        // SQLite's own objects (sqlite_sequence, automatic indexes).
        if (name.toCaseFolded().startsWith("sqlite_"_L1))
            continue;
        found.append({query.value(0).toString().toLower(), name});
    }
    // next() also ends a step that failed (a lock, a broken page).
    if (query.lastError().isValid()) {
        if (error)
            *error = query.lastError();
        return std::nullopt;
    }
    return found;
}

std::optional<QStringList> SqliteDialect::columns(const QSqlDatabase &db, const QString &table) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(u"select name from pragma_table_info(?)"_s))
        return std::nullopt;
    query.addBindValue(table);
    if (!query.exec())
        return std::nullopt;
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    if (query.lastError().isValid())
        return std::nullopt;
    return names;
}

StoreFailure SqliteDialect::failureOf(const QSqlError &error) const
{
    if (!error.isValid())
        return StoreFailure::None;
    // A failed commit keeps only the text of the error, not its code.
    const int code = primaryCode(error);
    const QString text = error.databaseText();
    if (code == 5 || code == 6 // SQLITE_BUSY, SQLITE_LOCKED
        || text.contains("database is locked"_L1) || text.contains("database table is locked"_L1))
        return StoreFailure::Busy;
    if (code == 13 || text.contains("database or disk is full"_L1))
        return StoreFailure::DiskFull;
    if (code == 8 || text.contains("readonly database"_L1))
        return StoreFailure::ReadOnly;
    if (code == 10 || text.contains("disk I/O error"_L1))
        return StoreFailure::DiskError;
    if (code == 11 || code == 26 || text.contains("malformed"_L1)) // SQLITE_CORRUPT, SQLITE_NOTADB
        return StoreFailure::Damaged;
    if (text.startsWith("no such table"_L1) || text.startsWith("no such column"_L1))
        return StoreFailure::MissingObject;
    return StoreFailure::Other;
}

QString SqliteDialect::integrityCheck(const QSqlDatabase &db) const
{
    QSqlQuery query(db);
    if (query.exec(u"PRAGMA integrity_check"_s) && query.next())
        return query.value(0).toString();
    const int code = primaryCode(query.lastError());
    return code == 11 || code == 26 ? u"damaged"_s : QString();
}

bool SqliteDialect::snapshot(const QSqlDatabase &db, const QString &file, QSqlError *error) const
{
    // VACUUM INTO reads the database in one read transaction.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool ok = query.prepare(u"VACUUM INTO ?"_s);
    if (ok) {
        query.addBindValue(file);
        ok = query.exec();
    }
    if (!ok && error)
        *error = query.lastError();
    return ok;
}

QStringList SqliteDialect::companionSuffixes() const
{
    return {u"-journal"_s, u"-wal"_s, u"-shm"_s};
}

std::unique_ptr<BulkInserter> SqliteDialect::bulkInserter(const QSqlDatabase &db, const QString &table,
                                                          const QStringList &fields) const
{
    return sqliteBulkInserter(db, table, fields);
}

std::unique_ptr<RowReader> SqliteDialect::rowReader(const QSqlDatabase &db, const QString &sql,
                                                    const QVariantList &params) const
{
    return sqliteRowReader(db, sql, params);
}

const StoreDialect &fileDialect()
{
    static const SqliteDialect dialect;
    return dialect;
}

} // namespace quor
