/*
 * Runs the quor-cli backup and restore commands against temporary program folders, then checks the
 * exit status, the stdout and stderr text, and the files and database left behind. Each test
 * builds its folder with the builder helpers, starts the program through runCli with --folder, and
 * reads the SQLite database through a short-lived named connection. One test instead drives
 * quor::restoreBackup in-process, stopping it part-way, so that the next command-line start has to
 * roll the restore back. Usage errors must exit 64 without touching the folder.
 */
#include "data/backup.h"

#include "cli/clirun.h"
#include "support/builders.h"
#include "support/testfolder.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every bad-archive row compares stderr against this whole text, trailing newline included, so any
// change to the message must be made here too.
const QString restoreFailed = u"数据文件还原失败，确认选择的文件是本系统自动升级文件，或该自动升级文件已损坏！\n"
                              "软件将关闭，请手工重新启动系统。\n"_s;

} // namespace

// quor-cli backup and restore, run as a scheduled job would run them.
class TestCliBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripWithDefaultName();
    void backupToUnwritableTarget();
    void restoreOfBadFiles_data();
    void restoreOfBadFiles();
    void restoreAsksForLoginPassword();
    void killedRestoreRolledBackByNextStart();
    void usage_data();
    void usage();
};

// With no --to, backup names the archive Bak/yyyyMMdd.GZBK after the current date. Restoring that
// archive must bring back both the month and the contract file.
void TestCliBackup::roundTripWithDefaultName()
{
    TestFolder tf;
    addMonth(tf, u"202601"_s);
    QVERIFY(tf.write(u"DB/ContractFile/合同.txt"_s, "contract"));
    const QString folder = tf.path(u"."_s);

    const Run backup = runCli({u"--folder"_s, folder, u"backup"_s});
    QCOMPARE(backup.err, QString());
    QCOMPARE(backup.status, 0);
    // The name is rebuilt from QDate::currentDate, so a run that crosses midnight between the
    // backup and this line looks for the wrong file.
    const QString archive = tf.path(u"Bak"_s) + u'/' + QDate::currentDate().toString(u"yyyyMMdd"_s) + u".GZBK"_s;
    QVERIFY2(QFileInfo(archive).isFile(), qPrintable(archive));
    QVERIFY2(backup.out.startsWith(u"数据文件备份成功！"_s), qPrintable(backup.out));

    // The month and the file are deleted first, so their return can only come from the archive.
    removeMonth(tf, u"202601"_s);
    QVERIFY(QFile::remove(tf.path(u"DB/ContractFile/合同.txt"_s)));
    const Run restore = runCli({u"--folder"_s, folder, u"restore"_s, u"--from"_s, archive});
    QCOMPARE(restore.err, QString());
    QCOMPARE(restore.status, 0);
    QVERIFY(QFile::exists(tf.path(u"DB/ContractFile/合同.txt"_s)));
    // The connection lives in an inner scope so that db and q are destroyed before removeDatabase;
    // Qt warns when a connection that is still in use is removed.
    const QString name = u"check"_s;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setDatabaseName(tf.databasePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"select GZMonth from TGZMonth"_s) && q.next());
        QCOMPARE(q.value(0).toString(), u"202601"_s);
    }
    QSqlDatabase::removeDatabase(name);
}

// Two failures are tested: a folder standing at the target path, and a parent folder that does not
// exist. Both exit 1 with the general message followed by a line naming the file and the cause.
// The second run also shows that --to=value is accepted.
void TestCliBackup::backupToUnwritableTarget()
{
    TestFolder tf;
    QVERIFY(tf.write(u"old.GZBK"_s, "old"));
    QVERIFY(QDir().mkpath(tf.path(u"blocked.GZBK"_s))); // a folder stands where the archive should go
    const Run run = runCli({u"--folder"_s, tf.path(u"."_s), u"backup"_s, u"--to"_s, tf.path(u"blocked.GZBK"_s)});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, u"备份文件发生错误，确认目标位置可写入！\n无法写入文件 %1：已有同名的文件夹\n"_s
                          .arg(tf.path(u"blocked.GZBK"_s)));
    const Run missing = runCli({u"--folder"_s, tf.path(u"."_s), u"backup"_s, u"--to=/nonexistent/x.GZBK"_s});
    QCOMPARE(missing.status, 1);
    QCOMPARE(missing.err, u"备份文件发生错误，确认目标位置可写入！\n无法写入文件 /nonexistent/x.GZBK：文件夹不存在\n"_s);
}

void TestCliBackup::restoreOfBadFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the file does not exist
    QTest::newRow("text file renamed .GZBK") << QByteArray("not a backup\r\n");
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("zip header only") << QByteArray("PK\x03\x04 truncated", 16);
}

// For each bad input the restore exits 1 with restoreFailed, writes nothing to stdout, and leaves
// the DB tree with the same files as the snapshot taken before.
void TestCliBackup::restoreOfBadFiles()
{
    QFETCH(QByteArray, content);
    TestFolder tf;
    // For the empty row nothing is written, so --from names a file that does not exist.
    if (!content.isEmpty())
        QVERIFY(tf.write(u"bad.GZBK"_s, content));
    const auto before = filesUnder(tf.path(u"DB"_s));
    const Run run = runCli({u"--folder"_s, tf.path(u"."_s), u"restore"_s, u"--from"_s, tf.path(u"bad.GZBK"_s)});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, restoreFailed);
    QCOMPARE(run.out, QString());
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
}

