/*
 * Tests the maintenance commands against a throwaway data folder: manual backup, password-guarded
 * restore, clearing of monthly data, choosing the automatic backup folder, and the backup offer on
 * closing. Each test loads FakeMessages with scripted answers for prompts, file and folder
 * choosers and yes/no questions. It then runs one command and compares the texts shown, the
 * outcome, and the files or rows left behind. A fixed day is passed to the commands that name
 * archives after the day, so those names can be written out in the expectations.
 */
#include "data/maintenance.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QDate today(2026, 12, 11);


// Returns an empty string both for an empty file and for one that cannot be opened.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestMaintenance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupCommand();
    void backupCommandCancelled();
    void restoreCommand_data();
    void restoreCommand();
    void clearing_data();
    void clearing();
    void autoBackupFolder_data();
    void autoBackupFolder();
    void closeOffer_data();
    void closeOffer();
};

void TestMaintenance::backupCommand()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const QString proposed = tf.path(u"Bak"_s) + u"/20261211.GZBK"_s;
    // The single scripted answer accepts the offered path, and the later comparison checks that
    // the dialog proposed exactly that path in the Bak folder.
    messages.files = {proposed};
    QVERIFY(quor::runBackupCommand(session.dm, messages, today));
    QCOMPARE(messages.texts(), (QStringList{u" 存储工资条数据库"_s, u"数据文件备份成功！"_s}));
    QCOMPARE(messages.lastFileDialog.fileName, proposed);
    QCOMPARE(messages.lastFileDialog.filter, u"工资条数据库备份(*.GZBK)|*.GZBK"_s);
    QCOMPARE(messages.lastFileDialog.defaultSuffix, u"GZBK"_s);
    // The save dialog must ask before overwriting an existing archive.
    QVERIFY(messages.lastFileDialog.confirmOverwrite);
    // A non-empty file only shows that something was written, not what it holds.
    QVERIFY(QFileInfo(proposed).size() > 0);
}

void TestMaintenance::backupCommandCancelled()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // A nullopt answer cancels the save dialog, so only the first text appears, the command
    // returns false and Bak stays empty.
    messages.files = {std::nullopt};
    QVERIFY(!quor::runBackupCommand(session.dm, messages, today));
    QCOMPARE(messages.texts(), QStringList{u" 存储工资条数据库"_s});
    QVERIFY(QDir(tf.path(u"Bak"_s)).isEmpty());
}

void TestMaintenance::restoreCommand_data()
{
    QTest::addColumn<QString>("stored");   // LogPass
    QTest::addColumn<QStringList>("typed"); // answers to the password prompt
    QTest::addColumn<QString>("archive");   // "good", "text" or "" (cancelled)
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("ends");

    const QString prompt = u"请输入登陆/管理密码："_s;
    const QString choose = u"选择工资条数据备份文件"_s;
    const QString ok = u"还原数据成功，软件将关闭，请手工重新启动系统。"_s;
    const QString failed = u"数据文件还原失败，确认选择的文件是本系统自动升级文件，或该自动升级文件已损坏！\r"
                           "软件将关闭，请手工重新启动系统。"_s;
    // A stored 746 or an empty stored password skips the prompt. Any other value must be typed
    // exactly, letter case included.
    QTest::newRow("initial 746 asks no password") << u"746"_s << QStringList{} << u"good"_s
                                                  << QStringList{choose, ok} << true << true;
    QTest::newRow("empty asks no password") << u""_s << QStringList{} << u"good"_s << QStringList{choose, ok} << true
                                            << true;
    QTest::newRow("right password") << u"Pa55"_s << QStringList{u"Pa55"_s} << u"good"_s
                                    << QStringList{prompt, choose, ok} << true << true;
    QTest::newRow("other letter case refused") << u"Pa55"_s << QStringList{u"pa55"_s} << u"good"_s
                                               << QStringList{prompt, u"密码错误！"_s} << false << false;
    // Cancelling the file choice neither ends the program nor closes the database.
    QTest::newRow("file choice cancelled") << u"746"_s << QStringList{} << QString() << QStringList{choose} << false
                                           << false;
    // A file that is not a backup shows the failure text and ends the program, but the DB files
    // stay as they were.
    QTest::newRow("not a backup: message, DB kept, program ends")
        << u"746"_s << QStringList{} << u"text"_s << QStringList{choose, failed} << false << true;
}

