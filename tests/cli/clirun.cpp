#include "clirun.h"

#include "support/fakemessages.h"

#include "data/session.h"

#include <QProcess>

Run runCli(const QStringList &arguments, int timeoutMs, const QByteArray &input)
{
    QProcess process;
    process.start(QStringLiteral(QUOR_CLI_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    Run run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString sql(const TestFolder &tf, const QString &query, const QVariantList &params)
{
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    return session.dm.GetDataBySQL(query, params);
}
