/*
 * Runs the command-line tool through runCli against a temporary folder and checks spreadsheet
 * export and import by exit status, stdout, stderr and SQL queries on the folder's database.
 * Before each test, init builds a fresh folder holding a demo month 202401 with five TGZ records,
 * so every test starts from five records and compares counts against that. The workbooks come from
 * fixtures, from exchangetest::writeClerkSheets, from quor::writeWorkbook or from a Python
 * openpyxl process, and are read back with quor::readWorkbook or exchangetest::readWith. The
 * expected exit statuses are 0 for success, 1 for refused input and 64 for bad arguments.
 */
#include "clirun.h"

#include "exchange/spreadsheet.h"
#include "exchangetest.h"

#include "support/builders.h"

#include <QJsonArray>
#include <QProcess>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// "quor-cli export" and "quor-cli import" on a demo month, with worksheets
// that LibreOffice wrote.
class TestCliExcel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void exportPlainAndStyled();
    void import_data();
    void import();
    void importRefuses_data();
    void importRefuses();
    void dryRunOfAStrayFarCell();
    void clerkWorkbook();
    void emptyFormulaCells();
    void refusesAMappingWithoutNames();
    void onDuplicate_data();
    void onDuplicate();
    void earlierTotalsLeaveDisabledItemsOut();
    void refusedRowsDropAlone_data();
    void refusedRowsDropAlone();

private:
    // Replaced in every init, so each test gets its own folder and database.
    std::unique_ptr<TestFolder> m_folder;
    // The folder's own path, made by asking for an empty file name; it is passed as the --folder
    // argument.
    QString folder() const { return m_folder->path(QString()); }
};

void TestCliExcel::init()
{
    m_folder = std::make_unique<TestFolder>();
    // Seeds month 202401 with five employees; the later checks for 5, 6, 7, 8 and 11 records count
    // from this.
    QCOMPARE(runCli({u"--folder"_s, folder(), u"demo"_s, u"--month"_s, u"202401"_s, u"--employees"_s, u"5"_s}).status,
             0);
}

void TestCliExcel::exportPlainAndStyled()
{
    const QString plain = m_folder->path(u"plain.xls"_s);
    Run run = runCli({u"--folder"_s, folder(), u"export"_s, u"--month"_s, u"202401"_s, u"--out"_s, plain});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const auto book = quor::readWorkbook(plain);
    QVERIFY(book);
    const quor::SheetTable &sheet = book->sheets.first();
    // One data row per demo employee.
    QCOMPARE(sheet.dataRowCount(), 5);
    // The header row joins a group caption and an item caption with '|'.
    QVERIFY(sheet.row(0).contains(u"应发工资|基本工资"_s)); // captions whole
    QVERIFY(!sheet.row(0).contains(u"ID"_s));             // hidden columns left out
    const qsizetype net = sheet.row(0).indexOf(u"实发工资"_s);
    // Row 1 is the first data row. Comparing it with the first record ordered by DepartName and
    // then EmpName checks that the plain export keeps that order.
    QCOMPARE(sheet.cell(1, net), sql(*m_folder, u"select GZTotal from TGZ order by DepartName, EmpName limit 1"_s));

    const QString styled = m_folder->path(u"styled.xlsx"_s);
    run = runCli({u"--folder"_s, folder(), u"export"_s, u"--month"_s, u"202401"_s, u"--out"_s, styled, u"--styled"_s});
    QCOMPARE(run.status, 0);
    const QJsonObject read = exchangetest::readWith(u"openpyxl"_s, styled);
    const QJsonObject first = read.value(u"sheets"_s).toArray().first().toObject();
    const QJsonArray rows = first.value(u"rows"_s).toArray();
    // Two header rows (groups, then captions) plus the five data rows.
    QCOMPARE(rows.size(), 7);
    const QJsonArray groups = rows.at(0).toArray();
    const QJsonArray captions = rows.at(1).toArray();
    const qsizetype basic = captions.toVariantList().indexOf(u"基本工资"_s);
    QVERIFY(basic > 0);
    QCOMPARE(groups.at(basic).toString(), u"应发工资"_s);
    // The earnings group is one merged cell from its first item to its total.
    bool groupMerged = false;
    // Each merged range is read as four numbers. Indexes 0 and 2 must both be row 0 and index 1
    // must be the 基本工资 column; index 3 is then used as a column into the captions, which must show
    // 合计 there.
    for (const QJsonValue &m : first.value(u"merged"_s).toArray()) {
        const QJsonArray r = m.toArray();
        if (r.at(0).toInt() == 0 && r.at(2).toInt() == 0 && r.at(1).toInt() == basic)
            groupMerged = captions.at(r.at(3).toInt()).toString() == u"合计"_s;
    }
    QVERIFY(groupMerged);

    run = runCli({u"--folder"_s, folder(), u"export"_s, u"--month"_s, u"202401"_s, u"--out"_s, u"list.csv"_s});
    // An output name ending in .csv is refused as a usage error (64), not as a failed export.
    QCOMPARE(run.status, 64);
}

