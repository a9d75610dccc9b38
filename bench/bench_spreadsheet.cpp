// Spreadsheet files of 10,000 rows x 20 columns: writing and reading .xls and
// .xlsx; importing them into a month (read, convert, store in one transaction)
// beside sqlite3's own ".import" of the same rows as CSV; filling one slip
// template with the string editor. Medians of 5 runs.
#include "exchange/recordimport.h"
#include "exchange/spreadsheet.h"
#include "exchange/xlseditor.h"
#include "data/newdatabase.h"
#include "data/session.h"
#include "median.h"
#include "quietmessages.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace Qt::Literals::StringLiterals;

int main()
{
    QTemporaryDir dir;
    quor::SheetOutput sheet;
    QVariantList captions{u"部门"_s, u"职员编码"_s, u"姓名"_s, u"职务"_s, u"出勤天数"_s};
    for (int c = 1; c <= 15; ++c)
        captions.append(u"应发工资|项目%1"_s.arg(c));
    sheet.rows.append(captions);
    for (int r = 0; r < 10000; ++r) {
        QVariantList row{u"部门%1"_s.arg(r % 12), QString::number(r).rightJustified(5, u'0'), u"员工%1"_s.arg(r), u"职员"_s, 22};
        for (int c = 1; c <= 15; ++c)
            row.append(1000 + r % 997 + c * 0.25);
        sheet.rows.append(row);
    }
    const QString xls = dir.filePath(u"big.xls"_s);
    const QString xlsx = dir.filePath(u"big.xlsx"_s);
    std::printf("10000 x 20 cells, median of 5 runs\n");
    std::printf("  write .xls   %8.1f ms\n", medianMs([&] { quor::writeWorkbook(xls, sheet); }));
    std::printf("  write .xlsx  %8.1f ms\n", medianMs([&] { quor::writeWorkbook(xlsx, sheet); }));
    std::printf("  read .xls    %8.1f ms\n", medianMs([&] { quor::readWorkbook(xls); }));
    std::printf("  read .xlsx   %8.1f ms\n", medianMs([&] { quor::readWorkbook(xlsx); }));

    // Import: the same 20 columns mapped onto wage record fields.
    QList<quor::ImportTarget> targets{{u"部门"_s, u"DepartName"_s}, {u"职员编码"_s, u"EmpCode"_s},
                                      {u"姓名"_s, u"EmpName"_s},   {u"职务"_s, u"ZWName"_s},
                                      {u"出勤天数"_s, u"WorkDays"_s}};
    for (int c = 1; c <= 15; ++c)
        targets.append({u"应发工资|项目%1"_s.arg(c), u"GZ%1"_s.arg(c)});
    QDir(dir.path()).mkpath(u"DB"_s);
    quor::createDatabase(dir.filePath(u"DB/ZYDB.dat"_s));
    QuietMessages messages;
    quor::Session session(quor::ProgramFolder(dir.path()), messages);
    int month = 0;
    const auto importFile = [&](const QString &path) {
        const auto book = quor::readWorkbook(path);
        const quor::SheetTable &table = book->sheets.first();
        const QString key = u"2024%1"_s.arg(++month);
        const quor::RecordImport import(targets, quor::autoMapColumns(targets, table.columnNames(), {}), key,
                                        QDateTime::currentDateTime());
        quor::storeImportedRows(session.dm, import.convertAll(table), key);
    };
    const double importXls = medianMs([&] { importFile(xls); });
    const double importXlsx = medianMs([&] { importFile(xlsx); });
    QFile csv(dir.filePath(u"big.csv"_s));
    csv.open(QIODevice::WriteOnly);
    for (const QVariantList &row : std::as_const(sheet.rows)) {
        QStringList cells;
        for (const QVariant &v : row)
            cells.append(v.toString());
        csv.write(cells.join(u',').toUtf8() + '\n');
    }
    csv.close();
    int table = 0;
    const double sqliteImport = medianMs([&] {
        QProcess::execute(u"sqlite3"_s, {dir.filePath(u"csv.db"_s),
                                         u".import --csv %1 T%2"_s.arg(csv.fileName()).arg(++table)});
    });
    std::printf("  import .xls   %8.1f ms  (%.1fx sqlite3 .import)\n", importXls, importXls / sqliteImport);
    std::printf("  import .xlsx  %8.1f ms  (%.1fx sqlite3 .import)\n", importXlsx, importXlsx / sqliteImport);
    std::printf("  sqlite3 .import of the CSV  %8.1f ms\n", sqliteImport);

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
    std::printf("  fill one slip template (62 placeholders)  %6.2f ms\n", perSlip);
    return 0;
}
