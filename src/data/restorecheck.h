#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace quor {

class ProgramFolder;

// The files SQLite keeps beside a database while it writes: never archived
// (the snapshot is complete without them) and never left beside a restored
// database, which they would spoil.
inline const QStringList &sqliteSidecarSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("-journal"), QStringLiteral("-wal"),
                                         QStringLiteral("-shm")};
    return suffixes;
}

// "ok" for a sound database; "damaged" when SQLite finds the file malformed
// while checking it; empty when the check could not run (busy, closed).
QString integrityCheck(QSqlDatabase db);

// Why the database of a staged program folder (its DB\ZYDB.dat) is not one of
// this program's; empty when it is. It must pass SQLite's integrity check and
// hold no trigger, view or other object the program does not make; an older
// one is brought up to date by the start-up's structure update, after which
// it must have every table and column of a new database. "reference" is a
// path where a new database may be written for the comparison.
QString stagedDatabaseRefusal(const ProgramFolder &stage, const QString &reference);

} // namespace quor
