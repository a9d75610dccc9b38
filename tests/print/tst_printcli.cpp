/*
 * Runs the quor-cli pos and print commands on a seeded folder and compares their output with what
 * the window's code produces. Slip bytes are checked against writePosSlips fed from the record
 * model, and refusals are checked by exit status and error text. The PDFs are checked for page
 * size, captions and the stored texts. The helpers seed month 202401 with three records of fixed
 * IDs and copy the report templates into RPT. They also read stored columns back over a separate
 * SQLite connection, so PDF text is compared with what the database holds rather than with the
 * test's own strings.
 */
#include "print/posslip.h"

#include "data/recordlistmodel.h"
#include "data/wageitems.h"
#include "data/session.h"

#include "cli/clirun.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/pdftools.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QProcess>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, so callers that need content check for
    // emptiness themselves.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Month 202401 with three records (IDs 11, 12, 13) and the base items.
void addSampleMonth(const TestFolder &tf)
{
    addMonth(tf, u"202401"_s);
    copyBaseItems(tf, u"202401"_s);
    const auto record = [&tf](int id, const QString &depart, const QString &code, const QString &name, double gz,
                              double kk) {
        // Each record has one earning, one deduction and net gz - kk, so 张一 nets 1000.5 - 80 =
        // 920.5. The gross over all three is 1000.5 + 2000 + 3000 = 6000.5, which printListPdf
        // looks for as 6000.50.
        NewRecord r{u"202401"_s, depart, code, name, {gz}, {kk}, gz, kk, gz - kk, {{u"ID"_s, id}}};
        addRecord(tf, r);
    };
    record(11, u"甲"_s, u"A1"_s, u"张一"_s, 1000.5, 80);
    record(12, u"甲"_s, u"A2"_s, u"李二"_s, 2000, 160);
    record(13, u"乙"_s, u"B1"_s, u"王三"_s, 3000, 240);
}

// The report templates in the folder.
void copyTemplates(const TestFolder &tf)
{
    QDir().mkpath(tf.path(u"RPT"_s));
    // QUOR_TEMPLATES is a path given at build time. QFile::copy does not overwrite a file that
    // already exists in RPT.
    const QDir source(QStringLiteral(QUOR_TEMPLATES));
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), tf.path(u"RPT/"_s + name));
}

// The texts of the month's records as stored, read back from the database.
QStringList storedTexts(const TestFolder &tf, const QString &columns)
{
    QStringList texts;
    {
        // The connection lives only inside this block, so no database handle is left when
        // removeDatabase runs after it.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"stored"_s);
        db.setDatabaseName(tf.databasePath());
        if (db.open()) {
            // Values are appended row by row, and within a row in the order the columns are named.
            // A database that fails to open gives an empty list.
            QSqlQuery query(u"select "_s + columns + u" from TGZ where GZMonth='202401'"_s, db);
            while (query.next())
                for (int i = 0; i < query.record().count(); ++i)
                    texts.append(query.value(i).toString());
        }
    }
    QSqlDatabase::removeDatabase(u"stored"_s);
    return texts;
}

} // namespace

// quor-cli pos and print against the window's code paths.
class TestPrintCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void posWritesWhatTheWindowWrites_data();
    void posWritesWhatTheWindowWrites();
    void posRefusesWhatItCannotPrint_data();
    void posRefusesWhatItCannotPrint();
    void posPrintsOnRoll();
    void printListPdf();
    void printDispatchesOnWhat_data();
    void printDispatchesOnWhat();
    void refusesItemsTheTemplateCannotHold_data();
    void refusesItemsTheTemplateCannotHold();
    void everyPdfCarriesTheStoredText_data();
    void everyPdfCarriesTheStoredText();
};

void TestPrintCli::posWritesWhatTheWindowWrites_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<int>>("selectedIds");
    QTest::newRow("all records") << QStringList{} << QList<int>{};
    // Comma-separated IDs and separate ID arguments must both be accepted, and the order given is
    // the order kept.
    QTest::newRow("ids with commas") << QStringList{u"--selected-ids"_s, u"13,11"_s} << QList<int>{13, 11};
    QTest::newRow("ids as arguments") << QStringList{u"--selected-ids"_s, u"12"_s, u"13"_s} << QList<int>{12, 13};
}