void TestCliExcel::import_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << u"import.xls"_s;
    QTest::newRow("xlsx") << u"import.xlsx"_s;
}

void TestCliExcel::import()
{
    QFETCH(QString, file);
    const QString path = exchangetest::fixture(file);
    const QString count = u"select count(*) from TGZ where GZMonth='202401'"_s;

    // The sheet as read and the mapping; nothing written.
    Run run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path,
                      u"--dry-run"_s});
    QCOMPARE(run.status, 0);
    // In a dry run the sheet goes to stdout as comma-joined lines, header first. The mapping and
    // the per-row verdicts go to stderr.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), u"部门,职员编码,姓名,职务,出勤天数,应发工资|基本工资,应扣/代扣工资|养老保险,手机号,银行帐号,基本工资"_s);
    QCOMPARE(lines.value(1), u"财务部,001,张三,会计,22,3500,280,13812345678,6222021234567890,1"_s);
    // Index 3 is the third data row, which is sheet row 4 because the header is row 1. Its basic
    // pay is the text 三千, which is why stderr says row 4 would be dropped.
    QCOMPARE(lines.value(3), u"人事部,003,王五,经理,22,三千,300,,,3"_s);
    QVERIFY2(run.err.contains(u"应发工资|基本工资 -> GZ1"_s) && run.err.contains(u"row 4 would be dropped"_s),
             qPrintable(run.err));
    // The dry run has stored nothing, so the demo's five records remain.
    QCOMPARE(sql(*m_folder, count), u"5"_s);

    // Imported twice: every row a new record each time; the row with letters reported.
    for (const QString &expected : {u"8"_s, u"11"_s}) {
        run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith(u"imported 3\ndropped 1\n  row 4: "_s) && run.out.contains(u"三千"_s),
                 qPrintable(run.out));
        QCOMPARE(sql(*m_folder, count), expected);
    }
    // The record with this bank account must be stored with a single space as its title.
    QCOMPARE(sql(*m_folder, u"select ZWName from TGZ where BankNo='6222021234567890123' limit 1"_s), u" "_s);
    // Computed as the editor computes: the sheet's 养老保险 gives way to its formula, and the
    // other insurances and the tax follow; a recompute afterwards changes no stored figure.
    QVERIFY2(run.out.contains(u"computed “应扣/代扣工资|养老保险”列（工资项目[养老保险]，公式 ([基本工资]+[岗位工资])*0.08）\n"_s),
             qPrintable(run.out));
    // The sheet's figures are not kept as they stand: 养老保险 is recomputed by its formula, and the
    // other deductions and the tax follow. For basic pay 3500 the deductions total 612.5, and 3500
    // − 612.5 = 2887.5 is the net.
    QCOMPARE(sql(*m_folder, u"select printf('%g/%g/%g', YFTotal, KKTotal, GZTotal) from TGZ where BankNo='6222021234567890' limit 1"_s),
             u"3500/612.5/2887.5"_s);
    // Builds one string out of every record's ID, GZ1…GZ30, KK1…KK15 and the three totals. Each
    // figure is printed with 17 significant digits, so even a last-bit change after recalc would
    // show.
    QStringList figures;
    for (int n = 1; n <= 30; ++n)
        figures.append(u"printf('%.17g', GZ%1)"_s.arg(n));
    for (int n = 1; n <= 15; ++n)
        figures.append(u"printf('%.17g', KK%1)"_s.arg(n));
    for (const QString &column : {u"YFTotal"_s, u"KKTotal"_s, u"GZTotal"_s})
        figures.append(u"printf('%.17g', "_s + column + u")"_s);
    const QString stored = u"select group_concat(ID || ':' || "_s + figures.join(u" || ':' || "_s)
        + u", ';') from (select * from TGZ order by ID)"_s;
    const QString before = sql(*m_folder, stored);
    run = runCli({u"--folder"_s, folder(), u"recalc"_s, u"--month"_s, u"202401"_s});
    QCOMPARE(run.status, 0);
    // The recalc covers all 11 records: the five demo records and three from each import.
    QVERIFY2(run.out.startsWith(u"已重新计算月度[202401]：11 条记录"_s), qPrintable(run.out));
    QCOMPARE(sql(*m_folder, stored), before);
}

