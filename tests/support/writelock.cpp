/*
 * Simulates another program holding a database's write lock for tests. WriteLock keeps an
 * exclusive SQLite transaction on a thread of its own until it is released or times out.
 * PendingWriter keeps an open write transaction on the caller's thread, with the dialect the
 * folder configures, until it is destroyed.
 */
#include "writelock.h"

#include "data/databaseurl.h"
#include "data/postgresdialect.h"
#include "data/storedialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

WriteLock::WriteLock(const QString &file, std::chrono::milliseconds holdFor)
{
    // The connection is created, used and removed inside this thread, since a Qt connection
    // belongs to the thread that makes it.
    m_thread = std::thread([this, file, holdFor] {
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
            db.setDatabaseName(file);
            QSqlQuery query(db);
            m_locked = db.open() && query.exec(u"BEGIN EXCLUSIVE"_s);
            m_ready = true;
            const auto until = std::chrono::steady_clock::now() + holdFor;
            while (!m_release && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            query.exec(u"ROLLBACK"_s);
        }
        // The block above ends db and query first, so neither is alive when the named connection
        // is removed.
        QSqlDatabase::removeDatabase(name);
    });
    // Blocks until the lock attempt has finished, so locked() is settled once the constructor
    // returns.
    while (!m_ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

WriteLock::~WriteLock()
{
    m_release = true;
    m_thread.join();
}

PendingWriter::PendingWriter(const quor::ProgramFolder &folder)
    : m_name(QUuid::createUuid().toString())
{
    const quor::DatabaseChoice choice = quor::configuredDatabase(folder);
    const quor::StoreDialect &dialect = choice.usesServer() ? quor::serverDialect() : quor::fileDialect();
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), m_name);
    dialect.configure(db, choice.usesServer() ? choice.server->text(true) : folder.path(u"DB/ZYDB.dat"_s),
                      quor::DataAccess::ReadWrite);
    QSqlQuery query(db);
    // The write lock is taken as the program takes it, then something written.
    m_holding = db.open() && query.exec(dialect.beginWrite())
        && (dialect.takeWriteLock().isEmpty() || query.exec(dialect.takeWriteLock()))
        && query.exec(u"update TPara set EntName='另一个程序'"_s);
}

PendingWriter::~PendingWriter()
{
    {
        // Fetched without reopening, inside a scope that ends before the connection is removed.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        QSqlQuery(db).exec(u"ROLLBACK"_s);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}
