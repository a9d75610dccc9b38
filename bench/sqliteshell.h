#pragma once

// The sqlite3 command-line shell as a baseline: the same query on the same
// database file, its rows written to /dev/null so that no reader of ours
// slows it down.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QVariantList>

namespace bench {

// The shell's program; empty when it is not installed.
inline QString sqliteShell()
{
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

// The query with its bound values written in, for the shell.
inline QString literalSql(QString sql, const QVariantList &params)
{
    for (const QVariant &value : params) {
        QString text = value.toString();
        text.replace(QStringLiteral("'"), QStringLiteral("''"));
        sql.replace(sql.indexOf(u'?'), 1, u'\'' + text + u'\'');
    }
    return sql;
}

// Milliseconds of one run of the shell on the database: the statement's own
// time (".timer on") and the whole process.
struct ShellTime
{
    double statement = 0;
    double process = 0;
};

inline ShellTime runShell(const QString &shell, const QString &database, const QString &sql)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(shell, {database});
    process.write((QStringLiteral(".timer on\n.output /dev/null\n") + sql + QStringLiteral(";\n")).toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(120000);
    ShellTime time;
    time.process = double(timer.nsecsElapsed()) / 1e6;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Run Time: real ([0-9.]+)")).match(out);
    time.statement = m.hasMatch() ? m.captured(1).toDouble() * 1000 : time.process;
    return time;
}

} // namespace bench