void TestCliExcel::importRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    const QString xls = exchangetest::fixture(u"import.xls"_s);
    // Every case must fail with a message on stderr and leave the five demo records untouched.
    // Unreadable input, a missing file or sheet and a bad month give 1; a missing --file gives 64.
    QTest::newRow("file that is no workbook") << QStringList{u"--month"_s, u"202401"_s, u"--file"_s,
                                                             exchangetest::fixture(u"tiny.csv"_s)} << 1;
    QTest::newRow("missing file") << QStringList{u"--month"_s, u"202401"_s, u"--file"_s, u"/nonexistent.xls"_s} << 1;
    QTest::newRow("unknown sheet") << QStringList{u"--month"_s, u"202401"_s, u"--file"_s, xls, u"--sheet"_s,
                                                  u"Sheet9"_s} << 1;
    // "Base" is refused as a month key even though it is not a date.
    QTest::newRow("reserved month key") << QStringList{u"--month"_s, u"Base"_s, u"--file"_s, xls} << 1;
    QTest::newRow("month that does not exist") << QStringList{u"--month"_s, u"209912"_s, u"--file"_s, xls} << 1;
    QTest::newRow("no file") << QStringList{u"--month"_s, u"202401"_s} << 64;
}

void TestCliExcel::importRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const Run run = runCli(QStringList{u"--folder"_s, folder(), u"import"_s} + arguments);
    QCOMPARE(run.status, status);
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(sql(*m_folder, u"select count(*) from TGZ"_s), u"5"_s);
}

// A worksheet with one stray cell in its last row and column (openpyxl writes it
// as the user's spreadsheet program would): the dry run printed a million rows of
// 16,384 fields, gigabytes of commas.
void TestCliExcel::dryRunOfAStrayFarCell()
{
    // XFD1048576 is the last cell of an xlsx grid, so the sheet's used range spans the whole grid
    // while holding only two real rows.
    const QString path = m_folder->path(u"far.xlsx"_s);
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s, u"import openpyxl, sys\n"
                           "wb = openpyxl.Workbook(); ws = wb.active\n"
                           "ws.append(['部门', '姓名', '应发工资|基本工资']); ws.append(['财务部', '张三', 3500])\n"
                           "ws['XFD1048576'] = 'far'; wb.save(sys.argv[1])"_s,
                  path});
    // Allows the Python process up to a minute before the test fails.
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const Run run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path,
                            u"--dry-run"_s});
    QCOMPARE(run.status, 0);
    // Output must stay under 2 MiB; padding out the full range would be gigabytes.
    QVERIFY2(run.out.size() < 2 * 1024 * 1024, qPrintable(QString::number(run.out.size())));
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.value(1), u"财务部,张三,3500"_s);
    // The last element of the split is the empty text after the final newline, so size() − 2 is
    // the last printed line. It is the stray cell's row, ending with its value.
    QVERIFY(lines.value(lines.size() - 2).endsWith(u",far"_s));
}

