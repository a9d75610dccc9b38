/*
 * Tests restoreBackup and recoverInterruptedRestore against a test folder. Each slot writes a zip
 * archive holding a database and sometimes other files, restores it, then checks the database
 * contents, the files under DB and that no staging folder or journal is left beside DB. The kill
 * tests use stopRestoreAfterRenames to make a restore fail after a set number of renames, then run
 * recovery as the next start would and expect the earlier files back unchanged. The lock test
 * holds the database with WriteLock and expects DatabaseInUse while the lock outlasts the wait,
 * and success once it is let go in time.
 */
#include "backuptest.h"

#include "data/backup.h"

#include "support/builders.h"
#include "support/testfolder.h"
#include "support/writelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>


using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Files = QMap<QString, QByteArray>;

// The staging folders and the journal of restores, beside DB.
QStringList restoreLeftovers(const TestFolder &tf)
{
    // Looks in the folder that holds DB, hidden entries included, because staging folders start
    // with a dot. An empty list means the restore or recovery left nothing behind.
    return QDir(tf.path(u"."_s))
        .entryList({u".restore-*"_s, u"RestoreJournal*"_s}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Restores of older databases and of many entries, restores killed midway
// and a database that another process holds.
class TestRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void olderDatabaseIsBroughtUpToDate();
    void damagedDatabaseIsReplaced();
    void twentyThousandEntries();
    void killedRestoreIsRolledBack_data();
    void killedRestoreIsRolledBack();
    void stagingLeftByKilledRunIsRemoved();
    void lockedDatabase();
};

void TestRestore::olderDatabaseIsBroughtUpToDate()
{
    TestFolder tf;
    QTemporaryDir work;
    // As the program made it before closed months and the cumulative tax.
    const QByteArray older = programDatabase({u"insert into TGZMonth (GZMonth) values ('201812')"_s,
                                             u"alter table TGZMonth drop column JZStu"_s,
                                             u"drop table TGSModelLJ"_s, u"drop table TZXKC"_s,
                                             u"drop table TZXKCEmp"_s});
    const QString archive = work.filePath(u"old.GZBK"_s);
    writeZip(archive, {{"ZYDB.dat", older}});
    QString detail;
    // The old schema is brought up to date: the dropped column returns and the dropped tables
    // exist again, while the archive's month row is kept.
    QCOMPARE(quor::restoreBackup(tf.folder(), archive, &detail), quor::RestoreError::None);
    QCOMPARE(scalar(tf.databasePath(), u"select count(*) from pragma_table_info('TGZMonth') where name='JZStu'"_s),
             u"1"_s);
    QCOMPARE(scalar(tf.databasePath(), u"select count(*) from TGSModelLJ"_s), u"7"_s);
    QCOMPARE(scalar(tf.databasePath(), u"select GZMonth from TGZMonth"_s), u"201812"_s);
    QCOMPARE(restoreLeftovers(tf), QStringList());
}

void TestRestore::damagedDatabaseIsReplaced()
{
    // What a restore is for: the lock taken before the swap must not refuse it.
    TestFolder tf;
    // Only the file's header is valid; the rest is filler, so the database cannot be opened.
    QVERIFY(tf.write(u"DB/ZYDB.dat"_s, QByteArray("SQLite format 3\0", 16) + QByteArray(4096, '\x5a')));
    QTemporaryDir work;
    const QString archive = work.filePath(u"good.GZBK"_s);
    writeZip(archive, {{"ZYDB.dat", programDatabase({u"insert into TGZMonth (GZMonth) values ('202612')"_s})}});
    QString detail;
    QCOMPARE(quor::restoreBackup(tf.folder(), archive, &detail), quor::RestoreError::None);
    QCOMPARE(scalar(tf.databasePath(), u"select GZMonth from TGZMonth"_s), u"202612"_s);
}

void TestRestore::twentyThousandEntries()
{
    // The case-blind lookup of each entry must not list a folder again.
    TestFolder tf;
    QTemporaryDir work;
    QList<std::pair<QByteArray, QByteArray>> entries{{"ZYDB.dat", fileBytes(tf.databasePath())}};
    for (int i = 0; i < 20000; ++i)
        entries.append({u"Contract/%1/%2.txt"_s.arg(i % 100).arg(i).toUtf8(), QByteArray::number(i)});
    const QString archive = work.filePath(u"many.GZBK"_s);
    writeZip(archive, entries);
    // A file already exists whose folder and name differ in letter case from the archive's entry.
    QVERIFY(tf.write(u"DB/contract/7/7.TXT"_s, "old"));
    QString detail;
    QCOMPARE(quor::restoreBackup(tf.folder(), archive, &detail), quor::RestoreError::None);
    const Files restored = filesUnder(tf.path(u"DB"_s));
    // The count is 20000 files plus the database, so the existing 7.TXT was overwritten, not
    // joined by a second 7.txt beside it.
    QCOMPARE(restored.size(), 20001);
    // Into the folders and files already there, whatever their letter case.
    QCOMPARE(restored.value(u"contract/7/7.TXT"_s), "7");
    QCOMPARE(restored.value(u"contract/99/19999.txt"_s), "19999");
}

void TestRestore::killedRestoreIsRolledBack_data()
{
    QTest::addColumn<int>("renames");
    // Old database aside, new one in, a.txt aside, new a.txt in, new.txt in, b.txt in.
    for (int renames = 0; renames <= 6; ++renames)
        QTest::addRow("killed after %d renames", renames) << renames;
}

void TestRestore::killedRestoreIsRolledBack()
{
    QFETCH(int, renames);
    TestFolder tf;
    addMonth(tf, u"202601"_s);
    QVERIFY(tf.write(u"DB/ContractFile/a.txt"_s, "old a"));
    QVERIFY(tf.write(u"DB/keep.txt"_s, "not in the archive"));
    QTemporaryDir work;
    const QString archive = work.filePath(u"new.GZBK"_s);
    writeZip(archive, {{"ZYDB.dat", programDatabase({u"insert into TGZMonth (GZMonth) values ('202612')"_s})},
                       {"ContractFile/a.txt", "new a"},
                       {"ContractFile/new.txt", "new"},
                       {"NewFolder/b.txt", "b"}});
    const Files before = filesUnder(tf.path(u"DB"_s));

    // Makes the next restore stop after that many renames, as a kill would.
    quor::stopRestoreAfterRenames(renames);
    QCOMPARE(quor::restoreBackup(tf.folder(), archive), quor::RestoreError::WriteFailed);
    // The journal and a staging folder stay behind for recovery to use.
    QVERIFY(QFile::exists(tf.path(u"RestoreJournal.txt"_s)));
    QVERIFY(!restoreLeftovers(tf).filter(u".restore-"_s).isEmpty());

    // The next start.
    QCOMPARE(quor::recoverInterruptedRestore(tf.folder()), quor::RestoreRecovery::RolledBack);
    // The files and their bytes are back exactly as before, whichever step the restore reached.
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
    QVERIFY(!QFileInfo::exists(tf.path(u"DB/NewFolder"_s)));
    QCOMPARE(restoreLeftovers(tf), QStringList());
    // Recovery removed its journal, so a second call finds nothing to do.
    QCOMPARE(quor::recoverInterruptedRestore(tf.folder()), quor::RestoreRecovery::Nothing);

    // And the restore, run again, goes through.
    QCOMPARE(quor::restoreBackup(tf.folder(), archive), quor::RestoreError::None);
    QCOMPARE(scalar(tf.databasePath(), u"select GZMonth from TGZMonth"_s), u"202612"_s);
    QCOMPARE(fileBytes(tf.path(u"DB/ContractFile/a.txt"_s)), "new a");
    // Files absent from the archive survive a restore.
    QCOMPARE(fileBytes(tf.path(u"DB/keep.txt"_s)), "not in the archive");
}

void TestRestore::stagingLeftByKilledRunIsRemoved()
{
    // Killed while extracting: no journal, DB untouched, the staging folder left.
    TestFolder tf;
    QVERIFY(tf.write(u".restore-AbC123/DB/ZYDB.dat"_s, "half"));
    const Files before = filesUnder(tf.path(u"DB"_s));
    // Without a journal there is nothing to roll back, yet the staging folder is still removed and
    // DB is left as it was.
    QCOMPARE(quor::recoverInterruptedRestore(tf.folder()), quor::RestoreRecovery::Nothing);
    QCOMPARE(restoreLeftovers(tf), QStringList());
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
}

void TestRestore::lockedDatabase()
{
    TestFolder tf;
    addMonth(tf, u"202601"_s);
    QTemporaryDir work;
    const QString archive = work.filePath(u"new.GZBK"_s);
    writeZip(archive, {{"ZYDB.dat", programDatabase({u"insert into TGZMonth (GZMonth) values ('202612')"_s})}});
    const Files before = filesUnder(tf.path(u"DB"_s));
    {
        // Held longer than a restore waits.
        const WriteLock lock(tf.databasePath(), 15s);
        QVERIFY(lock.locked());
        QString detail;
        const quor::RestoreError error = quor::restoreBackup(tf.folder(), archive, &detail);
        // The restore waits for the lock, then gives up, and the error's message says the database
        // is in use.
        QCOMPARE(error, quor::RestoreError::DatabaseInUse);
        QVERIFY(quor::restoreErrorMessage(error, detail).contains(u"数据库正被其他程序使用"_s));
    }
    // A refused restore changes no file and leaves no staging folder behind.
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
    QCOMPARE(restoreLeftovers(tf), QStringList());
    {
        // Let go within the wait: the restore goes on.
        const WriteLock lock(tf.databasePath(), 1s);
        QVERIFY(lock.locked());
        QCOMPARE(quor::restoreBackup(tf.folder(), archive), quor::RestoreError::None);
    }
    QCOMPARE(scalar(tf.databasePath(), u"select GZMonth from TGZMonth"_s), u"202612"_s);
}

QTEST_GUILESS_MAIN(TestRestore)
#include "tst_restore.moc"
