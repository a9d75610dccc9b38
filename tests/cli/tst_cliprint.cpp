/*
 * Prints salary sheets, slips and lists through "quor-cli print --pdf" and reads the text back out
 * of the PDF. initTestCase builds one shared folder: it copies the .RAV templates, sets the
 * company name that forms m_title, adds months 202611 (four records) and 202612 (none), plus one
 * record dated 202610 that must never print. Counting m_title in the text counts the printed
 * records, and searching for names checks order and selection. The failure tests check each
 * error's status and message, and that no PDF is left behind.
 */
#include "clirun.h"
#include "support/pdftools.h"
#include "support/builders.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// "quor-cli print" on a program folder with a small month: the PDF holds the
// records asked for, and every failure ends with a message and a non-zero status.
class TestCliPrint : public QObject
{
    Q_OBJECT

private:
    // Runs against m_folder unless another folder is given.
    Run cli(const QStringList &arguments, const TestFolder *folder = nullptr) const;
    // Output PDFs are placed inside the shared folder.
    QString pdf(const QString &name) const { return m_folder.path(name); }

    // Shared by every test, so files written by one test remain for the next; failures relies on
    // out.pdf never being created.
    TestFolder m_folder;
    // EntName followed by a fixed suffix. It appears once per printed record, so its count equals
    // the number of records printed.
    const QString m_title = u"东方纺织厂工资单"_s;

private Q_SLOTS:
    void initTestCase();
    void sheetsOfAllRecords();
    void selectedRecords_data();
    void selectedRecords();
    void emptyMonth();
    void failures_data();
    void failures();
    void missingTemplate();
};

Run TestCliPrint::cli(const QStringList &arguments, const TestFolder *folder) const
{
    return runCli(folder ? *folder : m_folder, arguments);
}

void TestCliPrint::initTestCase()
{
    // QUOR_SOURCE_DIR is the source tree given to the build; the templates come from its rpt
    // folder.
    const QDir templates(QStringLiteral(QUOR_SOURCE_DIR "/rpt"));
    for (const QString &name : templates.entryList({u"*.RAV"_s}, QDir::Files)) {
        QFile file(templates.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(m_folder.write(u"RPT/"_s + name, file.readAll()));
    }
    // This company name is what makes up m_title in the printed text.
    setParameters(m_folder, {{u"EntName"_s, u"东方纺织厂"_s}});
    addMonths(m_folder, {u"202611"_s, u"202612"_s});
    // No item set of its own: the month prints with the base set's items.
    addRecords(m_folder, {{.month = u"202611"_s, .depart = u"生产部"_s, .name = u"周强"_s, .gz = {5100}, .kk = {408},
                           .gzTotal = 4692, .fields = {{u"ID"_s, 1}}},
                          {.month = u"202611"_s, .depart = u"财务部"_s, .name = u"吴敏"_s, .gz = {6200}, .kk = {496},
                           .gzTotal = 5704, .fields = {{u"ID"_s, 2}}},
                          {.month = u"202611"_s, .depart = u"生产部"_s, .name = u"郑伟"_s, .gz = {4800}, .kk = {384},
                           .gzTotal = 4416, .fields = {{u"ID"_s, 3}}},
                          {.month = u"202611"_s, .depart = u"财务部"_s, .name = u"王芳"_s, .gz = {7300}, .kk = {584},
                           .gzTotal = 6716, .fields = {{u"ID"_s, 4}}},
                          {.month = u"202610"_s, .depart = u"财务部"_s, .name = u"别月"_s, .gz = {1}, .kk = {0},
                           .gzTotal = 1, .fields = {{u"ID"_s, 5}}}});
}

// All four 202611 records fit on one page.
void TestCliPrint::sheetsOfAllRecords()
{
    const Run r = cli({u"print"_s, u"--month"_s, u"202611"_s, u"--what"_s, u"sheets"_s, u"--pdf"_s,
                          pdf(u"sheets.pdf"_s)});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"4 record(s), 1 page(s)"_s), qPrintable(r.out));
    const QString text = pdfText(pdf(u"sheets.pdf"_s));
    QCOMPARE(text.count(m_title), 4);
    // In the list's order: department, then name, as a Chinese reader sorts them.
    const QStringList order = {u"王芳"_s, u"吴敏"_s, u"郑伟"_s, u"周强"_s};
    // Starting at -1 makes the first search begin at 0. Each name must be found after the previous
    // one: if 吴敏 preceded 王芳, searching from just past 王芳 would return -1 or a later position, and
    // the order check would fail.
    qsizetype at = -1;
    for (const QString &name : order) {
        const qsizetype next = text.indexOf(name, at + 1);
        QVERIFY2(next > at, qPrintable(name));
        at = next;
    }
    // This is the 202610 record, which the month filter must leave out.
    QVERIFY(!text.contains(u"别月"_s));
    // These are base-set item names and 王芳's figures: 7300 pay less 584 deducted gives 6716.
    for (const QString &item : {u"基本工资"_s, u"养老保险"_s, u"7300.00"_s, u"584.00"_s, u"6716.00"_s})
        QVERIFY2(text.contains(item), qPrintable(item));
}

// IDs are set in initTestCase: 3 is 郑伟 and 2 is 吴敏, so "3,2" prints those two whatever the order;
// 1 is 周强.
void TestCliPrint::selectedRecords_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("sheets") << u"sheets"_s << u"3,2"_s << QStringList{u"吴敏"_s, u"郑伟"_s}
                            << QStringList{u"周强"_s, u"王芳"_s};
    QTest::newRow("slips") << u"slips"_s << u"1"_s << QStringList{u"周强"_s}
                           << QStringList{u"吴敏"_s, u"郑伟"_s, u"王芳"_s};
}

