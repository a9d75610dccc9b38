#pragma once

#include "databaseurl.h"

#include <QString>

#include <optional>

namespace quor {

// The fields of the dialog "数据库服务器" as typed.
struct ServerFields
{
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;

    static ServerFields of(const DatabaseUrl &url);
    // The server they name; no value (and the reason in Chinese in "error")
    // when a field is missing or the port is not a number from 1 to 65535.
    std::optional<DatabaseUrl> url(QString *error = nullptr) const;

    friend bool operator==(const ServerFields &, const ServerFields &) = default;
};

// What the dialog opens with: the server of Database.ini (empty fields when
// none), and whether the environment's QUOR_DATABASE decides instead.
struct ServerSetting
{
    ServerFields fields;
    QString note; // what decides the database now, in Chinese
    bool environmentDecides = false;
};
ServerSetting readServerSetting(const ProgramFolder &folder);

// What a button of the dialog did: its message in Chinese, and whether it
// succeeded.
struct ServerAction
{
    bool ok = false;
    QString message;
};
// "测试连接": connects once to the server of the fields.
ServerAction testServer(const ServerFields &fields);
// "保存": writes the server into Database.ini (readable by its owner only).
ServerAction saveServer(const ProgramFolder &folder, const ServerFields &fields);
// "清除": Database.ini names no server; the program folder's file is used again.
ServerAction clearServer(const ProgramFolder &folder);

// Which database a program of "folder" uses: "PostgreSQL host:port/dbname" or
// the path of the database file. The window title and the about box show it.
QString databaseInUse(const ProgramFolder &folder);

} // namespace quor
