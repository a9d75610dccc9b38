/*
 * Tests quor::writeBackup and quor::restoreBackup on TestFolder program folders. It checks the
 * entries an archive holds, that a backup replaces an older file and leaves out uncommitted
 * writes, and that a damaged database or an unwritable target fails without touching the existing
 * archive. It also checks that every bad archive is refused with the DB folder left as it was.
 * Backups are written from an open quor::Session; restores take only the folder.
 */
#include "data/backup.h"
#include "data/session.h"

#include "backuptest.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QtEndian>

#include <zip.h>

using namespace Qt::Literals::StringLiterals;

// This lets RestoreError serve as a column type of the data-driven test.
Q_DECLARE_METATYPE(quor::RestoreError)

namespace {

using Files = QMap<QString, QByteArray>;


// Names are sorted so they compare with literal lists whatever order the archive keeps; an archive
// that cannot be opened gives an empty list.
QStringList entriesOf(const QString &archive)
{
    QStringList names;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names.append(QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0)));
    // Closes the read-only archive without writing anything back.
    zip_discard(zip);
    names.sort();
    return names;
}

// A tmpfs mounted for one test and unmounted afterwards.
class Mount
{
public:
    Mount(const QString &path, const QString &options) : m_path(path)
    {
        QDir().mkpath(path);
        // When mount fails, for lack of privileges for instance, mounted() stays false and the
        // test skips instead of failing.
        m_mounted = QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, options, u"tmpfs"_s, path}) == 0;
    }
    ~Mount()
    {
        if (m_mounted)
            QProcess::execute(u"umount"_s, {u"-l"_s, m_path});
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileName();
    void roundTripWithSubfolder();
    void secondBackupReplacesFirst();
    void snapshotLeavesOutUncommittedWrites();
    void damagedDatabaseIsNotArchived();
    void badArchiveLeavesDbUnchanged_data();
    void badArchiveLeavesDbUnchanged();
    void archiveFromWindowsRestores();
    void backupToReadOnlyFolder();
    void backupToFullDisk();
};

void TestBackup::fileName()
{
    // The name is the date's year, month and day digits followed by .GZBK.
    QCOMPARE(quor::backupFileName(QDate(2026, 3, 7)), u"20260307.GZBK"_s);
}

