#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

// Helpers of the backup and restore tests.

// A zip with the given entries, written as they are (also unsafe names).
void writeZip(const QString &path, const QList<std::pair<QByteArray, QByteArray>> &entries);

QByteArray fileBytes(const QString &path);

// The first value of a query on a database file, through a connection of its own.
QString scalar(const QString &databaseFile, const QString &sql);
