/*
 * GUI tests for the Excel import window, driven through its widgets by object name. Each test puts
 * a callback in a ScopedDialogRunner. When ShowExcelLoadIn opens the window, the callback clicks
 * buttons, edits the mapping grid and returns the dialog result. FakeMessages feeds the window its
 * queued file picks, yes/no answers and choices in turn, and records every message and report for
 * checking afterwards. Reading a workbook and storing rows both run while the window's event loop
 * keeps going, so the tests wait on isReading or watch isStoring from a timer. The outcome is then
 * read back from TGZ for month 202401.
 */
#include "exchange/ui/exchangecommands.h"
#include "exchange/ui/frmexcelloadin.h"
#include "exchange/exportsave.h"
#include "exchange/spreadsheet.h"
#include "excelfixture.h"
#include "exchangetest.h"
#include "common/ui/dialogrunner.h"
#include "data/session.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"
#include "clirun.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;

// The import dialog, driven through its widgets by object name.
class TestExcelUi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void untouchedDialogImportsNothing();
    void importsALibreOfficeSheet_data();
    void importsALibreOfficeSheet();
    void columnMenuMapsTheSelectedRow();
    void wrongFileIsReported();
    void manySheetEntriesReadOneSheet();
    void rememberedMapping();
    void refusalsAndEmptyFormulas();
    void duplicatesAreAChoice_data();
    void duplicatesAreAChoice();
    void readingCanBeStopped();
    void storingRunsOffTheWindowsThread_data();
    void storingRunsOffTheWindowsThread();
    void earlierTotalsLeaveDisabledItemsOut();
};

namespace {

// Built once for the whole run. Row r of the mapping grid StringGrid1 is target r, so the row
// numbers used below index this list: 2 is the name, 8 the bank account and 9 the e-mail.
const QList<quor::ImportTarget> targets = importTargets();

// Clicks the button and waits until the workbook it chose has been read.
void clickAndRead(QDialog &d, const QString &button)
{
    // The click only starts the reading, so the result is not ready when click() returns.
    child<QPushButton>(d, button)->click();
    // The cast holds only because the dialog ShowExcelLoadIn passes to the runner is a
    // TfrmExcelLoadIn.
    auto &window = static_cast<quor::TfrmExcelLoadIn &>(d);
    // qWaitFor keeps processing events while it polls. If reading has not ended after 20 seconds,
    // qFatal aborts the whole test binary.
    if (!QTest::qWaitFor([&] { return !window.isReading(); }, 20000))
        qFatal("the workbook was not read");
}

// Column 3 of the grid holds the chosen Excel column. A row without an item gives a null QString,
// which equals the QString() entries in the expected lists.
QString mappedColumn(QDialog &d, int row)
{
    // Column 3 of the grid holds the chosen Excel column.
    const QTableWidgetItem *item = child<QTableWidget>(d, u"StringGrid1"_s)->item(row, 3);
    return item ? item->text() : QString();
}

QString count(const quor::Session &session)
{
    // The count comes back as text, so callers compare with strings such as "0".
    return session.dm.GetDataBySQL(u"select count(*) from TGZ where GZMonth='202401'"_s).value;
}

} // namespace

