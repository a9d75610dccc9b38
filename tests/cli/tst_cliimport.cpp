#include "clirun.h"

#include "support/smalldisk.h"
#include "support/writelock.h"

#include "exchange/spreadsheet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <sys/mount.h>

using namespace Qt::Literals::StringLiterals;

// "quor-cli import" stores every row or none: into a database that is
// read-only, locked or written by another program, or on a disk that fills up,
// it stores nothing, exits 1 and names the cause. "--dry-run" opens the
// database read-only and leaves its file as it was, byte for byte.
class TestCliImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedDatabase_data();
    void refusedDatabase();
    void anotherProgramWriting_data();
    void anotherProgramWriting();
    void fullDisk();

private:
    static const QString kMonth;
};

const QString TestCliImport::kMonth = u"202401"_s;

namespace {

// A workbook of "rows" employees the import maps by its captions.
QString writeSheet(const QString &path, int rows)
{
    quor::SheetOutput sheet;
    sheet.rows.append(QVariantList{u"部门"_s, u"职员编码"_s, u"姓名"_s, u"应发工资|基本工资"_s});
    for (int r = 0; r < rows; ++r)
        sheet.rows.append(QVariantList{u"生产部"_s, QString(u"P"_s + QString::number(r)), QString(u"职员"_s + QString::number(r)), 3000 + r});
    QString error;
    return quor::writeWorkbook(path, sheet, &error) ? path : error;
}

QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A program folder at "folder" with a demo month of five records.
bool prepareFolder(const QString &folder)
{
    TestFolder made;
    return runCli({u"--folder"_s, made.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s, u"--employees"_s,
                   u"5"_s})
               .status
        == 0
        && QDir().mkpath(folder + u"/DB"_s) && QFile::copy(made.databasePath(), folder + u"/DB/ZYDB.dat"_s);
}

QString count(const QString &folder)
{
    const QString name = QUuid::createUuid().toString();
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        db.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        db.setDatabaseName(folder + u"/DB/ZYDB.dat"_s);
        QSqlQuery query(db);
        if (db.open() && query.exec(u"select count(*) from TGZ"_s) && query.next())
            result = query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

void TestCliImport::refusedDatabase_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<QString>("cause"); // empty: the dry run succeeds
    QTest::newRow("dry run") << u"plain"_s << true << QString();
    QTest::newRow("read-only database") << u"read-only"_s << false << u"数据库文件是只读的"_s;
    QTest::newRow("dry run of a read-only database") << u"read-only"_s << true << QString();
    QTest::newRow("locked database") << u"locked"_s << false << u"数据库正被其他程序使用"_s;
    QTest::newRow("dry run of a locked database") << u"locked"_s << true << u"数据库正被其他程序使用"_s;
}

void TestCliImport::refusedDatabase()
{
    SKIP_ON_SERVER("the database file: its locks, permissions and disk");
    QFETCH(QString, state);
    QFETCH(bool, dryRun);
    QFETCH(QString, cause);
    // A read-only folder: a file mode does not stop root, a read-only mount does.
    SmallDisk disk(4 * 1024 * 1024);
    QTemporaryDir plainDir;
    const bool mounted = disk.isMounted();
    const QString folder = (mounted ? disk.path() : plainDir.path()) + u"/quor"_s;
    QVERIFY(prepareFolder(folder));
    const QString database = folder + u"/DB/ZYDB.dat"_s;
    const QString workbook = writeSheet(plainDir.filePath(u"rows.xlsx"_s), 20);
    QVERIFY2(QFileInfo::exists(workbook), qPrintable(workbook));
    const QByteArray before = digest(database);

    if (state == "read-only"_L1) {
        if (mounted) {
            QVERIFY2(::mount(nullptr, QFile::encodeName(disk.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                             nullptr)
                         == 0,
                     "remount read-only");
        } else {
            QVERIFY(QFile::setPermissions(database, QFile::ReadOwner));
            QVERIFY(QFile::setPermissions(folder + u"/DB"_s, QFile::ReadOwner | QFile::ExeOwner));
        }
    }
    std::unique_ptr<WriteLock> lock;
    if (state == "locked"_L1) {
        lock = std::make_unique<WriteLock>(database, std::chrono::seconds(60));
        QVERIFY(lock->locked());
    }

    QStringList arguments{u"--folder"_s, folder, u"import"_s, u"--month"_s, kMonth, u"--file"_s, workbook};
    if (dryRun)
        arguments.append(u"--dry-run"_s);
    const Run run = runCli(arguments);
    lock.reset();

    if (cause.isEmpty()) {
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains(u"dry run: 20 rows would be imported, nothing written"_s), qPrintable(run.err));
    } else {
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(cause), qPrintable(run.err));
        QVERIFY2(!run.out.contains(u"imported"_s), qPrintable(run.out));
    }
    QCOMPARE(count(folder), u"5"_s);
    if (dryRun)
        QCOMPARE(digest(database), before);
    if (state == "read-only"_L1 && mounted)
        QVERIFY(QDir(folder + u"/DB"_s).entryList(QDir::Files) == QStringList{u"ZYDB.dat"_s});
}

