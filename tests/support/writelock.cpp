#include "writelock.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

WriteLock::WriteLock(const QString &file, std::chrono::milliseconds holdFor)
{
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
        QSqlDatabase::removeDatabase(name);
    });
    while (!m_ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

WriteLock::~WriteLock()
{
    m_release = true;
    m_thread.join();
}