void TestExcelUi::untouchedDialogImportsNothing()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QStringList shown;
    // Records the window's initial state: its title, four buttons as "text on/off", the sheet
    // combo, the grid headings, the row count and one sample row.
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        shown.append(d.windowTitle());
        // Button6 picks the source file, Button1 sets up the mapping, Button4 imports and Button3
        // exits. The expected list shows only the import button disabled at first.
        for (const QString &name : {u"Button6"_s, u"Button1"_s, u"Button4"_s, u"Button3"_s}) {
            auto *b = child<QPushButton>(d, name);
            shown.append(b->text() + (b->isEnabled() ? u" on"_s : u" off"_s));
        }
        shown.append(child<QComboBox>(d, u"cmbTables"_s)->isEnabled() ? u"tables on"_s : u"tables off"_s);
        auto *grid = child<QTableWidget>(d, u"StringGrid1"_s);
        QStringList headings;
        for (int c = 0; c < grid->columnCount(); ++c)
            headings.append(grid->horizontalHeaderItem(c)->text());
        shown.append(headings.join(u'/'));
        shown.append(QString::number(grid->rowCount()));
        // Before any workbook is open, row 5 already shows a caption, its field GZ1 and type CHAR;
        // only the Excel column is empty.
        shown.append(grid->item(5, 0)->text() + u'/' + grid->item(5, 1)->text() + u'/' + grid->item(5, 2)->text());
        // The column menu before a workbook is open.
        child<QPushButton>(d, u"Button1"_s)->click();
        // Exiting leaves the dialog rejected, so ShowExcelLoadIn returns false.
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    QVERIFY(!quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr));
    QCOMPARE(shown, (QStringList{u"Excel数据导入工具"_s, u"选择来源Excel数据 on"_s, u"对应设定 on"_s,
                                 u"导入数据 off"_s, u"退出(&X) on"_s, u"tables off"_s,
                                 u"指标名称/字段名称/指标类型/对应Excel列"_s, u"10"_s,
                                 u"应发工资|基本工资/GZ1/CHAR"_s}));
    QCOMPARE(messages.messages(), QStringList{u"请首先选择源Excel数据文件，然后再指定列对应关系。"_s});
    QCOMPARE(count(session), u"0"_s);

    // The reserved key of the base set is never an import's month.
    messages.clear();
    // The month "base" is turned away with the request to create or select a pay month, and
    // nothing else is shown.
    QVERIFY(!quor::ShowExcelLoadIn(session, u"base"_s, targets, nullptr));
    QCOMPARE(messages.messages(), QStringList{u"请首先建立/选择工资发放月度！"_s});
}

void TestExcelUi::importsALibreOfficeSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls") << u"import.xls"_s;
    QTest::newRow("xlsx") << u"import.xlsx"_s;
}

void TestExcelUi::importsALibreOfficeSheet()
{
    QFETCH(QString, file);
    TestFolder tf;
    FakeMessages messages;
    // The only file queued, returned when Button6 asks for a workbook.
    messages.files = {fixture(file)};
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QStringList mapped;
    bool buttonAfter = true;
    int widest = 0;
    int previewRows = 0;
    // Reads the workbook, records the sheet combo and every mapped column, and measures the
    // preview. It then imports once and checks whether the import button is still on.
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        clickAndRead(d, u"Button6"_s);
        auto *tables = child<QComboBox>(d, u"cmbTables"_s);
        // Reading a workbook selects its sheet and enables the combo; the expected entry is the
        // sheet "导入", enabled.
        mapped.append(tables->currentText() + (tables->isEnabled() ? u" on"_s : u" off"_s));
        for (int row = 0; row < targets.size(); ++row)
            mapped.append(mappedColumn(d, row));
        auto *preview = child<QTableView>(d, u"DBGrid1"_s);
        for (int c = 0; c < preview->model()->columnCount(); ++c)
            widest = std::max(widest, preview->columnWidth(c));
        previewRows = preview->model()->rowCount();
        child<QPushButton>(d, u"Button4"_s)->click();
        buttonAfter = child<QPushButton>(d, u"Button4"_s)->isEnabled();
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    QVERIFY(quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr));
    // Captions map themselves; the heading "基本工资" alone stands back for the whole caption.
    QCOMPARE(mapped, (QStringList{u"导入 on"_s, u"部门"_s, u"职员编码"_s, u"姓名"_s, u"职务"_s, u"出勤天数"_s,
                                  u"应发工资|基本工资"_s, u"应扣/代扣工资|养老保险"_s, u"手机号"_s, u"银行帐号"_s,
                                  QString()}));
    QVERIFY2(widest > 0 && widest <= 100, qPrintable(QString::number(widest)));
    QCOMPARE(previewRows, 5);
    // A finished import disables Button4, so the same rows cannot be stored twice from one
    // reading.
    QVERIFY(!buttonAfter);
    QCOMPARE(messages.messages(), QStringList());
    QStringList shown;
    for (const FakeMessages::Entry &report : messages.reports())
        shown.append(report.text + u'\n' + report.lines.join(u'\n'));
    QCOMPARE(shown.size(), 1);
    // The one report gives 3 records, names row 4 and the cell text "三千", and lists the pension
    // column as formula-computed, its sheet values not used.
    QVERIFY2(shown.first().startsWith(u"导入数据结束！"_s) && shown.first().contains(u"共导入 3 条记录"_s)
                 && shown.first().contains(u"第 4 行"_s) && shown.first().contains(u"三千"_s)
                 && shown.first().contains(u"\n以下列对应的工资项目有计算公式，表中的数值没有采用，已按公式计算：\n"
                                           "“应扣/代扣工资|养老保险”列（工资项目[养老保险]"_s),
             qPrintable(shown.first()));
    QCOMPARE(count(session), u"3"_s);
    // Computed as the editor computes: 3,500 less 8 %, 2 %, 0.5 % and 7 %, no tax.
    QCOMPARE(session.dm.GetDataBySQL(u"select GZTotal from TGZ where EmpName='张三'"_s).value, u"2887.5"_s);
    // The 16-digit account number is stored digit for digit.
    QCOMPARE(session.dm.GetDataBySQL(u"select BankNo from TGZ where EmpName='张三'"_s).value, u"6222021234567890"_s);
}

