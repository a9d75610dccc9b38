#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a run of the built quor-cli printed and its exit status; -1 when it
// did not finish in time or crashed.
struct Run
{
    int status = -1;
    QString out, err;
};

inline Run runCli(const QStringList &arguments, int timeoutMs = 30000)
{
    QProcess process;
    process.start(QStringLiteral(QUOR_CLI_PATH), arguments);
    Run run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
