/*
 * Tests of the print user interface: the setup dialog, runReport, and the preview window. Dialogs
 * that runReport opens are driven through ScopedDialogRunner, whose callback sets the widgets and
 * returns a result for the setup dialog, while FakeMessages records messages and supplies chosen
 * file names. Output is checked through the pdftools helpers by page count, rasterised pages and
 * extracted text. Several tests check that page rendering runs while the window's event loop keeps
 * turning, by watching timers, progress bars and status windows during a run. A preview run can
 * also be stopped or rejected and started again.
 */
#include "printfixture.h"
#include "support/fakemessages.h"
#include "support/pdftools.h"
#include "support/testfolder.h"

#include "common/ui/dialogrunner.h"
#include "print/ui/frmprintpreview.h"
#include "print/ui/frmprintsetup.h"
#include "print/ui/printrunner.h"
#include "common/stopflag.h"
#include "print/wagesheet.h"
#include "print/wageslip.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

class TestPrintUi : public QObject
{
    Q_OBJECT

private:
    static ProgramFolder installed() { return ProgramFolder(QStringLiteral(QUOR_SOURCE_DIR)); }
    // Finds a named widget and aborts with qFatal if it is absent, so a renamed widget stops the
    // run with its name instead of a null pointer use.
    template<typename T>
    static T *child(QDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    // No database is needed; the folder only receives output files.
    TestFolder m_folder{TestFolder::WithoutDatabase};

private Q_SLOTS:
    void setupDefaults();
    void setupValidation();
    void cancelledSetupPrintsNothing();
    void pdfFileWithPageRange();
    void previewAtFullSize_data();
    void previewAtFullSize();
    void printerPages();
    void previewRendersOffTheWindowThread();
    void stoppedPreviewKeepsNoPages();
    void previewPagesAreThePrintedPages_data();
    void previewPagesAreThePrintedPages();
    void printFromPreviewKeepsText();
};

void TestPrintUi::setupDefaults()
{
    FakeMessages messages;
    // 7 pages, two printers, and the second one as default.
    TfrmPrintSetup dialog(7, {u"办公室激光打印机"_s, u"财务室针式打印机"_s}, u"财务室针式打印机"_s,
                          messages);
    QCOMPARE(dialog.windowTitle(), u"打印设置"_s);
    QVERIFY(child<QRadioButton>(dialog, "rbPreview")->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "rbAllPages")->isChecked());
    // Every choice open with the preview preselected; the page numbers once a range is chosen.
    for (const char *name : {"spnCopies", "rbAllPages", "rbPageRange", "rbFile", "rbPrinter"})
        QVERIFY2(dialog.findChild<QWidget *>(QLatin1StringView(name))->isEnabled(), name);
    QVERIFY(!child<QSpinBox>(dialog, "spnFrom")->isEnabled());
    QCOMPARE(child<QComboBox>(dialog, "cmbPrinter")->currentText(), u"财务室针式打印机"_s);
    QCOMPARE(child<QSpinBox>(dialog, "spnTo")->value(), 7);
    QCOMPARE(child<QSpinBox>(dialog, "spnTo")->maximum(), 7);
    PrintSetup s = dialog.setup();
    QCOMPARE(s.destination, PrintDestination::Preview);
    // fromPage is 0 while all pages are chosen, the same 0 the preview data below uses for an
    // untouched range.
    QCOMPARE(s.fromPage, 0);

    child<QRadioButton>(dialog, "rbPrinter")->setChecked(true);
    child<QSpinBox>(dialog, "spnCopies")->setValue(3);
    child<QRadioButton>(dialog, "rbPageRange")->setChecked(true);
    child<QSpinBox>(dialog, "spnFrom")->setValue(2);
    child<QSpinBox>(dialog, "spnTo")->setValue(4);
    s = dialog.setup();
    QCOMPARE(s.destination, PrintDestination::Printer);
    QCOMPARE(s.printerName, u"财务室针式打印机"_s);
    QCOMPARE(s.copies, 3);
    QCOMPARE(s.fromPage, 2);
    QCOMPARE(s.toPage, 4);

    // Without printers the printer cannot be chosen.
    TfrmPrintSetup none(1, {}, {}, messages);
    QVERIFY(!child<QRadioButton>(none, "rbPrinter")->isEnabled());
}