void TestExcelUi::columnMenuMapsTheSelectedRow()
{
    TestFolder tf;
    FakeMessages messages;
    messages.files = {fixture(u"import.xlsx"_s)};
    quor::Session session(tf.folder(), messages);
    QString mapped;
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        clickAndRead(d, u"Button6"_s);
        child<QTableWidget>(d, u"StringGrid1"_s)->selectRow(9); // 电子邮件地址
        // Button1 opens PopupMenu1 of sheet captions. Triggering an entry writes that caption into
        // column 3 of the selected row.
        child<QPushButton>(d, u"Button1"_s)->click();
        auto *menu = child<QMenu>(d, u"PopupMenu1"_s);
        for (QAction *action : menu->actions()) {
            if (action->text() == u"基本工资"_s)
                action->trigger();
        }
        menu->close();
        mapped = mappedColumn(d, 9);
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr);
    QCOMPARE(mapped, u"基本工资"_s);
    QCOMPARE(count(session), u"0"_s); // closed without importing
}

void TestExcelUi::wrongFileIsReported()
{
    TestFolder tf;
    tf.write(u"notes.xls"_s, "this is no workbook");
    FakeMessages messages;
    // Two picks: the first opens a real workbook, and the second replaces it with a text file
    // named .xls.
    messages.files = {fixture(u"import.xls"_s), tf.path(u"notes.xls"_s)};
    quor::Session session(tf.folder(), messages);
    bool importOn = true;
    bool tablesOn = true;
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        clickAndRead(d, u"Button6"_s);
        // The failed second reading closes the earlier workbook, so the import button and the
        // sheet combo turn off.
        clickAndRead(d, u"Button6"_s); // the second file cannot be read
        importOn = child<QPushButton>(d, u"Button4"_s)->isEnabled();
        tablesOn = child<QComboBox>(d, u"cmbTables"_s)->isEnabled();
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr);
    // The cause follows the refusal.
    QCOMPARE(messages.messages(),
             QStringList{u"确认选择的数据文件是正确的数据文件！\n不是 Excel 工作簿文件（.xls 或 .xlsx）"_s});
    // The earlier workbook is closed: nothing is left to import.
    QVERIFY(!importOn);
    QVERIFY(!tablesOn);
}

void TestExcelUi::manySheetEntriesReadOneSheet()
{
    // 40,000 sheet entries pointing at one sheet: the list shows them all,
    // the preview reads the one chosen.
    TestFolder tf;
    // Every sheet entry points at one sheet, so choosing any entry previews the same rows.
    QVERIFY(tf.write(u"entries.xls"_s, xlsWithSheetEntries(40000, 300)));
    FakeMessages messages;
    messages.files = {tf.path(u"entries.xls"_s)};
    quor::Session session(tf.folder(), messages);
    int sheets = 0;
    int previewRows = 0;
    bool importOn = false;
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        clickAndRead(d, u"Button6"_s);
        auto *tables = child<QComboBox>(d, u"cmbTables"_s);
        sheets = tables->count();
        // Selecting the last entry, index 39999, still fills the preview and enables the import.
        tables->setCurrentIndex(39999);
        previewRows = child<QTableView>(d, u"DBGrid1"_s)->model()->rowCount();
        importOn = child<QPushButton>(d, u"Button4"_s)->isEnabled();
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr);
    QCOMPARE(messages.messages(), QStringList());
    QCOMPARE(sheets, 40000);
    QCOMPARE(previewRows, 299);
    QVERIFY(importOn);
}