void TestBackup::roundTripWithSubfolder()
{
    TestFolder tf;
    addMonth(tf, u"202601"_s);
    addRecord(tf, {.month = u"202601"_s, .name = u"张三"_s, .gz = {3500.5}});
    QVERIFY(tf.write(u"DB/ContractFile/合同/张三.txt"_s, "contract"));
    QVERIFY(tf.write(u"DB/notes.txt"_s, "notes"));
    QVERIFY(QDir().mkpath(tf.path(u"DB/Empty"_s)));
    const Files before = filesUnder(tf.path(u"DB"_s));
    const QString archive = tf.path(u"Bak"_s) + u"/20260131.GZBK"_s;
    QVERIFY(QDir().mkpath(tf.path(u"Bak"_s)));

    FakeMessages messages;
    {
        // The session lives only in this block, so the database is closed before the archive is
        // read and restored over.
        quor::Session session(tf.folder(), messages);
        QVERIFY(session.dm.isOpen());
        QCOMPARE(quor::writeBackup(session.dm, archive), quor::BackupError::None);
    }
    // Relative paths only, the subfolders with them.
    QCOMPARE(entriesOf(archive), (QStringList{u"ContractFile/"_s, u"ContractFile/合同/"_s,
                                              u"ContractFile/合同/张三.txt"_s, u"Empty/"_s, u"ZYDB.dat"_s,
                                              u"notes.txt"_s}));
    // Only the archive is in the target folder: no temporary file of the write is left beside it.
    QCOMPARE(QDir(tf.path(u"Bak"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"20260131.GZBK"_s});

    // Change everything, then restore.
    removeRecords(tf);
    removeMonth(tf, u"202601"_s);
    QVERIFY(QDir(tf.path(u"DB/ContractFile"_s)).removeRecursively());
    QVERIFY(QDir(tf.path(u"DB/Empty"_s)).removeRecursively());
    QVERIFY(tf.write(u"DB/notes.txt"_s, "changed"));
    QVERIFY(tf.write(u"DB/extra.txt"_s, "not in the archive"));

    // Restore lays the archive over the folder: files it holds come back and the emptied folder is
    // recreated, while extra.txt, which the archive lacks, stays.
    QCOMPARE(quor::restoreBackup(tf.folder(), archive), quor::RestoreError::None);
    const Files after = filesUnder(tf.path(u"DB"_s));
    QCOMPARE(after.value(u"ContractFile/合同/张三.txt"_s), QByteArray("contract"));
    QCOMPARE(after.value(u"notes.txt"_s), QByteArray("notes"));
    QCOMPARE(after.value(u"extra.txt"_s), QByteArray("not in the archive"));
    QVERIFY(QFileInfo(tf.path(u"DB/Empty"_s)).isDir());
    QCOMPARE(scalar(tf.databasePath(), u"select EmpName || '/' || GZ1 from TGZ where GZMonth='202601'"_s),
             u"张三/3500.5"_s);
    QCOMPARE(scalar(tf.databasePath(), u"pragma integrity_check"_s), u"ok"_s);
    // The one file added is extra.txt.
    QCOMPARE(after.size(), before.size() + 1);
    // Nothing of the staging is left in the program folder.
    QCOMPARE(QDir(tf.path(u"."_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{u"Bak"_s, u"DB"_s}));
}

void TestBackup::secondBackupReplacesFirst()
{
    TestFolder tf;
    const QString archive = tf.path(u"x.GZBK"_s);
    // The existing file is not a zip; the backup must replace it rather than fail on it or add to
    // it.
    QVERIFY(tf.write(u"x.GZBK"_s, "an older archive"));
    QVERIFY(tf.write(u"DB/a.txt"_s, "a"));
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(quor::writeBackup(session.dm, archive), quor::BackupError::None);
    // Only the DB folder's content is there, with nothing carried over from the old file.
    QCOMPARE(entriesOf(archive), (QStringList{u"ZYDB.dat"_s, u"a.txt"_s}));
}

void TestBackup::snapshotLeavesOutUncommittedWrites()
{
    TestFolder tf;
    addMonth(tf, u"202601"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);

    // Another connection is half way through a write.
    const QString name = u"writer"_s;
    {
        QSqlDatabase writer = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        writer.setDatabaseName(tf.databasePath());
        QVERIFY(writer.open());
        // The open transaction holds an uncommitted insert while the backup runs.
        QVERIFY(writer.transaction());
        QSqlQuery q(writer);
        QVERIFY(q.exec(u"insert into TGZMonth (GZMonth) values ('202602')"_s));

        const QString archive = tf.path(u"x.GZBK"_s);
        QCOMPARE(quor::writeBackup(session.dm, archive), quor::BackupError::None);
        // The write is rolled back only after the backup, so the archive was taken while it was
        // pending.
        QVERIFY(writer.rollback());
        writer.close();

        // A folder with no database of its own shows exactly what the archive holds.
        TestFolder restored(TestFolder::WithoutDatabase);
        QCOMPARE(quor::restoreBackup(restored.folder(), archive), quor::RestoreError::None);
        QCOMPARE(scalar(restored.databasePath(), u"select group_concat(GZMonth) from TGZMonth"_s), u"202601"_s);
    }
    // This runs outside the block, once the writer handle is gone, as removeDatabase needs.
    QSqlDatabase::removeDatabase(name);
}

void TestBackup::damagedDatabaseIsNotArchived()
{
    TestFolder tf;
    // Forty records over twelve month values give the index rows to disagree with.
    for (int i = 0; i < 40; ++i)
        addRecord(tf, {.month = u"2026%1"_s.arg(i % 12), .name = u"n%1"_s.arg(i)});
    // The index now describes another column than the one its rows hold.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"damage"_s);
        db.setDatabaseName(tf.databasePath());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // writable_schema allows rewriting the stored definition of an index in sqlite_master.
        QVERIFY(q.exec(u"pragma writable_schema=1"_s));
        QVERIFY(q.exec(u"update sqlite_master set sql='CREATE INDEX TGZ_GZMonth ON TGZ (EmpName)' "
                       "where name='TGZ_GZMonth'"_s));
        db.close();
    }
    QSqlDatabase::removeDatabase(u"damage"_s);

    QVERIFY(tf.write(u"x.GZBK"_s, "the last good backup"));
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // The session still opens the damaged database; only the backup finds the damage.
    QVERIFY(session.dm.isOpen());
    QCOMPARE(quor::writeBackup(session.dm, tf.path(u"x.GZBK"_s)), quor::BackupError::DatabaseDamaged);
    // The earlier archive is left byte for byte as it was.
    QCOMPARE(fileBytes(tf.path(u"x.GZBK"_s)), QByteArray("the last good backup"));
    QVERIFY(quor::backupErrorMessage(quor::BackupError::DatabaseDamaged).contains(u"损坏"_s));
}

void TestBackup::badArchiveLeavesDbUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quor::RestoreError>("error");
    QTest::newRow("text file renamed .GZBK") << u"text"_s << quor::RestoreError::NotAnArchive;
    QTest::newRow("truncated zip") << u"truncated"_s << quor::RestoreError::NotAnArchive;
    QTest::newRow("damaged data (checksum)") << u"flipped"_s << quor::RestoreError::NotAnArchive;
    QTest::newRow("entry ../x") << u"../x"_s << quor::RestoreError::UnsafeEntry;
    QTest::newRow("entry /etc/x") << u"/etc/x"_s << quor::RestoreError::UnsafeEntry;
    QTest::newRow("entry sub/../../x") << u"sub/../../x"_s << quor::RestoreError::UnsafeEntry;
    QTest::newRow("entry ..\\x") << u"..\\x"_s << quor::RestoreError::UnsafeEntry;
    QTest::newRow("entry C:\\x") << u"C:\\x"_s << quor::RestoreError::UnsafeEntry;
    QTest::newRow("no ZYDB.dat") << u"nodb"_s << quor::RestoreError::NoDatabase;
    QTest::newRow("ZYDB.dat only in a subfolder") << u"subdb"_s << quor::RestoreError::NoDatabase;
    QTest::newRow("ZYDB.dat not a database") << u"textdb"_s << quor::RestoreError::NotADatabase;
    QTest::newRow("ZYDB.dat without the five tables") << u"othertables"_s << quor::RestoreError::NotADatabase;
    QTest::newRow("ZYDB.dat and zydb.DAT") << u"database twins"_s << quor::RestoreError::UnsafeEntry;
    QTest::newRow("twins in a folder of another case") << u"folder twins"_s << quor::RestoreError::UnsafeEntry;
    QTest::newRow("a file where another entry needs a folder") << u"file and folder"_s
                                                               << quor::RestoreError::UnsafeEntry;
    QTest::newRow("database with a trigger") << u"trigger"_s << quor::RestoreError::NotADatabase;
    QTest::newRow("database with a view") << u"view"_s << quor::RestoreError::NotADatabase;
    QTest::newRow("database with a table of its own") << u"extra table"_s << quor::RestoreError::NotADatabase;
    QTest::newRow("database without a column no update adds") << u"missing column"_s
                                                                << quor::RestoreError::NotADatabase;
    QTest::newRow("entries declaring more than the size cap") << u"declared size"_s << quor::RestoreError::TooLarge;
    QTest::newRow("an entry unpacking past its declared size") << u"lying size"_s
                                                               << quor::RestoreError::NotAnArchive;
    QTest::newRow("more entries than the cap") << u"many entries"_s << quor::RestoreError::TooLarge;
}

