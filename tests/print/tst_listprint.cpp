/*
 * Drives the main window's print commands on a test program whose folder holds month 202401 with
 * three records, answering each modal dialog through a scoped dialog runner. readPreview copies
 * what a preview shows into a Shown: title, size, table shape, column widths and first-column
 * cells. It then leaves through the preview's own return action, so every assertion runs after the
 * command has returned. Further cases use the slip window, the tax-bracket dialog's print button
 * on a bare session, and a preview filled directly to page, zoom and save as PDF.
 */
#include "app/ui/frmmaingzt.h"
#include "app/ui/recordgrid.h"
#include "data/recordlistmodel.h"
#include "calc/ui/frmgsbaseset.h"
#include "print/ui/frmposprint.h"
#include "print/ui/frmpreview.h"
#include "print/ui/tablepreviewwidget.h"

#include "common/ui/dialogrunner.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/mainwindowprogram.h"
#include "support/testfolder.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using quor::RecordListModel;

namespace {

// The program on a folder with month 202401 of three records, or without any month.
struct Program : MainWindowProgram
{
    // The setup lambda receives the test folder. Without a month only the company name is set,
    // which is what the no-month tests depend on.
    explicit Program(bool withMonth = true)
        : MainWindowProgram([withMonth](TestFolder &tf) {
            setParameters(tf, {{u"EntName"_s, u"星光公司"_s}});
            if (withMonth) {
                addMonth(tf, u"202401"_s);
                copyBaseItems(tf, u"202401"_s);
                // Only item GZ6 is renamed; every other item keeps the base name copied on the
                // line before.
                updateItems(tf, u"202401"_s, {{u"GZName"_s, u"奖"_s}}, {u"GZ6"_s});
                for (int n = 1; n <= 3; ++n) {
                    // Record n carries pay 1000·n as its first wage item, gross and total, so the
                    // three records hold 1000, 2000 and 3000; the name is picked by index n - 1.
                    const double pay = 1000 * n;
                    addRecord(tf, {.month = u"202401"_s, .depart = u"甲"_s, .code = u"A"_s + QString::number(n),
                                   .name = QStringList{u"张一"_s, u"张二"_s, u"张三"_s}.at(n - 1), .gz = {pay},
                                   .yfTotal = pay, .gzTotal = pay});
                }
            }
        })
    {
    }

    // The command must be the object name of an action under the window, because the found action
    // is used without a check.
    void trigger(const QString &command) { window->findChild<QAction *>(command)->trigger(); }
    QTableView *list() const { return window->recordGrid()->view(); }
    // Holds one width per model column, hidden columns included, read from the list's header so a
    // test can compare the list before and after printing.
    QList<int> widths() const
    {
        QList<int> sizes;
        for (int column = 0; column < list()->model()->columnCount(); ++column)
            sizes.append(list()->horizontalHeader()->sectionSize(column));
        return sizes;
    }
};

// What a preview showed, read while it was open.
struct Shown
{
    QString windowTitle;
    QSize size;
    bool maximisable = false;
    QString caption;
    QString pageHeader;
    int columns = 0;
    int headerRows = 0;
    int dataRows = 0;
    int rows = 0;
    int pages = 0;
    QList<int> widths;
    QStringList column0; // cells of the first column, footer included
    // Stays -1 when no preview was read, which is how nothingToPreviewWithoutMonth proves that no
    // preview opened.
    int result = -1;
};

// Records the preview and leaves it through its own "退出".
quor::DialogRunner readPreview(Shown &shown)
{
    // The lambda keeps a reference to shown, so the Shown must outlive the runner. Any dialog that
    // is not a preview is rejected without being read.
    return [&shown](QDialog &dialog) {
        auto *form = qobject_cast<quor::TfrmPreview *>(&dialog);
        if (!form)
            return int(QDialog::Rejected);
        const quor::TablePreview &table = form->table();
        shown.windowTitle = form->windowTitle();
        shown.size = form->size();
        shown.maximisable = form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
        shown.caption = table.pCaption();
        shown.pageHeader = table.pageHeader();
        shown.columns = table.pColCount();
        shown.headerRows = table.pHeaderRowCount();
        shown.dataRows = table.pDataRowCount();
        shown.rows = table.rowCount();
        shown.pages = form->PPreview()->pageCount();
        for (int column = 0; column < table.pColCount(); ++column)
            shown.widths.append(table.colWidth(column));
        // Runs over rowCount rather than the data rows, so the footer row's first cell is
        // collected as well.
        for (int row = 0; row < table.rowCount(); ++row)
            shown.column0.append(table.dataCell(0, row));
        // All fields are read before this trigger. The result is taken afterwards and handed back
        // by the runner.
        form->PPreview()->findChild<QAction *>(u"actReturn"_s)->trigger(); // OnReturn
        shown.result = form->result();
        return form->result();
    };
}

} // namespace

