#include "common/safefile.h"
#include "common/textfile.h"

#include "support/filemode.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The names in a folder, hidden ones too: a left temporary file shows here.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestSafeFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { quor::injectFileFault(quor::FileFault::None, 0); }
    void writesAndReplaces();
    void failureKeepsEarlierFile_data();
    void failureKeepsEarlierFile();
    void fullDisk();
    void writtenByName_data();
    void writtenByName();
    void permissions_data();
    void permissions();
    void batch_data();
    void batch();
    void longBatch();
};

void TestSafeFile::writesAndReplaces()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"工资.txt"_s);
    QString error;
    QVERIFY(quor::writeFileSafely(path, "first", quor::FileAccess::Default, &error));
    QVERIFY(quor::writeFileSafely(path, "second", quor::FileAccess::Default, &error));
    QCOMPARE(contentOf(path), QByteArray("second"));
    QVERIFY(quor::writeFileSafely(path, {}, quor::FileAccess::Default, &error)); // an empty text is a text
    QCOMPARE(contentOf(path), QByteArray());
    QCOMPARE(error, QString());
    QCOMPARE(namesIn(dir.path()), QStringList{u"工资.txt"_s});

    // A folder where the file should go, and a folder that is not there.
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    QVERIFY(!quor::writeFileSafely(dir.filePath(u"sub"_s), "x", quor::FileAccess::Default, &error));
    QCOMPARE(error, u"无法写入文件 %1：已有同名的文件夹"_s.arg(dir.filePath(u"sub"_s)));
    QVERIFY(!quor::writeFileSafely(dir.filePath(u"none/a.txt"_s), "x", quor::FileAccess::Default, &error));
    QCOMPARE(error, u"无法写入文件 %1：文件夹不存在"_s.arg(dir.filePath(u"none/a.txt"_s)));
}

// Each step that can fail on a full or failing disk: the file is not published,
// the earlier one stays, no temporary file is left and the error names both.
void TestSafeFile::failureKeepsEarlierFile_data()
{
    QTest::addColumn<quor::FileFault>("fault");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("reason");
    QTest::newRow("write, disk full") << quor::FileFault::Write << ENOSPC << u"磁盘空间不足"_s;
    QTest::newRow("flush to disk") << quor::FileFault::Sync << EIO << u"磁盘读写错误"_s;
    QTest::newRow("close, quota") << quor::FileFault::Close << EDQUOT << u"超出磁盘配额"_s;
    QTest::newRow("rename, read-only") << quor::FileFault::Rename << EROFS << u"磁盘只读，不能写入"_s;
}

void TestSafeFile::failureKeepsEarlierFile()
{
    QFETCH(quor::FileFault, fault);
    QFETCH(int, errorNumber);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"comm.ini"_s);
    QVERIFY(quor::writeTextFile(path, u"[comm]\r\npass=old\r\n"_s, quor::FileAccess::OwnerOnly));

    quor::injectFileFault(fault, errorNumber);
    QString error;
    QVERIFY(!quor::writeTextFile(path, u"[comm]\r\npass=new\r\n"_s, quor::FileAccess::OwnerOnly, &error));
    QCOMPARE(error, u"无法写入文件 %1：%2"_s.arg(path, reason));
    QCOMPARE(contentOf(path), QByteArray("[comm]\r\npass=old\r\n"));
    QCOMPARE(namesIn(dir.path()), QStringList{u"comm.ini"_s});

    // Without an earlier file nothing appears.
    quor::injectFileFault(fault, errorNumber);
    QVERIFY(!quor::writeFileSafely(dir.filePath(u"new.xls"_s), QByteArray(70000, 'x'), quor::FileAccess::OwnerOnly));
    QCOMPARE(namesIn(dir.path()), QStringList{u"comm.ini"_s});
}

// A real disk that fills up: the write that no longer fits fails, whether the
// system says so at the write or only later.
void TestSafeFile::fullDisk()
{
    SmallDisk disk(256 * 1024);
    QSKIP_UNLESS_SMALL_DISK(disk);
    const QString path = disk.filePath(u"0001_张三.xls"_s);
    QVERIFY(quor::writeFileSafely(path, QByteArray(8000, 'a'), quor::FileAccess::OwnerOnly));
    QVERIFY(disk.fillLeaving(16 * 1024));

    QString error;
    QVERIFY(!quor::writeFileSafely(path, QByteArray(40000, 'b'), quor::FileAccess::OwnerOnly, &error));
    QCOMPARE(error, u"无法写入文件 %1：磁盘空间不足"_s.arg(path));
    QCOMPARE(contentOf(path), QByteArray(8000, 'a'));
    QCOMPARE(namesIn(disk.path()), (QStringList{u".filler"_s, u"0001_张三.xls"_s}));
    // What fits is still written.
    QVERIFY(quor::writeFileSafely(path, QByteArray(4000, 'c'), quor::FileAccess::OwnerOnly, &error));
    QCOMPARE(contentOf(path), QByteArray(4000, 'c'));
}

