/*
 * Creates a new database from the schema resources, either empty or with seed content.
 * statementsOf splits a resource, first adapted by the dialect, into single statements. fill runs
 * the dialect's setup statements, the schema, the seed if requested and the version stamp, all
 * inside the caller's transaction. createDatabase builds a file database at a temporary path
 * through its own connection and renames it into place on success. fillServerDatabase fills a
 * server database under a write lock unless TPara already exists.
 */
#include "newdatabase.h"

#include "storedialect.h"

#include "common/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// An unreadable resource gives an empty list, which fill reports as a missing resource.
QStringList statementsOf(const StoreDialect &dialect, const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList statements;
    QString current;
    const QStringList lines = dialect.schemaText(QString::fromUtf8(file.readAll())).split(u'\n');
    for (const QString &line : lines) {
        // Only whole comment lines are dropped; a "--" after code on the same line is kept. A
        // statement ends at a line whose trimmed text ends with ';'. For example, "CREATE TABLE A
        // (", "x INT" and ");" make one statement.
        if (line.trimmed().startsWith("--"_L1))
            continue;
        current += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            statements.append(current.trimmed());
            current.clear();
        }
    }
    // Text left after the last ';' still counts as a final statement.
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

// Runs the schema (and the seed) on "db" inside the caller's transaction.
bool fill(const StoreDialect &dialect, QSqlDatabase &db, NewContent content, QString *error)
{
    QSqlQuery query(db);
    for (const QString &statement : dialect.newDatabaseStatements()) {
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            return false;
        }
    }
    QStringList resources = {u":/quor/data/schema.sql"_s};
    if (content == NewContent::WithContent)
        resources.append(u":/quor/data/seed.sql"_s);
    for (const QString &resource : std::as_const(resources)) {
        const QStringList statements = statementsOf(dialect, resource);
        if (statements.isEmpty()) {
            *error = u"missing resource "_s + resource;
            return false;
        }
        for (const QString &statement : statements) {
            if (!query.exec(statement)) {
                *error = query.lastError().text();
                return false;
            }
        }
    }
    // Only WithContent stamps TPara.ClientVer with the build's version; TablesOnly returns with
    // the bare schema.
    if (content == NewContent::TablesOnly)
        return true;
    query.prepare(u"Update TPara Set ClientVer=?"_s);
    query.addBindValue(QStringLiteral(QUOR_VERSION));
    if (!query.exec()) {
        *error = query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

bool fillServerDatabase(const StoreDialect &dialect, QSqlDatabase &db, QString *error)
{
    QString message;
    // Points "error" at a local string so that fill and the code below can always write to it.
    if (!error)
        error = &message;
    QSqlQuery query(db);
    bool ok = query.exec(dialect.beginWrite())
              && (dialect.takeWriteLock().isEmpty() || query.exec(dialect.takeWriteLock()));
    if (ok) {
        // Under the lock: another program may have made them meanwhile.
        ok = query.prepare(dialect.tableExistsQuery());
        query.addBindValue(u"TPara"_s);
        ok = ok && query.exec();
        // A row from the existence query means TPara is already there. In that case fill is
        // skipped, so a database that another program filled meanwhile is not filled twice.
        const bool made = ok && query.next();
        // Releases the active result before other statements run on this connection.
        query.finish();
        ok = ok && (made || fill(dialect, db, NewContent::WithContent, error));
    }
    if (ok && !query.exec(u"COMMIT"_s))
        ok = false;
    if (!ok) {
        // A message already set by fill is kept; otherwise the query's last error is used.
        if (error->isEmpty())
            *error = query.lastError().text();
        // A fresh query runs the rollback, so the error state of "query" stays as it was.
        QSqlQuery(db).exec(u"ROLLBACK"_s);
    }
    return ok;
}

bool createDatabase(const QString &path, QString *error, NewContent content)
{
    QString message;
    if (!error)
        error = &message;
    // An existing file is refused, so nothing is ever overwritten.
    if (QFileInfo::exists(path)) {
        *error = u"already exists: "_s + path;
        return false;
    }
    // Wage data: the folder and the database are their owner's alone.
    const QFileInfo info(path);
    if (!makeFolder(info.absolutePath(), FileAccess::OwnerOnly, error))
        return false;

    // Built beside the target and renamed at the end: a failure never leaves a
    // half-made database where the program would open it.
    const QString temporary = path + u".new"_s;
    // Clears a ".new" file left behind by an earlier failed attempt.
    QFile::remove(temporary);
    // The store keeps the permissions of a file it finds, and gives its journals the same.
    if (!writeFileSafely(temporary, {}, FileAccess::OwnerOnly, error))
        return false;
    // A unique connection name keeps this connection from clashing with others open in the
    // program. The inner block destroys "db" before removeDatabase, which Qt requires.
    const QString connection = u"create-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        const StoreDialect &dialect = fileDialect();
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), connection);
        dialect.configure(db, temporary, DataAccess::ReadWrite);
        if (!db.open())
            *error = db.lastError().text();
        else {
            ok = db.transaction() && fill(dialect, db, content, error);
            if (ok && !db.commit()) {
                *error = db.lastError().text();
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // The file is renamed only after the connection is closed and removed.
    if (ok && !QFile::rename(temporary, path)) {
        *error = u"cannot rename to "_s + path;
        ok = false;
    }
    // Any failure, including a failed rename, deletes the temporary file.
    if (!ok)
        QFile::remove(temporary);
    return ok;
}

} // namespace quor