class TestListPrint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detailListPreviewKeepsTheListWidths();
    void nothingToPreviewWithoutMonth();
    void selectedRowsPreview_data();
    void selectedRowsPreview();
    void posSlipsOpenTheWindow_data();
    void posSlipsOpenTheWindow();
    void posWithoutMonth();
    void taxDialogPrintsItsBrackets();
    void previewPagesZoomsAndSaves();
};

void TestListPrint::detailListPreviewKeepsTheListWidths()
{
    Program p;
    // The preview widths below are checked against this list width.
    p.list()->horizontalHeader()->resizeSection(RecordListModel::ColGZ1, 133); // a width the user chose
    const QList<int> before = p.widths();
    Shown shown;
    quor::ScopedDialogRunner runner(readPreview(shown));
    p.trigger(u"mnuPrintList"_s);

    QCOMPARE(shown.windowTitle, u"打印预览窗口"_s);
    QCOMPARE(shown.size, QSize(684, 424));
    QVERIFY(shown.maximisable);
    QCOMPARE(shown.caption, u"星光公司月度[202401]工资发放明细表"_s);
    QCOMPARE(shown.headerRows, 2);
    QCOMPARE(shown.dataRows, 3);
    QCOMPARE(shown.rows, 4); // and the footer
    // The resized GZ1 column appears 52 wide in the preview and GZ1 + 5 appears 26 wide. YFTotal
    // keeps the list's own width, and the hidden ID column is 0 wide.
    QCOMPARE(shown.widths.value(RecordListModel::ColGZ1), 52);
    QCOMPARE(shown.widths.value(RecordListModel::ColGZ1 + 5), 26);
    QCOMPARE(shown.widths.value(RecordListModel::ColYFTotal), before.at(RecordListModel::ColYFTotal));
    QCOMPARE(shown.widths.value(RecordListModel::ColID), 0);
    QCOMPARE(shown.result, int(QDialog::Accepted));
    // Printing must leave the list's section sizes exactly as they were.
    QCOMPARE(p.widths(), before);
    QCOMPARE(p.messages.texts(), QStringList());
}

void TestListPrint::nothingToPreviewWithoutMonth()
{
    Program p(false);
    Shown shown;
    quor::ScopedDialogRunner runner(readPreview(shown));
    p.trigger(u"mnuPrintList"_s);
    p.trigger(u"mnuPrintSelected"_s);
    // Each command reports the message once, so two triggers give two entries.
    QCOMPARE(p.messages.messages(), (QStringList{u"无查询结果！"_s, u"无查询结果！"_s}));
    QCOMPARE(shown.result, -1);
}

void TestListPrint::selectedRowsPreview_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("cells"); // row numbers, footer last
    // Rows are selected in the order 2, 0 but print in list order as 1, 3, and a selection prints
    // no footer row.
    QTest::newRow("two rows") << QList<int>{2, 0} << QStringList{u"1"_s, u"3"_s};
    QTest::newRow("none: all rows and the footer") << QList<int>{} << QStringList{u"1"_s, u"2"_s, u"3"_s, u"合计"_s};
}

// The printed column count must equal the number of visible list columns. The month title without
// the company name goes into the page header, and the caption stays empty.
void TestListPrint::selectedRowsPreview()
{
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, cells);
    Program p;
    for (int row : selected)
        p.list()->selectionModel()->select(p.list()->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Shown shown;
    quor::ScopedDialogRunner runner(readPreview(shown));
    p.trigger(u"mnuPrintSelected"_s);
    int visible = 0;
    for (int column = 0; column < p.list()->model()->columnCount(); ++column)
        visible += p.list()->isColumnHidden(column) ? 0 : 1;
    QCOMPARE(shown.columns, visible);
    QCOMPARE(shown.column0, cells); // 序号: ID is hidden and not printed
    QCOMPARE(shown.pageHeader, u"月度[202401]工资发放明细表"_s);
    QVERIFY(shown.caption.isEmpty());
}

void TestListPrint::posSlipsOpenTheWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("records");
    // The toolbar entry and the all-rows command both give three slips. The selected-rows command
    // gives one, because the test selects only row 1.
    QTest::newRow("toolbar entry") << u"mnuPosPrint"_s << 3;
    QTest::newRow("all rows") << u"mnuPosAll"_s << 3;
    QTest::newRow("selected rows") << u"mnuPosSelected"_s << 1;
}