// The workbook a clerk keeps (title row, synonyms, a totals row) imports as it is.
void TestCliExcel::clerkWorkbook()
{
    // Writes the clerk-style workbooks, title.xlsx and formulas.xlsx among them, into the test
    // folder.
    QVERIFY(exchangetest::writeClerkSheets(folder(), false));
    const Run run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s,
                            m_folder->path(u"title.xlsx"_s)});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // Two employee rows are stored. The totals row at sheet row 6 is counted as skipped, not
    // dropped, and named in the report.
    QVERIFY2(run.out.startsWith(u"imported 2\ndropped 0\nskipped 1\n  第 6 行是合计行，未导入\n"_s), qPrintable(run.out));
    // Checks that columns found under their synonyms reached code, department, title, basic pay
    // (GZ1), bank account and QM.
    QCOMPARE(sql(*m_folder, u"select EmpCode||'/'||DepartName||'/'||ZWName||'/'||printf('%g', GZ1)||'/'||BankNo||'/'||QM "
                            "from TGZ where EmpName='张三'"_s),
             u"001/生产部/车工/5200/6222021234567890123/正常"_s);
}

void TestCliExcel::emptyFormulaCells()
{
    QVERIFY(exchangetest::writeClerkSheets(folder(), false));
    const QStringList import{u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s,
                             m_folder->path(u"formulas.xlsx"_s)};
    Run run = runCli(import);
    // Formula cells with no stored value stop the whole import by default. The error names the
    // cell (row 2, column C, 养老保险) and the option that allows it, and no record is written.
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"第 2 行 C 列（养老保险）"_s) && run.err.contains(u"--allow-empty-formulas"_s),
             qPrintable(run.err));
    QCOMPARE(sql(*m_folder, u"select count(*) from TGZ"_s), u"5"_s);
    // The same command with the option imports both rows.
    run = runCli(import + QStringList{u"--allow-empty-formulas"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith(u"imported 2\n"_s), qPrintable(run.out));
}

// The program's own styled export without its name column: amounts without
// anyone to pay.
void TestCliExcel::refusesAMappingWithoutNames()
{
    quor::SheetOutput sheet;
    // Two header rows: a group row with 应发工资, then a caption row with a blank under 部门 and 基本工资
    // under the group. No column maps to 姓名, so the mapping itself is refused before any row is
    // read.
    sheet.rows = {{u"部门"_s, u"应发工资"_s}, {QVariant(), u"基本工资"_s}, {u"财务部"_s, 3000}};
    const QString path = m_folder->path(u"nameless.xlsx"_s);
    QVERIFY(quor::writeWorkbook(path, sheet));
    const Run run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, u"不能导入：\n没有为“姓名”指定对应的Excel列。\n"_s);
    QCOMPARE(sql(*m_folder, u"select count(*) from TGZ"_s), u"5"_s);
}

void TestCliExcel::onDuplicate_data()
{
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("records");
    // The demo's first employee again (by code), and one new employee.
    QTest::newRow("skip") << u"skip"_s << u"imported 1\ndropped 0\nskipped 1\n"_s << u"6"_s;
    QTest::newRow("replace") << u"replace"_s << u"imported 2\ndropped 0\nskipped 0\nreplaced 1\n"_s << u"6"_s;
    QTest::newRow("add") << u"add"_s
                         << u"imported 2\ndropped 0\nskipped 0\nadded beside earlier records of the same employee 1\n"_s
                         << u"7"_s;
    QTest::newRow("default: add") << QString()
                                  << u"imported 2\ndropped 0\nskipped 0\nadded beside earlier records of the same employee 1\n"_s
                                  << u"7"_s;
}

