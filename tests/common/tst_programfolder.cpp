/*
 * Tests how quor chooses its program folder and maps Windows-style relative paths onto files in
 * it. ProgramFolder matches backslash or slash paths against the disk without regard to case and
 * keeps the given spelling for parts that do not exist yet. chooseProgramFolder picks the
 * executable's folder, a --folder path or a per-user data folder, based on an installation layout
 * built in a temporary directory. When it picks the per-user folder it seeds the database there
 * from the shipped or portable copy. That folder then reads templates and help from share/quor
 * until the user has own copies, while the files the program writes go to the user folder.
 */
#include "common/folderchoice.h"
#include "common/programfolder.h"

#include "support/filemode.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// m_dir is built once in initTestCase and shared by resolves and rootEndsWithSlash, which only
// read it.
class TestProgramFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void resolves_data();
    void resolves();
    void rootEndsWithSlash();
    void choosesFolder_data();
    void choosesFolder();
    void installedKeepsUserFiles();
    void unreadableInitialDatabase();

private:
    QTemporaryDir m_dir;
};

void TestProgramFolder::initTestCase()
{
    QDir root(m_dir.path());
    QVERIFY(root.mkpath(u"DB"_s));
    QVERIFY(root.mkpath(u"RPT"_s));
    // Empty files with mixed-case names, so lookups in other letter case can be checked.
    for (const QString &name : {u"DB/ZYDB.dat"_s, u"RPT/Skin.Skn"_s, u"ZW.Txt"_s}) {
        QFile f(root.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void TestProgramFolder::resolves_data()
{
    QTest::addColumn<QString>("relative");
    // Written with slashes and joined to the folder by QDir::filePath.
    QTest::addColumn<QString>("expected"); // relative to the folder
    QTest::newRow("exact") << u"DB\\ZYDB.dat"_s << u"DB/ZYDB.dat"_s;
    QTest::newRow("other case everywhere") << u"db\\zydb.DAT"_s << u"DB/ZYDB.dat"_s;
    QTest::newRow("folder in other case") << u"rpt\\Skin.Skn"_s << u"RPT/Skin.Skn"_s;
    QTest::newRow("file on disk in other case") << u"ZW.txt"_s << u"ZW.Txt"_s;
    QTest::newRow("forward slashes") << u"rpt/skin.skn"_s << u"RPT/Skin.Skn"_s;
    // A name not found on disk keeps its own spelling, while existing parts take the disk's
    // spelling, so "db\New.GZBK" becomes "DB/New.GZBK".
    QTest::newRow("new file keeps its name") << u"NotFirst.txt"_s << u"NotFirst.txt"_s;
    QTest::newRow("new file in existing folder") << u"db\\New.GZBK"_s << u"DB/New.GZBK"_s;
    QTest::newRow("new folder keeps its name") << u"Bak\\20261211.GZBK"_s << u"Bak/20261211.GZBK"_s;
}

void TestProgramFolder::resolves()
{
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    const quor::ProgramFolder folder(m_dir.path());
    QCOMPARE(folder.path(relative), QDir(m_dir.path()).filePath(expected));
}

void TestProgramFolder::rootEndsWithSlash()
{
    const quor::ProgramFolder folder(m_dir.path());
    // exists uses the same case-insensitive match, so "zw.txt" finds ZW.Txt.
    QVERIFY(folder.root().endsWith(u'/'));
    QVERIFY(folder.exists(u"zw.txt"_s));
    QVERIFY(!folder.exists(u"IIS.INI"_s));
}

namespace {

// The parent folders are made first. The result is false unless every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as an empty array, which none of the expected contents equal.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An installation under "prefix": bin/ and share/quor with the initial
// database, a template and the help page.
void makeInstallation(const QString &prefix)
{
    QVERIFY(QDir().mkpath(prefix + u"/bin"_s));
    QVERIFY(writeFile(prefix + u"/share/quor/DB/ZYDB.dat"_s, "initial"));
    QVERIFY(writeFile(prefix + u"/share/quor/RPT/GZTiao.RAV"_s, "shared template"));
    QVERIFY(writeFile(prefix + u"/share/quor/Help/VelGZ.htm"_s, "shared help"));
}

} // namespace

void TestProgramFolder::choosesFolder_data()
{
    QTest::addColumn<bool>("installed");    // bin/ beside share/quor
    QTest::addColumn<bool>("ownDatabase");  // bin/DB exists
    QTest::addColumn<bool>("readOnly");     // bin/ not writable
    QTest::addColumn<bool>("given");        // --folder
    QTest::addColumn<QString>("expected");  // "bin", "user" or "given"
    // A database beside the binary makes the folder portable even in an installation. A read-only
    // bin moves a portable copy to the user folder, and --folder wins in every row.
    QTest::newRow("build folder") << false << true << false << false << u"bin"_s;
    QTest::newRow("portable copy without database yet") << false << false << false << false << u"bin"_s;
    QTest::newRow("installed") << true << false << false << false << u"user"_s;
    QTest::newRow("installed, read-only") << true << false << true << false << u"user"_s;
    QTest::newRow("portable copy on a read-only medium") << false << true << true << false << u"user"_s;
    QTest::newRow("installed with a database beside: portable") << true << true << false << false << u"bin"_s;
    QTest::newRow("--folder wins over installed") << true << false << true << true << u"given"_s;
    QTest::newRow("--folder wins over portable") << false << true << false << true << u"given"_s;
}

void TestProgramFolder::choosesFolder()
{
    QFETCH(bool, installed);
    QFETCH(bool, ownDatabase);
    QFETCH(bool, readOnly);
    QFETCH(bool, given);
    QFETCH(QString, expected);
    // root ignores permission bits, so the read-only rows cannot be set up.
    if (readOnly && geteuid() == 0)
        QSKIP("root may write to any folder");
    QTemporaryDir dir;
    const QString prefix = dir.path() + u"/usr"_s;
    makeInstallation(prefix);
    // Layouts that are not installed have share/quor removed entirely.
    if (!installed)
        QVERIFY(QDir(prefix + u"/share/quor"_s).removeRecursively());
    if (ownDatabase)
        QVERIFY(writeFile(prefix + u"/bin/DB/ZYDB.dat"_s, "portable"));
    // Executable folder, the --folder path (empty when not given), the data home and the shared
    // quor folder.
    quor::FolderPlaces places{prefix + u"/bin"_s, given ? dir.path() + u"/other"_s : QString(),
                              dir.path() + u"/home/.local/share"_s, prefix + u"/share/quor"_s};
    if (readOnly)
        QVERIFY(QFile::setPermissions(places.executableFolder, QFile::ReadOwner | QFile::ExeOwner));
    QString error;
    const std::optional<quor::ProgramFolder> folder = quor::chooseProgramFolder(places, &error);
    // Permissions are restored before the check below can return early, so the temporary folder
    // can still be removed.
    QFile::setPermissions(places.executableFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(folder, qPrintable(error));
    const QString userRoot = places.dataHome + u"/quor/"_s;
    const QMap<QString, QString> roots{{u"bin"_s, places.executableFolder + u'/'},
                                       {u"user"_s, userRoot},
                                       {u"given"_s, places.given + u'/'}};
    QCOMPARE(folder->root(), roots.value(expected));
    // The per-user folder gets its database from the shipped one (or the
    // read-only copy's), private like every database; the others are left alone.
    QCOMPARE(QFileInfo::exists(userRoot + u"DB/ZYDB.dat"_s), expected == "user"_L1);
    if (expected == "user"_L1) {
        // The read-only portable row has no share/quor, so its copy comes from bin's own database
        // ("portable"); installed rows get the shipped "initial".
        QCOMPARE(readFile(folder->path(u"DB\\ZYDB.dat"_s)), installed ? QByteArray("initial") : QByteArray("portable"));
        // Masking with 0077 must leave no group or other permission bits.
        QCOMPARE(fileMode(userRoot + u"DB/ZYDB.dat"_s) & 0077u, 0u);
        QVERIFY(QFileInfo(userRoot + u"RPT"_s).isDir());
    }
}

void TestProgramFolder::installedKeepsUserFiles()
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + u"/usr"_s;
    makeInstallation(prefix);
    const quor::FolderPlaces places{prefix + u"/bin"_s, {}, dir.path() + u"/data"_s, prefix + u"/share/quor"_s};
    std::optional<quor::ProgramFolder> folder = quor::chooseProgramFolder(places);
    QVERIFY(folder);
    const QString userRoot = dir.path() + u"/data/quor/"_s;
    // Templates and help come from the installation until the user has own copies.
    QCOMPARE(folder->path(u"RPT\\GZTiao.RAV"_s), prefix + u"/share/quor/RPT/GZTiao.RAV"_s);
    QCOMPARE(folder->path(u"help\\velgz.htm"_s), prefix + u"/share/quor/Help/VelGZ.htm"_s);
    QVERIFY(writeFile(userRoot + u"RPT/GZTiao.RAV"_s, "own template"));
    // Once the user has a copy, that copy is returned instead of the shared one.
    QCOMPARE(folder->path(u"RPT\\GZTiao.RAV"_s), userRoot + u"RPT/GZTiao.RAV"_s);
    // What the program writes stays in the user's folder, also where a shared
    // file of that name could be.
    QCOMPARE(folder->path(u"RPT\\Skin.Skn"_s), userRoot + u"RPT/Skin.Skn"_s);
    QCOMPARE(folder->path(u"Bak\\20261211.GZBK"_s), userRoot + u"Bak/20261211.GZBK"_s);
    QVERIFY(writeFile(prefix + u"/share/quor/DB/Other.dat"_s, "shared"));
    // Even with a shared DB/Other.dat present, this path resolves into the user folder.
    QCOMPARE(folder->path(u"DB\\Other.dat"_s), userRoot + u"DB/Other.dat"_s);

    // A second start keeps the user's database as it is.
    QVERIFY(writeFile(userRoot + u"DB/ZYDB.dat"_s, "the user's wages"));
    // Choosing again must not copy the shipped database over the existing one.
    folder = quor::chooseProgramFolder(places);
    QVERIFY(folder);
    QCOMPARE(readFile(userRoot + u"DB/ZYDB.dat"_s), QByteArray("the user's wages"));
}

void TestProgramFolder::unreadableInitialDatabase()
{
    QTemporaryDir dir;
    const QString prefix = dir.path() + u"/usr"_s;
    makeInstallation(prefix);
    // Without a shipped database there is nothing to seed from: the choice fails, the error names
    // the file, and no user database is created.
    QVERIFY(QFile::remove(prefix + u"/share/quor/DB/ZYDB.dat"_s));
    const quor::FolderPlaces places{prefix + u"/bin"_s, {}, dir.path() + u"/data"_s, prefix + u"/share/quor"_s};
    QString error;
    QVERIFY(!quor::chooseProgramFolder(places, &error));
    QVERIFY2(error.contains(u"ZYDB.dat"_s), qPrintable(error));
    QVERIFY(!QFileInfo::exists(dir.path() + u"/data/quor/DB/ZYDB.dat"_s));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
