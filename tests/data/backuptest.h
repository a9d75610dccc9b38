#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// Helpers of the backup and restore tests.

// A zip with the given entries, written as they are (also unsafe names).
void writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &entries);

QByteArray fileBytes(const QString &path);

// The first value of a query on a database file, through a connection of its own.
QString scalar(const QString &databaseFile, const QString &sql);

// A database of the program in a file of its own, changed by "statements".
QByteArray programDatabase(const QStringList &statements);

// A zip with "size" declared as the unpacked size of every entry, in the
// local headers and the central directory alike.
QByteArray withDeclaredSize(QByteArray zip, quint32 size);