void TestBackup::badArchiveLeavesDbUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(quor::RestoreError, error);

    TestFolder tf;
    addMonth(tf, u"202601"_s);
    QVERIFY(tf.write(u"DB/ContractFile/a.txt"_s, "keep me"));
    const QString archive = tf.path(u"bad.GZBK"_s);

    QTemporaryDir work;
    QByteArray goodDatabase = fileBytes(tf.databasePath());
    // A real backup of the folder, written to the work folder through a session of its own; it
    // comes back empty when the backup fails.
    const auto goodArchive = [&]() -> QByteArray {
        FakeMessages messages;
        quor::Session session(tf.folder(), messages);
        const QString path = work.filePath(u"good.GZBK"_s);
        if (quor::writeBackup(session.dm, path) != quor::BackupError::None)
            return {};
        return fileBytes(path);
    };

    if (kind == "text"_L1) {
        QVERIFY(tf.write(u"bad.GZBK"_s, "这不是备份文件\r\n"));
    } else if (kind == "truncated"_L1) {
        const QByteArray good = goodArchive();
        QVERIFY(!good.isEmpty());
        // Half an archive loses the central directory kept at its end.
        QVERIFY(tf.write(u"bad.GZBK"_s, good.left(good.size() / 2)));
    } else if (kind == "flipped"_L1) {
        // The database entry is first and large; damage the middle of its data.
        QByteArray good = goodArchive();
        QVERIFY(good.size() > 2000);
        // Twenty bytes from offset 400 are changed, so the entry's checksum no longer matches.
        for (int i = 400; i < 420; ++i)
            good[i] = char(good[i] ^ 0x5a);
        QVERIFY(tf.write(u"bad.GZBK"_s, good));
    } else if (kind == "nodb"_L1) {
        writeZip(archive, {{"a.txt", "a"}, {"ContractFile/b.txt", "b"}});
    } else if (kind == "subdb"_L1) {
        writeZip(archive, {{"old/ZYDB.dat", goodDatabase}});
    } else if (kind == "textdb"_L1) {
        // The data starts like an SQLite file but is not a valid one.
        writeZip(archive, {{"ZYDB.dat", QByteArray("SQLite format 3 but not really").repeated(200)}});
    } else if (kind == "othertables"_L1) {
        const QString other = work.filePath(u"other.db"_s);
        // Opening a missing file creates it, so this leaves a database whose only table is a
        // one-column TGZ.
        scalar(other, u"create table TGZ (ID integer)"_s);
        writeZip(archive, {{"ZYDB.dat", fileBytes(other)}});
    } else if (kind == "database twins"_L1) {
        const QByteArray hostile =
            programDatabase({u"create trigger t after insert on TGZ begin update TGZ set BankNo='1'; end"_s});
        // The names differ only in letter case, so on a case-insensitive file system both land on
        // one file; the second carries a trigger.
        writeZip(archive, {{"ZYDB.dat", goodDatabase}, {"zydb.DAT", hostile}});
    } else if (kind == "folder twins"_L1) {
        writeZip(archive, {{"ZYDB.dat", goodDatabase}, {"ContractFile/a.txt", "one"}, {"contractfile/A.TXT", "two"}});
    } else if (kind == "file and folder"_L1) {
        // Notes would have to be both a file and, as notes/, a folder.
        writeZip(archive, {{"ZYDB.dat", goodDatabase}, {"Notes", "a file"}, {"notes/b.txt", "in a folder"}});
    } else if (kind == "trigger"_L1) {
        // Each of these is a full program database plus one object or change it must not have.
        writeZip(archive, {{"ZYDB.dat", programDatabase({u"create trigger t after insert on TGZ begin "
                                                         "update TGZ set BankNo='6222000000000000'; end"_s})}});
    } else if (kind == "view"_L1) {
        writeZip(archive, {{"ZYDB.dat", programDatabase({u"create view v as select * from TGZ"_s})}});
    } else if (kind == "extra table"_L1) {
        writeZip(archive, {{"ZYDB.dat", programDatabase({u"create table Payload (x)"_s})}});
    } else if (kind == "missing column"_L1) {
        writeZip(archive, {{"ZYDB.dat", programDatabase({u"alter table TGZ drop column BankNo"_s})}});
    } else if (kind == "declared size"_L1) {
        const QString plain = work.filePath(u"plain.zip"_s);
        writeZip(plain,
                 {{"ZYDB.dat", goodDatabase}, {"a.bin", QByteArray(1000, 'a')}, {"b.bin", QByteArray(1000, 'b')}});
        // All three entries declare that size in both headers, so the declared total, not the few
        // kilobytes inside, must bring TooLarge.
        QVERIFY(tf.write(u"bad.GZBK"_s, withDeclaredSize(fileBytes(plain), 0x30000000)));
    } else if (kind == "lying size"_L1) {
        const QString plain = work.filePath(u"plain.zip"_s);
        // Four megabytes of zeros compress to little, so the entry is small in the archive yet
        // unpacks far past a declared 1000 bytes.
        writeZip(plain, {{"ZYDB.dat", goodDatabase}, {"big.bin", QByteArray(4 << 20, '\0')}});
        // Only the second entry: 1000 bytes declared, 4 MB inside.
        QByteArray bytes = fileBytes(plain);
        // Searching from offset 4 skips the local header at the start of the file, and the second
        // search skips the first central record, so only the second entry is patched.
        const qsizetype local = bytes.indexOf("PK\x03\x04", 4);
        const qsizetype central = bytes.indexOf("PK\x01\x02", bytes.indexOf("PK\x01\x02") + 4);
        QVERIFY(local > 0 && central > 0);
        qToLittleEndian(quint32(1000), bytes.data() + local + 22);
        qToLittleEndian(quint32(1000), bytes.data() + central + 24);
        QVERIFY(tf.write(u"bad.GZBK"_s, bytes));
    } else if (kind == "many entries"_L1) {
        int zipError = 0;
        zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zipError);
        QVERIFY(zip);
        // The static buffer is passed with the free flag 0, so libzip leaves it alone; the loop
        // adds one entry more than maxRestoreEntries().
        static const char empty[1] = {};
        for (qint64 i = 0; i <= quor::maxRestoreEntries(); ++i)
            zip_file_add(zip, qPrintable(u"f/%1"_s.arg(i)), zip_source_buffer(zip, empty, 0, 0), 0);
        QCOMPARE(zip_close(zip), 0);
    } else {
        // An unsafe name beside a sound database: the whole archive is refused.
        writeZip(archive, {{"ZYDB.dat", goodDatabase}, {kind.toUtf8(), "outside"}});
    }

    // A refused archive must leave every file under DB as this snapshot has it.
    const Files before = filesUnder(tf.path(u"DB"_s));
    QCOMPARE(quor::restoreBackup(tf.folder(), archive), error);
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
    // No unsafe entry may have written x into the program folder or the folder above it.
    QVERIFY(!QFile::exists(tf.path(u"x"_s)));
    QVERIFY(!QFile::exists(QFileInfo(tf.path(u"."_s)).absolutePath() + u"/x"_s));
    // No staging folder or other leftover sits beside DB.
    QCOMPARE(QDir(tf.path(u"."_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{u"DB"_s, u"bad.GZBK"_s}));
    // Every restore error's message ends with the same closing text.
    QVERIFY(quor::restoreErrorMessage(error).endsWith(
        u"数据文件还原失败，确认选择的文件是本系统自动升级文件，或该自动升级文件已损坏！\r"
        "软件将关闭，请手工重新启动系统。"_s));
}

