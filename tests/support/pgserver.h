#pragma once

#include <QString>

#include <optional>

// The PostgreSQL server of a test run: initdb into a temporary folder (as the
// "postgres" user when the tests run as root), started on a free port of
// 127.0.0.1 with trust authentication, stopped at the end. Its port and folder
// are kept in "state" (a folder of the build), which the tests of the server
// leg find in the environment variable QUOR_TEST_PGSERVER.
namespace pgtest {

struct Server
{
    int port = 0;
    QString dataDir;
    QString superuser; // connects without a password over 127.0.0.1
};

bool startServer(const QString &state, QString *error);
bool stopServer(const QString &state, QString *error);

// The server named by QUOR_TEST_PGSERVER; no value when the variable is not
// set (the SQLite leg). A variable that names no running server is fatal.
std::optional<Server> testServer();

} // namespace pgtest
