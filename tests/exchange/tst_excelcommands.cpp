/*
 * Tests the Excel actions of ExchangeCommands, with a scripted dialog runner and FakeMessages
 * answering file dialogs and choices. Import must show which columns it offers and emit
 * recordsImported. Export must write where the chosen path says: .xls for the quick export, .xlsx
 * for the styled export and the send list. The send list refuses the database folder, reports when
 * no program can open the file or the file cannot be written, and writes nothing when cancelled.
 * Without a month, each command shows a message and writes or opens nothing.
 */
#include "excelfixture.h"

#include "exchange/ui/exchangecommands.h"
#include "exchange/exportsave.h"
#include "exchange/spreadsheet.h"
#include "common/ui/dialogrunner.h"
#include "data/session.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

// The Excel commands of the main window: import opens the dialog and reloads
// the window, the exports save where the user says.
class TestExcelCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importCommandReloadsTheWindow();
    void exportsWhereTheUserSays();
    void exportRefusals_data();
    void exportRefusals();
    void nothingToSendWithoutAMonth();
};

void TestExcelCommands::importCommandReloadsTheWindow()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QWidget window;
    QString month = u"202401"_s;
    quor::ExchangeCommands commands(session, [&] { return listOf(month); }, &window);
    // Counts the reload signal the main window reacts to.
    QSignalSpy reloads(&commands, &quor::ExchangeCommands::recordsImported);
    QStringList offered;
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        // Column 1 of each grid row holds the field name the import offers.
        auto *grid = child<QTableWidget>(d, u"StringGrid1"_s);
        for (int row = 0; row < grid->rowCount(); ++row)
            offered.append(grid->item(row, 1)->text());
        return int(QDialog::Rejected);
    }};
    QVERIFY(commands.importExcel()->isEnabled());
    commands.importExcel()->trigger();
    // Visible columns from the department to the e-mail address, no totals.
    QCOMPARE(offered, (QStringList{u"DepartName"_s, u"EmpName"_s, u"GZ1"_s, u"EMail"_s}));
    // The import dialog was rejected here, yet recordsImported is still emitted once.
    QCOMPARE(reloads.count(), 1);

    // The provider captures month by reference, so clearing it makes the next trigger see no
    // month; no signal is emitted then.
    month.clear();
    commands.importExcel()->trigger();
    QCOMPARE(messages.messages(), QStringList{u"请首先建立/选择工资发放月度！"_s});
    QCOMPARE(reloads.count(), 1);
}

void TestExcelCommands::exportsWhereTheUserSays()
{
    TestFolder tf;
    QTemporaryDir chosen;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QWidget window;
    quor::ExchangeCommands commands(session, [] { return listOf(u"202401"_s); }, &window);
    const QString quickFile = chosen.filePath(u"一月.xls"_s);
    const QString styledFile = chosen.filePath(u"一月"_s); // the extension is added
    // Each save dialog takes the next file answer and each follow-up question the next choice: 0
    // opens the saved file, 1 opens its folder, giving the two opened entries checked below.
    messages.files = {quickFile, styledFile};
    messages.choices = {0, 1};

    // The quick export: proposed as .xls in the documents folder.
    commands.findChild<QAction *>(u"mnuExcelFast"_s)->trigger();
    QCOMPARE(messages.lastFileDialog.directory, quor::documentsFolder());
    QCOMPARE(messages.lastFileDialog.fileName, QDir(quor::documentsFolder()).filePath(u"工资明细_202401.xls"_s));
    QCOMPARE(messages.lastFileDialog.defaultSuffix, u"xls"_s);
    const auto book = quor::readWorkbook(quickFile);
    QVERIFY(book);
    const quor::SheetTable &sheet = book->sheets.first();
    // Visible columns only, captions whole, the row number, numbers plain.
    QCOMPARE(sheet.row(0), (QStringList{u"序号"_s, u"部门"_s, u"姓名"_s, u"应发工资|基本工资"_s,
                                               u"应发工资|合计"_s, u"电子邮件地址"_s}));
    QCOMPARE(sheet.row(2), (QStringList{u"2"_s, u"财务部"_s, u"李四"_s, u"3500"_s, u"3500"_s}));

    // The styled export: .xlsx; afterwards the folder is opened.
    commands.findChild<QAction *>(u"mnuExcelStyled"_s)->trigger();
    QCOMPARE(messages.lastFileDialog.fileName, QDir(quor::documentsFolder()).filePath(u"工资明细_202401.xlsx"_s));
    // The styled file was chosen without an extension, so it is saved with .xlsx appended.
    const auto styled = quor::readWorkbook(styledFile + u".xlsx"_s);
    QVERIFY(styled);
    QCOMPARE(styled->sheets.first().name, u"工资表"_s);
    QCOMPARE(styled->sheets.first().dataRowCount(), 2);

    // Each save names the file and offers to open it or its folder.
    QList<FakeMessages::Entry> choices;
    for (const FakeMessages::Entry &entry : std::as_const(messages.entries)) {
        if (entry.kind == FakeMessages::Kind::Choice)
            choices.append(entry);
    }
    QCOMPARE(choices.size(), 2);
    // The choice text names the saved file with native separators.
    QVERIFY2(choices.at(0).text.contains(QDir::toNativeSeparators(quickFile)), qPrintable(choices.at(0).text));
    QCOMPARE(choices.at(0).caption, u"打开文件|打开所在文件夹|关闭"_s);
    QCOMPARE(messages.opened(), (QStringList{quickFile, chosen.path()}));
    QVERIFY(messages.messages().isEmpty());
    QCOMPARE(messages.unscripted, 0);
    // No export ends up in the database folder.
    QVERIFY(QDir(tf.path(u"DB"_s)).entryList({u"*.xls*"_s}).isEmpty());
}

