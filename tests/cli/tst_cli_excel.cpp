#include "clirun.h"

#include "exchange/spreadsheet.h"
#include "exchangetest.h"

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

private:
    std::unique_ptr<TestFolder> m_folder;
    QString folder() const { return m_folder->path(QString()); }
};

void TestCliExcel::init()
{
    m_folder = std::make_unique<TestFolder>();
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
    QCOMPARE(sheet.dataRowCount(), 5);
    QVERIFY(sheet.row(0).contains(u"应发工资|基本工资"_s)); // captions whole
    QVERIFY(!sheet.row(0).contains(u"ID"_s));             // hidden columns left out
    const qsizetype net = sheet.row(0).indexOf(u"实发工资"_s);
    QCOMPARE(sheet.cell(1, net), sql(*m_folder, u"select GZTotal from TGZ order by DepartName, EmpName limit 1"_s));

    const QString styled = m_folder->path(u"styled.xlsx"_s);
    run = runCli({u"--folder"_s, folder(), u"export"_s, u"--month"_s, u"202401"_s, u"--out"_s, styled, u"--styled"_s});
    QCOMPARE(run.status, 0);
    const QJsonObject read = exchangetest::readWith(u"openpyxl"_s, styled);
    const QJsonObject first = read.value(u"sheets"_s).toArray().first().toObject();
    const QJsonArray rows = first.value(u"rows"_s).toArray();
    QCOMPARE(rows.size(), 7);
    const QJsonArray groups = rows.at(0).toArray();
    const QJsonArray captions = rows.at(1).toArray();
    const qsizetype basic = captions.toVariantList().indexOf(u"基本工资"_s);
    QVERIFY(basic > 0);
    QCOMPARE(groups.at(basic).toString(), u"应发工资"_s);
    // The earnings group is one merged cell from its first item to its total.
    bool groupMerged = false;
    for (const QJsonValue &m : first.value(u"merged"_s).toArray()) {
        const QJsonArray r = m.toArray();
        if (r.at(0).toInt() == 0 && r.at(2).toInt() == 0 && r.at(1).toInt() == basic)
            groupMerged = captions.at(r.at(3).toInt()).toString() == u"合计"_s;
    }
    QVERIFY(groupMerged);

    run = runCli({u"--folder"_s, folder(), u"export"_s, u"--month"_s, u"202401"_s, u"--out"_s, u"list.csv"_s});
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
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), u"部门,职员编码,姓名,职务,出勤天数,应发工资|基本工资,应扣/代扣工资|养老保险,手机号,银行帐号,基本工资"_s);
    QCOMPARE(lines.value(1), u"财务部,001,张三,会计,22,3500,280,13812345678,6222021234567890,1"_s);
    QCOMPARE(lines.value(3), u"人事部,003,王五,经理,22,三千,300,,,3"_s);
    QVERIFY2(run.err.contains(u"应发工资|基本工资 -> GZ1"_s) && run.err.contains(u"row 4 would be dropped"_s),
             qPrintable(run.err));
    QCOMPARE(sql(*m_folder, count), u"5"_s);

    // Imported twice: every row a new record each time; the row with letters reported.
    for (const QString &expected : {u"8"_s, u"11"_s}) {
        run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith(u"imported 3\ndropped 1\n  row 4: "_s) && run.out.contains(u"三千"_s),
                 qPrintable(run.out));
        QCOMPARE(sql(*m_folder, count), expected);
    }
    QCOMPARE(sql(*m_folder, u"select ZWName from TGZ where BankNo='6222021234567890123' limit 1"_s), u" "_s);
    // Computed as the editor computes: the sheet's 养老保险 gives way to its formula, and the
    // other insurances and the tax follow; a recompute afterwards changes no stored figure.
    QVERIFY2(run.out.contains(u"computed “应扣/代扣工资|养老保险”列（工资项目[养老保险]，公式 ([基本工资]+[岗位工资])*0.08）\n"_s),
             qPrintable(run.out));
    QCOMPARE(sql(*m_folder, u"select printf('%g/%g/%g', YFTotal, KKTotal, GZTotal) from TGZ where BankNo='6222021234567890' limit 1"_s),
             u"3500/612.5/2887.5"_s);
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
    QVERIFY2(run.out.startsWith(u"已重新计算月度[202401]：11 条记录"_s), qPrintable(run.out));
    QCOMPARE(sql(*m_folder, stored), before);
}

void TestCliExcel::importRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    const QString xls = exchangetest::fixture(u"import.xls"_s);
    QTest::newRow("file that is no workbook") << QStringList{u"--month"_s, u"202401"_s, u"--file"_s,
                                                             exchangetest::fixture(u"tiny.csv"_s)} << 1;
    QTest::newRow("missing file") << QStringList{u"--month"_s, u"202401"_s, u"--file"_s, u"/nonexistent.xls"_s} << 1;
    QTest::newRow("unknown sheet") << QStringList{u"--month"_s, u"202401"_s, u"--file"_s, xls, u"--sheet"_s,
                                                  u"Sheet9"_s} << 1;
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
    const QString path = m_folder->path(u"far.xlsx"_s);
    QProcess python;
    python.start(u"/usr/bin/python3"_s,
                 {u"-c"_s, u"import openpyxl, sys\n"
                           "wb = openpyxl.Workbook(); ws = wb.active\n"
                           "ws.append(['部门', '姓名', '应发工资|基本工资']); ws.append(['财务部', '张三', 3500])\n"
                           "ws['XFD1048576'] = 'far'; wb.save(sys.argv[1])"_s,
                  path});
    QVERIFY(python.waitForFinished(60000));
    QCOMPARE(python.exitCode(), 0);
    const Run run = runCli({u"--folder"_s, folder(), u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, path,
                            u"--dry-run"_s});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.size() < 2 * 1024 * 1024, qPrintable(QString::number(run.out.size())));
    const QStringList lines = run.out.split(u'\n');
    QCOMPARE(lines.value(1), u"财务部,张三,3500"_s);
    QVERIFY(lines.value(lines.size() - 2).endsWith(u",far"_s));
}

QTEST_GUILESS_MAIN(TestCliExcel)
#include "tst_cli_excel.moc"
