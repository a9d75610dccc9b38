// The statistics window over 24 months of 2,000 employees, offscreen: ticking
// every month counts the shown page, the others when first shown; the grouped
// pages are timed beside the sqlite3 command-line shell running the same query,
// in process and as "quor-cli stats".
#include "data/datamodule.h"
#include "data/newdatabase.h"
#include "data/session.h"
#include "data/structupdate.h"
#include "stats/statistics.h"
#include "stats/ui/frmgztj.h"

#include "benchtarget.h"
#include "median.h"
#include "sqliteshell.h"
#include "quietmessages.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// All months go in one transaction, and a failed insert ends it with false. Keys are prepended, so
// the newest month comes first: with 24 months the list runs "202612", …, "202501".
bool fill(quor::TDM &dm, int months, int employees, QStringList &keys)
{
    const QStringList departments = {u"生产部"_s, u"财务部"_s, u"销售部"_s, u"行政部"_s, u"技术部"_s};
    return dm.inTransaction([&] {
        for (int m = 0; m < months; ++m) {
            // m = 13 gives year 2025 + 1 and month 13 % 12 + 1 = 2, so "202602".
            const QString month = u"%1%2"_s.arg(2025 + m / 12).arg(m % 12 + 1, 2, 10, QChar(u'0'));
            keys.prepend(month);
            if (!dm.ExecSQL(u"insert into TGZMonth (GZMonth) values (?)"_s, {month}))
                return false;
            for (int e = 0; e < employees; ++e) {
                // The base stays in 3000..7999; for e = 1, m = 0 it is 3037. The row then holds
                // base / 21 per day, YFTotal = base + 500 + 200, KKTotal = 300 + 100 and GZTotal =
                // base + 700 − 400.
                const double base = 3000 + (e * 37 + m * 11) % 5000;
                if (!dm.ExecSQL(u"insert into TGZ (GZMonth, DepartName, EmpCode, EmpName, WorkDays, HourCount, "
                                "OneDayMOney, GZ1, GZ2, GZ3, YFTotal, KK1, KK2, KKTotal, GZTotal) values "
                                "(?, ?, ?, ?, 21, 168, ?, ?, 500, 200, ?, 300, 100, 400, ?)"_s,
                                {month, departments.at(e % departments.size()), u"E%1"_s.arg(e, 5, 10, QChar(u'0')),
                                 u"职员%1"_s.arg(e), base / 21, base, base + 700, base + 300}))
                    return false;
            }
        }
        return true;
    }).ok;
}

