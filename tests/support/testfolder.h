#pragma once

#include "common/programfolder.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A temporary program folder, by default with a new database: DB/ZYDB.dat,
// or on the server leg of the tests (QUOR_TEST_PGSERVER set) a new database
// of the test server that the folder's Database.ini names.
class TestFolder
{
public:
    // FileDatabase: DB/ZYDB.dat on either leg (a portable program folder).
    enum Database { WithDatabase, WithoutDatabase, FileDatabase };
    explicit TestFolder(Database database = WithDatabase);
    ~TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    // Whether the tests run on the server leg; the URL of this folder's
    // server database (empty for the file).
    static bool onServer();
    QString serverUrl() const { return m_serverUrl; }
    // A new empty database of the test server and its URL (for a test that
    // points a folder at it itself); dropped with this folder.
    QString newServerDatabase();

    quor::ProgramFolder folder() const { return quor::ProgramFolder(m_dir.path()); }
    QString path(const QString &relative) const { return folder().path(relative); }
    QString databasePath() const { return m_dir.path() + QStringLiteral("/DB/ZYDB.dat"); }

    // Writes a file of the folder (bytes as given).
    bool write(const QString &relative, const QByteArray &bytes) const;

    // Runs statements on the database through a connection of its own, so a
    // test can prepare data before the program opens it. Fails the test on error.
    void exec(const QString &sql, const QVariantList &params = {}) const;
    // The rows a query answers, read the same way; fails the test on error.
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {}) const;

private:
    QTemporaryDir m_dir;
    QString m_serverUrl;
    QStringList m_serverDatabases;
};

// Skips a test about the database file (its bytes, locks, journals) on the
// server leg, saying why.
#define SKIP_ON_SERVER(why)                                                                                           \
    do {                                                                                                              \
        if (TestFolder::onServer())                                                                                   \
            QSKIP(why);                                                                                               \
    } while (false)

// Every file under "dir" with its bytes, keyed by the path relative to it.
QMap<QString, QByteArray> filesUnder(const QString &dir);