void TestPrintUi::setupValidation()
{
    FakeMessages messages;
    // 5 pages and no printers. Choosing a file without naming one shows a message and does not
    // accept.
    TfrmPrintSetup dialog(5, {}, {}, messages);
    child<QRadioButton>(dialog, "rbFile")->setChecked(true);
    child<QPushButton>(dialog, "cmdOK")->click();
    QCOMPARE(messages.messages(), QStringList{u"请指定 PDF 文件名！"_s});
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // FakeMessages hands this path to the file chooser that cmdBrowse opens. The name has no
    // extension, and on accept ".pdf" is added, as the last check shows.
    messages.files = {m_folder.path(u"从浏览选择"_s)};
    child<QPushButton>(dialog, "cmdBrowse")->click();
    QCOMPARE(child<QLineEdit>(dialog, "EditFile")->text(), m_folder.path(u"从浏览选择"_s));
    child<QRadioButton>(dialog, "rbPageRange")->setChecked(true);
    child<QSpinBox>(dialog, "spnFrom")->setValue(4);
    // A start of 4 after an end of 2 is refused. Raising the end to 5, within the 5 pages, is
    // accepted.
    child<QSpinBox>(dialog, "spnTo")->setValue(2);
    child<QPushButton>(dialog, "cmdOK")->click();
    QCOMPARE(messages.messages().last(), u"起始页码不能大于结束页码！"_s);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    child<QSpinBox>(dialog, "spnTo")->setValue(5);
    child<QPushButton>(dialog, "cmdOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.setup().fileName, m_folder.path(u"从浏览选择.pdf"_s));
}

void TestPrintUi::cancelledSetupPrintsNothing()
{
    FakeMessages messages;
    WageSheetPrint job(installed());
    QVERIFY(job.prepare(printfixture::month(8, 3, 4)));
    int shown = 0;
    // Counts the dialogs shown. Rejecting the setup must make runReport return false after that
    // single dialog and with no message.
    ScopedDialogRunner runner([&shown](QDialog &dialog) {
        ++shown;
        return dialog.objectName() == "TfrmPrintSetup"_L1 ? int(QDialog::Rejected) : -1;
    });
    QVERIFY(!runReport(job, messages));
    QCOMPARE(shown, 1);
    QVERIFY(messages.entries.isEmpty());
}

void TestPrintUi::pdfFileWithPageRange()
{
    FakeMessages messages;
    WageSheetPrint job(installed());
    QVERIFY(job.prepare(printfixture::month(8, 3, 20)));
    QCOMPARE(job.pageCount(), 4); // five bills to a page
    const QString pdf = m_folder.path(u"月度工资单.pdf"_s);
    ScopedDialogRunner runner([&](QDialog &dialog) {
        if (dialog.objectName() != "TfrmPrintSetup"_L1)
            return -1;
        child<QRadioButton>(dialog, "rbFile")->setChecked(true);
        child<QLineEdit>(dialog, "EditFile")->setText(pdf);
        child<QRadioButton>(dialog, "rbPageRange")->setChecked(true);
        child<QSpinBox>(dialog, "spnFrom")->setValue(2);
        child<QSpinBox>(dialog, "spnTo")->setValue(3);
        child<QPushButton>(dialog, "cmdOK")->click();
        return dialog.result();
    });
    // The pages are written off the window's thread: its event loop runs meanwhile, "状态" showing.
    QStringList shown;
    // A 0 ms timer fires on each turn of the event loop, so it only collects status texts if the
    // loop runs while the PDF is written.
    QTimer watch;
    watch.callOnTimeout(&watch, [&shown] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *status = qobject_cast<TfrmPrintStatus *>(widget); status && status->isVisible())
                shown.append(status->text());
        }
    });
    watch.start(0);
    QVERIFY(runReport(job, messages));
    watch.stop();
    QVERIFY(!shown.isEmpty());
    QVERIFY2(shown.first().startsWith(u"Generating page "_s), qPrintable(shown.first()));
    QVERIFY(messages.entries.isEmpty());
    // Pages 2 to 3 of the 4 give 2 pages.
    QCOMPARE(pdfPages(pdf), 2);
}

