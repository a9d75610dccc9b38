/*
 * Gives each test a folder with its own database: a file, or, when QUOR_TEST_PGSERVER names a
 * server, a fresh PostgreSQL database whose address is saved in the folder's Database.ini. exec()
 * and rows() open a short-lived connection per call to whichever store the folder has, and on the
 * server leg exec() first rewrites SQLite-style trigger statements. Server databases the folder
 * created are dropped through a shared admin connection when the TestFolder is destroyed. A failed
 * setup or test statement stops the run with qFatal instead of returning an error.
 */
#include "testfolder.h"

#include "pgserver.h"

#include "data/databaseurl.h"
#include "data/datamodule.h"
#include "data/newdatabase.h"
#include "data/postgresdialect.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QUuid>

namespace {

// The test server's own database, where test databases are made and dropped.
QSqlDatabase adminConnection(const pgtest::Server &server)
{
    // One admin connection per process, found by name on later calls; it is opened against the
    // server's built-in postgres database.
    const QString name = QStringLiteral("quor-test-admin");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(QStringLiteral("127.0.0.1"));
    db.setPort(server.port);
    db.setUserName(server.superuser);
    db.setDatabaseName(QStringLiteral("postgres"));
    if (!db.open())
        qFatal("cannot reach the test server on port %d: %s", server.port, qPrintable(db.lastError().text()));
    return db;
}

// Opens a connection of its own to the folder's database, runs "work" on it, closes it.
template<typename Work>
void withConnection(const QString &serverUrl, const QString &file, Work &&work)
{
    // A fresh uuid name keeps each call's connection apart from the program's own and from any
    // other open connection.
    const QString name = QUuid::createUuid().toString();
    {
        // An empty server URL means the file leg, where the file path configures the connection
        // instead.
        const quor::StoreDialect &dialect = serverUrl.isEmpty() ? quor::fileDialect() : quor::serverDialect();
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), name);
        dialect.configure(db, serverUrl.isEmpty() ? file : serverUrl, quor::DataAccess::ReadWrite);
        if (!db.open())
            qFatal("cannot open test database: %s", qPrintable(db.lastError().text()));
        work(dialect, db);
    }
    QSqlDatabase::removeDatabase(name);
}

// Tests written for the file use a few words of SQLite in their own SQL: the
// test databases of the server get them too, so that the same tests run there.
const QStringList sqliteWords = {
    QStringLiteral("CREATE FUNCTION group_concat_step(acc text, v anyelement, sep text) RETURNS text "
                   "LANGUAGE sql IMMUTABLE AS $$ select case when v is null then acc when acc is null then v::text "
                   "else acc || sep || v::text end $$"),
    QStringLiteral("CREATE FUNCTION group_concat_step(acc text, v anyelement) RETURNS text LANGUAGE sql IMMUTABLE "
                   "AS $$ select group_concat_step(acc, v, ',') $$"),
    QStringLiteral("CREATE AGGREGATE group_concat(anyelement) (SFUNC = group_concat_step, STYPE = text)"),
    QStringLiteral("CREATE AGGREGATE group_concat(anyelement, text) (SFUNC = group_concat_step, STYPE = text)"),
    QStringLiteral("CREATE FUNCTION printf(fmt text, VARIADIC args double precision[]) RETURNS text "
                   "LANGUAGE plpgsql IMMUTABLE AS $$ DECLARE r text := fmt; a double precision; m text[]; "
                   "BEGIN FOREACH a IN ARRAY args LOOP m := regexp_match(r, '%(\\.(\\d+))?([gfd])'); "
                   "EXIT WHEN m IS NULL; r := regexp_replace(r, '%(\\.\\d+)?[gfd]', CASE WHEN a IS NULL THEN '' "
                   "WHEN m[3] = 'f' THEN round(a::numeric, coalesce(m[2], '6')::int)::text "
                   "WHEN m[3] = 'd' THEN round(a)::bigint::text ELSE a::text END); END LOOP; RETURN r; END $$"),
    QStringLiteral("CREATE FUNCTION ifnull(a anycompatible, b anycompatible) RETURNS anycompatible LANGUAGE sql "
                   "IMMUTABLE AS $$ select coalesce(a, b) $$"),
    QStringLiteral("CREATE FUNCTION round(a double precision, n integer) RETURNS double precision LANGUAGE sql "
                   "IMMUTABLE AS $$ select round(a::numeric, n)::double precision $$"),
};

