/*
 * Runs the main window after login on a folder holding the report templates copied from the source
 * rpt folder, the company name parameter and one month of four records, and exercises its print
 * commands. PdfChoice installs a dialog runner that records each dialog shown, answers the print
 * setup dialog by choosing file output to a PDF path and rejects any other dialog; pdfText then
 * reads the file back. Tests count the report title in the text to count bills, check which rows
 * are printed, follow the toolbar entry into the preview, and check the single message given when
 * the item table or a template is missing.
 */
#include "data/recordlistmodel.h"
#include "app/ui/frmmaingzt.h"

#include "common/ui/dialogrunner.h"
#include "data/session.h"
#include "print/ui/frmprintpreview.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/mainwindowprogram.h"
#include "support/pdftools.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Begins with the EntName value set in Program; its count in a PDF's text is used below as the
// number of bills printed.
const QString kTitle = u"东方纺织厂工资单"_s;

// The program after its login on a folder with the installed report templates
// and a month of four records; "records" false leaves the month empty.
struct Program : MainWindowProgram
{
    explicit Program(bool records = true)
        : MainWindowProgram([records](TestFolder &tf) {
            // QUOR_SOURCE_DIR comes from the build; every .RAV file there is copied into the
            // folder's RPT directory.
            const QDir templates(QStringLiteral(QUOR_SOURCE_DIR "/rpt"));
            for (const QString &name : templates.entryList({u"*.RAV"_s}, QDir::Files)) {
                QFile file(templates.filePath(name));
                // A failed open or write aborts the whole run with qFatal, since the print tests
                // need the templates.
                if (!file.open(QIODevice::ReadOnly) || !tf.write(u"RPT/"_s + name, file.readAll()))
                    qFatal("cannot copy %s", qPrintable(name));
            }
            setParameters(tf, {{u"EntName"_s, u"东方纺织厂"_s}});
            addMonth(tf, u"202611"_s);
            // Gross, deduction and net agree in every record: 7300 - 584 = 6716, 6200 - 496 =
            // 5704, 4800 - 384 = 4416, 5100 - 408 = 4692.
            if (records)
                addRecords(tf, {{.month = u"202611"_s, .depart = u"财务部"_s, .name = u"王芳"_s, .gz = {7300}, .kk = {584},
                                 .gzTotal = 6716},
                                {.month = u"202611"_s, .depart = u"财务部"_s, .name = u"吴敏"_s, .gz = {6200}, .kk = {496},
                                 .gzTotal = 5704},
                                {.month = u"202611"_s, .depart = u"生产部"_s, .name = u"郑伟"_s, .gz = {4800}, .kk = {384},
                                 .gzTotal = 4416},
                                {.month = u"202611"_s, .depart = u"生产部"_s, .name = u"周强"_s, .gz = {5100}, .kk = {408},
                                 .gzTotal = 4692}});
        })
    {
    }

    // Runs the entry of a command's menu that has this caption.
    static void trigger(QMenu *menu, const QString &caption)
    {
        const QList<QAction *> actions = menu->actions();
        for (QAction *action : actions) {
            if (action->text() == caption) {
                // A matching but disabled entry fails the test; QVERIFY returns from trigger
                // before the action runs.
                QVERIFY2(action->isEnabled(), qPrintable(caption));
                action->trigger();
                return;
            }
        }
        // Reached only when no entry's text equals the caption.
        QFAIL(qPrintable(u"no menu entry "_s + caption));
    }
    void listButton(const QString &caption)
    {
        // btnPrintBill carries a menu; its entries are matched by caption through trigger.
        trigger(window->findChild<QPushButton *>(u"btnPrintBill"_s)->menu(), caption);
    }
    QTableView *grid() const { return window->findChild<QTableView *>(u"DBGridEh2"_s); }
};

// Answers "打印设置" with a PDF file; counts the dialogs it is shown.
struct PdfChoice
{
    explicit PdfChoice(const QString &file)
        : runner([this, file](QDialog &dialog) {
            shown.append(dialog.objectName());
            // Any dialog other than print setup is recorded, then rejected.
            if (dialog.objectName() != "TfrmPrintSetup"_L1)
                return int(QDialog::Rejected);
            title = dialog.windowTitle();
            // Read before the radio buttons change, so it records the dialog's own default choice.
            previewPreselected = dialog.findChild<QRadioButton *>(u"rbPreview"_s)->isChecked();
            dialog.findChild<QRadioButton *>(u"rbFile"_s)->setChecked(true);
            dialog.findChild<QLineEdit *>(u"EditFile"_s)->setText(file);
            QTest::mouseClick(dialog.findChild<QPushButton *>(u"cmdOK"_s), Qt::LeftButton);
            // The dialog's result after the OK click becomes the runner's return value.
            return dialog.result();
        })
    {
    }
    QStringList shown;
    QString title;
    bool previewPreselected = false;
    quor::ScopedDialogRunner runner;
};

} // namespace