void TestPrintUi::previewAtFullSize_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("expectedPages");
    // 12 bills at five to a page make 3 pages. The range 2 to 3 gives 2 pages, and copies go to
    // the printer's copy count, not into extra pages.
    QTest::newRow("the preselected preview, untouched") << 0 << 0 << 1 << 3;
    QTest::newRow("pages 2 to 3, two copies") << 2 << 3 << 2 << 2;
}

void TestPrintUi::previewAtFullSize()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(int, expectedPages);
    FakeMessages messages;
    WageSheetPrint job(installed());
    QVERIFY(job.prepare(printfixture::month(8, 3, 12)));
    QString title;
    int pages = 0;
    int printerCopies = 0;
    double zoom = 0;
    bool modal = false;
    ScopedDialogRunner runner([&](QDialog &dialog) {
        if (dialog.objectName() == "TfrmPrintSetup"_L1) {
            if (from > 0) {
                child<QRadioButton>(dialog, "rbPageRange")->setChecked(true);
                child<QSpinBox>(dialog, "spnFrom")->setValue(from);
                child<QSpinBox>(dialog, "spnTo")->setValue(to);
            }
            child<QSpinBox>(dialog, "spnCopies")->setValue(copies);
            child<QPushButton>(dialog, "cmdOK")->click();
            return dialog.result();
        }
        auto *preview = qobject_cast<TfrmPrintPreview *>(&dialog);
        // Dialogs that are neither the setup nor the preview return -1.
        if (!preview)
            return -1;
        title = preview->windowTitle();
        modal = preview->isModal();
        printerCopies = preview->printer()->copyCount();
        // As the user meets it: shown, its pages laid out.
        preview->show();
        (void)QTest::qWaitFor([preview] { return preview->pageCount() > 0; }, 5000);
        // The 5 second wait's result is ignored; processing events lets the layout settle before
        // the zoom is read.
        QCoreApplication::processEvents();
        pages = preview->pageCount();
        zoom = preview->zoomFactor();
        preview->hide();
        return int(QDialog::Rejected);
    });
    QVERIFY(runReport(job, messages));
    QCOMPARE(title, u"打印预览"_s);
    QVERIFY(modal);
    QCOMPARE(job.pageCount(), 3);
    QCOMPARE(pages, expectedPages);
    QCOMPARE(printerCopies, copies);
    QCOMPARE(zoom, 1.0);
    QVERIFY(messages.entries.isEmpty());
}

