// The record list and the record editor on a month of 10,000 records: loading
// the list (query, model, footer sums), one title-click sort, the recalculation
// of all totals written in one transaction, and opening the record editor;
// loading the list at 10,000 and 100,000 records beside the sqlite3 shell.
#include "data/listtotals.h"
#include "data/recordlistmodel.h"
#include "data/wagerecord.h"
#include "cli/demodata.h"
#include "calc/ui/frmgzdetailedit.h"

#include "benchtarget.h"
#include "demoprogram.h"
#include "median.h"
#include "sqliteshell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every timing in this file is checked against a bound in milliseconds.
void report(const char *what, double ms, double limit)
{
    bench::atMost(what, ms, limit, "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    // This must be set before the `QApplication` exists, so the editor dialog needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    // The timer spans the creation of the demo program and its records.
    QElapsedTimer generation;
    generation.start();
    const QString month = u"202612"_s;
    DemoProgram program(month, records);
    if (!program.session)
        return 1;
    quor::Session &session = *program.session;
    std::printf("bench_recordlist: one month of %d records (generated in %.1f s), %s, %d cores\n", records,
                double(generation.elapsed()) / 1000, qPrintable(QSysInfo::prettyProductName()),
                QThread::idealThreadCount());

    quor::RecordListModel model;
    model.setShowDecimals(true);
    int columns = 0;
    // `columns` adds up footer text lengths over all 7 runs. A sum above 0 shows footers were
    // produced and feeds `loaded` below.
    const double load = medianMs(7, [&] {
        model.ReadyGrid(session.dm, month, session.state.printDays);
        model.load(session.dm, month, {});
        for (int c = 0; c < quor::RecordListModel::ColumnCount; ++c)
            columns += model.footerText(c).size();
    });
    report("load the month into the list (with footer sums)", load, 300);

    bool ascending = false;
    // The direction flips on each run, so no timed sort meets a list already in its order.
    const double sortText = medianMs(7, [&] {
        ascending = !ascending;
        model.sortBy(quor::RecordListModel::ColEmpName, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    report("title-click sort by name (pinyin)", sortText, 100);
    const double sortAmount = medianMs(7, [&] {
        ascending = !ascending;
        model.sortBy(quor::RecordListModel::ColGZTotal, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    });
    report("title-click sort by net pay", sortAmount, 100);

    const std::optional<quor::ItemSet> items = quor::loadItemSet(session.dm, month);
    // Each run works on a fresh copy of the model's records, while the totals are written to the
    // database.
    const double recalc = medianMs(5, [&] {
        QList<quor::WageRecord> records = model.records();
        quor::recalcListTotals(session.dm, *items, records);
    });
    report("recalcListTotals of all records, one transaction", recalc, 1000);

    // The record in the middle row is the one the editor opens.
    const int id = model.record(model.rowCount() / 2).id;
    const double editor = medianMs(9, [&] {
        // Construction and destruction of the dialog both fall inside the timing.
        quor::TfrmGZDetailEdit dialog(session);
        dialog.ReadyData(id, month);
    });
    report("open the record editor (create and load)", editor, 100);

    // Loading the list beside the sqlite3 shell selecting the same rows (the
    // statement's own time), at this month's size and at 100,000 records.
    const QString shell = bench::sqliteShell();
    // Without the shell the comparison cannot run, so the benchmark reports failure.
    if (shell.isEmpty()) {
        std::printf("  sqlite3 not found: no comparison\n");
        return bench::exitStatus(false);
    }
    const QString database = program.dir.filePath(u"DB/ZYDB.dat"_s);
    bool loaded = columns > 0;
    // The first entry reuses the generated month. The second adds month 202611 with 100,000
    // records to the same database.
    const std::pair<QString, int> sizes[] = {{month, records}, {u"202611"_s, 100000}};
    for (const auto &[key, count] : sizes) {
        QString error;
        // A new demo month is added only for keys other than the month `DemoProgram` already made.
        if (key != month && !quor::addDemoMonth(session, {key, count, 7}, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QVariantList params;
        // The parameters are written into the text, so the shell runs the same statement the list
        // loads.
        const QString sql = bench::literalSql(quor::wageRecordsSql(key, {}, params), params);
        quor::RecordListModel list;
        // Fewer pairs are run at the larger size: 3 above 10,000 records, else 5.
        const bench::Paired pair = bench::paired(
            count > 10000 ? 3 : 5,
            [&] {
                return medianMs(1, [&] {
                    list.ReadyGrid(session.dm, key, session.state.printDays);
                    list.load(session.dm, key, {});
                });
            },
            [&] { return bench::runShell(shell, database, sql).statement; });
        // `loaded` also requires every month's list to hold exactly its number of rows.
        loaded = loaded && list.rowCount() == count;
        std::printf("  %d records\n", count);
        bench::figure("    load the month into the list", pair.ours, "ms");
        bench::figure("    sqlite3 shell, same rows (.timer real)", pair.baseline, "ms");
        bench::atMost("    ratio to the shell", pair.ratio, 1.3, "x");
    }
    return bench::exitStatus(loaded);
}
