/*
 * Checks the files quor-cli writes when the disk runs out of space, and the permission bits those
 * files get under different umasks. prepare copies the slip templates into RPT and runs "demo" to
 * create a month of four records; each test then runs commands against that folder. SmallDisk
 * provides a small filesystem that fillLeaving fills with a .filler file, and the tests skip where
 * it is unavailable. filesIn maps the relative path of every file to its size, so a leftover
 * temporary file or a short output changes the map.
 */
#include "clirun.h"

#include "exchange/mailsettings.h"

#include "support/filemode.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>


using namespace Qt::Literals::StringLiterals;

namespace {

// The month demo creates and every command reads.
const QString kMonth = u"202401"_s;

// Every file under a folder with its size, hidden ones too: a 0-byte slip or a
// left temporary file shows here.
QMap<QString, qint64> filesIn(const QString &folder)
{
    QMap<QString, qint64> files;
    // Hidden files are included so dot-named temporaries are counted. The keys are relative to the
    // folder, so maps taken of different folders compare equal.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.insert(QDir(folder).relativeFilePath(it.filePath()), it.fileInfo().size());
    }
    return files;
}

// A program folder with the slip templates and a demo month of four.
void prepare(const TestFolder &tf)
{
    QVERIFY(QDir(tf.path(QString())).mkpath(u"RPT"_s));
    // QUOR_SLIP_TEMPLATES is a path given to the build.
    const QDir templates(QStringLiteral(QUOR_SLIP_TEMPLATES));
    for (const QString &file : templates.entryList({u"GZBill*.xls"_s}, QDir::Files))
        QVERIFY(QFile::copy(templates.filePath(file), tf.path(u"RPT/"_s + file)));
    // Four employees give four records. slipsOnAFillingDisk relies on this count (one slip
    // written, three refused), as does the file count in privateUnderAnyUmask.
    const Run demo = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, kMonth, u"--employees"_s, u"4"_s});
    QVERIFY2(demo.status == 0, qPrintable(demo.err));
}

} // namespace

// The files quor-cli writes: on a full disk a command fails naming the file and
// publishes nothing broken; under any umask the wage files are private.
class TestCliFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDisk_data();
    void fullDisk();
    void slipsOnAFillingDisk();
    void privateUnderAnyUmask_data();
    void privateUnderAnyUmask();
};

// Each row is a command that writes one output file onto the small disk, together with the name of
// that file.
void TestCliFiles::fullDisk_data()
{
    QTest::addColumn<QStringList>("arguments"); // "DISK/" stands for the small disk
    QTest::addColumn<QString>("file");
    QTest::newRow("export .xls") << QStringList{u"export"_s, u"--month"_s, kMonth, u"--out"_s, u"DISK/list.xls"_s}
                                 << u"list.xls"_s;
    QTest::newRow("export .xlsx") << QStringList{u"export"_s, u"--month"_s, kMonth, u"--out"_s, u"DISK/list.xlsx"_s}
                                  << u"list.xlsx"_s;
    QTest::newRow("styled export .xls")
        << QStringList{u"export"_s, u"--month"_s, kMonth, u"--styled"_s, u"--out"_s, u"DISK/styled.xls"_s}
        << u"styled.xls"_s;
    QTest::newRow("statistics workbook")
        << QStringList{u"stats"_s, u"--months"_s, kMonth, u"--page"_s, u"1"_s, u"--excel"_s, u"DISK/stats.xlsx"_s}
        << u"stats.xlsx"_s;
    QTest::newRow("statistics .xls")
        << QStringList{u"stats"_s, u"--months"_s, kMonth, u"--page"_s, u"3"_s, u"--excel"_s, u"DISK/stats.xls"_s}
        << u"stats.xls"_s;
    QTest::newRow("backup") << QStringList{u"backup"_s, u"--to"_s, u"DISK/20240131.GZBK"_s} << u"20240131.GZBK"_s;
}

void TestCliFiles::fullDisk()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    SmallDisk disk;
    QSKIP_UNLESS_SMALL_DISK(disk);
    TestFolder tf;
    prepare(tf);
    // Every argument's DISK/ prefix becomes the mounted path.
    arguments.replaceInStrings(u"DISK/"_s, disk.path() + u'/');
    const QString target = disk.filePath(file);
    // The earlier file of that name must survive the failed write.
    QFile earlier(target);
    // The earlier file is 7 bytes ("earlier"). The final check expects exactly that size, so the
    // command must neither truncate nor replace it.
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    earlier.close();
    // 2048 free bytes is too little for any of these outputs.
    QVERIFY(disk.fillLeaving(2048));
    // The filler's size is read after filling, so the final map shows that nothing else was added.
    const qint64 filler = QFileInfo(disk.filePath(u".filler"_s)).size();

    const Run run = runCli(QStringList{u"--folder"_s, tf.path(QString())} + arguments);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"无法写入文件 "_s + target + u"："_s), qPrintable(run.err));
    // Only the filler and the untouched earlier file may remain; any partial or temporary output
    // fails here.
    QCOMPARE(filesIn(disk.path()), (QMap<QString, qint64>{{u".filler"_s, filler}, {file, 7}}));
}

