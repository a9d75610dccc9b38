#include "backuptest.h"

#include "data/backup.h"

#include "support/testfolder.h"
#include "support/writelock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

#include <zip.h>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(quor::RestoreError)

namespace {

using Files = QMap<QString, QByteArray>;

// A database of the program in a file of its own, changed by "statements".
QByteArray database(const QStringList &statements)
{
    TestFolder source;
    for (const QString &statement : statements)
        source.exec(statement);
    return fileBytes(source.databasePath());
}

// The staging folders and the journal of restores, beside DB.
QStringList restoreLeftovers(const TestFolder &tf)
{
    return QDir(tf.path(u"."_s))
        .entryList({u".restore-*"_s, u"RestoreJournal*"_s}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Declares "size" as the unpacked size of every entry, in the local headers
// and the central directory alike.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    const auto patch = [&](const char *signature, int offset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            qToLittleEndian(size, zip.data() + at + offset);
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    return zip;
}

} // namespace

// Restores of archives made to do harm, restores killed midway and a
// database that another process holds.
class TestRestore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostileArchiveLeavesDbUnchanged_data();
    void hostileArchiveLeavesDbUnchanged();
    void olderDatabaseIsBroughtUpToDate();
    void twentyThousandEntries();
    void killedRestoreIsRolledBack_data();
    void killedRestoreIsRolledBack();
    void stagingLeftByKilledRunIsRemoved();
    void lockedDatabase();
};

void TestRestore::hostileArchiveLeavesDbUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<quor::RestoreError>("error");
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

void TestRestore::hostileArchiveLeavesDbUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(quor::RestoreError, error);

    TestFolder tf;
    tf.exec(u"insert into TGZMonth (GZMonth) values ('202601')"_s);
    QVERIFY(tf.write(u"DB/ContractFile/a.txt"_s, "keep me"));
    const QString archive = tf.path(u"bad.GZBK"_s);
    QTemporaryDir work;
    const QByteArray good = database({u"insert into TGZMonth (GZMonth) values ('202612')"_s});

    if (kind == "database twins"_L1) {
        const QByteArray hostile =
            database({u"create trigger t after insert on TGZ begin update TGZ set BankNo='1'; end"_s});
        writeZip(archive, {{"ZYDB.dat", good}, {"zydb.DAT", hostile}});
    } else if (kind == "folder twins"_L1) {
        writeZip(archive, {{"ZYDB.dat", good}, {"ContractFile/a.txt", "one"}, {"contractfile/A.TXT", "two"}});
    } else if (kind == "file and folder"_L1) {
        writeZip(archive, {{"ZYDB.dat", good}, {"Notes", "a file"}, {"notes/b.txt", "in a folder"}});
    } else if (kind == "trigger"_L1) {
        writeZip(archive, {{"ZYDB.dat", database({u"create trigger t after insert on TGZ begin "
                                                         "update TGZ set BankNo='6222000000000000'; end"_s})}});
    } else if (kind == "view"_L1) {
        writeZip(archive, {{"ZYDB.dat", database({u"create view v as select * from TGZ"_s})}});
    } else if (kind == "extra table"_L1) {
        writeZip(archive, {{"ZYDB.dat", database({u"create table Payload (x)"_s})}});
    } else if (kind == "missing column"_L1) {
        writeZip(archive, {{"ZYDB.dat", database({u"alter table TGZ drop column BankNo"_s})}});
    } else if (kind == "declared size"_L1) {
        const QString plain = work.filePath(u"plain.zip"_s);
        writeZip(plain, {{"ZYDB.dat", good}, {"a.bin", QByteArray(1000, 'a')}, {"b.bin", QByteArray(1000, 'b')}});
        QVERIFY(tf.write(u"bad.GZBK"_s, withDeclaredSize(fileBytes(plain), 0x30000000)));
    } else if (kind == "lying size"_L1) {
        const QString plain = work.filePath(u"plain.zip"_s);
        writeZip(plain, {{"ZYDB.dat", good}, {"big.bin", QByteArray(4 << 20, '\0')}});
        QByteArray bytes = fileBytes(plain);
        // Only the second entry's sizes: 1000 bytes declared, 4 MB inside.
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
        static const char empty[1] = {};
        for (qint64 i = 0; i <= quor::maxRestoreEntries(); ++i)
            zip_file_add(zip, qPrintable(u"f/%1"_s.arg(i)), zip_source_buffer(zip, empty, 0, 0), 0);
        QCOMPARE(zip_close(zip), 0);
    }

    const Files before = filesUnder(tf.path(u"DB"_s));
    QString detail;
    QCOMPARE(quor::restoreBackup(tf.folder(), archive, &detail), error);
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
    QCOMPARE(restoreLeftovers(tf), QStringList());
    QVERIFY(!quor::restoreErrorMessage(error, detail).isEmpty());
}