// A printer device (here one that writes PDF) gets the pages at the size of the
// template page as set from the parameters.
void TestPrintUi::printerPages()
{
    // Nine bills, two to a page, make ceil(9 / 2) = 5 pages. A height of 139.7 mm is 5.5 inches
    // and a width of 215.9 mm is 8.5 inches.
    PrintMonth month = printfixture::month(8, 3, 9);
    month.billHeight = u"139.7"_s; // 5.5 inches
    month.state.pageWidth = 215.9; // 8.5 inches
    WageSheetPrint job(installed());
    QVERIFY(job.prepare(month));
    const QString pdf = m_folder.path(u"printer.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setFullPage(true);
    int progress = 0;
    // 0 and 0 print the whole range. The callback gets page numbers, and the last one must equal
    // the page count.
    QVERIFY2(job.render(printer, 0, 0, [&progress](int page) { progress = page; }),
             qPrintable(job.errorString()));
    QCOMPARE(progress, job.pageCount());
    QCOMPARE(pdfPages(pdf), job.pageCount());
    QCOMPARE(job.pageCount(), 5); // two bills to a 5.5 inch page
    // pdfinfo reports the size in points: 8.5 × 72 = 612 and 5.5 × 72 = 396, matched as "39" to
    // allow for rounding of the height.
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    info.waitForFinished(30000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(u"612 x 39"_s), qPrintable(text)); // 8.5 x 5.5 in, 0.0394 in a mm
}

// A month of 600 bills: the pages are drawn while the window's event loop
// keeps running, the bar counting them, and shown at once when done.
void TestPrintUi::previewRendersOffTheWindowThread()
{
    WageSheetPrint job(installed());
    QVERIFY(job.prepare(printfixture::month(8, 3, 600)));
    const int total = job.pageCount();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    // The preview starts rendering as soon as it is shown.
    TfrmPrintPreview preview(job, printer);
    auto *bar = preview.findChild<QProgressBar *>(u"pbPages"_s);
    QVERIFY(bar);
    QList<int> counted;
    // Records each bar value so the count can be checked to rise in order up to the total.
    connect(bar, &QProgressBar::valueChanged, bar, [&counted](int value) { counted.append(value); });
    int ticks = 0;
    QTimer tick;
    tick.callOnTimeout(&tick, [&ticks] { ++ticks; });
    // A 5 ms timer only ticks while the event loop runs, so three or more ticks during rendering
    // show the window's thread was not blocked.
    tick.start(5);
    preview.show();
    QVERIFY(preview.isRendering());
    // Right after show no page is shown; pages appear only when the run ends.
    QCOMPARE(preview.pageCount(), 0);
    QVERIFY(preview.findChild<QPushButton *>(u"btnStop"_s)->isVisible());
    QVERIFY(QTest::qWaitFor([&preview] { return !preview.isRendering(); }, 120000));
    const int ticksWhileRendering = ticks;
    tick.stop();
    // QTRY because the pages may arrive after isRendering turns false.
    QTRY_COMPARE(preview.pageCount(), total);
    QVERIFY2(ticksWhileRendering >= 3, qPrintable(QString::number(ticksWhileRendering)));
    QVERIFY(counted.size() >= 2);
    QCOMPARE(counted.last(), total);
    QVERIFY(std::is_sorted(counted.begin(), counted.end()));
    QVERIFY(!preview.findChild<QWidget *>(u"progressRow"_s)->isVisible());
    QCOMPARE(preview.zoomFactor(), 1.0);
    QVERIFY(job.errorString().isEmpty());
}

// 停止 ends the run with no page shown; the job stays whole for a new run, and
// closing the window during a run ends it as well.
void TestPrintUi::stoppedPreviewKeepsNoPages()
{
    WageSheetPrint job(installed());
    QVERIFY(job.prepare(printfixture::month(8, 3, 600)));
    const int total = job.pageCount();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    {
        TfrmPrintPreview preview(job, printer);
        auto *bar = preview.findChild<QProgressBar *>(u"pbPages"_s);
        auto *stop = preview.findChild<QPushButton *>(u"btnStop"_s);
        preview.show();
        // Waits until at least one page is counted, so the stop lands in the middle of the run.
        QVERIFY(QTest::qWaitFor([bar] { return bar->value() > 0; }, 60000));
        stop->click();
        QVERIFY(QTest::qWaitFor([&preview] { return !preview.isRendering(); }, 60000));
        QCoreApplication::processEvents();
        QCOMPARE(preview.pageCount(), 0);
        // The bar stopped below the total.
        QVERIFY(bar->value() < total);
        QCOMPARE(stop->text(), u"重新生成"_s);
        QVERIFY(stop->isEnabled());
        QVERIFY2(preview.findChild<QLabel *>(u"lblProgress"_s)->text().startsWith(u"已停止"_s),
                 qPrintable(preview.findChild<QLabel *>(u"lblProgress"_s)->text()));
        QVERIFY(job.errorString().isEmpty());

        stop->click(); // 重新生成
        QVERIFY(preview.isRendering());
        QVERIFY(QTest::qWaitFor([&preview] { return !preview.isRendering(); }, 120000));
        QTRY_COMPARE(preview.pageCount(), total);
    }
    {
        // Rejecting during a run must end it before reject returns, as the next check shows at
        // once.
        TfrmPrintPreview preview(job, printer);
        preview.show();
        QVERIFY(preview.isRendering());
        preview.reject();
        QVERIFY(!preview.isRendering());
        QVERIFY(!preview.isVisible());
    }
    const QString pdf = m_folder.path(u"after-stop.pdf"_s);
    // The same job, after a stop and a reject, still renders every page.
    QVERIFY2(job.renderPdf(pdf), qPrintable(job.errorString()));
    QCOMPARE(pdfPages(pdf), total);
}

void TestPrintUi::previewPagesAreThePrintedPages_data()
{
    QTest::addColumn<bool>("slips");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("wage sheet, all pages") << false << 0 << 0;
    QTest::newRow("wage sheet, pages 2 to 3") << false << 2 << 3;
    QTest::newRow("wage slips on their own paper") << true << 0 << 0;
}

// The recorded pages played onto a PDF look as the pages rendered there: the
// same number, each the same picture of text and rules.
void TestPrintUi::previewPagesAreThePrintedPages()
{
    QFETCH(bool, slips);
    QFETCH(int, from);
    QFETCH(int, to);
    std::unique_ptr<PrintJob> job;
    if (slips)
        job = std::make_unique<WageSlipPrint>(installed());
    else
        job = std::make_unique<WageSheetPrint>(installed());
    QVERIFY(job->prepare(printfixture::month(8, 3, 18), PrintRows::All));
    const QString printed = m_folder.path(u"printed.pdf"_s);
    // The reference PDF is rendered directly; the same pages are then recorded at the printer's
    // DPI and played onto a second PDF.
    QVERIFY2(job->renderPdf(printed, from, to), qPrintable(job->errorString()));

    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString played = m_folder.path(u"played.pdf"_s);
    printer.setOutputFileName(played);
    StopFlag stop;
    // The stop flag is never set, so the recording runs to the end.
    const std::optional<RecordedPages> pages =
        job->record(from, to, printer.logicalDpiX(), printer.logicalDpiY(), {}, &stop);
    QVERIFY2(pages, qPrintable(job->errorString()));
    QString error;
    QVERIFY2(pages->play(printer, &error), qPrintable(error));

    QCOMPARE(pdfPages(played), pdfPages(printed));
    QCOMPARE(pages->pageCount(), pdfPages(printed));
    for (int page = 1; page <= pages->pageCount(); ++page) {
        const QImage a = pdfPageImage(printed, page, 60);
        const QImage b = pdfPageImage(played, page, 60);
        QCOMPARE(b.size(), a.size());
        // Ink of one page near ink of the other: text shaped as curves and as a
        // font rasterise a pixel apart.
        const auto inkedNear = [](const QImage &image, int x, int y) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint p(x + dx, y + dy);
                    if (image.rect().contains(p) && qGray(image.pixel(p)) < 160)
                        return true;
                }
            }
            return false;
        };
        int inked = 0;
        int differ = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                // Ink is gray below 96, while "near ink" accepts gray below 160 in a 3×3 area. A
                // one-pixel shift or a lighter edge therefore does not count as a difference.
                const bool inA = qGray(a.pixel(x, y)) < 96;
                const bool inB = qGray(b.pixel(x, y)) < 96;
                inked += inA;
                differ += (inA && !inkedNear(b, x, y)) || (inB && !inkedNear(a, x, y));
            }
        }
        QVERIFY(inked > 500); // a page of text, not a blank one
        // Fewer than 0.5 % of inked pixels may differ; with 10000 inked, up to 49.
        QVERIFY2(differ * 200 < inked, qPrintable(u"page %1: %2 of %3"_s.arg(page).arg(differ).arg(inked)));
    }
}

// 打印 in the preview's toolbar draws on the printer itself, so that its PDF
// keeps a text layer, off the window's thread.
void TestPrintUi::printFromPreviewKeepsText()
{
    WageSheetPrint job(installed());
    QVERIFY(job.prepare(printfixture::month(8, 3, 12)));
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    TfrmPrintPreview preview(job, printer);
    preview.show();
    QTRY_COMPARE(preview.pageCount(), job.pageCount());
    const QString pdf = m_folder.path(u"from-preview.pdf"_s);
    // The printer becomes a PDF writer only after the preview has rendered. print() then draws
    // again onto it, and the extracted text proves a text layer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    preview.findChild<QPrintPreviewWidget *>()->print();
    QCOMPARE(pdfPages(pdf), job.pageCount());
    const QString text = pdfTextSqueezed(pdf);
    QVERIFY2(text.contains(u"华宇精密机械有限公司"_s), qPrintable(text.left(200)));
    QVERIFY(text.contains(u"欧阳晓东"_s));
}

QTEST_MAIN(TestPrintUi)
#include "tst_printui.moc"