// SQLite's "create trigger … begin select raise(abort, 'why'); end", which
// tests use to make a statement fail, as the server's trigger and function;
// "disk is full" fails as the server's full disk does.
QStringList serverStatements(const QString &sql)
{
    // Captures the name, timing, event, optional column, table, optional condition and message.
    // For example, "create trigger t before update of GZ1 on TGZ when new.ID = 3 begin select
    // raise(abort, 'refused'); end" becomes function t_refuses() and CREATE TRIGGER "t" before
    // update OF GZ1 ON TGZ FOR EACH ROW WHEN (new.ID = 3) EXECUTE FUNCTION t_refuses().
    static const QRegularExpression trigger(
        QStringLiteral("^\\s*create trigger (\\w+) (before|after) (insert|update|delete)(?: of (\\w+))? on (\\w+)"
                       "(?: when (.*?))? begin select raise\\(\\w+, '([^']*)'\\); end\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = trigger.match(sql);
    // Any other statement goes to the server unchanged.
    if (!m.hasMatch())
        return {sql};
    const QString name = m.captured(1);
    // 53100 is PostgreSQL's disk_full state and P0001 its code for a raised exception, so the
    // program sees a full disk as it would on a real server.
    const QString state = m.captured(7).contains(QStringLiteral("disk is full")) ? QStringLiteral("53100")
                                                                                  : QStringLiteral("P0001");
    const QString function = QStringLiteral("CREATE FUNCTION %1_refuses() RETURNS trigger LANGUAGE plpgsql AS $$ "
                                            "BEGIN RAISE EXCEPTION USING ERRCODE = '%2', MESSAGE = '%3'; END $$")
                                 .arg(name, state, m.captured(7));
    QString create = QStringLiteral("CREATE TRIGGER \"%1\" %2 %3").arg(name, m.captured(2), m.captured(3));
    if (!m.captured(4).isEmpty())
        create += QStringLiteral(" OF ") + m.captured(4);
    create += QStringLiteral(" ON ") + m.captured(5) + QStringLiteral(" FOR EACH ROW");
    if (!m.captured(6).isEmpty())
        create += QStringLiteral(" WHEN (") + m.captured(6) + u')';
    return {function, create + QStringLiteral(" EXECUTE FUNCTION %1_refuses()").arg(name)};
}

} // namespace

// On the server leg only WithDatabase makes a server database. Every other mode falls through to
// the file branch, where any mode but WithoutDatabase creates the file.
TestFolder::TestFolder(Database database)
{
    if (database == WithDatabase && onServer()) {
        m_serverUrl = newServerDatabase();
        QString error;
        withConnection(m_serverUrl, QString(), [&](const quor::StoreDialect &dialect, QSqlDatabase &db) {
            // The schema comes first, then the SQLite look-alike functions, so that tests' own SQL
            // using group_concat, printf, ifnull or two-argument round works on the server.
            if (!quor::fillServerDatabase(dialect, db, &error))
                qFatal("cannot create test database: %s", qPrintable(error));
            for (const QString &statement : sqliteWords) {
                QSqlQuery query(db);
                if (!query.exec(statement))
                    qFatal("test SQL failed: %s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            }
        });
        if (!quor::saveDatabaseUrl(folder(), *quor::DatabaseUrl::parse(m_serverUrl), &error))
            qFatal("cannot write Database.ini: %s", qPrintable(error));
        return;
    }
    if (database != WithoutDatabase) {
        QString error;
        if (!quor::createDatabase(databasePath(), &error))
            qFatal("cannot create test database: %s", qPrintable(error));
    }
}

TestFolder::~TestFolder()
{
    // Only server databases need cleaning up; a file folder returns at once.
    if (m_serverDatabases.isEmpty())
        return;
    QSqlDatabase admin = adminConnection(*pgtest::testServer());
    // WITH (FORCE) drops a database even while connections to it are still open. Errors from the
    // drop are ignored.
    for (const QString &name : std::as_const(m_serverDatabases))
        QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

bool TestFolder::onServer()
{
    return pgtest::testServer().has_value();
}

QString TestFolder::newServerDatabase()
{
    const std::optional<pgtest::Server> server = pgtest::testServer();
    if (!server)
        qFatal("no test server: QUOR_TEST_PGSERVER is not set");
    // Id128 gives 32 hex digits without braces or dashes, so after the quor_ prefix the name works
    // unquoted as an identifier.
    const QString name = QStringLiteral("quor_") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlQuery create(adminConnection(*server));
    // template0 with an explicit encoding and locale gives a clean UTF-8 database whatever
    // template1 holds.
    if (!create.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'").arg(name)))
        qFatal("cannot create a test database: %s", qPrintable(create.lastError().text()));
    // Recorded so the destructor drops it.
    m_serverDatabases.append(name);
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(server->superuser).arg(server->port).arg(name);
}

bool TestFolder::write(const QString &relative, const QByteArray &bytes) const
{
    const QString file = path(relative);
    // Missing parent folders are made first. The result is true only when the file opened and
    // every byte was written.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

void TestFolder::exec(const QString &sql, const QVariantList &params) const
{
    withConnection(m_serverUrl, databasePath(), [&](const quor::StoreDialect &, QSqlDatabase &db) {
        // On the file leg the statement runs as given. On the server leg it may become two, a
        // function and a trigger, run in order with the same parameters.
        for (const QString &statement : m_serverUrl.isEmpty() ? QStringList{sql} : serverStatements(sql)) {
            QSqlQuery query(db);
            if (!quor::runQuery(query, statement, params))
                qFatal("test SQL failed: %s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
        }
    });
}

QList<QVariantList> TestFolder::rows(const QString &sql, const QVariantList &params) const
{
    QList<QVariantList> rows;
    withConnection(m_serverUrl, databasePath(), [&](const quor::StoreDialect &, QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!quor::runQuery(query, sql, params))
            qFatal("test SQL failed: %s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        while (query.next()) {
            QVariantList row;
            // Each row holds every column of the result, in select order.
            for (int c = 0; c < query.record().count(); ++c)
                row.append(query.value(c));
            rows.append(row);
        }
    });
    return rows;
}

QMap<QString, QByteArray> filesUnder(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Hidden files and files in subfolders are included, keyed by their path relative to dir.
    // Files that cannot be opened are left out.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            files.insert(QDir(dir).relativeFilePath(path), f.readAll());
    }
    return files;
}
