#include "printfixture.h"
#include "support/fakemessages.h"
#include "support/pdftools.h"
#include "support/testfolder.h"

#include "common/ui/dialogrunner.h"
#include "print/ui/frmprintpreview.h"
#include "print/ui/frmprintsetup.h"
#include "print/ui/printrunner.h"
#include "print/wagesheet.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

class TestPrintUi : public QObject
{
    Q_OBJECT

private:
    static ProgramFolder installed() { return ProgramFolder(QStringLiteral(QUOR_SOURCE_DIR)); }
    template<typename T>
    static T *child(QDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no %s", name);
        return widget;
    }
    TestFolder m_folder{TestFolder::WithoutDatabase};

private Q_SLOTS:
    void setupDefaults();
    void setupValidation();
    void cancelledSetupPrintsNothing();
    void pdfFileWithPageRange();
    void previewAtFullSize_data();
    void previewAtFullSize();
    void printerPages();
};

void TestPrintUi::setupDefaults()
{
    FakeMessages messages;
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
    TfrmPrintSetup dialog(5, {}, {}, messages);
    child<QRadioButton>(dialog, "rbFile")->setChecked(true);
    child<QPushButton>(dialog, "cmdOK")->click();
    QCOMPARE(messages.messages(), QStringList{u"请指定 PDF 文件名！"_s});
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    messages.files = {m_folder.path(u"从浏览选择"_s)};
    child<QPushButton>(dialog, "cmdBrowse")->click();
    QCOMPARE(child<QLineEdit>(dialog, "EditFile")->text(), m_folder.path(u"从浏览选择"_s));
    child<QRadioButton>(dialog, "rbPageRange")->setChecked(true);
    child<QSpinBox>(dialog, "spnFrom")->setValue(4);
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
    QCOMPARE(pdfPages(pdf), 2);
}

void TestPrintUi::previewAtFullSize_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("expectedPages");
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
        if (!preview)
            return -1;
        title = preview->windowTitle();
        modal = preview->isModal();
        printerCopies = preview->printer()->copyCount();
        // As the user meets it: shown, its pages laid out.
        preview->show();
        (void)QTest::qWaitFor([preview] { return preview->pageCount() > 0; }, 5000);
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
    QVERIFY2(job.render(printer, 0, 0, [&progress](int page) { progress = page; }),
             qPrintable(job.errorString()));
    QCOMPARE(progress, job.pageCount());
    QCOMPARE(pdfPages(pdf), job.pageCount());
    QCOMPARE(job.pageCount(), 5); // two bills to a 5.5 inch page
    QProcess info;
    info.start(u"pdfinfo"_s, {pdf});
    info.waitForFinished(30000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(text.contains(u"612 x 39"_s), qPrintable(text)); // 8.5 x 5.5 in, 0.0394 in a mm
}

QTEST_MAIN(TestPrintUi)
#include "tst_printui.moc"