// A library that writes by name: its file is checked before it is published,
// and keeps the permissions it was made with even when the library put a file
// of its own in place.
void TestSafeFile::writtenByName_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<bool>("replacedByLibrary");
    QTest::addColumn<QString>("reason");
    QTest::newRow("written") << QByteArray("PK\x03\x04 archive") << false << QString();
    QTest::newRow("replaced by a file of the library") << QByteArray("PK\x03\x04 archive") << true << QString();
    QTest::newRow("left empty") << QByteArray() << false << u"文件是空的"_s;
}

void TestSafeFile::writtenByName()
{
    QFETCH(QByteArray, written);
    QFETCH(bool, replacedByLibrary);
    QFETCH(QString, reason);
    ScopedUmask mask(022);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"20261130.GZBK"_s);
    QVERIFY(quor::writeFileSafely(path, "earlier", quor::FileAccess::OwnerOnly));

    quor::SafeFile file(path, quor::FileAccess::OwnerOnly);
    QVERIFY(file.open());
    const QString temporary = file.temporaryPath();
    QVERIFY(!temporary.isEmpty());
    QCOMPARE(QFileInfo(temporary).absolutePath(), dir.path());
    if (replacedByLibrary) {
        QFile other(temporary + u".lib"_s);
        QVERIFY(other.open(QIODevice::WriteOnly));
        QCOMPARE(other.write(written), written.size());
        other.close();
        QVERIFY(QFile::setPermissions(other.fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        QVERIFY(::rename(QFile::encodeName(other.fileName()).constData(), QFile::encodeName(temporary).constData()) == 0);
    } else {
        QFile out(temporary);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(written), written.size());
    }
    QCOMPARE(file.commit(), reason.isEmpty());
    if (reason.isEmpty()) {
        QCOMPARE(contentOf(path), written);
        QCOMPARE(fileMode(path), 0600u);
    } else {
        QCOMPARE(file.errorString(), u"无法写入文件 %1：%2"_s.arg(path, reason));
        QCOMPARE(contentOf(path), QByteArray("earlier"));
    }
    QCOMPARE(namesIn(dir.path()), QStringList{u"20261130.GZBK"_s});
}

// Private files and folders are their owner's alone and never wider than the
// umask; shared ones follow the umask, and a replaced shared file keeps its mode.
void TestSafeFile::permissions_data()
{
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<unsigned>("privateFile");
    QTest::addColumn<unsigned>("sharedFile");
    QTest::addColumn<unsigned>("privateFolder");
    QTest::newRow("umask 022") << 022u << 0600u << 0644u << 0700u;
    QTest::newRow("umask 077") << 077u << 0600u << 0600u << 0700u;
}