// Slips written until the disk is full: the run goes on, exits 1 and names
// every slip that was not written; no slip is published empty or cut short.
void TestCliFiles::slipsOnAFillingDisk()
{
    SmallDisk disk;
    QSKIP_UNLESS_SMALL_DISK(disk);
    TestFolder tf;
    prepare(tf);
    const QString out = disk.filePath(u"slips"_s);
    QVERIFY(disk.fillLeaving(14 * 1024)); // room for one slip of about 10 kB

    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"slips"_s, u"--month"_s, kMonth, u"--out"_s, out});
    QCOMPARE(run.status, 1);
    // Stdout must hold exactly four newline-ended lines.
    QCOMPARE(run.out.count(u'\n'), 4);
    const QMap<QString, qint64> slips = filesIn(out);
    QCOMPARE(slips.size(), 1);
    // The one slip that was written must exceed 4096 bytes, so it is not empty or cut short.
    QVERIFY(slips.first() > 4096);
    // Three is the four records less the one slip that fit.
    QVERIFY2(run.err.startsWith(u"生成工资条结束！\n\n3 份工资条未能生成：\n"_s), qPrintable(run.err));
    // Each refused slip is named by its path under out, and each carries the disk-full cause.
    QCOMPARE(run.err.count(u"：无法写入文件 "_s + out + u'/'), 3);
    QCOMPARE(run.err.count(u"磁盘空间不足"_s), 3);

}

// Under 022 group and others could read new files, while 077 is already private; both must end in
// the same modes, so the program sets them itself.
void TestCliFiles::privateUnderAnyUmask_data()
{
    QTest::addColumn<unsigned>("mask");
    QTest::newRow("umask 022") << 022u;
    QTest::newRow("umask 077") << 077u;
}

void TestCliFiles::privateUnderAnyUmask()
{
    SKIP_ON_SERVER("the permissions of DB/ and its database file");
    QFETCH(unsigned, mask);
    ScopedUmask scoped(mask);
    TestFolder tf;
    prepare(tf);
    const QString folder = tf.path(QString());
    QTemporaryDir outDir;
    const QString out = outDir.filePath(u"工资"_s); // made by the commands
    // Covers slips, both export formats, a statistics workbook, a backup to the default Bak
    // folder, and pos.
    const QList<QStringList> commands{
        {u"slips"_s, u"--month"_s, kMonth, u"--out"_s, out + u"/slips"_s},
        {u"export"_s, u"--month"_s, kMonth, u"--out"_s, out + u"/list.xls"_s},
        {u"export"_s, u"--month"_s, kMonth, u"--out"_s, out + u"/list.xlsx"_s},
        {u"stats"_s, u"--months"_s, kMonth, u"--page"_s, u"1"_s, u"--excel"_s, out + u"/stats.xlsx"_s},
        {u"backup"_s},
        {u"pos"_s, u"--month"_s, kMonth},
    };
    for (const QStringList &command : commands) {
        const Run run = runCli(QStringList{u"--folder"_s, folder} + command);
        QVERIFY2(run.status == 0, qPrintable(command.join(u' ') + u": "_s + run.err));
    }
    quor::MailSettings settings;
    settings.pass = u"secret"_s;
    QVERIFY(quor::saveMailSettings(tf.folder(), settings));

    QStringList wide;
    // Mismatches are collected as an octal mode plus the path instead of failing at the first, so
    // a single run lists every file that is too open.
    const auto check = [&](const QString &path, unsigned expected) {
        if (fileMode(path) != expected)
            wide.append(u"%1 %2"_s.arg(QString::number(fileMode(path), 8), path));
    };
    // Folders must be 0700 and files 0600.
    check(tf.path(u"DB"_s), 0700);
    check(tf.databasePath(), 0600);
    check(tf.path(u"Bak"_s), 0700);
    check(tf.path(u"tmp.Txt"_s), 0600);
    check(tf.path(u"comm.ini"_s), 0600);
    check(out, 0700);
    check(out + u"/slips"_s, 0700);
    QDirIterator made(out, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    int files = 0;
    while (made.hasNext()) {
        check(made.next(), 0600);
        ++files;
    }
    // Four slips (one per demo record) plus list.xls, list.xlsx and stats.xlsx.
    QCOMPARE(files, 4 + 3);
    // A backup with no --to writes into Bak; the first file found there is checked.
    QDirIterator backups(tf.path(u"Bak"_s), QDir::Files);
    QVERIFY(backups.hasNext());
    check(backups.next(), 0600);
    QVERIFY2(wide.isEmpty(), qPrintable(wide.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