void TestCliExcel::onDuplicate()
{
    QFETCH(QString, policy);
    QFETCH(QString, printed);
    QFETCH(QString, records);
    const QString code = sql(*m_folder, u"select EmpCode from TGZ order by ID limit 1"_s);
    const QString name = sql(*m_folder, u"select EmpName from TGZ order by ID limit 1"_s);
    quor::SheetOutput sheet;
    // The first data row repeats the first demo record's code (under the synonym 工号) and name with
    // 9999 as basic pay; the second is a new employee.
    sheet.rows = {{u"工号"_s, u"姓名"_s, u"基本工资"_s}, {code, name, 9999}, {u"X99"_s, u"新来的"_s, 3000}};
    const QString path = m_folder->path(u"again.xlsx"_s);
    QVERIFY(quor::writeWorkbook(path, sheet));
    QStringList arguments{u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path};
    // An empty policy leaves --on-duplicate out, to test the default, which matches "add".
    if (!policy.isEmpty())
        arguments += {u"--on-duplicate"_s, policy};
    const Run run = runCli(arguments);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith(printed), qPrintable(run.out));
    QCOMPARE(sql(*m_folder, u"select count(*) from TGZ where GZMonth='202401'"_s), records);
    // GZ1 of every record with that code, in ID order. Replace leaves the single record with 9999,
    // skip leaves no 9999, and add appends 9999 after the earlier value.
    const QString kept = sql(*m_folder, u"select group_concat(cast(GZ1 as integer), ',') from "
                                        "(select GZ1 from TGZ where EmpCode=? order by ID) ordered"_s, {code});
    if (policy == u"replace"_s)
        QCOMPARE(kept, u"9999"_s);
    else if (policy == u"skip"_s)
        QVERIFY(!kept.contains(u"9999"_s));
    else
        QVERIFY(kept.endsWith(u",9999"_s));
    // An unknown policy such as "merge" is a usage error, 64.
    QCOMPARE(runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path,
                     u"--on-duplicate"_s, u"merge"_s}).status,
             64);
}

// An item switched off keeps its stored amounts; the month's earlier records
// end with the totals of the enabled items, as the window leaves them.
void TestCliExcel::earlierTotalsLeaveDisabledItemsOut()
{
    // Picks an earnings item (GZType 0) with ShowStu 0 and no formula, the one with the highest
    // SortIdx.
    const QString field = sql(*m_folder, u"select GZField1 from TGZSet where GZMonth='202401' and GZType=0 "
                                         "and ShowStu=0 and trim(ifnull(CalcStr,''))='' order by SortIdx desc limit 1"_s);
    QVERIFY(!field.isEmpty());
    // Stores 100 in that item for every record, then sets its ShowStu to 1. The amount stays while
    // the item is treated as switched off.
    updateRecordsWhere(*m_folder, {{field, 100}}, {});
    updateItems(*m_folder, u"202401"_s, {{u"ShowStu"_s, 1}}, {field});
    quor::SheetOutput sheet;
    sheet.rows = {{u"姓名"_s, u"基本工资"_s}, {u"新来的"_s, 3000}};
    const QString path = m_folder->path(u"one.xlsx"_s);
    QVERIFY(quor::writeWorkbook(path, sheet));
    // The sum of all earnings fields still with ShowStu 0, read after the switch, with nulls
    // counted as 0, for example "ifnull(GZ1,0)+ifnull(GZ2,0)".
    const QString enabled = sql(*m_folder, u"select group_concat('ifnull('||GZField1||',0)', '+') from TGZSet "
                                           "where GZMonth='202401' and GZType=0 and ShowStu=0"_s);
    // %1 is filled with either that sum or YFTotal, giving the earlier records' values to two
    // decimals in ID order.
    const QString earlier = u"select group_concat(printf('%.2f', %1), ',') from (select * from TGZ "
                            "where GZMonth='202401' and EmpName<>'新来的' order by ID) ordered"_s;
    const Run run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path});
    QCOMPARE(run.status, 0);
    const QString expected = sql(*m_folder, earlier.arg(enabled));
    QVERIFY(!expected.isEmpty());
    // After the import, each earlier record's YFTotal must equal the sum of its enabled items, so
    // the 100 in the disabled item is left out.
    QCOMPARE(sql(*m_folder, earlier.arg(u"YFTotal"_s)), expected);
}