double msOf(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int months = 24;
    // The first argument, if given, sets the employee count per month.
    const int employees = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int runs = 7;

    QTemporaryDir dir;
    const QString database = dir.filePath(u"DB/ZYDB.dat"_s);
    if (!quor::createDatabase(database))
        return 1;
    QuietMessages messages;
    quor::Session session(quor::ProgramFolder(dir.path()), messages);
    quor::StructUpdate(session.dm);
    QStringList keys;
    if (!fill(session.dm, months, employees, keys))
        return 1;
    std::printf("bench_stats: %d months x %d employees (%lld records), medians of %d runs\n", months, employees,
                qlonglong(months) * employees, runs);

    // The window as a user drives it: "全选" ticks every month and counts the
    // shown page 1; pages 2 and 3 are counted when first shown. Each is timed
    // until its list is painted.
    quor::TfrmGZTJ window(session);
    window.resize(1280, 800);
    window.show();
    auto *pages = window.findChild<QTabWidget *>(u"PageControl1"_s);
    auto *tickAll = window.findChild<QPushButton *>(u"Button4"_s);
    auto *tickNone = window.findChild<QPushButton *>(u"Button5"_s);
    // Without any of the three named controls the run ends with 1.
    if (!pages || !tickAll || !tickNone)
        return 1;
    // Posted events are flushed first so the page's layout is done; repaint then paints the
    // viewport at once, so the timed step includes the paint.
    const auto painted = [&](quor::StatsPage page) {
        QCoreApplication::sendPostedEvents(); // the shown page's layout
        window.view(page)->viewport()->repaint();
    };
    // Beside each time the processor time it took: on a busy machine the
    // time waits for the processor as well.
    std::array<std::vector<double>, 3> times, cpu;
    // Wall time from msOf and processor time from std::clock, both in ms, are taken around the
    // same work and stored under the page index 0..2.
    const auto step = [&](int page, const std::function<void()> &work) {
        const std::clock_t start = std::clock();
        times.at(page).push_back(msOf(work));
        cpu.at(page).push_back(double(std::clock() - start) * 1000 / CLOCKS_PER_SEC);
    };
    for (int i = 0; i < runs; ++i) {
        // Each run starts from page 1 with nothing ticked and painted, so ticking every month
        // always fills the list from empty.
        pages->setCurrentIndex(0);
        tickNone->click();
        painted(quor::StatsPage::Records);
        step(0, [&] {
            tickAll->click();
            painted(quor::StatsPage::Records);
        });
        step(1, [&] {
            pages->setCurrentIndex(1);
            painted(quor::StatsPage::Departments);
        });
        step(2, [&] {
            pages->setCurrentIndex(2);
            painted(quor::StatsPage::Employees);
        });
    }
    const char *const steps[] = {"tick every month: page 1 (the shown page) painted", "then show page 2, painted",
                                 "then show page 3, painted"};
    for (int page = 0; page < 3; ++page) {
        // Each page's median wall time has a 300 ms target; its processor time is printed with no
        // target.
        bench::atMost(steps[page], median(times.at(page)), 300, "ms");
        bench::figure("    processor time", median(cpu.at(page)), "ms");
    }
    const std::array<const quor::StatsListModel *, 3> lists = {window.model(quor::StatsPage::Records),
                                                               window.model(quor::StatsPage::Departments),
                                                               window.model(quor::StatsPage::Employees)};
    std::printf("    rows: page 1 %d, page 2 %d, page 3 %d\n", lists[0]->rowCount(), lists[1]->rowCount(),
                lists[2]->rowCount());
    // Page 1 must show one row per record (24 × 2000 = 48,000 by default) and page 3 one per
    // employee; page 2's count is not checked.
    const bool counted = lists[0]->rowCount() == months * employees && lists[2]->rowCount() == employees;

    const QString shell = bench::sqliteShell();
    // Without the shell there is nothing to compare against, and the exit status is a failure.
    if (shell.isEmpty()) {
        std::printf("  sqlite3 not found: no comparison\n");
        return bench::exitStatus(false);
    }
    // Each page's query and rows here and in the shell, and the command
    // "quor-cli stats --page N" beside the shell's whole process, pair by pair.
    const QString cli = QCoreApplication::applicationDirPath() + u"/../bin/quor-cli"_s;
    {
        // Page 1 has no target of its own beside the shell: its figure shows
        // what reading every record costs here.
        const QList<quor::StatsColumn> columns = lists[0]->columns();
        QVariantList params;
        // literalSql writes the bound parameters into the text, so the shell runs the same query
        // over the same months and columns.
        const QString sql = bench::literalSql(quor::statsSql(quor::StatsPage::Records, keys, {}, params, columns), params);
        // In each pair the shell runs first, then loadStatsRows; the shell's figure is its
        // statement time alone.
        const bench::Paired query = bench::paired(
            runs,
            [&] { return msOf([&] { quor::loadStatsRows(session.dm, quor::StatsPage::Records, keys, {}, columns); }); },
            [&] { return bench::runShell(shell, database, sql).statement; });
        std::printf("  page 1 (%s)\n", qPrintable(quor::statsPageCaption(quor::StatsPage::Records)));
        bench::figure("    query, rows and pinyin order here", query.ours, "ms");
        bench::figure("    sqlite3 shell, same query (.timer real)", query.baseline, "ms");
        bench::figure("    ratio", query.ratio, "x");
    }
    // Each page's limit is the target for both its query ratio and its process ratio.
    for (const auto &[page, limit] : {std::pair{quor::StatsPage::Departments, 2.0}, {quor::StatsPage::Employees, 1.5}}) {
        // The 1-based page number passed as "--page".
        const int number = int(page) + 1;
        const QList<quor::StatsColumn> columns = lists.at(int(page))->columns();
        QVariantList params;
        const QString sql = bench::literalSql(quor::statsSql(page, keys, {}, params, columns), params);
        const bench::Paired query = bench::paired(
            runs, [&] { return msOf([&] { quor::loadStatsRows(session.dm, page, keys, {}, columns); }); },
            [&] { return bench::runShell(shell, database, sql).statement; });
        const bench::Paired command = bench::paired(
            runs,
            [&] {
                return msOf([&] {
                    QProcess process;
                    // Output is discarded so rows are not piped back into this process.
                    process.setStandardOutputFile(QProcess::nullDevice());
                    // The months go as one comma-joined argument, newest first, as in keys.
                    process.start(cli, {u"--folder"_s, dir.path(), u"stats"_s, u"--months"_s, keys.join(u','),
                                        u"--page"_s, QString::number(number)});
                    // Up to 120 s; the measured time includes the process starting and exiting.
                    process.waitForFinished(120000);
                });
            },
            [&] { return bench::runShell(shell, database, sql).process; });
        std::printf("  page %d (%s)\n", number, qPrintable(quor::statsPageCaption(page)));
        bench::figure("    query and rows here", query.ours, "ms");
        bench::figure("    sqlite3 shell, same query (.timer real)", query.baseline, "ms");
        bench::atMost("    ratio to the shell's statement", query.ratio, limit, "x");
        bench::figure("    quor-cli stats --page, whole process", command.ours, "ms");
        bench::figure("    sqlite3 shell, same query, whole process", command.baseline, "ms");
        bench::atMost("    ratio of the processes", command.ratio, limit, "x");
    }
    // Fails when the row counts were wrong or any message was counted, besides missed targets.
    return bench::exitStatus(counted && messages.shown == 0);
}
