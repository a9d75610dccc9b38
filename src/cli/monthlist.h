#pragma once

#include "command.h"

#include "data/recordlistmodel.h"
#include "data/session.h"

#include <QHash>

#include <memory>

namespace quor::cli {

// A month's record list as the main window loads it, for the commands that
// print it: the session (parameters loaded) and the list model.
struct MonthList
{
    std::unique_ptr<Session> session;
    std::unique_ptr<RecordListModel> model;
};

// Opens the folder's database with its parameters loaded, for a month that
// exists. No value (after saying why on the error stream) when the database or
// the month is not there; "found" receives the month key as stored. A
// read-only session neither updates the structure nor writes anything.
std::unique_ptr<Session> openMonthSession(const CommandContext &context, Messages &messages, const QString &month,
                                          QString *found = nullptr, DataAccess access = DataAccess::ReadWrite);

// Reads "--name VALUE" options, each of "names" at most once and all of them
// required. No value (after saying why) on anything else.
std::optional<QHash<QString, QString>> requiredOptions(const CommandContext &context, QLatin1StringView command,
                                                       const QStringList &arguments, const QStringList &names);
// The same with options that may be left out and flags without a value (given: "1").
std::optional<QHash<QString, QString>> commandOptions(const CommandContext &context, QLatin1StringView command,
                                                      const QStringList &arguments, const QStringList &required,
                                                      const QStringList &optional = {},
                                                      const QStringList &flags = {});

// Takes the flag "--allow-stale" out of the arguments; whether it was there.
bool takeAllowStale(QStringList &arguments);

// A month marked as needing recomputation is not printed or sent unless the
// caller allows it: true (after saying so in Chinese) when the command must stop.
bool refuseStaleMonth(const CommandContext &context, const Session &session, const QString &month, bool allowStale);

// Opens the folder's database and loads the month's list. No value (after
// saying why on the error stream) when the database or the month is not there.
std::optional<MonthList> loadMonthList(const CommandContext &context, Messages &messages, const QString &month,
                                       DataAccess access = DataAccess::ReadWrite);
// The same with the list's columns only, none of its records: for a command
// that needs what the list shows, not what it holds.
std::optional<MonthList> loadMonthColumns(const CommandContext &context, Messages &messages, const QString &month,
                                          DataAccess access = DataAccess::ReadWrite);

} // namespace quor::cli