void TestPrintCli::posWritesWhatTheWindowWrites()
{
    QFETCH(QStringList, ids);
    QFETCH(QList<int>, selectedIds);
    TestFolder tf;
    addSampleMonth(tf);

    // The window's path: the list loaded by the list model, the selection marked.
    QByteArray expected;
    {
        FakeMessages messages;
        quor::Session session(tf.folder(), messages);
        quor::loadParameters(session.dm, session.state);
        quor::RecordListModel model;
        model.setShowDecimals(session.state.showDecimals());
        QVERIFY(model.ReadyGrid(session.dm, u"202401"_s, session.state.printDays));
        QVERIFY(model.load(session.dm, u"202401"_s, {}));
        // IDs are mapped to model rows, and the selected-only flag is set exactly when the command
        // line names IDs.
        QList<int> rows;
        for (int id : selectedIds)
            rows.append(model.rowOfId(id));
        QCOMPARE(quor::writePosSlips(tf.folder(), model.listView(-1, rows), !ids.isEmpty()),
                 quor::PosSlipResult::Written);
        expected = readFile(tf.path(u"tmp.Txt"_s));
        // The reference file is deleted, so the command line has to create tmp.Txt itself.
        QVERIFY(QFile::remove(tf.path(u"tmp.Txt"_s)));
    }
    QVERIFY(!expected.isEmpty());

    const Run run = runCli(tf, QStringList{u"pos"_s, u"--month"_s, u"202401"_s} + ids);
    QCOMPARE(run.status, 0);
    QCOMPARE(readFile(tf.path(u"tmp.Txt"_s)), expected);
    // The separator is plain ASCII, so counting it in the GBK bytes read as Latin-1 still gives
    // one per slip: 3 for all records, otherwise one per selected ID.
    QCOMPARE(int(QString::fromLatin1(expected).count(u"-----------------------------------"_s)),
             ids.isEmpty() ? 3 : int(selectedIds.size()));
}

void TestPrintCli::posRefusesWhatItCannotPrint_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // Data the command cannot find exits with status 1, while usage errors in the later rows exit
    // with 64.
    QTest::newRow("month not there") << QStringList{u"--month"_s, u"209901"_s} << 1 << u"没有用于打印的工资数据！"_s;
    QTest::newRow("record of another month") << QStringList{u"--month"_s, u"202401"_s, u"--selected-ids"_s, u"99"_s}
                                             << 1 << u"no record with ID 99"_s;
    QTest::newRow("no month given") << QStringList{} << 64 << u"--month is required"_s;
    QTest::newRow("ids missing") << QStringList{u"--month"_s, u"202401"_s, u"--selected-ids"_s} << 64
                                 << u"at least one ID"_s;
    QTest::newRow("id not a number") << QStringList{u"--month"_s, u"202401"_s, u"--selected-ids"_s, u"x"_s} << 64
                                     << u"not a record ID"_s;
}

void TestPrintCli::posRefusesWhatItCannotPrint()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    TestFolder tf;
    addSampleMonth(tf);
    // Every refusal must leave the earlier slip file untouched.
    QVERIFY(tf.write(u"tmp.Txt"_s, "earlier slips"));
    const Run run = runCli(tf, QStringList{u"pos"_s} + arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(readFile(tf.path(u"tmp.Txt"_s)), QByteArray("earlier slips"));
}

void TestPrintCli::posPrintsOnRoll()
{
    TestFolder tf;
    addSampleMonth(tf);
    const QString pdf = tf.path(u"roll.pdf"_s);
    const Run run = runCli(tf, {u"pos"_s, u"--month"_s, u"202401"_s, u"--pdf"_s, pdf});
    QCOMPARE(run.status, 0);
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    QVERIFY(info.waitForFinished());
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // Here 164 points is the 58 mm roll width, since 58 / 25.4 * 72 ≈ 164.4.
    QVERIFY2(text.contains(u"Page size:       164 x"_s), qPrintable(text)); // 58 mm
}