void TestBackup::archiveFromWindowsRestores()
{
    // Backslash separators, a GBK name, the database in other letter case.
    TestFolder tf;
    QVERIFY(tf.write(u"DB/ContractFile/old.txt"_s, "old"));
    const QByteArray database = fileBytes(tf.databasePath());
    TestFolder source;
    addMonth(source, u"202512"_s);
    // A backslash separator and GBK bytes, which writeZip stores raw.
    const QByteArray gbkName = QByteArray("ContractFile\\") + QByteArray::fromHex("bacfcdac") + ".txt"; // 合同
    // A stray journal in the archive would be rolled into the restored database.
    writeZip(tf.path(u"win.GZBK"_s), {{"zydb.dat", fileBytes(source.databasePath())},
                                      {"ZYDB.dat-journal", QByteArray(4096, '\x5a')},
                                      {gbkName, "gbk"}});

    // Restore has to turn the backslash into a folder, decode the GBK name, take zydb.dat as the
    // database and keep the journal out of DB.
    QCOMPARE(quor::restoreBackup(tf.folder(), tf.path(u"win.GZBK"_s)), quor::RestoreError::None);
    QCOMPARE(fileBytes(tf.path(u"DB/ContractFile/合同.txt"_s)), QByteArray("gbk"));
    QCOMPARE(fileBytes(tf.path(u"DB/ContractFile/old.txt"_s)), QByteArray("old"));
    // The existing ZYDB.dat was replaced, not joined by a zydb.dat.
    QCOMPARE(QDir(tf.path(u"DB"_s)).entryList(QDir::Files), QStringList{u"ZYDB.dat"_s});
    // The content is the source folder's database, not the one it replaced.
    QCOMPARE(scalar(tf.databasePath(), u"select GZMonth from TGZMonth"_s), u"202512"_s);
}

