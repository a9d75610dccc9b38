#pragma once

#include <QString>
#include <QStringList>

namespace quor {

class ProgramFolder;

// Why the database of a staged program folder (its DB\ZYDB.dat) is not one of
// this program's; empty when it is. It must pass its store's integrity check and
// hold no trigger, view or other object the program does not make; an older
// one is brought up to date by the start-up's structure update, after which
// it must have every table and column of a new database. "reference" is a
// path where a new database may be written for the comparison.
QString stagedDatabaseRefusal(const ProgramFolder &stage, const QString &reference);

} // namespace quor