// The clerks' workbooks in a folder of their own.
static QString clerkSheet(const QTemporaryDir &dir, const QString &name)
{
    // The first request in a folder writes all clerk sheets; later requests find the file and
    // reuse it. If writing fails, the run stops with qFatal.
    if (!QFile::exists(dir.filePath(name)) && !writeClerkSheets(dir.path(), false))
        qFatal("cannot write the clerk sheets");
    return dir.filePath(name);
}

void TestExcelUi::rememberedMapping()
{
    QTemporaryDir sheets;
    TestFolder tf;
    FakeMessages messages;
    const QString title = clerkSheet(sheets, u"title.xlsx"_s);
    // Queued twice because ShowExcelLoadIn is called twice. Each opening of the window picks one
    // file.
    messages.files = {title, title};
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QList<QStringList> seen;
    // The first opening adds one mapping to seen and imports with a changed mapping. The second
    // adds the remembered mapping, then the mapping cmdAutoMap gives.
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        clickAndRead(d, u"Button6"_s);
        QStringList mapped;
        for (int row = 0; row < targets.size(); ++row)
            mapped.append(mappedColumn(d, row));
        seen.append(mapped);
        if (seen.size() == 1) {
            // The remark goes into the e-mail column, the bank account is not imported.
            child<QTableWidget>(d, u"StringGrid1"_s)->item(9, 3)->setText(u"备注"_s);
            child<QTableWidget>(d, u"StringGrid1"_s)->item(8, 3)->setText(QString());
            child<QPushButton>(d, u"Button4"_s)->click();
        } else {
            // cmdAutoMap throws away the remembered mapping and maps the captions anew.
            child<QPushButton>(d, u"cmdAutoMap"_s)->click();
            QStringList automatic;
            for (int row = 0; row < targets.size(); ++row)
                automatic.append(mappedColumn(d, row));
            seen.append(automatic);
        }
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    QVERIFY(quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr));
    // Captions of the clerk's own: synonyms and item names alone, no mapping by hand.
    const QStringList automatic{u"部门名称"_s, u"工号"_s, u"姓名"_s, u"岗位"_s, QString(), u"基本工资"_s, QString(),
                                QString(), u"银行卡号"_s, QString()};
    QCOMPARE(seen.value(0), automatic);
    // ifnull(nullif(...)) turns an empty BankNo into "-". "正常/-" means the remark landed in EMail
    // and no account was stored.
    QCOMPARE(session.dm.GetDataBySQL(u"select EMail||'/'||ifnull(nullif(BankNo,''),'-') from TGZ where EmpName='张三'"_s).value,
             u"正常/-"_s);
    // The same captions next time: the mapping chosen, until the automatic one is asked for.
    quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr);
    QStringList chosen = automatic;
    chosen[9] = u"备注"_s;
    chosen[8] = QString();
    QCOMPARE(seen.value(1), chosen);
    QCOMPARE(seen.value(2), automatic);
    QVERIFY(QFile::exists(tf.path(u"DB/ImportMaps.ini"_s))); // with the database, into every backup
}

