/*
 * Replaces the server database's rows with those of a checked database file. It opens two
 * connections with unique names, the server read-write and the file read-only. A server with no
 * tables is filled first, and the copy then runs in one transaction that takes the write lock
 * before copyTables and ends in COMMIT or ROLLBACK. Failures come back as Busy or Failed, with a
 * readable detail.
 */
#include "serverrestore.h"

#include "datamodule.h"
#include "newdatabase.h"
#include "postgresdialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace quor {

ServerLoad loadIntoServer(const DatabaseUrl &url, const QString &file, QString *detail)
{
    const StoreDialect &server = serverDialect();
    const StoreDialect &local = fileDialect();
    const QString serverName = u"restore-server-"_s + QUuid::createUuid().toString(QUuid::Id128);
    const QString fileName = u"restore-file-"_s + QUuid::createUuid().toString(QUuid::Id128);
    // Stays Failed unless the commit succeeds.
    ServerLoad result = ServerLoad::Failed;
    QSqlError failure;
    // Holds fillServerDatabase's own text; it outranks failure when detail is built.
    QString why;
    {
        QSqlDatabase to = QSqlDatabase::addDatabase(server.driverName(), serverName);
        server.configure(to, url.text(true), DataAccess::ReadWrite);
        QSqlDatabase from = QSqlDatabase::addDatabase(local.driverName(), fileName);
        local.configure(from, file, DataAccess::ReadOnly);
        if (!to.open()) {
            failure = to.lastError();
        } else if (!from.open()) {
            failure = from.lastError();
        } else {
            // A database never opened by the program gets its tables first.
            const std::optional<QList<StoreObject>> objects = server.objects(to, &failure);
            // A failed listing leaves objects empty, so ok is false and fillServerDatabase is
            // never called.
            const bool empty = objects && std::none_of(objects->begin(), objects->end(), [](const StoreObject &o) {
                return o.type == "table"_L1;
            });
            bool ok = objects && (!empty || fillServerDatabase(server, to, &why));
            // Every clerk's data at once: the old rows go and the archive's come
            // in one transaction under the write lock; a failure keeps the old.
            QSqlQuery query(to);
            ok = ok && query.exec(server.beginWrite()) && query.exec(server.takeWriteLock());
            // An error already recorded, such as the listing's, is kept rather than replaced by
            // the query's.
            if (!ok && !failure.isValid())
                failure = query.lastError();
            ok = ok && copyTables(local, from, server, to, &failure);
            if (ok && !query.exec(u"COMMIT"_s)) {
                failure = query.lastError();
                ok = false;
            }
            // Issued whenever ok is false, even when the transaction never began; its result is
            // not checked.
            if (!ok)
                QSqlQuery(to).exec(u"ROLLBACK"_s);
            if (ok)
                result = ServerLoad::Loaded;
        }
        // Busy lets the caller tell a held lock apart from other failures.
        if (result != ServerLoad::Loaded && server.failureOf(failure) == StoreFailure::Busy)
            result = ServerLoad::Busy;
        from.close();
        to.close();
    }
    QSqlDatabase::removeDatabase(serverName);
    QSqlDatabase::removeDatabase(fileName);
    if (result != ServerLoad::Loaded && detail) {
        const QString reason = failureReason(server.failureOf(failure));
        *detail = why.isEmpty() ? (reason.isEmpty() ? failure.text() : reason) : why;
        if (!url.host.isEmpty())
            *detail = url.displayName() + u"："_s + *detail;
    }
    return result;
}

} // namespace quor
