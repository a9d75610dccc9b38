// Start-up of the main window on a month of 100,000 records, offscreen: the
// time to the first paint of the window and to the list painted filled,
// beside loading the same month into a record list on its own.
#include "app/ui/frmmaingzt.h"
#include "data/recordlistmodel.h"

#include "benchtarget.h"
#include "demoprogram.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Notes the first paint of the window and the first paint of the list with rows.
class PaintWatch final : public QObject
{
public:
    // The clock starts before the window is built, so both paint times include constructing it;
    // readings are milliseconds from nsecsElapsed divided by 1e6.
    QElapsedTimer clock;
    // -1 means not seen yet; the first Paint event of any object reaching the application's filter
    // sets it.
    double firstPaint = -1;
    double filledPaint = -1;
    QTableView *list = nullptr;
    QEventLoop *loop = nullptr;

protected:
    // Installed on the application, the filter sees paint events for every widget; returning false
    // lets each paint go ahead untouched.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const double now = double(clock.nsecsElapsed()) / 1e6;
            if (firstPaint < 0)
                firstPaint = now;
            // Only a paint of the list's viewport counts, and only once its model reports rows;
            // the first such paint ends the loop startUp waits in.
            if (list && watched == list->viewport() && filledPaint < 0 && list->model()->rowCount() > 0) {
                filledPaint = now;
                loop->quit();
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument, if given, sets the record count; text that is not a number gives 0 from
    // toInt.
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int runs = 5;

    const QString month = u"202612"_s;
    DemoProgram program(month, records);
    // A null session means the folder, database or month could not be made.
    if (!program.session)
        return 1;
    quor::Session &session = *program.session;
    QuietMessages &messages = program.messages;
    QTemporaryDir &dir = program.dir;
    // Not a first run: no help page; a backup folder set: no prompt for one.
    QFile marker(dir.filePath(u"NotFirst.txt"_s));
    QFile backupFolder(dir.filePath(u"AutoBakPath.txt"_s));
    // Creates the Bak folder, leaves the marker empty and writes the Bak/ path into the backup
    // file as UTF-8; any failure ends the run before anything is timed.
    if (!QDir(dir.path()).mkpath(u"Bak"_s) || !marker.open(QIODevice::WriteOnly)
        || !backupFolder.open(QIODevice::WriteOnly)
        || backupFolder.write(dir.filePath(u"Bak/"_s).toUtf8()) < 0)
        return 1;
    marker.close();
    backupFolder.close();
    std::printf("bench_startup: main window on a month of %d records, offscreen, %d pairs (medians)\n", records, runs);

    // Stays true only while every run reached a filled paint showing exactly `records` rows.
    bool filled = true;
    const auto startUp = [&](double *paint) {
        PaintWatch watch;
        QEventLoop loop;
        watch.loop = &loop;
        watch.clock.start();
        quor::TfrmMainGZT window(session);
        watch.list = window.findChild<QTableView *>(u"DBGridEh2"_s);
        app.installEventFilter(&watch);
        window.resize(1280, 800);
        window.show();
        // A 60-second cap: if the list never paints filled, the loop still ends, filledPaint stays
        // -1 and `filled` turns false.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // If the filled paint already came during show(), there is nothing to wait for.
        if (watch.filledPaint < 0)
            loop.exec();
        app.removeEventFilter(&watch);
        filled = filled && watch.filledPaint > 0 && watch.list->model()->rowCount() == records;
        *paint = watch.firstPaint;
        return watch.filledPaint;
    };
    // The baseline: the same month read into a RecordListModel with no window, timed from before
    // the model is made.
    const auto loadMonth = [&] {
        QElapsedTimer timer;
        timer.start();
        quor::RecordListModel model;
        model.ReadyGrid(session.dm, month, session.state.printDays);
        model.load(session.dm, month, {});
        return double(timer.nsecsElapsed()) / 1e6;
    };

    std::vector<double> paints;
    // Each pair runs loadMonth first, then a start-up; the first-paint times are collected on the
    // side for their own median.
    const bench::Paired list = bench::paired(runs, [&] {
        double paint = 0;
        const double ms = startUp(&paint);
        paints.push_back(paint);
        return ms;
    }, loadMonth);
    std::sort(paints.begin(), paints.end());
    // The middle of the sorted times: with 5 runs, index 2.
    const double firstPaint = paints[paints.size() / 2];

    bench::atMost("start-up to the painted window", firstPaint, 300, "ms");
    bench::figure("start-up to the list painted filled", list.ours, "ms");
    bench::figure("loading the month into a record list alone", list.baseline, "ms");
    bench::atMost("start-up to the filled list / loading the month", list.ratio, 1.3, "x");
    // A message counted during the runs also makes the exit status non-zero.
    return bench::exitStatus(filled && messages.shown == 0);
}