// The print commands of the main window, from the list button and the toolbar,
// through "打印设置" to a PDF file or the preview.
class TestMainPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void billCommandsEnabled();
    void sheetsToPdf();
    void selectedWithNothingClickedPrintsTheFirstRow();
    void selectedRowsOfSlips();
    void emptyMonth();
    void toolbarEntryReachesThePreview();
    void unreadableItemSet();
    void missingTemplate();
};

// Every entry of the list button's menu runs; so does the toolbar's "打印工资条".
void TestMainPrint::billCommandsEnabled()
{
    Program p;
    QVERIFY(p.window->findChild<QPushButton *>(u"btnPrintBill"_s)->isEnabled());
    const QList<QAction *> actions = p.window->findChild<QPushButton *>(u"btnPrintBill"_s)->menu()->actions();
    // Five actions, separators included; every entry that is not a separator must be enabled.
    QCOMPARE(actions.size(), 5);
    for (const QAction *action : actions)
        QVERIFY2(action->isSeparator() || action->isEnabled(), qPrintable(action->text()));
    QVERIFY(p.window->findChild<QAction *>(u"mnuPrintBill"_s)->isEnabled());
}

void TestMainPrint::sheetsToPdf()
{
    Program p;
    const QString file = p.tf.path(u"工资单.pdf"_s);
    PdfChoice choice(file);
    p.listButton(u"工资单-全部打印"_s);
    // Exactly one dialog, print setup, and no preview after it.
    QCOMPARE(choice.shown, QStringList{u"TfrmPrintSetup"_s});
    QCOMPARE(choice.title, u"打印设置"_s);
    QVERIFY(choice.previewPreselected);
    // On failure the joined message texts appear in the output.
    QVERIFY2(p.messages.entries.isEmpty(), qPrintable(p.messages.texts().join(u'\n')));
    const QString text = pdfText(file);
    // Four records give four bills.
    QCOMPARE(text.count(kTitle), 4);
    for (const QString &item : {u"王芳"_s, u"周强"_s, u"基本工资"_s, u"养老保险"_s, u"6716.00"_s})
        QVERIFY2(text.contains(item), qPrintable(item));
}

// A list just loaded, nothing clicked: its first row is the current one.
void TestMainPrint::selectedWithNothingClickedPrintsTheFirstRow()
{
    Program p;
    QVERIFY(!p.grid()->selectionModel()->hasSelection());
    QCOMPARE(p.grid()->currentIndex().row(), 0); // current, not selected
    // Row 0's name is taken from the model and not from a fixed value, so the check holds for any
    // list order.
    const QString first = p.window->records()->record(0).empName;
    const QString file = p.tf.path(u"选定.pdf"_s);
    PdfChoice choice(file);
    p.listButton(u"工资单-打印选定行"_s);
    const QString text = pdfText(file);
    QCOMPARE(text.count(kTitle), 1);
    QVERIFY2(text.contains(first), qPrintable(text));
    // No mark stays in the list or reaches the database.
    for (int row = 0; row < p.window->records()->rowCount(); ++row)
        QCOMPARE(p.window->records()->record(row).selectStu, 0);
    QCOMPARE(p.session->dm.GetDataBySQL(u"select Count(*) from TGZ where SelectStu<>0"_s).value, u"0"_s);
    QCOMPARE(p.window->records()->rowCount(), 4);
}