void TestExcelUi::refusalsAndEmptyFormulas()
{
    QTemporaryDir sheets;
    TestFolder tf;
    FakeMessages messages;
    const QString formulas = clerkSheet(sheets, u"formulas.xlsx"_s);
    messages.files = {formulas};
    // Consumed in turn by the two questions the window asks before storing.
    messages.yesNo = {false, true}; // not at first, then yes
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        clickAndRead(d, u"Button6"_s);
        auto *grid = child<QTableWidget>(d, u"StringGrid1"_s);
        // Clearing the name row's column makes the first Button4 click refuse with the one message
        // checked below.
        grid->item(2, 3)->setText(QString()); // no name column
        child<QPushButton>(d, u"Button4"_s)->click();
        grid->item(2, 3)->setText(u"姓名"_s);
        // Asks about the empty formula cell at row 2, column C. The No answer stores nothing.
        child<QPushButton>(d, u"Button4"_s)->click();
        // Asks again; the Yes answer stores the two rows.
        child<QPushButton>(d, u"Button4"_s)->click();
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    QVERIFY(quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr));
    QCOMPARE(messages.messages(), QStringList{u"不能导入：\n没有为“姓名”指定对应的Excel列。"_s});
    const QList<FakeMessages::Entry> reports = messages.reports();
    // The first two entries are AskReport questions and the last is the Report of the result.
    QCOMPARE(reports.size(), 3); // asked twice, then the result
    QCOMPARE(reports.at(0).kind, FakeMessages::Kind::AskReport);
    QCOMPARE(reports.at(0).lines, QStringList{u"第 2 行 C 列（养老保险）"_s});
    QCOMPARE(reports.at(2).kind, FakeMessages::Kind::Report);
    QVERIFY2(reports.at(2).text.contains(u"共导入 2 条记录"_s), qPrintable(reports.at(2).text));
    QCOMPARE(count(session), u"2"_s);
}

void TestExcelUi::duplicatesAreAChoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("records");
    // The choice indexes the buttons in the order of the caption checked below: skip, replace, add
    // anyway, cancel. Only "add anyway" doubles the records.
    QTest::newRow("skip") << 0 << u"张三 5200,李四 4800.5"_s;
    QTest::newRow("replace") << 1 << u"张三 5200,李四 4800.5"_s;
    QTest::newRow("add anyway") << 2 << u"张三 5200,李四 4800.5,张三 5200,李四 4800.5"_s;
    QTest::newRow("cancel") << 3 << u"张三 5200,李四 4800.5"_s;
}

void TestExcelUi::duplicatesAreAChoice()
{
    QFETCH(int, choice);
    QFETCH(QString, records);
    QTemporaryDir sheets;
    TestFolder tf;
    FakeMessages messages;
    const QString title = clerkSheet(sheets, u"title.xlsx"_s);
    messages.files = {title, title};
    // Used only by the second import; the first finds no duplicates and asks nothing.
    messages.choices = {choice};
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        clickAndRead(d, u"Button6"_s);
        child<QPushButton>(d, u"Button4"_s)->click();
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    QVERIFY(quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr));
    const QString firstIds = session.dm.GetDataBySQL(u"select group_concat(ID) from TGZ"_s).value;
    // Importing the same file again makes employee codes 001 and 002 duplicates. The window asks
    // one Choice listing their sheet rows 4 and 5.
    quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr);
    const QList<FakeMessages::Entry> asked = [&] {
        QList<FakeMessages::Entry> e;
        for (const FakeMessages::Entry &entry : messages.entries) {
            if (entry.kind == FakeMessages::Kind::Choice)
                e.append(entry);
        }
        return e;
    }();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().text.contains(u"第 4 行：职员编码 001"_s) && asked.first().text.contains(u"第 5 行：职员编码 002"_s),
             qPrintable(asked.first().text));
    QCOMPARE(asked.first().caption, u"跳过这些行|替换原有记录|仍然添加|取消"_s);
    QCOMPARE(session.dm.GetDataBySQL(u"select group_concat(EmpName||' '||GZ1, ',') from (select * from TGZ order by ID)"_s)
                 .value.replace(u".0"_s, QString()),
             records);
    const QString ids = session.dm.GetDataBySQL(u"select group_concat(ID) from TGZ"_s).value;
    // Skip and cancel keep the first rows and their IDs. Replace deletes and re-inserts them, and
    // add anyway appends rows, so either changes the ID list.
    QCOMPARE(ids == firstIds, choice == 0 || choice == 3); // replaced records are new rows
}