void TestMaintenance::restoreCommand()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, typed);
    QFETCH(QString, archive);
    QFETCH(QStringList, texts);
    QFETCH(bool, restored);
    QFETCH(bool, ends);

    TestFolder tf;
    setParameters(tf, {{u"LogPass"_s, stored}});
    addMonth(tf, u"202601"_s);
    const QString good = tf.path(u"good.GZBK"_s);
    {
        FakeMessages m;
        quor::Session s(tf.folder(), m);
        QCOMPARE(quor::writeBackup(s.dm, good), quor::BackupError::None);
    }
    // Plain text with the backup suffix, used by the row that must fail.
    QVERIFY(tf.write(u"text.GZBK"_s, "plain text"));
    // Month 202602 is added after the backup was taken, so a successful restore changes the files
    // under DB and the snapshot no longer matches.
    addMonth(tf, u"202602"_s);
    const auto before = filesUnder(tf.path(u"DB"_s));

    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // Parameters are loaded into the state first, so the restore sees the stored LogPass.
    QVERIFY(quor::loadParameters(session.dm, session.state));
    messages.passwords = typed;
    // An empty archive column queues a cancelled file choice.
    messages.files = {archive.isEmpty() ? std::optional<QString>() : tf.path(archive + u".GZBK"_s)};
    const quor::MaintenanceOutcome outcome = quor::runRestoreCommand(session.dm, session.state, messages);

    QCOMPARE(messages.texts(), texts);
    QCOMPARE(outcome == quor::MaintenanceOutcome::EndProgram, ends);
    // Ending the program must also leave the database closed, while the other outcomes keep it
    // open.
    QCOMPARE(!session.dm.isOpen(), ends);
    // Closed before the files under DB are listed again, whatever the outcome.
    session.dm.close();
    if (restored)
        QVERIFY(filesUnder(tf.path(u"DB"_s)) != before);
    else
        QCOMPARE(filesUnder(tf.path(u"DB"_s)), before);
}

void TestMaintenance::clearing_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("cleared");

    const QString confirm = u"系统重建将清除所有数据，请确认您已经备份了数据库，是否继续？"_s;
    // Nothing ticked only warns. A declined confirmation changes nothing. A confirmed one clears
    // the data and ends the program.
    QTest::newRow("not ticked") << false << QList<bool>{} << QStringList{u"至少需要选择一项清除项目！"_s} << false;
    QTest::newRow("ticked, declined") << true << QList<bool>{false} << QStringList{confirm} << false;
    QTest::newRow("ticked, confirmed") << true << QList<bool>{true} << QStringList{confirm, u"系统重建完成！"_s}
                                       << true;
}

