/*
 * Starts the built quor-cli as a child process with the given arguments and standard input, and
 * collects its exit code and both outputs into a Run. A second overload puts --folder and a test
 * folder's path first. sql opens a session on a test folder and returns one value of a query.
 */
#include "clirun.h"

#include "support/fakemessages.h"

#include "data/session.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

Run runCli(const QStringList &arguments, int timeoutMs, const QByteArray &input)
{
    QProcess process;
    // Commands that draw start Qt's GUI side, which warns on stderr without a
    // runtime folder; a session of a desktop always has one.
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An XDG_RUNTIME_DIR already in the environment is kept.
    if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUOR_CLI_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    // A run that times out or does not exit normally returns the default Run: status -1 and empty
    // outputs.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run runCli(const TestFolder &tf, const QStringList &arguments, int timeoutMs, const QByteArray &input)
{
    return runCli(QStringList{QStringLiteral("--folder"), tf.path(QString())} + arguments, timeoutMs, input);
}

QString sql(const TestFolder &tf, const QString &query, const QVariantList &params)
{
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    return session.dm.GetDataBySQL(query, params).value;
}