void TestExcelCommands::exportRefusals_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("cancelled: nothing written") << u"cancel"_s;
    QTest::newRow("database folder refused, asked again") << u"database"_s;
    QTest::newRow("no program opens the file") << u"no program"_s;
    QTest::newRow("file cannot be written") << u"unwritable"_s;
}

void TestExcelCommands::exportRefusals()
{
    QFETCH(QString, situation);
    TestFolder tf;
    QTemporaryDir chosen;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QWidget window;
    quor::ExchangeCommands commands(session, [] { return listOf(u"202401"_s); }, &window);
    const QString target = chosen.filePath(u"工资.xlsx"_s);
    if (situation == "cancel"_L1)
        messages.files = {std::nullopt};
    else if (situation == "database"_L1)
        messages.files = {tf.path(u"DB/工资.xlsx"_s), target};
    else if (situation == "unwritable"_L1)
        messages.files = {chosen.filePath(u"missing/工资.xlsx"_s)};
    else
        messages.files = {target};
    messages.choices = {0};
    // With externalOpens false, opening the file reports that no program handles .xlsx.
    messages.externalOpens = situation != "no program"_L1;
    commands.sendList()->trigger();

    QVERIFY(QDir(tf.path(u"DB"_s)).entryList({u"*.xls*"_s}).isEmpty());
    QStringList expected;
    if (situation == "database"_L1)
        expected = {u"不能保存在数据库文件夹中（那里的文件会进入每一次备份），请选择其他位置。"_s};
    if (situation == "no program"_L1)
        expected = {u"没有能打开 .xlsx 文件的程序（例如 WPS 表格或 LibreOffice Calc）。\n文件已保存在："_s + target};
    if (situation == "unwritable"_L1) {
        QCOMPARE(messages.messages().size(), 1);
        QVERIFY2(messages.messages().first().startsWith(u"存储数据发生错误！\n"_s), qPrintable(messages.messages().first()));
    } else {
        QCOMPARE(messages.messages(), expected);
    }
    // The target exists only where the save reached it: after the refused database path was
    // replaced, or when merely opening the file failed.
    QCOMPARE(QFileInfo::exists(target), situation == "database"_L1 || situation == "no program"_L1);
    if (situation == "database"_L1) // asked again in the documents folder under the same name
        QCOMPARE(messages.lastFileDialog.fileName, QDir(quor::documentsFolder()).filePath(u"工资.xlsx"_s));
}

void TestExcelCommands::nothingToSendWithoutAMonth()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QWidget window;
    quor::ExchangeCommands commands(session, [] { return listOf(QString()); }, &window);
    commands.sendList()->trigger();
    commands.findChild<QAction *>(u"mnuExcelStyled"_s)->trigger();
    // Both the send list and the styled export refuse with the same message when there is no
    // month.
    QCOMPARE(messages.messages(), QStringList(2, u"查询过程没有执行，没有数据库可以发送！"_s));
    QVERIFY(messages.opened().isEmpty());
    QVERIFY(!QDir(tf.path(u"DB"_s)).entryList({u"*.xls*"_s}).size());
}

QTEST_MAIN(TestExcelCommands)
#include "tst_excelcommands.moc"
