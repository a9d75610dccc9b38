// The peak memory of "quor-cli export" writing a month of 100,000 records as a
// plain .xlsx, measured on the child process as /usr/bin/time -v does.

#include "benchtarget.h"
#include "demoprogram.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

using namespace Qt::Literals::StringLiterals;

// Declared here so `posix_spawn` can hand the child this process's own environment.
extern char **environ;

namespace {

// Result of one child run. `ok` stays false when the spawn fails, the wait fails, or the child
// exits nonzero or by a signal. `peakMb` and `ms` stay 0 when the spawn or the wait fails.
struct ChildRun
{
    bool ok = false;
    double peakMb = 0;
    double ms = 0;
};

// Runs a program and waits for it, with its peak resident memory.
ChildRun runMeasured(const QStringList &command)
{
    // The byte arrays own the argument text and `argv` only points into them, so `bytes` must
    // outlive the `posix_spawn` call.
    QList<QByteArray> bytes;
    for (const QString &part : command)
        bytes.append(part.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &part : bytes)
        argv.push_back(part.data());
    // `posix_spawn` needs a null pointer to end the argument list. `argv[0]` is used as the path
    // as given, with no PATH search.
    argv.push_back(nullptr);
    ChildRun run;
    QElapsedTimer timer;
    timer.start();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null so its printing does not mix with the
    // benchmark's report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    // `wait4` both reaps the child and fills `usage` with that child's own resource use. Any other
    // return value leaves `run` unmarked as failed.
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.ms = double(timer.nsecsElapsed()) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // For example, a `ru_maxrss` of 153600 KB gives 150.0 MB.
    run.peakMb = double(usage.ru_maxrss) / 1024; // kilobytes on Linux
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // A count argument that is not a number parses as 0.
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const QString month = u"202612"_s;
    DemoProgram program(month, records);
    if (!program.session)
        return 1;
    // The session's database is closed before the command opens the same files.
    program.session.reset(); // the command opens the database itself
    const QTemporaryDir &dir = program.dir;
    std::printf("bench_exportmemory: quor-cli export of a month of %d records\n", records);
    const QString cli = QCoreApplication::applicationDirPath() + u"/../bin/quor-cli"_s;
    bool ran = true;
    // A limit of 0 marks a run that is only reported and never checked against a bound.
    for (const auto &[what, file, styled, limit] :
         {std::tuple{"plain .xlsx: peak memory", u"plain.xlsx"_s, false, 150.0},
          std::tuple{"styled .xlsx: peak memory", u"styled.xlsx"_s, true, 0.0}}) {
        QStringList command{cli, u"--folder"_s, dir.path(), u"export"_s, u"--month"_s, month, u"--out"_s,
                            dir.filePath(file), u"--allow-stale"_s};
        if (styled)
            command.append(u"--styled"_s);
        const ChildRun run = runMeasured(command);
        // Once any run fails, `ran` stays false.
        ran = ran && run.ok;
        if (limit > 0)
            bench::atMost(what, run.peakMb, limit, "MB");
        else
            bench::figure(what, run.peakMb, "MB"); // kept whole for its merges and borders
        bench::figure("  time", run.ms, "ms");
        bench::figure("  file size", double(QFileInfo(dir.filePath(file)).size()) / (1024 * 1024), "MB");
    }
    return bench::exitStatus(ran);
}