void TestPrintCli::printListPdf()
{
    TestFolder tf;
    addSampleMonth(tf);
    setParameters(tf, {{u"EntName"_s, u"星光公司"_s}});
    const QString pdf = tf.path(u"list.pdf"_s);
    const Run run = runCli(tf, {u"print"_s, u"--what"_s, u"list"_s, u"--month"_s, u"202401"_s, u"--pdf"_s, pdf});
    QCOMPARE(run.status, 0);
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY(text.waitForFinished());
    const QString content =
        QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).remove(u' ');
    for (const QString &expected : {u"星光公司月度[202401]工资发放明细表"_s, u"应发工资"_s, u"基本工资"_s, u"3条"_s,
                                    u"6000.50"_s, u"王三"_s})
        QVERIFY2(content.contains(expected), qPrintable(expected));
}

void TestPrintCli::printDispatchesOnWhat_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown kind") << QStringList{u"--what"_s, u"posters"_s, u"--month"_s, u"202401"_s, u"--pdf"_s,
                                                 u"x.pdf"_s}
                                  << 64 << u"--what must be one of list"_s;
    QTest::newRow("no pdf") << QStringList{u"--what"_s, u"list"_s, u"--month"_s, u"202401"_s} << 64
                            << u"--month and --pdf are required"_s;
    // This row passes a month that is not in the folder: the arguments are complete but the query
    // finds nothing, so the status is 1 rather than 64.
    QTest::newRow("no month") << QStringList{u"--what"_s, u"list"_s, u"--month"_s, u"209901"_s, u"--pdf"_s,
                                             u"x.pdf"_s}
                              << 1 << u"无查询结果！"_s;
}

void TestPrintCli::printDispatchesOnWhat()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    TestFolder tf;
    addSampleMonth(tf);
    const Run run = runCli(tf, QStringList{u"print"_s} + arguments);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

void TestPrintCli::refusesItemsTheTemplateCannotHold_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("printDays");
    QTest::addColumn<int>("earnings");
    QTest::addColumn<int>("deductions");
    QTest::addColumn<QString>("warning"); // empty: nothing is left off
    // With PrintDays 2 a sheet holds 10 earning items, so of 30 enabled earnings 应11 onward are
    // named.
    QTest::newRow("sheets, hourly pay, 30 earnings") << u"sheets"_s << u"2"_s << 30 << 5
                                                     << u"模板只能容纳 10 个应发项目，以下项目不会打印：应11、"_s;
    // Slips hold 15 items across both sides, so 12 + 6 = 18 leaves out 扣4 to 扣6. Sheets with
    // PrintDays 0 hold all 18 and print without a warning.
    QTest::newRow("slips of 12 + 6") << u"slips"_s << u"0"_s << 12 << 6
                                     << u"模板只能容纳 15 个项目（应发与应扣合计），以下项目不会打印：扣4、扣5、扣6"_s;
    QTest::newRow("sheets of 12 + 6") << u"sheets"_s << u"0"_s << 12 << 6 << QString();
}

// The command line names what a template cannot hold and prints nothing,
// unless told to go on without those items.
void TestPrintCli::refusesItemsTheTemplateCannotHold()
{
    QFETCH(QString, what);
    QFETCH(QString, printDays);
    QFETCH(int, earnings);
    QFETCH(int, deductions);
    QFETCH(QString, warning);
    TestFolder tf;
    copyTemplates(tf);
    addSampleMonth(tf);
    setParameters(tf, {{u"PrintDays"_s, printDays}});
    // The base items sort by their number: 应1 … and 扣1 …, the first of each side enabled.
    for (quor::ItemSide side : quor::kItemSides) {
        const bool earning = side == quor::ItemSide::Earning;
        for (int n = 1; n <= quor::maxItems(side); ++n) {
            updateItems(tf, u"202401"_s,
                        QVariantMap{{u"GZName"_s, QString((earning ? u"应"_s : u"扣"_s) + QString::number(n))},
                                    {u"ShowStu"_s, n <= (earning ? earnings : deductions) ? 0 : 1}},
                        {quor::itemColumnName(side, n)});
        }
    }
    const QString pdf = tf.path(u"bills.pdf"_s);
    const QStringList arguments{u"print"_s, u"--what"_s, what, u"--month"_s, u"202401"_s, u"--pdf"_s, pdf};
    // Without the allowing flag a run that would drop items must exit with 1, name them and write
    // no PDF. The rerun with --allow-missing-items must still warn but write the file.
    const Run refused = runCli(tf, arguments);
    if (warning.isEmpty()) {
        QVERIFY2(refused.status == 0, qPrintable(refused.err));
        QVERIFY(!refused.err.contains(u"不会打印"_s));
        return;
    }
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(warning), qPrintable(refused.err));
    QVERIFY(!QFile::exists(pdf));
    const Run allowed = runCli(tf, arguments + QStringList{u"--allow-missing-items"_s});
    QVERIFY2(allowed.status == 0, qPrintable(allowed.err));
    QVERIFY(allowed.err.contains(warning));
    QVERIFY(QFile::exists(pdf));
}