void TestCliExcel::refusedRowsDropAlone_data()
{
    // "D1", "D2": the codes of the month's first two records; "X…" new ones.
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("dropped");
    // Sheet row n holds codes[n − 2], since row 1 is the header. In this case the repeated X1
    // lands on row 4.
    QTest::newRow("a row in the middle of the sheet") << QStringList{u"X1"_s, u"X2"_s, u"X1"_s, u"X3"_s}
                                                     << u"X1,X2,X3"_s << u"4"_s;
    // D1 (row 2) and D2 (row 6) clash with the demo records, and the second X1 (row 5) clashes
    // with row 3, so rows 2, 5 and 6 are dropped.
    QTest::newRow("the first and the last row") << QStringList{u"D1"_s, u"X1"_s, u"X2"_s, u"X1"_s, u"D2"_s}
                                                << u"X1,X2"_s << u"2,5,6"_s;
    QTest::newRow("every row") << QStringList{u"D1"_s, u"D2"_s} << QString() << u"2,3"_s;
}

// A row the database refuses (here a unique key the sheet breaks) is dropped
// and named, and the other rows are stored and computed, on either store.
void TestCliExcel::refusedRowsDropAlone()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, stored);
    QFETCH(QString, dropped);
    const QString month = u"202401"_s;
    const QString d1 = sql(*m_folder, u"select EmpCode from TGZ order by ID limit 1"_s);
    const QString d2 = sql(*m_folder, u"select EmpCode from TGZ order by ID limit 1 offset 1"_s);
    // Records the import adds get IDs above this one.
    const QString lastId = sql(*m_folder, u"select max(ID) from TGZ"_s);
    // With this index, a second record for the same code in the same month fails when it is
    // inserted. The import runs with "add", so only the database refuses these rows.
    m_folder->exec(u"create unique index OneRecordACode on TGZ (GZMonth, EmpCode)"_s);
    quor::SheetOutput sheet;
    sheet.rows = {{u"职员编码"_s, u"姓名"_s, u"基本工资"_s}};
    for (const QString &code : std::as_const(codes))
        sheet.rows.append(QVariantList{code == u"D1"_s ? d1 : code == u"D2"_s ? d2 : code, u"某人"_s, 3000});
    const QString path = m_folder->path(u"refused.xlsx"_s);
    QVERIFY(quor::writeWorkbook(path, sheet));

    const Run run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, month, u"--file"_s, path,
                            u"--on-duplicate"_s, u"add"_s});
    QCOMPARE(run.status, 0);
    const QStringList rows = dropped.split(u',');
    // For the middle-row case, 4 codes with 1 dropped give "imported 3\ndropped 1\n" followed by "
    // row 4: …".
    QString printed = u"imported %1\ndropped %2\n"_s.arg(codes.size() - rows.size()).arg(rows.size());
    for (const QString &row : rows)
        printed += u"  row %1: 数据库拒绝保存这一行\n"_s.arg(row);
    QVERIFY2(run.out.startsWith(printed), qPrintable(run.out));
    QCOMPARE(sql(*m_folder, u"select group_concat(EmpCode, ',') from (select EmpCode from TGZ where ID>? "
                            "order by ID) added"_s, {lastId}),
             stored);
    // The stored rows were computed: their totals are there.
    QCOMPARE(sql(*m_folder, u"select count(*) from TGZ where ID>? and YFTotal>0"_s, {lastId}),
             QString::number(codes.size() - rows.size()));
    // The month keeps its five demo records and gains only the rows that were stored.
    QCOMPARE(sql(*m_folder, u"select count(*) from TGZ where GZMonth=?"_s, {month}),
             QString::number(5 + codes.size() - rows.size()));
}

QTEST_GUILESS_MAIN(TestCliExcel)
#include "tst_cli_excel.moc"