void TestMainPrint::selectedRowsOfSlips()
{
    Program p;
    QTableView *grid = p.grid();
    QItemSelectionModel *selection = grid->selectionModel();
    // The current index moves to row 3 without selecting; rows 3 and then 1 are selected, the
    // reverse of the list's order.
    selection->setCurrentIndex(grid->model()->index(3, 5), QItemSelectionModel::NoUpdate);
    selection->select(grid->model()->index(3, 5), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(grid->model()->index(1, 5), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString file = p.tf.path(u"工资条.pdf"_s);
    PdfChoice choice(file);
    p.listButton(u"工资条-打印选定行"_s);
    const QString text = pdfText(file);
    // Two selected rows give two slips.
    QCOMPARE(text.count(kTitle), 2);
    const QString second = p.window->records()->record(1).empName;
    const QString fourth = p.window->records()->record(3).empName;
    // In the list's order, whatever the order of selection.
    QVERIFY2(text.indexOf(second) >= 0 && text.indexOf(second) < text.indexOf(fourth), qPrintable(text));
    // Rows 0 and 2 were not selected and must not appear.
    QVERIFY(!text.contains(p.window->records()->record(0).empName));
    QVERIFY(!text.contains(p.window->records()->record(2).empName));
}

// An empty month still runs the report: one page without bills.
void TestMainPrint::emptyMonth()
{
    Program p(false);
    QCOMPARE(p.window->records()->rowCount(), 0);
    // Each of three commands must still show print setup and write a PDF for the empty month.
    for (const QString &caption : {u"工资单-全部打印"_s, u"工资单-打印选定行"_s, u"工资条-打印选定行"_s}) {
        const QString file = p.tf.path(caption + u".pdf"_s);
        // A fresh PdfChoice per caption, so shown holds only this command's dialogs.
        PdfChoice choice(file);
        p.listButton(caption);
        QCOMPARE(choice.shown, QStringList{u"TfrmPrintSetup"_s});
        QVERIFY2(QFile::exists(file), qPrintable(caption));
        // No title in the text means no bills printed.
        QCOMPARE(pdfText(file).count(kTitle), 0);
    }
    QVERIFY(p.messages.entries.isEmpty());
}

void TestMainPrint::toolbarEntryReachesThePreview()
{
    Program p;
    auto *toolButton = p.window->findChild<QToolButton *>(u"tbEditPrint"_s);
    QVERIFY(toolButton && toolButton->isEnabled());
    QString title;
    int pages = -1;
    QStringList shown;
    // Accepting print setup unchanged keeps its preselected preview, so the preview dialog
    // follows.
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        shown.append(dialog.objectName());
        if (dialog.objectName() == "TfrmPrintSetup"_L1)
            return int(QDialog::Accepted); // the preselected preview
        if (auto *preview = qobject_cast<quor::TfrmPrintPreview *>(&dialog)) {
            title = preview->windowTitle();
            preview->refresh(); // the pages are drawn off the window's thread, then shown
            (void)QTest::qWaitFor([preview] { return !preview->isRendering() && preview->pageCount() > 0; }, 10000);
            pages = preview->pageCount();
        }
        // Rejecting closes the preview, which ends the print command.
        return int(QDialog::Rejected);
    });
    Program::trigger(toolButton->menu(), u"打印工资条"_s);
    // Exactly these two dialogs, in this order.
    QCOMPARE(shown, (QStringList{u"TfrmPrintSetup"_s, u"TfrmPrintPreview"_s}));
    QCOMPARE(title, u"打印预览"_s);
    QCOMPARE(pages, 1); // four sheets fit one page
    QVERIFY(p.messages.entries.isEmpty());
}

void TestMainPrint::unreadableItemSet()
{
    Program p;
    // Without TGZSet the command fails before any dialog, with one read error message.
    dropTable(p.tf, u"TGZSet"_s);
    PdfChoice choice(p.tf.path(u"x.pdf"_s));
    p.listButton(u"工资单-全部打印"_s);
    QCOMPARE(p.messages.texts(), QStringList{u"读取数据库发生错误！"_s});
    QVERIFY(choice.shown.isEmpty());
}

void TestMainPrint::missingTemplate()
{
    Program p;
    // Only the slip template GZTiao.RAV is removed; the slip command must then report that file by
    // name and show no dialog.
    QVERIFY(QFile::remove(p.tf.path(u"RPT/GZTiao.RAV"_s)));
    PdfChoice choice(p.tf.path(u"x.pdf"_s));
    p.listButton(u"工资条-全部打印"_s);
    QCOMPARE(p.messages.entries.size(), 1);
    QVERIFY2(p.messages.texts().first().contains(u"GZTiao.RAV"_s), qPrintable(p.messages.texts().first()));
    QVERIFY(choice.shown.isEmpty());
}

QTEST_MAIN(TestMainPrint)
#include "tst_mainprint.moc"