void TestRestore::olderDatabaseIsBroughtUpToDate()
{
    TestFolder tf;
    QTemporaryDir work;
    // As the program made it before closed months and the cumulative tax.
    const QByteArray older = database({u"insert into TGZMonth (GZMonth) values ('201812')"_s,
                                             u"alter table TGZMonth drop column JZStu"_s,
                                             u"drop table TGSModelLJ"_s, u"drop table TZXKC"_s,
                                             u"drop table TZXKCEmp"_s});
    const QString archive = work.filePath(u"old.GZBK"_s);
    writeZip(archive, {{"ZYDB.dat", older}});
    QString detail;
    QCOMPARE(quor::restoreBackup(tf.folder(), archive, &detail), quor::RestoreError::None);
    QCOMPARE(scalar(tf.databasePath(), u"select count(*) from pragma_table_info('TGZMonth') where name='JZStu'"_s),
             u"1"_s);
    QCOMPARE(scalar(tf.databasePath(), u"select count(*) from TGSModelLJ"_s), u"7"_s);
    QCOMPARE(scalar(tf.databasePath(), u"select GZMonth from TGZMonth"_s), u"201812"_s);
    QCOMPARE(restoreLeftovers(tf), QStringList());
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
    QVERIFY(tf.write(u"DB/contract/7/7.TXT"_s, "old"));
    QString detail;
    QCOMPARE(quor::restoreBackup(tf.folder(), archive, &detail), quor::RestoreError::None);
    const Files restored = filesUnder(tf.path(u"DB"_s));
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
    tf.exec(u"insert into TGZMonth (GZMonth) values ('202601')"_s);
    QVERIFY(tf.write(u"DB/ContractFile/a.txt"_s, "old a"));
    QVERIFY(tf.write(u"DB/keep.txt"_s, "not in the archive"));
    QTemporaryDir work;
    const QString archive = work.filePath(u"new.GZBK"_s);
    writeZip(archive, {{"ZYDB.dat", database({u"insert into TGZMonth (GZMonth) values ('202612')"_s})},
                       {"ContractFile/a.txt", "new a"},
                       {"ContractFile/new.txt", "new"},
                       {"NewFolder/b.txt", "b"}});
    const Files before = filesUnder(tf.path(u"DB"_s));

    quor::stopRestoreAfterRenames(renames);
    QCOMPARE(quor::restoreBackup(tf.folder(), archive), quor::RestoreError::WriteFailed);
    QVERIFY(QFile::exists(tf.path(u"RestoreJournal.txt"_s)));
    QVERIFY(!restoreLeftovers(tf).filter(u".restore-"_s).isEmpty());

    // The next start.
    QCOMPARE(quor::recoverInterruptedRestore(tf.folder()), quor::RestoreRecovery::RolledBack);
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
    QVERIFY(!QFileInfo::exists(tf.path(u"DB/NewFolder"_s)));
    QCOMPARE(restoreLeftovers(tf), QStringList());
    QCOMPARE(quor::recoverInterruptedRestore(tf.folder()), quor::RestoreRecovery::Nothing);

    // And the restore, run again, goes through.
    QCOMPARE(quor::restoreBackup(tf.folder(), archive), quor::RestoreError::None);
    QCOMPARE(scalar(tf.databasePath(), u"select GZMonth from TGZMonth"_s), u"202612"_s);
    QCOMPARE(fileBytes(tf.path(u"DB/ContractFile/a.txt"_s)), "new a");
    QCOMPARE(fileBytes(tf.path(u"DB/keep.txt"_s)), "not in the archive");
}

void TestRestore::stagingLeftByKilledRunIsRemoved()
{
    // Killed while extracting: no journal, DB untouched, the staging folder left.
    TestFolder tf;
    QVERIFY(tf.write(u".restore-AbC123/DB/ZYDB.dat"_s, "half"));
    const Files before = filesUnder(tf.path(u"DB"_s));
    QCOMPARE(quor::recoverInterruptedRestore(tf.folder()), quor::RestoreRecovery::Nothing);
    QCOMPARE(restoreLeftovers(tf), QStringList());
    QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
}

void TestRestore::lockedDatabase()
{
    TestFolder tf;
    tf.exec(u"insert into TGZMonth (GZMonth) values ('202601')"_s);
    QTemporaryDir work;
    const QString archive = work.filePath(u"new.GZBK"_s);
    writeZip(archive, {{"ZYDB.dat", database({u"insert into TGZMonth (GZMonth) values ('202612')"_s})}});
    const Files before = filesUnder(tf.path(u"DB"_s));
    {
        // Held longer than a restore waits.
        const WriteLock lock(tf.databasePath(), 15s);
        QVERIFY(lock.locked());
        QString detail;
        const quor::RestoreError error = quor::restoreBackup(tf.folder(), archive, &detail);
        QCOMPARE(error, quor::RestoreError::DatabaseInUse);
        QVERIFY(quor::restoreErrorMessage(error, detail).contains(u"数据库正被其他程序使用"_s));
    }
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