void TestListPrint::posSlipsOpenTheWindow()
{
    QFETCH(QString, command);
    QFETCH(int, records);
    Program p;
    // Row 1 is selected in every case, so its name must appear in the text whichever command runs.
    p.list()->selectRow(1);
    QString text;
    quor::ScopedDialogRunner runner([&text](QDialog &dialog) {
        auto *form = qobject_cast<quor::TfrmPosPrint *>(&dialog);
        if (form)
            text = form->text();
        // Button5 is clicked on any dialog, even one that is not the slip window, and the dialog's
        // result is what the runner returns.
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button5"_s), Qt::LeftButton);
        return dialog.result();
    });
    p.trigger(command);
    // Slips are counted by their 工资条 heading.
    QCOMPARE(int(text.count(u"工资条"_s)), records);
    const QString second = p.list()->model()->index(1, RecordListModel::ColEmpName).data().toString();
    QVERIFY(text.contains(second));
    // The commands leave tmp.Txt in the test folder.
    QCOMPARE(QFile::exists(p.tf.path(u"tmp.Txt"_s)), true);
    QCOMPARE(p.messages.texts(), QStringList());
}

void TestListPrint::posWithoutMonth()
{
    Program p(false);
    int opened = 0;
    // Counts every dialog that opens; without a month none may open.
    quor::ScopedDialogRunner runner([&opened](QDialog &) {
        ++opened;
        return int(QDialog::Rejected);
    });
    p.trigger(u"mnuPosAll"_s);
    p.trigger(u"mnuPosSelected"_s);
    QCOMPARE(opened, 0);
    QCOMPARE(p.messages.messages(), (QStringList{u"没有用于打印的工资数据！"_s, u"没有用于打印的工资数据！"_s}));
    // The refusal must happen before any slip file is written.
    QVERIFY(!QFile::exists(p.tf.path(u"tmp.Txt"_s)));
}

void TestListPrint::taxDialogPrintsItsBrackets()
{
    TestFolder tf;
    FakeMessages messages;
    // The tax dialog runs on a session of its own, without the main window.
    quor::Session session(tf.folder(), messages);
    quor::TfrmGSBaseSet dialog(session.dm, messages);
    // ReadyData loads the brackets that Button7 then previews.
    dialog.ReadyData();
    Shown shown;
    quor::ScopedDialogRunner runner(readPreview(shown));
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"Button7"_s), Qt::LeftButton);
    QCOMPARE(shown.caption, u"个税计算规则设置"_s);
    // There must be one data row per row of TGSModel, and the next check makes sure that count is
    // not zero.
    QCOMPARE(shown.dataRows, int(session.dm.GetDataBySQL(u"Select count(*) from TGSModel"_s).value.toInt()));
    QVERIFY(shown.dataRows > 0);
    QCOMPARE(shown.headerRows, 1);
}

void TestListPrint::previewPagesZoomsAndSaves()
{
    TestFolder tf;
    FakeMessages messages;
    quor::TfrmPreview form(messages);
    quor::GridSnapshot grid;
    grid.rowHeight = 24;
    grid.columns = {{u"序号"_s, 60, 2, true, {}}, {u"姓名"_s, 120, 0, true, {}}};
    // 120 rows at row height 24 are meant to need at least two pages, which the check below
    // requires before the navigation steps.
    for (int row = 0; row < 120; ++row)
        grid.rows.append({QString::number(row + 1), u"职员"_s});
    quor::ReadyData1(form.table(), u"分页"_s, grid);
    quor::TablePreviewWidget *preview = form.PPreview();
    // The preview is activated before any page action is used.
    preview->setPActive(true);
    QVERIFY(preview->pageCount() >= 2);

    const auto act = [preview](const QString &name) { preview->findChild<QAction *>(name)->trigger(); };
    act(u"actNext"_s);
    QCOMPARE(preview->currentPage(), 1);
    act(u"actLast"_s);
    // Next on the last page keeps the current page, and Prior on the first page keeps page 0.
    act(u"actNext"_s); // stays on the last page
    QCOMPARE(preview->currentPage(), preview->pageCount() - 1);
    act(u"actFirst"_s);
    act(u"actPrior"_s);
    QCOMPARE(preview->currentPage(), 0);

    auto *page = preview->findChild<QWidget *>(u"PreviewPage"_s);
    preview->setZoom(100);
    const int atFull = page->width();
    preview->setZoom(50);
    // At zoom 50 twice the page width must stay within 30 pixels of the width at zoom 100.
    QVERIFY(qAbs(2 * page->width() - atFull) <= 30); // the 12-pixel frame does not scale

    const QString pdf = tf.path(u"preview.pdf"_s);
    // The PDF path is queued in the fake messages' file list before the save action runs.
    messages.files.append(pdf);
    act(u"actPdf"_s);
    QCOMPARE(messages.messages(), QStringList());
    QProcess info;
    // The test needs pdfinfo on the PATH.
    info.start(u"pdfinfo"_s, {pdf});
    QVERIFY(info.waitForFinished());
    QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                .contains(u"Pages:          %1"_s.arg(preview->pageCount(), 2)));
}

QTEST_MAIN(TestListPrint)
#include "tst_listprint.moc"
