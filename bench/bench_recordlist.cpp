// The record list and the record editor on a month of 10,000 records: loading
// the list (query, model, footer sums), one title-click sort, the recalculation
// of all totals written in one transaction, and opening the record editor.
#include "data/listtotals.h"
#include "data/recordlistmodel.h"
#include "calc/ui/frmgzdetailedit.h"

#include "benchtarget.h"
#include "demoprogram.h"
#include "median.h"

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

void report(const char *what, double ms, double limit)
{
    bench::atMost(what, ms, limit, "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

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
    const double load = medianMs(7, [&] {
        model.ReadyGrid(session.dm, month, session.state.printDays);
        model.load(session.dm, month, {});
        for (int c = 0; c < quor::RecordListModel::ColumnCount; ++c)
            columns += model.footerText(c).size();
    });
    report("load the month into the list (with footer sums)", load, 300);

    bool ascending = false;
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
    const double recalc = medianMs(5, [&] {
        QList<quor::WageRecord> records = model.records();
        quor::recalcListTotals(session.dm, *items, records);
    });
    report("recalcListTotals of all records, one transaction", recalc, 1000);

    const int id = model.record(model.rowCount() / 2).id;
    const double editor = medianMs(9, [&] {
        quor::TfrmGZDetailEdit dialog(session);
        dialog.ReadyData(id, month);
    });
    report("open the record editor (create and load)", editor, 100);
    return bench::exitStatus(columns > 0);
}
