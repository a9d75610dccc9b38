#pragma once

#include "common/programfolder.h"

#include <QString>

#include <optional>

namespace quor {

// A PostgreSQL server and database, written as
// "postgresql://user:password@host:port/dbname" (user, password and port
// optional; parts percent-encoded as in any URL).
struct DatabaseUrl
{
    QString user;
    QString password;
    QString host;
    int port = 5432;
    QString database;

    // No value (and the reason in Chinese in "error") for anything else.
    static std::optional<DatabaseUrl> parse(const QString &text, QString *error = nullptr);
    // The URL; with the password replaced by "***" unless asked for it.
    QString text(bool withPassword = false) const;
    // What the window title and the about box say: "PostgreSQL host:port/dbname".
    QString displayName() const;

    friend bool operator==(const DatabaseUrl &, const DatabaseUrl &) = default;
};

// Which database the program uses. The environment's QUOR_DATABASE comes
// first, then "url" in section [database] of Database.ini in the program
// folder; neither (or an empty one) means the program folder's SQLite file.
struct DatabaseChoice
{
    std::optional<DatabaseUrl> server; // no value: the SQLite file
    QString source; // "QUOR_DATABASE" or the ini file's path; empty for the file
    QString error;  // a URL was set but cannot be read: the program must not fall back silently

    bool usesServer() const { return server.has_value(); }
};

inline constexpr char databaseUrlVariable[] = "QUOR_DATABASE";
QString databaseIniFile(); // "Database.ini"

DatabaseChoice configuredDatabase(const ProgramFolder &folder);

// Writes or clears the URL of Database.ini; the file holds a password, so it
// is readable by its owner only.
bool saveDatabaseUrl(const ProgramFolder &folder, const DatabaseUrl &url, QString *error = nullptr);
bool clearDatabaseUrl(const ProgramFolder &folder, QString *error = nullptr);

} // namespace quor
