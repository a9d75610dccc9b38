/*
 * Starts and stops a throwaway PostgreSQL server for a test run and tells tests how to reach it.
 * startServer creates a cluster in a temporary folder with initdb, starts it with pg_ctl on a free
 * loopback port and records the port and data folder in server.ini under the state folder.
 * stopServer reads that file to shut the server down and delete the cluster, and testServer reads
 * it for the tests through QUOR_TEST_PGSERVER. Every server program goes through run(), which
 * switches to the postgres user when the process is root.
 */
#include "pgserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace pgtest {

namespace {

const char runningUser[] = "postgres";

bool isRoot()
{
    return geteuid() == 0;
}

// Debian keeps the server's programs out of PATH, one folder per version.
QString serverBin(const QString &program)
{
    // Version folders are sorted numerically from highest down, so with 15 and 16 installed, 16's
    // program is used. When none holds the program, PATH is searched.
    QStringList versions = QDir(u"/usr/lib/postgresql"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &version : std::as_const(versions)) {
        const QString path = u"/usr/lib/postgresql/%1/bin/%2"_s.arg(version, program);
        if (QFile::exists(path))
            return path;
    }
    return QStandardPaths::findExecutable(program);
}

// Runs a server program, as the postgres user when we are root (the server
// refuses to run as root).
bool run(const QString &program, const QStringList &arguments, QString *error, int timeoutMs = 120000)
{
    const QString bin = serverBin(program);
    if (bin.isEmpty()) {
        *error = program + u" not found: install postgresql"_s;
        return false;
    }
    QProcess process;
    // Merged channels let the error text carry the program's own output, stdout and stderr
    // together.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (isRoot())
        process.start(u"runuser"_s, QStringList{u"-u"_s, QString::fromLatin1(runningUser), u"--"_s, bin} + arguments);
    else
        process.start(bin, arguments);
    // Not finishing within timeoutMs also counts as failure; error then gets the output so far and
    // QProcess's error string.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = program + u": "_s + QString::fromLocal8Bit(process.readAll()) + process.errorString();
        return false;
    }
    return true;
}

int freePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

QString stateFile(const QString &state)
{
    return QDir(state).filePath(u"server.ini"_s);
}

} // namespace

bool startServer(const QString &state, QString *error)
{
    QString ignored;
    // Stopping first clears a server whose state file a killed run left behind, so its cluster is
    // not left running beside the new one.
    stopServer(state, &ignored); // one left by a run that was killed
    QDir().mkpath(state);
    QTemporaryDir dir(QDir::tempPath() + u"/quor-pgtest-XXXXXX"_s);
    if (!dir.isValid()) {
        *error = dir.errorString();
        return false;
    }
    // The folder must outlive this function, since it holds the cluster, the log and the socket;
    // stopServer removes it.
    dir.setAutoRemove(false);
    const QString data = dir.filePath(u"data"_s);
    QDir().mkpath(data);
    if (isRoot()) {
        const passwd *user = getpwnam(runningUser);
        if (!user) {
            *error = u"no postgres user: install postgresql"_s;
            return false;
        }
        for (const QString &path : {dir.path(), data}) {
            if (chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) {
                *error = u"cannot give "_s + path + u" to postgres"_s;
                return false;
            }
        }
    }
    // The owner gets full access, while group and others get only the execute bit, so they can
    // pass through to the socket folder without listing it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup
                                          | QFile::ExeOther);
    // Trust authentication lets the postgres superuser connect without a password. --no-sync skips
    // flushing to disk, which a throwaway cluster does not need.
    if (!run(u"initdb"_s,
             {u"-D"_s, data, u"-U"_s, u"postgres"_s, u"-A"_s, u"trust"_s, u"-E"_s, u"UTF8"_s, u"--locale=C.UTF-8"_s,
              u"--no-sync"_s},
             error))
        return false;
    // A port found free may be taken before the server binds it: tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int port = freePort();
        const QString options = u"-p %1 -c listen_addresses=127.0.0.1 -c unix_socket_directories='%2' "
                                "-c fsync=off -c synchronous_commit=off -c full_page_writes=off "
                                "-c max_connections=200"_s
                                    .arg(port)
                                    .arg(dir.path());
        if (!run(u"pg_ctl"_s,
                 {u"-D"_s, data, u"-l"_s, dir.filePath(u"server.log"_s), u"-w"_s, u"-t"_s, u"60"_s, u"-o"_s, options,
                  u"start"_s},
                 error))
            continue;
        // Written only after pg_ctl reports the server up, so the state file names a started
        // server.
        QSettings settings(stateFile(state), QSettings::IniFormat);
        settings.setValue(u"port"_s, port);
        settings.setValue(u"data"_s, data);
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
    QDir(dir.path()).removeRecursively();
    return false;
}

bool stopServer(const QString &state, QString *error)
{
    if (!QFile::exists(stateFile(state)))
        return true;
    const QString data = QSettings(stateFile(state), QSettings::IniFormat).value(u"data"_s).toString();
    // The state file goes before the stop is tried, so a later call finds nothing to stop even
    // when this one fails.
    QFile::remove(stateFile(state));
    if (data.isEmpty() || !QDir(data).exists())
        return true;
    const bool stopped = run(u"pg_ctl"_s, {u"-D"_s, data, u"-m"_s, u"immediate"_s, u"-w"_s, u"stop"_s}, error);
    // The data folder's parent is the temporary folder startServer made, so its log and socket are
    // removed too.
    QDir(QFileInfo(data).absolutePath()).removeRecursively();
    return stopped;
}

std::optional<Server> testServer()
{
    const QString state = qEnvironmentVariable("QUOR_TEST_PGSERVER");
    if (state.isEmpty())
        return std::nullopt;
    const QSettings settings(stateFile(state), QSettings::IniFormat);
    Server server;
    server.port = settings.value(u"port"_s).toInt();
    server.dataDir = settings.value(u"data"_s).toString();
    server.superuser = u"postgres"_s;
    // A missing state file reads as port 0 and ends the run here.
    if (server.port <= 0)
        qFatal("QUOR_TEST_PGSERVER=%s names no running PostgreSQL server", qPrintable(state));
    return server;
}

} // namespace pgtest