void TestExcelUi::readingCanBeStopped()
{
    TestFolder tf;
    // Only two sheet entries, but a sheet long enough that reading is still running when Button3
    // is clicked.
    QVERIFY(tf.write(u"entries.xls"_s, xlsWithSheetEntries(2, 60000)));
    FakeMessages messages;
    messages.files = {tf.path(u"entries.xls"_s)};
    // The answer to the stop question asked by the first Button3 click.
    messages.yesNo = {false};
    quor::Session session(tf.folder(), messages);
    bool openAfterNo = false;
    bool stopShown = false;
    bool importOn = true;
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        auto &window = static_cast<quor::TfrmExcelLoadIn &>(d);
        // Unlike clickAndRead, this does not wait, so the checks below see the reading in
        // progress.
        child<QPushButton>(d, u"Button6"_s)->click();
        // While reading runs, cmdStop is visible and Button6 is disabled.
        stopShown = child<QPushButton>(d, u"cmdStop"_s)->isVisible() && !child<QPushButton>(d, u"Button6"_s)->isEnabled();
        child<QPushButton>(d, u"Button3"_s)->click(); // asked, answered No: the window stays
        openAfterNo = d.isVisible() && window.isReading();
        child<QPushButton>(d, u"cmdStop"_s)->click();
        // stopShown holds only if the stop button was shown and the reading ended within 20
        // seconds of cmdStop.
        stopShown = QTest::qWaitFor([&] { return !window.isReading(); }, 20000) && stopShown;
        // A stopped reading leaves no workbook, so the import stays off.
        importOn = child<QPushButton>(d, u"Button4"_s)->isEnabled();
        child<QPushButton>(d, u"Button3"_s)->click(); // nothing running: closes at once
        return d.result();
    }};
    quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr);
    QVERIFY(stopShown);
    QVERIFY(openAfterNo);
    QVERIFY(!importOn);
    // Only the file dialog title and the stop question: stopping itself shows nothing further.
    QCOMPARE(messages.texts(), (QStringList{u"选择用来导入的数据文件"_s, u"正在读取工作表，停止读取并关闭窗口吗？"_s}));
}

namespace {

// Every stored value of the month's records in ID order, without the ID and the
// entry time, which differ from one import to another.
QStringList storedRecords(const quor::Session &session)
{
    // Uses the session's own database connection; a failed query yields the single entry "query
    // failed" instead of rows.
    QSqlQuery query(session.dm.ADOLocal());
    QStringList rows;
    if (!quor::runQuery(query, u"select * from TGZ where GZMonth='202401' order by ID"_s))
        return {u"query failed"_s};
    while (query.next()) {
        QStringList values;
        const QSqlRecord record = query.record();
        for (int c = 0; c < record.count(); ++c) {
            const QString field = record.fieldName(c);
            // ID and LOGTime are skipped whatever their case. Every other column becomes
            // "field=value" in record order.
            if (field.compare(u"ID"_s, Qt::CaseInsensitive) != 0 && field.compare(u"LOGTime"_s, Qt::CaseInsensitive) != 0)
                values.append(field + u'=' + record.value(c).toString());
        }
        rows.append(values.join(u' '));
    }
    return rows;
}

} // namespace

// A large import is stored on a worker: the window's event loop runs meanwhile,
// 停止 rolls everything back, and a finished import stores what quor-cli stores.
void TestExcelUi::storingRunsOffTheWindowsThread_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("stopped") << true;
    QTest::newRow("finished") << false;
}