void TestCliImport::anotherProgramWriting_data()
{
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("another program writing") << false;
    QTest::newRow("dry run while another program writes") << true;
}

// Another program holds the write lock in the middle of its transaction: the
// import gives up as busy and stores nothing, a dry run reads on.
void TestCliImport::anotherProgramWriting()
{
    QFETCH(bool, dryRun);
    TestFolder tf;
    QCOMPARE(runCli(tf, {u"demo"_s, u"--month"_s, kMonth, u"--employees"_s, u"5"_s}).status, 0);
    QTemporaryDir dir;
    const QString workbook = writeSheet(dir.filePath(u"rows.xlsx"_s), 20);
    QVERIFY2(QFileInfo::exists(workbook), qPrintable(workbook));

    QStringList arguments{u"import"_s, u"--month"_s, kMonth, u"--file"_s, workbook};
    if (dryRun)
        arguments.append(u"--dry-run"_s);
    Run run;
    {
        PendingWriter writer(tf.folder());
        QVERIFY(writer.holding());
        // On the server every write of the run waits out the lock time-out
        // before it is refused: the run takes minutes.
        run = runCli(tf, arguments, 300000);
    }
    if (dryRun) {
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains(u"dry run: 20 rows would be imported, nothing written"_s), qPrintable(run.err));
    } else {
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"数据库正被其他程序使用"_s), qPrintable(run.err));
        QVERIFY2(!run.out.contains(u"imported"_s), qPrintable(run.out));
    }
    QCOMPARE(sql(tf, u"select count(*) from TGZ"_s), u"5"_s);
}

// An import larger than the space left: nothing is stored (SQLite rolls the
// transaction back by itself on a full disk; going on stored the later rows
// one by one), the cause is named, and once there is room again the same
// import stores every row exactly once.
void TestCliImport::fullDisk()
{
    SKIP_ON_SERVER("the database file: its locks, permissions and disk");
    SmallDisk disk(12 * 1024 * 1024);
    QSKIP_UNLESS_SMALL_DISK(disk);
    const QString folder = disk.filePath(u"quor"_s);
    QVERIFY(prepareFolder(folder));
    QTemporaryDir outside;
    const QString workbook = writeSheet(outside.filePath(u"rows.xlsx"_s), 30000);
    QVERIFY2(QFileInfo::exists(workbook), qPrintable(workbook));
    QVERIFY(disk.fillLeaving(1024 * 1024));

    const QStringList arguments{u"--folder"_s, folder, u"import"_s, u"--month"_s, kMonth, u"--file"_s, workbook};
    Run run = runCli(arguments, 180000);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"磁盘空间不足"_s) && run.err.contains(u"没有导入任何记录"_s), qPrintable(run.err));
    // Rolled back to the end: no journal waits for the next program to open the file.
    QCOMPARE(QDir(folder + u"/DB"_s).entryList(QDir::Files), QStringList{u"ZYDB.dat"_s});
    QCOMPARE(count(folder), u"5"_s);

    QVERIFY(QFile::remove(disk.filePath(u".filler"_s)));
    run = runCli(arguments, 180000);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.startsWith(u"imported 30000\ndropped 0\n"_s), qPrintable(run.out));
    QCOMPARE(count(folder), u"30005"_s);
}

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cliimport.moc"