void TestPrintCli::everyPdfCarriesTheStoredText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("captions");
    // Each row names the TGZ columns whose stored values must appear in that kind of PDF, together
    // with its fixed captions.
    QTest::newRow("list") << QStringList{u"print"_s, u"--what"_s, u"list"_s} << u"DepartName,EmpCode,EmpName,ZWName"_s
                          << QStringList{u"月度[202401]工资发放明细表"_s, u"部门"_s, u"实发工资"_s};
    QTest::newRow("sheets") << QStringList{u"print"_s, u"--what"_s, u"sheets"_s} << u"DepartName,EmpName"_s
                            << QStringList{u"工资单"_s, u"月度"_s, u"应发项目"_s};
    QTest::newRow("slips") << QStringList{u"print"_s, u"--what"_s, u"slips"_s} << u"DepartName,EmpName"_s
                           << QStringList{u"工资单"_s, u"月度"_s, u"部门"_s};
    QTest::newRow("pos") << QStringList{u"pos"_s} << u"DepartName,EmpCode,EmpName,ZWName"_s
                         << QStringList{u"工资条"_s, u"月度"_s, u"部门"_s, u"实发工资"_s};
}

// Names with characters a CJK font shares with radicals (工 月 示 门 黄 高 马) and
// codes whose digits follow letters: searched or copied from any PDF, they read
// as stored.
void TestPrintCli::everyPdfCarriesTheStoredText()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, columns);
    QFETCH(QStringList, captions);
    TestFolder tf;
    copyTemplates(tf);
    addSampleMonth(tf);
    setParameters(tf, {{u"EntName"_s, u"示范马业"_s}});
    // Record 11 gets a long department, a code with digits after letters and a name with a middle
    // dot; record 12 gets characters that have radical look-alikes.
    updateRecords(tf, {{u"DepartName"_s, u"研究开发部第一项目组"_s}, {u"EmpCode"_s, u"CW006"_s},
                       {u"EmpName"_s, u"阿依古丽·买买提江"_s}, {u"ZWName"_s, u"高级工程师"_s}}, {11});
    updateRecords(tf, {{u"DepartName"_s, u"门诊部"_s}, {u"EmpCode"_s, u"MZ012"_s}, {u"EmpName"_s, u"黄高马"_s},
                       {u"ZWName"_s, u"月结工"_s}}, {12});
    const QString pdf = tf.path(u"out.pdf"_s);
    const Run run = runCli(tf, arguments + QStringList{u"--month"_s, u"202401"_s, u"--pdf"_s, pdf});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QString text = pdfTextSqueezed(pdf);
    const QStringList stored = storedTexts(tf, columns);
    // Proves the new name was read back as stored before the PDF is searched for it.
    QVERIFY(stored.contains(u"阿依古丽·买买提江"_s));
    for (const QString &expected : stored + captions)
        QVERIFY2(text.contains(expected), qPrintable(expected + u" not in: "_s + text));
    // Code points 0x2E80 to 0x2FDF span the CJK Radicals Supplement and Kangxi Radicals blocks, so
    // any character there means a glyph was extracted as a radical instead of the stored
    // character.
    for (QChar c : text)
        QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(u"radical in: "_s + text));
}

// Runs with a core application only; no test here opens a widget.
QTEST_GUILESS_MAIN(TestPrintCli)
#include "tst_printcli.moc"