void TestCliPrint::selectedRecords()
{
    QFETCH(QString, what);
    QFETCH(QString, ids);
    QFETCH(QStringList, printed);
    QFETCH(QStringList, left);
    const QString file = pdf(what + u"-selected.pdf"_s);
    const Run r = cli({u"print"_s, u"--month"_s, u"202611"_s, u"--what"_s, what, u"--selected-ids"_s, ids,
                          u"--pdf"_s, file});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString text = pdfText(file);
    // The number of titles equals the number of selected records.
    QCOMPARE(text.count(m_title), printed.size());
    for (const QString &name : std::as_const(printed))
        QVERIFY2(text.contains(name), qPrintable(name));
    for (const QString &name : std::as_const(left))
        QVERIFY2(!text.contains(name), qPrintable(name));

    // The print marks never reach the database.
    const Run again = cli({u"print"_s, u"--month"_s, u"202611"_s, u"--what"_s, what, u"--pdf"_s, file});
    QCOMPARE(again.status, 0);
    // The unselected rerun overwrites the same file and prints all four, so the first run's
    // selection was not stored.
    QCOMPARE(pdfText(file).count(m_title), 4);
}

// 202612 has no records, yet the command still succeeds and writes a one-page PDF without any
// sheet title.
void TestCliPrint::emptyMonth()
{
    const QString file = pdf(u"empty.pdf"_s);
    const Run r = cli({u"print"_s, u"--month"_s, u"202612"_s, u"--what"_s, u"sheets"_s, u"--pdf"_s, file});
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(u"0 record(s), 1 page(s)"_s), qPrintable(r.out));
    QVERIFY(QFile::exists(file));
    QCOMPARE(pdfText(file).count(m_title), 0);
}

// Status 1 marks a failure while running; 64 marks bad arguments.
void TestCliPrint::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QString file = u"out.pdf"_s; // made relative to the folder in the test
    QTest::newRow("unknown month") << QStringList{u"--month"_s, u"209901"_s, u"--what"_s, u"sheets"_s,
                                                  u"--pdf"_s, file}
                                   << 1 << u"no month 209901"_s;
    // ID 2 is in 202611, but ID 5 belongs to 202610, so the message names 5.
    QTest::newRow("record of another month") << QStringList{u"--month"_s, u"202611"_s, u"--what"_s,
                                                            u"slips"_s, u"--selected-ids"_s, u"2,5"_s,
                                                            u"--pdf"_s, file}
                                             << 1 << u"month 202611 has no record with ID 5"_s;
    // The message only has to contain the path.
    QTest::newRow("unwritable file") << QStringList{u"--month"_s, u"202611"_s, u"--what"_s, u"sheets"_s,
                                                    u"--pdf"_s, u"/nonexistent/dir/x.pdf"_s}
                                     << 1 << u"/nonexistent/dir/x.pdf"_s;
    QTest::newRow("unknown kind") << QStringList{u"--month"_s, u"202611"_s, u"--what"_s, u"labels"_s,
                                                 u"--pdf"_s, file}
                                  << 64 << u"--what must be one of list, sheets, slips"_s;
    // Without --pdf the arguments are rejected.
    QTest::newRow("no file") << QStringList{u"--month"_s, u"202611"_s, u"--what"_s, u"sheets"_s} << 64
                             << u"--month and --pdf are required"_s;
    QTest::newRow("selection of the list") << QStringList{u"--month"_s, u"202611"_s, u"--what"_s, u"list"_s,
                                                          u"--selected-ids"_s, u"3"_s, u"--pdf"_s, file}
                                           << 64 << u"--selected-ids does not apply to --what list"_s;
    // The message names the token that is not a number.
    QTest::newRow("bad ids") << QStringList{u"--month"_s, u"202611"_s, u"--what"_s, u"sheets"_s,
                                            u"--selected-ids"_s, u"3,x"_s, u"--pdf"_s, file}
                             << 64 << u"not a record ID: x"_s;
}

void TestCliPrint::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    // The placeholder becomes a path in m_folder; rows without it keep their own arguments.
    const qsizetype at = arguments.indexOf(u"out.pdf"_s);
    if (at >= 0)
        arguments[at] = pdf(u"out.pdf"_s);
    const Run r = cli(QStringList{u"print"_s} + arguments);
    QCOMPARE(r.status, status);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Every row checks the same path, so any row that leaves out.pdf behind also makes the later
    // rows fail.
    QVERIFY(!QFile::exists(pdf(u"out.pdf"_s)));
}

// A folder without the slip template: the message names the file.
void TestCliPrint::missingTemplate()
{
    // The bare folder has no RPT templates, so only the month exists; the error must name
    // GZTiao.RAV and no PDF may be created.
    TestFolder bare;
    addMonth(bare, u"202611"_s);
    const QString file = bare.path(u"slips.pdf"_s);
    const Run r = cli({u"print"_s, u"--month"_s, u"202611"_s, u"--what"_s, u"slips"_s, u"--pdf"_s, file}, &bare);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(u"GZTiao.RAV"_s), qPrintable(r.err));
    QVERIFY(!QFile::exists(file));
}

QTEST_GUILESS_MAIN(TestCliPrint)
#include "tst_cliprint.moc"
