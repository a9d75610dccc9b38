// The program on a PostgreSQL server over the loopback, side by side with its
// database file: loading a month of 10,000 records into the record list, and
// importing 10,000 rows beside psql's own "\copy" of the same rows as CSV into
// the wage table. The server is started for the run (as the tests start theirs).
#include "data/recordlistmodel.h"
#include "exchange/recordimport.h"
#include "exchange/spreadsheet.h"

#include "benchtarget.h"
#include "importsheet.h"
#include "demoprogram.h"
#include "median.h"
#include "support/pgserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// A fresh model on each call keeps earlier loads from carrying state into the timing. The timing
// covers one run.
double loadMonth(quor::Session &session, const QString &month)
{
    return medianMs(1, [&] {
        quor::RecordListModel model;
        model.setShowDecimals(true);
        model.ReadyGrid(session.dm, month, session.state.printDays);
        model.load(session.dm, month, {});
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir state;
    QString error;
    // Without a server nothing else can run, so the benchmark exits with 1 before any cleanup.
    if (!pgtest::startServer(state.path(), &error)) {
        std::fprintf(stderr, "bench_server: no PostgreSQL server: %s\n", qPrintable(error));
        return 1;
    }
    // The port is read from the `server.ini` the server start left in the state folder. It is 0 if
    // the key is missing.
    const int port = QSettings(state.filePath(u"server.ini"_s), QSettings::IniFormat).value(u"port"_s).toInt();
    bool ranWell = false;
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(u"QPSQL"_s, u"admin"_s);
        admin.setHostName(u"127.0.0.1"_s);
        admin.setPort(port);
        admin.setUserName(u"postgres"_s);
        admin.setDatabaseName(u"postgres"_s);
        // Short-circuit: `created` is false if either opening or creating fails, and then the
        // programs are not used.
        const bool created = admin.open()
                             && QSqlQuery(admin).exec(u"CREATE DATABASE quor_bench TEMPLATE template0 "
                                                      "ENCODING 'UTF8' LOCALE 'C.UTF-8'"_s);
        admin.close();
        const QString url = u"postgresql://postgres@127.0.0.1:%1/quor_bench"_s.arg(port);
        const QString month = u"202612"_s;
        // Both programs hold the same month and count. Only the second is given the server URL.
        DemoProgram file(month, 10000);
        DemoProgram server(month, 10000, url);
        if (created && file.session && server.session) {
            ranWell = true;
            std::printf("bench_server: a month of 10000 records on PostgreSQL over the loopback and on the file\n");
            // `ours` is the server and `baseline` is the file, so the ratio is server time over
            // file time.
            const bench::Paired load = bench::paired(
                7, [&] { return loadMonth(*server.session, month); }, [&] { return loadMonth(*file.session, month); });
            bench::figure("load the month into the list, server", load.ours, "ms");
            bench::figure("load the month into the list, file", load.baseline, "ms");
            bench::atMost("load on the server / on the file", load.ratio, 2, "x");

            // 10,000 rows of 20 columns, as a workbook to import and as CSV for psql.
            QTemporaryDir dir;
            const ImportSheet rows;
            const QList<quor::ImportTarget> &targets = rows.targets;
            const QString xls = dir.filePath(u"big.xls"_s);
            // The same rows are written once as a workbook and once as CSV, so both importers read
            // identical data.
            quor::writeWorkbook(xls, rows.sheet);
            QFile csv(dir.filePath(u"big.csv"_s));
            rows.writeCsv(csv.fileName());
            QStringList fields;
            for (const quor::ImportTarget &target : std::as_const(targets))
                fields.append(target.field);

            int imported = 0;
            const auto importXls = [&] {
                return medianMs(1, [&] {
                    const auto book = quor::readWorkbook(xls);
                    const quor::SheetTable &table = book->sheets.first();
                    // Each run imports into a new month: 203001, 203002 and so on. `imported`
                    // counts the runs.
                    const QString key = u"2030%1"_s.arg(++imported, 2, 10, QChar(u'0'));
                    const quor::RecordImport import(
                        targets, quor::autoMapColumns(targets, quor::findCaptions(table, targets).names, {}), key,
                        QDateTime::currentDateTime());
                    const quor::ImportOutcome outcome =
                        quor::storeImportedRows(*server.session, import.convertAll(table), key);
                    // Any run that fails to store, or stores other than 10,000 rows, marks the
                    // whole benchmark failed.
                    if (!outcome.stored || outcome.imported != 10000)
                        ranWell = false;
                });
            };
            const auto psqlCopy = [&] {
                return medianMs(1, [&] {
                    // The column list comes from the same targets the import maps. The CSV's
                    // header row is skipped by the `header` option.
                    const int status = QProcess::execute(
                        u"psql"_s, {u"-q"_s, u"-h"_s, u"127.0.0.1"_s, u"-p"_s, QString::number(port), u"-U"_s,
                                    u"postgres"_s, u"-d"_s, u"quor_bench"_s, u"-c"_s,
                                    u"\\copy TGZ (%1) from '%2' with (format csv, header)"_s.arg(fields.join(u','),
                                                                                                csv.fileName())});
                    // A nonzero exit status from psql counts as failure.
                    if (status != 0)
                        ranWell = false;
                });
            };
            const bench::Paired import = bench::paired(5, importXls, psqlCopy);
            std::printf("import of 10000 x 20 into the wage table of the server, 5 pairs (medians)\n");
            bench::figure("import .xls (read, convert, store, compute)", import.ours, "ms");
            bench::figure("psql \\copy of the CSV into the wage table", import.baseline, "ms");
            bench::atMost("import .xls / psql \\copy", import.ratio, 2, "x");
        } else {
            std::fprintf(stderr, "bench_server: the programs could not be made\n");
        }
    }
    // By now every handle on the "admin" connection has gone out of scope.
    QSqlDatabase::removeDatabase(u"admin"_s);
    // The server is stopped whether or not the runs succeeded.
    pgtest::stopServer(state.path(), &error);
    return bench::exitStatus(ranWell);
}