void TestSafeFile::permissions()
{
    QFETCH(unsigned, mask);
    QFETCH(unsigned, privateFile);
    QFETCH(unsigned, sharedFile);
    QFETCH(unsigned, privateFolder);
    QTemporaryDir dir;
    {
        ScopedUmask scoped(mask);
        const QString secret = dir.filePath(u"comm.ini"_s);
        QVERIFY(quor::writeFileSafely(secret, "pass=1", quor::FileAccess::OwnerOnly));
        QCOMPARE(fileMode(secret), privateFile);
        const QString shared = dir.filePath(u"ZW.Txt"_s);
        QVERIFY(quor::writeFileSafely(shared, "经理", quor::FileAccess::Default));
        QCOMPARE(fileMode(shared), sharedFile);

        const QString nested = dir.filePath(u"slips/202611"_s);
        QString error;
        QVERIFY2(quor::makeFolder(nested, quor::FileAccess::OwnerOnly, &error), qPrintable(error));
        QCOMPARE(fileMode(dir.filePath(u"slips"_s)), privateFolder);
        QCOMPARE(fileMode(nested), privateFolder);
        QVERIFY(quor::makeFolder(nested, quor::FileAccess::OwnerOnly)); // already there
    }
    const QString kept = dir.filePath(u"kept.txt"_s);
    QVERIFY(quor::writeFileSafely(kept, "a", quor::FileAccess::Default));
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(quor::writeFileSafely(kept, "b", quor::FileAccess::Default));
    QCOMPARE(fileMode(kept), 0640u);
    // A wage file written over a world-readable one is private all the same.
    QVERIFY(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    QVERIFY(quor::writeFileSafely(kept, "c", quor::FileAccess::OwnerOnly));
    QCOMPARE(fileMode(kept), 0600u);
}

// A run of many files is put in place a few hundred at a time while the next
// are written: a file that cannot be put in place is still reported, and no
// file goes missing or is left half made.
void TestSafeFile::longBatch()
{
    QTemporaryDir dir;
    const auto nameOf = [](int n) { return u"%1_员工.pdf"_s.arg(n, 4, 10, QLatin1Char('0')); };
    const int count = 700;
    QVERIFY(quor::writeFileSafely(dir.filePath(nameOf(600)), "earlier", quor::FileAccess::OwnerOnly));
    QStringList expected;
    {
        quor::SafeFileBatch batch(quor::FileAccess::OwnerOnly);
        for (int n = 0; n < count; ++n) {
            QVERIFY(batch.add(dir.filePath(nameOf(n)), nameOf(n).toUtf8()));
            if (n == 3) // a folder made meanwhile where file 3 goes: no file can replace it
                QVERIFY(QDir(dir.path()).mkpath(nameOf(3) + u"/占用"_s));
            else
                expected.append(nameOf(n));
        }
        const QList<quor::SafeFileBatch::Failure> failures = batch.commit();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().path, dir.filePath(nameOf(3)));
    }
    QCOMPARE(namesIn(dir.path()), expected); // no temporary file left
    QVERIFY(QFileInfo(dir.filePath(nameOf(3))).isDir());
    for (int n : {0, 4, 255, 256, 511, 512, 600, count - 1})
        QCOMPARE(contentOf(dir.filePath(nameOf(n))), nameOf(n).toUtf8());

    // Given up halfway: what was put in place stays, nothing else is left behind.
    QTemporaryDir other;
    {
        quor::SafeFileBatch batch(quor::FileAccess::OwnerOnly);
        for (int n = 0; n < 300; ++n)
            QVERIFY(batch.add(other.filePath(nameOf(n)), "x"));
    }
    const QStringList left = namesIn(other.path());
    QVERIFY(left.size() < 300);
    for (const QString &name : left)
        QVERIFY2(name.endsWith(u".pdf"_s), qPrintable(name));
}

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"

// Many files flushed together: none under its name before commit(), then all
// of them; a file that cannot be renamed is named and keeps its earlier file;
// a batch given up leaves no temporary file.
void TestSafeFile::batch_data()
{
    QTest::addColumn<quor::FileFault>("fault");
    QTest::addColumn<bool>("firstFails");
    QTest::newRow("all written") << quor::FileFault::None << false;
    // The file system cannot be flushed as a whole: each file is flushed alone.
    QTest::newRow("flush of the file system fails") << quor::FileFault::Sync << false;
    QTest::newRow("rename fails") << quor::FileFault::Rename << true;
}

void TestSafeFile::batch()
{
    QFETCH(quor::FileFault, fault);
    QFETCH(bool, firstFails);
    QTemporaryDir dir;
    const QStringList names{u"0001_王五.xls"_s, u"0002_张三.xls"_s, u"0003_李四.xls"_s};
    // An earlier slip stays until its new one is complete.
    QVERIFY(quor::writeFileSafely(dir.filePath(names.at(0)), "earlier", quor::FileAccess::OwnerOnly));
    {
        quor::SafeFileBatch batch(quor::FileAccess::OwnerOnly);
        for (const QString &name : names)
            QVERIFY(batch.add(dir.filePath(name), name.toUtf8()));
        QCOMPARE(contentOf(dir.filePath(names.at(0))), QByteArray("earlier"));
        QVERIFY(!QFile::exists(dir.filePath(names.at(1))));
        quor::injectFileFault(fault, EIO);
        const QList<quor::SafeFileBatch::Failure> failures = batch.commit();
        QCOMPARE(failures.size(), firstFails ? 1 : 0);
        if (firstFails) {
            QCOMPARE(failures.first().path, dir.filePath(names.at(0)));
            QCOMPARE(failures.first().error, u"无法写入文件 %1：磁盘读写错误"_s.arg(dir.filePath(names.at(0))));
            QCOMPARE(contentOf(dir.filePath(names.at(0))), QByteArray("earlier"));
        } else {
            QCOMPARE(contentOf(dir.filePath(names.at(0))), names.at(0).toUtf8());
        }
        for (const QString &name : names.mid(1)) {
            QCOMPARE(contentOf(dir.filePath(name)), name.toUtf8());
            QCOMPARE(fileMode(dir.filePath(name)), 0600u);
        }
    }
    QCOMPARE(namesIn(dir.path()), names);

    // Given up before commit(): nothing new, nothing left behind.
    {
        quor::SafeFileBatch batch(quor::FileAccess::OwnerOnly);
        QVERIFY(batch.add(dir.filePath(u"0004_赵六.xls"_s), "x"));
    }
    QCOMPARE(namesIn(dir.path()), names);
}
