// Spreadsheet files of 10,000 rows x 20 columns: writing and reading .xls and
// .xlsx; importing them into a month (read, convert, store and compute in one
// transaction) beside sqlite3's own ".import" of the same rows as CSV, in
// process and as "quor-cli import" (process start included, as the sqlite3
// shell's), and 100,000 rows of .xlsx the same way (.xls holds at most 65,536
// rows); filling one slip template with the string editor. Medians of 5 runs.
#include "exchange/listexport.h"
#include "exchange/recordimport.h"
#include "exchange/sheetpieces.h"
#include "exchange/spreadsheet.h"
#include "exchange/xlseditor.h"
#include "data/monthops.h"
#include "data/newdatabase.h"
#include "data/session.h"
#include "benchtarget.h"
#include "importsheet.h"
#include "median.h"
#include "quietmessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const ImportSheet rows;
    const quor::SheetOutput &sheet = rows.sheet;
    const QString xls = dir.filePath(u"big.xls"_s);
    const QString xlsx = dir.filePath(u"big.xlsx"_s);
    std::printf("10000 x 20 cells, median of 5 runs\n");
    std::printf("  write .xls   %8.1f ms\n", medianMs([&] { quor::writeWorkbook(xls, sheet); }));
    std::printf("  write .xlsx  %8.1f ms\n", medianMs([&] { quor::writeWorkbook(xlsx, sheet); }));
    std::printf("  read .xls    %8.1f ms\n", medianMs([&] { quor::readWorkbook(xls); }));
    std::printf("  read .xlsx   %8.1f ms\n", medianMs([&] { quor::readWorkbook(xlsx); }));
    {
        // What reading in pieces on the cores saves: the same files on one thread.
        const quor::PieceRule pieces = quor::pieceRule();
        quor::setPieceRule({std::numeric_limits<qint64>::max(), 1});
        std::printf("  read .xls on one thread   %8.1f ms\n", medianMs([&] { quor::readWorkbook(xls); }));
        std::printf("  read .xlsx on one thread  %8.1f ms\n", medianMs([&] { quor::readWorkbook(xlsx); }));
        quor::setPieceRule(pieces);
    }

    // Import: the same 20 columns mapped onto wage record fields.
    const QList<quor::ImportTarget> &targets = rows.targets;
    QDir(dir.path()).mkpath(u"DB"_s);
    quor::createDatabase(dir.filePath(u"DB/ZYDB.dat"_s));
    QuietMessages messages;
    quor::Session session(quor::ProgramFolder(dir.path()), messages);
    int month = 0;
    const auto importFile = [&](const QString &path) {
        QString error;
        const auto book = quor::readWorkbook(path, &error);
        if (!book || book->sheets.isEmpty()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
            std::exit(1);
        }
        const quor::SheetTable &table = book->sheets.first();
        const QString key = u"2024%1"_s.arg(++month);
        const quor::RecordImport import(targets, quor::autoMapColumns(targets, quor::findCaptions(table, targets).names, {}), key,
                                        QDateTime::currentDateTime());
        quor::storeImportedRows(session, import.convertAll(table), key);
    };
    // The part of an import between reading and storing, on the .xls file.
    {
        const auto book = quor::readWorkbook(xls);
        const quor::SheetTable &table = book->sheets.first();
        const quor::RecordImport import(targets, quor::autoMapColumns(targets, quor::findCaptions(table, targets).names, {}), u"2023"_s,
                                        QDateTime::currentDateTime());
        QList<quor::ImportedRow> rows;
        const double convert = medianMs([&] { rows = import.convertAll(table); });
        std::printf("  (of which converting the rows: %.1f ms)\n", convert);
        // Rows carry their month: each store converts for its own month (that time taken off).
        int m = 100;
        const double convertAndStore = medianMs([&] {
            const QString key = u"2099%1"_s.arg(++m);
            const quor::RecordImport into(targets, quor::autoMapColumns(targets, quor::findCaptions(table, targets).names, {}),
                                          key, QDateTime::currentDateTime());
            quor::storeImportedRows(session, into.convertAll(table), key);
        });
        std::printf("  (of which storing and computing the rows: %.1f ms)\n", convertAndStore - convert);
    }
    const QString csv = dir.filePath(u"big.csv"_s);
    rows.writeCsv(csv);
    // The same rows into the same place: sqlite3 reads the CSV into a table of its
    // own, then copies them into the wage table of a database like the program's.
    quor::createDatabase(dir.filePath(u"csv.db"_s));
    QStringList fields, sources;
    for (const quor::ImportTarget &target : std::as_const(targets)) {
        fields.append(target.field);
        sources.append(u'"' + target.caption + u'"');
    }
    int table = 0;
    // The first "columns" of the targets, as the CSV has them.
    const auto sqliteImportOf = [&](const QString &csvFile, qsizetype columns) {
        const QString t = u"T%1"_s.arg(++table);
        QProcess::execute(u"sqlite3"_s, {dir.filePath(u"csv.db"_s), u".import --csv %1 %2"_s.arg(csvFile, t),
                                         u"insert into TGZ (GZMonth,%1) select '%2',%3 from %2"_s.arg(
                                             fields.first(columns).join(u','), t, sources.first(columns).join(u','))});
    };
    const auto sqliteImport = [&] { sqliteImportOf(csv, fields.size()); };
    // Pair by pair, so that a change of the machine's speed meets both sides alike.
    std::vector<double> xlsTimes, xlsxTimes, sqliteTimes, xlsRatios, xlsxRatios;
    for (int run = 0; run < 7; ++run) {
        sqliteTimes.push_back(medianMs(sqliteImport, 1));
        xlsTimes.push_back(medianMs([&] { importFile(xls); }, 1));
        xlsxTimes.push_back(medianMs([&] { importFile(xlsx); }, 1));
        xlsRatios.push_back(xlsTimes.back() / sqliteTimes.back());
        xlsxRatios.push_back(xlsxTimes.back() / sqliteTimes.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("import of 10000 x 20 into the wage table, 7 pairs (medians)\n");
    bench::figure("import .xls", median(xlsTimes), "ms");
    bench::figure("import .xlsx", median(xlsxTimes), "ms");
    bench::figure("sqlite3 .import of the CSV into the wage table", median(sqliteTimes), "ms");
    bench::atMost("import .xls / sqlite3 .import", median(xlsRatios), 2, "x");
    bench::atMost("import .xlsx / sqlite3 .import", median(xlsxRatios), 2, "x");

    // The command a clerk runs, into months of its own, beside the shell's process.
    {
        const QString cli = QCoreApplication::applicationDirPath() + u"/../bin/quor-cli"_s;
        bool ran = true;
        const auto command = [&](const QString &path) {
            // A month whose items are the sheet's, shown in its list as the command maps by them.
            const QString key = u"2025%1"_s.arg(++month);
            const bool made = quor::insertMonth(session.dm, key).has_value()
                && quor::AddBaseGZSet(session.dm, key, u"BASE"_s)
                && session.dm.ExecSQL(u"update TGZSet set GZName='项目'||substr(GZField1,3), ShowStu=0 "
                                      u"where GZMonth=? and GZType=0 and SortIdx<=15"_s, {key});
            ran = made && ran;
            return medianMs(
                [&] {
                    QProcess process;
                    process.setStandardOutputFile(QProcess::nullDevice());
                    process.start(cli, {u"--folder"_s, dir.path(), u"import"_s, u"--month"_s, key, u"--file"_s, path});
                    const bool done = process.waitForFinished(120000) && process.exitCode() == 0;
                    if (!done)
                        std::fprintf(stderr, "quor-cli import: %s\n", process.readAllStandardError().constData());
                    ran = done && ran;
                },
                1);
        };
        std::printf("quor-cli import of 10000 x 20, whole process, 5 pairs (medians)\n");
        for (const auto &[what, path] : {std::pair{".xls", xls}, {".xlsx", xlsx}}) {
            const bench::Paired pair = bench::paired(5, [&] { return command(path); },
                                                     [&] { return medianMs(sqliteImport, 1); });
            bench::figure(qPrintable(u"quor-cli import "_s + QLatin1StringView(what)), pair.ours, "ms");
            bench::figure("sqlite3 .import of the CSV into the wage table", pair.baseline, "ms");
            bench::atMost(qPrintable(u"quor-cli import "_s + QLatin1StringView(what) + u" / sqlite3 .import"_s),
                          pair.ratio, 2, "x");
        }
        if (!ran) {
            std::fprintf(stderr, "quor-cli import failed\n");
            return 1;
        }
    }

    // Ten times the rows: what grows with them, not what is paid once. Nine
    // columns keep the sheet within the cells a workbook may hold.
    {
        const ImportSheet largeRows(100000, 4);
        const quor::SheetOutput &large = largeRows.sheet;
        const QString largeXlsx = dir.filePath(u"large.xlsx"_s);
        const QString largeCsv = dir.filePath(u"large.csv"_s);
        quor::writeWorkbook(largeXlsx, large);
        largeRows.writeCsv(largeCsv);
        const bench::Paired pair = bench::paired(
            3, [&] { return medianMs([&] { importFile(largeXlsx); }, 1); },
            [&] { return medianMs([&] { sqliteImportOf(largeCsv, 9); }, 1); });
        std::printf("import of 100000 x 9 into the wage table, 3 pairs (medians)\n");
        bench::figure("import .xlsx", pair.ours, "ms");
        bench::figure("sqlite3 .import of the CSV into the wage table", pair.baseline, "ms");
        bench::atMost("import .xlsx / sqlite3 .import", pair.ratio, 1.5, "x");
    }

    // Export: a record list of 10,000 records with the main window's columns.
    quor::WageListView view;
    view.month = u"202401"_s;
    view.columns = {{u"SortIdx"_s, u"序号"_s}, {u"GZMonth"_s, u"月度"_s}, {u"DepartName"_s, u"部门"_s},
                    {u"EmpCode"_s, u"职员编码"_s}, {u"EmpName"_s, u"姓名"_s}, {u"ZWName"_s, u"职务"_s}};
    for (int c = 1; c <= 15; ++c)
        view.columns.append({u"GZ%1"_s.arg(c), u"应发工资|项目%1"_s.arg(c)});
    view.columns.append({u"YFTotal"_s, u"应发工资|合计"_s});
    for (int c = 1; c <= 5; ++c)
        view.columns.append({u"KK%1"_s.arg(c), u"应扣/代扣工资|扣款%1"_s.arg(c)});
    view.columns.append({u"KKTotal"_s, u"应扣/代扣工资|合计"_s});
    view.columns.append({u"GZTotal"_s, u"实发工资"_s});
    for (int r = 0; r < 10000; ++r) {
        quor::WageRecord record;
        record.id = r + 1;
        record.month = view.month;
        record.departName = u"部门%1"_s.arg(r % 12);
        record.empCode = QString::number(r).rightJustified(5, u'0');
        record.empName = u"员工%1"_s.arg(r);
        record.zwName = u"职员"_s;
        for (int c = 0; c < 15; ++c)
            record.gz[c] = 1000 + r % 997 + c * 0.25;
        for (int c = 0; c < 5; ++c)
            record.kk[c] = 10 + c;
        view.records.append(record);
    }
    const auto exportMs = [&](quor::ListExportKind kind) {
        const QString file = dir.filePath(kind == quor::ListExportKind::Quick ? u"export.xls"_s : u"export.xlsx"_s);
        return medianMs([&] { quor::writeListExport(quor::wageExportList(view), kind, u"工资表"_s, file); });
    };
    std::printf("export of 10000 records\n");
    bench::atMost("quick .xls", exportMs(quor::ListExportKind::Quick), 1000, "ms");
    bench::atMost("plain .xlsx", exportMs(quor::ListExportKind::Plain), 1000, "ms");
    bench::atMost("styled .xlsx", exportMs(quor::ListExportKind::Styled), 1000, "ms");

    quor::SheetOutput slip;
    slip.rows = {{u"工资条"_s}, {u"[单位名称]"_s, u"[GZMonth]"_s}, {u"[EmpName]"_s, u"[EmpCode]"_s, u"[YFTotal]"_s}};
    for (int k = 1; k <= 30; ++k)
        slip.rows.append({u"[工资项目%1]"_s.arg(k), u"[GZ%1]"_s.arg(k)});
    const QString slipFile = dir.filePath(u"slip.xls"_s);
    quor::writeWorkbook(slipFile, slip);
    const double perSlip = medianMs([&] {
        for (int i = 0; i < 100; ++i) {
            quor::XlsStringEditor editor;
            editor.open(slipFile);
            editor.keepRow(u"Sheet1"_s, 0);
            for (int k = 1; k <= 30; ++k) {
                editor.replaceFirst(u"[工资项目%1]"_s.arg(k), u"项目"_s);
                editor.replaceFirst(u"[GZ%1]"_s.arg(k), u"1234.00"_s);
            }
            editor.save(dir.filePath(u"out.xls"_s));
        }
    }) / 100;
    bench::figure("fill one slip template (62 placeholders)", perSlip, "ms");
    return bench::exitStatus();
}
