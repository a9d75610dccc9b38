#pragma once

#include "support/testfolder.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// What a run of the built quor-cli printed and its exit status (-1 when it
// did not end normally).
struct Run
{
    int status = -1;
    QString out, err;
};

inline constexpr int kCliTimeoutMs = 60000;

// Standard input gets "input" and is closed: a command that reads it never waits.
Run runCli(const QStringList &arguments, int timeoutMs = kCliTimeoutMs, const QByteArray &input = {});
// The same on a test folder: "--folder" and its path before the arguments.
Run runCli(const TestFolder &tf, const QStringList &arguments, int timeoutMs = kCliTimeoutMs,
           const QByteArray &input = {});

// One value of a test folder's database, read through a connection of its own.
QString sql(const TestFolder &tf, const QString &query, const QVariantList &params = {});
