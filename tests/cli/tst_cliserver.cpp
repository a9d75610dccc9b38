#include "clirun.h"

#include "exchange/spreadsheet.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

// quor-cli on a database server shared by several PCs: imports at the same
// time, and backups that move between the server and a portable folder.
class TestCliServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void concurrentImportsBothLand();
    void serverBackupRestoresIntoPortableFolder();
    void restoreIntoServerReplacesEverything();
};

namespace {

// A workbook of "rows" employees coded "prefix0", "prefix1", … mapped by its captions.
QString writeSheet(const QString &path, const QString &prefix, int rows)
{
    quor::SheetOutput sheet;
    sheet.rows.append(QVariantList{u"部门"_s, u"职员编码"_s, u"姓名"_s, u"应发工资|基本工资"_s});
    for (int r = 0; r < rows; ++r)
        sheet.rows.append(QVariantList{u"生产部"_s, QString(prefix + QString::number(r)),
                                       QString(u"职员"_s + QString::number(r)), 3000.5 + r});
    QString error;
    return quor::writeWorkbook(path, sheet, &error) ? path : error;
}

// Every page of the statistics of "months", as quor-cli prints them.
QString statistics(const TestFolder &tf, const QString &months)
{
    QString all;
    for (const QString &page : {u"1"_s, u"2"_s, u"3"_s}) {
        const Run run = runCli(tf, {u"stats"_s, u"--months"_s, months, u"--page"_s, page});
        if (run.status != 0)
            return u"stats failed: "_s + run.err;
        all += run.out;
    }
    return all;
}

} // namespace

void TestCliServer::init()
{
    if (!TestFolder::onServer())
        QSKIP("needs the test server");
}

// Two clerks importing into one month at once: the second waits for the
// first's write, and both lands whole.
void TestCliServer::concurrentImportsBothLand()
{
    TestFolder tf;
    QCOMPARE(runCli(tf, {u"demo"_s, u"--month"_s, u"202401"_s, u"--employees"_s, u"3"_s}).status, 0);
    QTemporaryDir dir;
    const QString first = writeSheet(dir.filePath(u"a.xlsx"_s), u"A"_s, 1500);
    const QString second = writeSheet(dir.filePath(u"b.xlsx"_s), u"B"_s, 1500);
    QList<QProcess *> clerks;
    for (const QString &workbook : {first, second}) {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(QUOR_CLI_PATH), {u"--folder"_s, tf.path(QString()), u"import"_s, u"--month"_s,
                                                       u"202401"_s, u"--file"_s, workbook});
        clerks.append(process);
    }
    for (QProcess *process : std::as_const(clerks)) {
        QVERIFY(process->waitForFinished(180000));
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 process->readAll().constData());
        delete process;
    }
    QCOMPARE(sql(tf, u"select count(*) from TGZ where GZMonth='202401'"_s), u"3003"_s);
    QCOMPARE(sql(tf, u"select count(distinct EmpCode) from TGZ where EmpCode like 'a%' or EmpCode like 'B%'"_s),
             u"3000"_s);
    // Each import computed its own rows: the totals are there for all.
    QCOMPARE(sql(tf, u"select count(*) from TGZ where GZMonth='202401' and YFTotal is null"_s), u"0"_s);
}

// A backup of the server is the same archive as a file's: restored into a
// portable program folder it gives the same statistics to the last byte.
void TestCliServer::serverBackupRestoresIntoPortableFolder()
{
    TestFolder server;
    for (const QString &month : {u"202401"_s, u"202402"_s})
        QCOMPARE(runCli(server, {u"demo"_s, u"--month"_s, month, u"--employees"_s, u"40"_s}).status, 0);
    const QString months = u"202401,202402"_s;
    const QString before = statistics(server, months);
    QVERIFY2(!before.startsWith(u"stats failed"_s), qPrintable(before));
    QTemporaryDir dir;
    const QString archive = dir.filePath(u"server.GZBK"_s);
    const Run backup = runCli(server, {u"backup"_s, u"--to"_s, archive});
    QCOMPARE(backup.err, QString());
    QCOMPARE(backup.status, 0);

    TestFolder portable(TestFolder::FileDatabase);
    const Run restore = runCli(portable, {u"restore"_s, u"--from"_s, archive});
    QCOMPARE(restore.err, QString());
    QCOMPARE(restore.status, 0);
    QCOMPARE(statistics(portable, months), before);

    // The same demo made on a file gives the same figures as on the server.
    TestFolder file(TestFolder::FileDatabase);
    for (const QString &month : {u"202401"_s, u"202402"_s})
        QCOMPARE(runCli(file, {u"demo"_s, u"--month"_s, month, u"--employees"_s, u"40"_s}).status, 0);
    QCOMPARE(statistics(file, months), before);
}

// A restore into the server passes the checks of a restore into a file, then
// replaces every clerk's data in one transaction; a refused archive changes nothing.
void TestCliServer::restoreIntoServerReplacesEverything()
{
    TestFolder file(TestFolder::FileDatabase);
    QCOMPARE(runCli(file, {u"demo"_s, u"--month"_s, u"202403"_s, u"--employees"_s, u"25"_s}).status, 0);
    QTemporaryDir dir;
    const QString archive = dir.filePath(u"file.GZBK"_s);
    QCOMPARE(runCli(file, {u"backup"_s, u"--to"_s, archive}).status, 0);

    TestFolder server;
    QCOMPARE(runCli(server, {u"demo"_s, u"--month"_s, u"202312"_s, u"--employees"_s, u"5"_s}).status, 0);
    const QString junk = dir.filePath(u"junk.GZBK"_s);
    QFile bad(junk);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not an archive");
    bad.close();
    const Run refused = runCli(server, {u"restore"_s, u"--from"_s, junk, u"--yes"_s});
    QCOMPARE(refused.status, 1);
    QCOMPARE(sql(server, u"select GZMonth from TGZMonth"_s), u"202312"_s);

    // It replaces every clerk's data: without --yes the question is answered
    // no, whatever standard input says, and nothing changes.
    const Run unconfirmed = runCli(server, {u"restore"_s, u"--from"_s, archive}, kCliTimeoutMs, "y\n");
    QCOMPARE(unconfirmed.status, 1);
    QVERIFY2(unconfirmed.err.contains(u"数据库服务器 PostgreSQL 127.0.0.1:"_s)
                 && unconfirmed.err.contains(u"是否继续还原？ 否"_s) && unconfirmed.err.contains(u"--yes"_s),
             qPrintable(unconfirmed.err));
    QCOMPARE(sql(server, u"select GZMonth from TGZMonth"_s), u"202312"_s);

    const Run restore = runCli(server, {u"restore"_s, u"--from"_s, archive, u"--yes"_s});
    QCOMPARE(restore.err, QString());
    QCOMPARE(restore.status, 0);
    QCOMPARE(sql(server, u"select count(*) from TGZMonth"_s), u"1"_s);
    QCOMPARE(statistics(server, u"202403"_s), statistics(file, u"202403"_s));
    // New records go on after the archive's IDs.
    QCOMPARE(runCli(server, {u"demo"_s, u"--month"_s, u"202404"_s, u"--employees"_s, u"2"_s}).status, 0);
    QCOMPARE(sql(server, u"select count(distinct ID) from TGZ"_s), u"27"_s);
}

QTEST_GUILESS_MAIN(TestCliServer)
#include "tst_cliserver.moc"