void TestMaintenance::clearing()
{
    QFETCH(bool, ticked);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, texts);
    QFETCH(bool, cleared);

    TestFolder tf;
    addMonth(tf, u"202601"_s);
    addRecord(tf, {.month = u"202601"_s, .name = u"张三"_s});
    addItems(tf, {{.month = u"202601"_s, .field = u"GZ1"_s, .name = u"基本工资"_s}});
    // ContractFile holds one file at top level and one in a subfolder, while keep.txt sits outside
    // ContractFile.
    QVERIFY(tf.write(u"DB/ContractFile/a.pdf"_s, "a"));
    QVERIFY(tf.write(u"DB/ContractFile/2026/b.pdf"_s, "b"));
    QVERIFY(tf.write(u"DB/keep.txt"_s, "keep"));

    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    messages.yesNo = answers;
    const quor::MaintenanceOutcome outcome = quor::runClearing(session.dm, messages, ticked);
    QCOMPARE(messages.texts(), texts);
    QCOMPARE(outcome == quor::MaintenanceOutcome::EndProgram, cleared);
    session.dm.close();

    // A fresh session reads back what the clearing left on disk.
    FakeMessages again;
    quor::Session check(tf.folder(), again);
    const auto count = [&](const QString &table) {
        return check.dm.GetDataBySQL(u"select count(*) from "_s + table).value.toInt();
    };
    // Clearing empties months and records but keeps item sets, models and the single parameter
    // row. Contract files go, while the subfolder and other files in DB remain.
    QCOMPARE(count(u"TGZMonth"_s), cleared ? 0 : 1);
    QCOMPARE(count(u"TGZ"_s), cleared ? 0 : 1);
    QVERIFY(count(u"TGZSet"_s) > 1); // item sets, brackets and parameters stay
    QVERIFY(count(u"TGSModel"_s) > 0);
    QCOMPARE(count(u"TPara"_s), 1);
    QCOMPARE(QFile::exists(tf.path(u"DB/ContractFile/a.pdf"_s)), !cleared);
    QCOMPARE(QFile::exists(tf.path(u"DB/ContractFile/2026/b.pdf"_s)), !cleared);
    QVERIFY(QFileInfo(tf.path(u"DB/ContractFile/2026"_s)).isDir());
    QVERIFY(QFile::exists(tf.path(u"DB/keep.txt"_s)));
}

void TestMaintenance::autoBackupFolder_data()
{
    QTest::addColumn<QString>("file");                // content of AutoBakPath.txt; "-" for no file
    QTest::addColumn<QList<std::optional<QString>>>("chosen");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("folder");              // the state afterwards ("@" = the existing folder)
    QTest::addColumn<QString>("stored");              // AutoBakPath.txt afterwards

    const QString missing = u"您没有指定自动备份路径，或原来指定的自动备份路径位置已经不存在！\r"
                            "请指定自动备份路径，建议在非系统盘上建立专门的备份存放路径，以免重新装系统后数据丢失！"_s;
    const QString choose = u"选择自动备份文件保存的目标路径"_s;
    const QString notSet = u"您没有成功指定自动备份路径，可下次登陆系统提示的时候再指定！"_s;
    const QList<std::optional<QString>> none;
    // Every @ is later replaced by the temporary folder's path, so a row can name a folder that
    // really exists.
    QTest::newRow("existing folder: nothing asked") << u"@/\r\n"_s << none << QStringList{} << u"@/"_s
                                                    << u"@/\r\n"_s;
    // A chosen folder without a trailing slash is stored with one, and the file line ends in CR
    // LF.
    QTest::newRow("no file: folder chosen, separator added")
        << u"-"_s << QList<std::optional<QString>>{u"@"_s} << QStringList{missing, choose} << u"@/"_s
        << u"@/\r\n"_s;
    QTest::newRow("removed folder: asked again")
        << u"@/gone/\r\n"_s << QList<std::optional<QString>>{u"@/"_s} << QStringList{missing, choose} << u"@/"_s
        << u"@/\r\n"_s;
    // An empty file counts as no folder. After a cancelled chooser, the state stays empty and the
    // file is left as it was, empty or absent.
    QTest::newRow("empty file: asked") << u""_s << QList<std::optional<QString>>{std::nullopt}
                                       << QStringList{missing, choose, notSet} << QString() << u""_s;
    QTest::newRow("chooser cancelled") << u"-"_s << QList<std::optional<QString>>{std::nullopt}
                                       << QStringList{missing, choose, notSet} << QString() << u"-"_s;
}