void TestExcelUi::storingRunsOffTheWindowsThread()
{
    QFETCH(bool, stop);
    QTemporaryDir dir;
    quor::SheetOutput sheet;
    // Only columns the window's targets and the month's record list both offer.
    sheet.rows = {{u"部门"_s, u"职员编码"_s, u"姓名"_s, u"基本工资"_s}};
    // Enough rows to be stopped half way however fast the machine stores them.
    const int rowCount = stop ? 40000 : 4000;
    // The department cycles through 7 names and the employee code is zero-padded to five digits.
    // The wage is 3000 + r % 911 + 0.25: r = 912 gives 3001.25.
    for (int r = 0; r < rowCount; ++r)
        sheet.rows.append({u"部门%1"_s.arg(r % 7), u"E%1"_s.arg(r, 5, 10, QChar(u'0')), u"员工%1"_s.arg(r),
                           3000 + r % 911 + 0.25});
    const QString file = dir.filePath(u"large.xlsx"_s);
    QVERIFY(quor::writeWorkbook(file, sheet));
    TestFolder tf;
    // The month must exist in the folder before the window or the command line imports into it.
    addMonth(tf, u"202401"_s);
    FakeMessages messages;
    messages.files = {file};
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    int ticksWhileStoring = 0;
    bool importAfter = false;
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        auto &window = static_cast<quor::TfrmExcelLoadIn &>(d);
        clickAndRead(d, u"Button6"_s);
        // Fires every 5 ms but counts only while isStoring is true. In the stop case it clicks
        // cmdStop once the progress bar has moved.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (!window.isStoring())
                return;
            ++ticksWhileStoring;
            if (stop && child<QProgressBar>(d, u"ProgressBar1"_s)->value() > 0)
                child<QPushButton>(d, u"cmdStop"_s)->click();
        });
        ticker.start(5);
        // The click returns only after storing ends; the ticks counted meanwhile show the event
        // loop kept running.
        child<QPushButton>(d, u"Button4"_s)->click(); // returns once the storing has ended
        importAfter = child<QPushButton>(d, u"Button4"_s)->isEnabled();
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    // A stopped import leaves the dialog without an import, so ShowExcelLoadIn returns false.
    QCOMPARE(quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr), !stop);
    QVERIFY2(ticksWhileStoring >= 2, qPrintable(QString::number(ticksWhileStoring)));
    QCOMPARE(messages.reports().size(), 1);
    if (stop) {
        QCOMPARE(messages.reports().first().text, u"导入已停止，没有导入任何记录。"_s);
        QCOMPARE(count(session), u"0"_s);
        QVERIFY(importAfter); // nothing stored: the rows may be imported again
        return;
    }
    QVERIFY2(messages.reports().first().text.contains(u"共导入 4000 条记录"_s), qPrintable(messages.reports().first().text));
    QVERIFY(!importAfter);
    TestFolder cliFolder;
    addMonth(cliFolder, u"202401"_s);
    // A fresh folder with the same month gets the same file through the command-line import; its
    // stored rows must match field for field.
    const Run run = runCli(cliFolder, {u"import"_s, u"--month"_s, u"202401"_s, u"--file"_s, file});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    FakeMessages cliMessages;
    const quor::Session cliSession(cliFolder.folder(), cliMessages);
    const QStringList stored = storedRecords(session);
    QCOMPARE(stored.size(), 4000);
    QCOMPARE(stored, storedRecords(cliSession));
}

// The window leaves the month's earlier records with the totals of the enabled
// items, as quor-cli import does.
void TestExcelUi::earlierTotalsLeaveDisabledItemsOut()
{
    TestFolder tf;
    addMonth(tf, u"202401"_s);
    // Copies the base set's items into the month; the next call then clears every item's CalcStr,
    // so no item is computed by a formula.
    copyBaseItems(tf, u"202401"_s);
    updateItems(tf, u"202401"_s, {{u"CalcStr"_s, u""_s}});
    const QString hidden = u"GZ30"_s;
    // Sets ShowStu to 1 on GZ30 alone, the item whose amount the total must leave out.
    updateItems(tf, u"202401"_s, {{u"ShowStu"_s, 1}}, {hidden});
    // The earlier record holds 1000 in GZ1 and 100 in GZ30, with YFTotal at 0 until an import
    // recomputes it.
    addRecord(tf, {.month = u"202401"_s, .name = u"旧"_s, .gz = {1000}, .yfTotal = 0, .fields = {{u"GZ30"_s, 100}}});
    QTemporaryDir dir;
    quor::SheetOutput sheet;
    sheet.rows = {{u"姓名"_s, u"基本工资"_s}, {u"新"_s, 3000}};
    QVERIFY(quor::writeWorkbook(dir.filePath(u"one.xlsx"_s), sheet));
    FakeMessages messages;
    messages.files = {dir.filePath(u"one.xlsx"_s)};
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    quor::ScopedDialogRunner runner{[&](QDialog &d) {
        d.show();
        clickAndRead(d, u"Button6"_s);
        child<QPushButton>(d, u"Button4"_s)->click();
        child<QPushButton>(d, u"Button3"_s)->click();
        return d.result();
    }};
    QVERIFY(quor::ShowExcelLoadIn(session, u"202401"_s, targets, nullptr));
    // 1000.00 is GZ1 alone; counting GZ30 as well would give 1100.00.
    QCOMPARE(session.dm.GetDataBySQL(u"select printf('%.2f', YFTotal) from TGZ where EmpName='旧'"_s).value, u"1000.00"_s);
}

QTEST_MAIN(TestExcelUi)
#include "tst_excelui.moc"