void TestBackup::backupToReadOnlyFolder()
{
    TestFolder tf;
    QTemporaryDir dir;
    const QString target = dir.filePath(u"ro"_s);
    // A read-only tmpfs serves as the target; the size option only bounds it.
    Mount mount(target, u"ro,size=1m"_s);
    if (!mount.mounted())
        QSKIP("cannot mount a read-only tmpfs here");
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::BackupError error = quor::writeBackup(session.dm, target + u"/20260101.GZBK"_s);
    QCOMPARE(error, quor::BackupError::WriteFailed);
    QCOMPARE(quor::backupErrorMessage(error), u"备份文件发生错误，确认目标位置可写入！"_s);
    // Nothing was created in the target, not even a partial or temporary file.
    QVERIFY(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestBackup::backupToFullDisk()
{
    TestFolder tf;
    // An incompressible file makes the archive larger than the space left.
    QByteArray noise(200 * 1024, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : noise) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    QVERIFY(tf.write(u"DB/ContractFile/scan.bin"_s, noise));

    QTemporaryDir dir;
    const QString target = dir.filePath(u"small"_s);
    Mount mount(target, u"size=256k"_s);
    if (!mount.mounted())
        QSKIP("cannot mount a small tmpfs here");
    const QString archive = target + u"/20260101.GZBK"_s;
    {
        QFile old(archive);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the last good backup");
    }
    {
        QFile filler(target + u"/filler"_s);
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // 256 KB of tmpfs less 160 KB of filler leaves under 100 KB, against an archive larger
        // than the 200 KB of noise.
        filler.write(QByteArray(160 * 1024, 'f'));
    }

    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QCOMPARE(quor::writeBackup(session.dm, archive), quor::BackupError::WriteFailed);
    // The failed write leaves the old archive intact and no temporary file beside it.
    QCOMPARE(fileBytes(archive), QByteArray("the last good backup"));
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"20260101.GZBK"_s, u"filler"_s}));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