void TestMaintenance::autoBackupFolder()
{
    QFETCH(QString, file);
    QFETCH(QList<std::optional<QString>>, chosen);
    QFETCH(QStringList, texts);
    QFETCH(QString, folder);
    QFETCH(QString, stored);

    // No database is needed, because the check works only on the folder and AutoBakPath.txt.
    TestFolder tf(TestFolder::WithoutDatabase);
    QTemporaryDir backups;
    // Takes the text by value and replaces every @ in that copy with the temporary folder path.
    const auto resolve = [&](QString text) { return text.replace(u'@', backups.path()); };
    // A dash means the file is not created at all.
    if (file != "-"_L1)
        QVERIFY(tf.write(u"AutoBakPath.txt"_s, resolve(file).toUtf8()));
    FakeMessages messages;
    // Each scripted folder answer is resolved the same way, and nullopt stays a cancelled chooser.
    for (const auto &c : chosen)
        messages.folders.append(c ? std::optional<QString>(resolve(*c)) : std::nullopt);
    quor::ProgramState state;
    quor::checkAutoBackupFolder(tf.folder(), state, messages);
    QCOMPARE(messages.texts(), texts);
    // An empty expected folder stays empty after resolving, since it holds no @.
    QCOMPARE(state.autoBakPath, resolve(folder));
    if (stored == "-"_L1)
        QVERIFY(!QFile::exists(tf.path(u"AutoBakPath.txt"_s)));
    else
        QCOMPARE(readFile(tf.path(u"AutoBakPath.txt"_s)), resolve(stored));
}

void TestMaintenance::closeOffer_data()
{
    QTest::addColumn<QString>("folder"); // "@" the existing backup folder, "-" none, "gone" a removed one
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("blocked");   // a directory stands where the archive would go
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("closes");

    // Without a folder, or with one that no longer exists, the program closes without a question.
    QTest::newRow("no folder: closes without asking") << u"-"_s << QList<bool>{} << false << false << false << true;
    QTest::newRow("folder removed: closes without asking")
        << u"gone"_s << QList<bool>{} << false << false << false << true;
    QTest::newRow("declined") << u"@"_s << QList<bool>{false} << false << true << false << true;
    QTest::newRow("accepted") << u"@"_s << QList<bool>{true} << false << true << true << true;
    // When the accepted backup cannot be written, the offer returns false and the program stays
    // open.
    QTest::newRow("accepted but failing: stays open") << u"@"_s << QList<bool>{true} << true << true << false
                                                      << false;
}

void TestMaintenance::closeOffer()
{
    QFETCH(QString, folder);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, blocked);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    QFETCH(bool, closes);

    TestFolder tf;
    QTemporaryDir backups;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    if (folder == "@"_L1)
        session.state.autoBakPath = backups.path() + u'/';
    else if (folder == "gone"_L1)
        session.state.autoBakPath = backups.path() + u"/gone/"_s;
    // The archive name is the fixed day's stem with the GZBK suffix, placed in the backup folder.
    const QString archive = backups.path() + u"/20261211.GZBK"_s;
    if (blocked)
        QVERIFY(QDir().mkpath(archive));
    messages.yesNo = answers;

    QCOMPARE(quor::offerBackupOnClose(session.dm, session.state, messages, today), closes);
    // The question names the full archive path and then adds advice text. For the blocked row, the
    // error text adds the file-system cause.
    const QString question = u"是否立即备份文件到："_s + backups.path() + u"/20261211.GZBK ?\r"_s
        + u"由于磁盘存在整体损坏的可能性，建议定期将备份的数据文件，复制到其他电脑或U盘进行异机备份。"_s;
    QStringList expected;
    if (asked)
        expected << question;
    if (blocked)
        expected << u"备份文件发生错误，确认目标位置可写入！\r无法写入文件 %1：已有同名的文件夹"_s.arg(archive);
    QCOMPARE(messages.texts(), expected);
    // The question must be shown with the information icon.
    if (asked)
        QCOMPARE(messages.entries.first().icon, quor::MessageIcon::Information);
    // For the blocked row isFile stays false, because a directory stands at that path.
    QCOMPARE(QFileInfo(archive).isFile(), written);
}

QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