// The month of the folder's database.
QString monthOf(const TestFolder &tf)
{
    // group_concat joins every GZMonth row with commas, so a folder holding two months yields
    // "202601,202602" and fails any single-month comparison. If the open or the query fails, the
    // result is an empty string.
    QString month;
    {
        // The fixed connection name means calls must not overlap; it is removed again before
        // returning.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"month"_s);
        db.setDatabaseName(tf.databasePath());
        QSqlQuery q(db);
        if (db.open() && q.exec(u"select group_concat(GZMonth) from TGZMonth"_s) && q.next())
            month = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(u"month"_s);
    return month;
}

// A folder with month 202601 backed up to a.GZBK, then renamed to 202602.
QString backedUpThenChanged(const TestFolder &tf)
{
    // The archive holds 202601 while the live database afterwards holds 202602, so monthOf shows
    // whether a restore took effect.
    addMonth(tf, u"202601"_s);
    const QString archive = tf.path(u"a.GZBK"_s);
    // On a failed backup this returns an empty string, which callers check with QVERIFY.
    if (runCli({u"--folder"_s, tf.path(u"."_s), u"backup"_s, u"--to"_s, archive}).status != 0)
        return {};
    updateMonth(tf, u"202601"_s, {{u"GZMonth"_s, u"202602"_s}});
    return archive;
}

void TestCliBackup::restoreAsksForLoginPassword()
{
    TestFolder tf;
    const QString folder = tf.path(u"."_s);
    const QString archive = backedUpThenChanged(tf);
    QVERIFY(!archive.isEmpty());
    // LogPass is set after the backup, so only the live database asks for a password.
    setParameters(tf, {{u"LogPass"_s, u"9527"_s}});

    // The first wrong attempt answers the prompt on stdin with 1234; the second passes --password
    // 1234. Both must exit 1 with the password error and leave 202602 in place.
    for (const QStringList &wrong : {QStringList{}, QStringList{u"--password"_s, u"1234"_s}}) {
        const Run run = runCli(QStringList{u"--folder"_s, folder, u"restore"_s, u"--from"_s, archive} + wrong,
                               kCliTimeoutMs, "1234\n");
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"密码错误！"_s), qPrintable(run.err));
        QCOMPARE(monthOf(tf), u"202602"_s);
    }
    // The right password comes on stdin, and 202601 returns.
    QCOMPARE(runCli({u"--folder"_s, folder, u"restore"_s, u"--from"_s, archive}, kCliTimeoutMs, "9527\n").status, 0);
    QCOMPARE(monthOf(tf), u"202601"_s);
    // The restored database has no password: nothing is asked.
    QCOMPARE(runCli({u"--folder"_s, folder, u"restore"_s, u"--from"_s, archive, u"--password"_s, u"x"_s}).status, 0);
}

void TestCliBackup::killedRestoreRolledBackByNextStart()
{
    TestFolder tf;
    const QString folder = tf.path(u"."_s);
    const QString archive = backedUpThenChanged(tf);
    QVERIFY(!archive.isEmpty());
    // The archive lacks note.txt, so finding it again after the rollback proves the pre-restore
    // tree came back.
    QVERIFY(tf.write(u"DB/note.txt"_s, "kept"));
    const auto before = filesUnder(tf.path(u"DB"_s));

    // Killed after the old database went aside and the new one came in.
    quor::stopRestoreAfterRenames(2);
    // The restore stops after two renames and reports WriteFailed, leaving the archive's 202601
    // visible, which is the half-done state.
    QCOMPARE(quor::restoreBackup(tf.folder(), archive), quor::RestoreError::WriteFailed);
    QCOMPARE(monthOf(tf), u"202601"_s);

    // Any next start, here a backup, must first roll back and say so on stderr, then go on and
    // exit 0.
    const Run next = runCli({u"--folder"_s, folder, u"backup"_s, u"--to"_s, tf.path(u"b.GZBK"_s)});
    QCOMPARE(next.status, 0);
    QVERIFY2(next.err.contains(u"数据文件已恢复为还原前的状态"_s), qPrintable(next.err));
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
    QCOMPARE(monthOf(tf), u"202602"_s);
    // Hidden entries are listed too, so no leftover rollback file can escape the check.
    QCOMPARE(QDir(folder).entryList({u".restore-*"_s, u"RestoreJournal*"_s}, QDir::AllEntries | QDir::Hidden),
             QStringList());
}

void TestCliBackup::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("restore without --from") << QStringList{u"restore"_s};
    QTest::newRow("--from without a file") << QStringList{u"restore"_s, u"--from"_s};
    QTest::newRow("--to without a file") << QStringList{u"backup"_s, u"--to"_s};
    QTest::newRow("unknown argument") << QStringList{u"backup"_s, u"--now"_s};
}

// Status 64 is the sysexits usage code; the folder's file list must be unchanged.
void TestCliBackup::usage()
{
    QFETCH(QStringList, arguments);
    TestFolder tf;
    const auto before = filesUnder(tf.path(u"."_s));
    const Run run = runCli(QStringList{u"--folder"_s, tf.path(u"."_s)} + arguments);
    QCOMPARE(run.status, 64);
    QVERIFY2(run.err.contains(u"Usage: quor-cli"_s), qPrintable(run.err));
    QCOMPARE(filesUnder(tf.path(u"."_s)), before);
}

QTEST_GUILESS_MAIN(TestCliBackup)
#include "tst_clibackup.moc"
