/*
 * Sends a prepared job to one of three destinations chosen in 打印设置: the preview dialog, a PDF file
 * or a printer. renderWithStatus runs a render function on a PageRunner while a status dialog
 * shows the current page and a local event loop waits for finished. runReport uses it for file and
 * printer output and gives the preview a printer of its own.
 */
#include "printrunner.h"

#include "frmprintpreview.h"
#include "frmprintsetup.h"

#include "common/ui/dialogrunner.h"
#include "common/messages.h"
#include "print/pagerunner.h"
#include "print/pdftext.h"
#include "print/printjob.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString proposedPdfPath(const QString &documentName)
{
    // An empty documents location falls back to the home folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(documentName + u".pdf"_s);
}

static void fitPrinter(QPrinter &printer, const PrintJob &job)
{
    printer.setFullPage(true);
    printer.setPageOrientation(job.project().orientation() == RavOrientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    // A print to file is proposed as "工资单_202611.pdf" in the user's documents.
    printer.setDocName(job.documentName());
    printer.setOutputFileName(proposedPdfPath(job.documentName()));
}

bool renderWithStatus(const QString &format, QWidget *parent,
                      const std::function<bool(const RavProject::PageProgress &)> &render)
{
    // Shown, not executed; its reject does nothing, so it stays open until the run ends.
    TfrmPrintStatus status(format, parent);
    status.setModal(true);
    status.show();
    PageRunner runner;
    QObject::connect(&runner, &PageRunner::page, &status, &TfrmPrintStatus::setPage);
    bool ok = false;
    QEventLoop loop;
    // ok takes finished's first argument, and the loop ends.
    QObject::connect(&runner, &PageRunner::finished, &loop, [&ok, &loop](bool done) {
        ok = done;
        loop.quit();
    });
    // render is captured by reference; this holds because loop.exec() blocks until finished. The
    // StopFlag is ignored, so this run cannot be stopped.
    runner.start([&render](const RavProject::PageProgress &progress, const StopFlag &) { return render(progress); });
    loop.exec();
    status.hide();
    return ok;
}

bool runReport(PrintJob &job, Messages &messages, QWidget *parent)
{
    TfrmPrintSetup setupDialog(job.pageCount(), QPrinterInfo::availablePrinterNames(),
                               QPrinterInfo::defaultPrinterName(), messages, parent);
    setupDialog.setFileName(proposedPdfPath(job.documentName()));
    if (runDialog(setupDialog) != QDialog::Accepted)
        return false;
    const PrintSetup setup = setupDialog.setup();

    switch (setup.destination) {
    case PrintDestination::Preview: {
        QPrinter printer(QPrinter::HighResolution);
        fitPrinter(printer, job);
        printer.setCopyCount(setup.copies); // what the preview's print button starts with
        TfrmPrintPreview preview(job, printer, parent, setup.fromPage, setup.toPage);
        // On close, the preview's done stops any run that is still going before the job is read
        // again below.
        runDialog(preview);
        // Printed to a file from the preview's print dialog: the same text layer as every PDF.
        if (printer.outputFormat() == QPrinter::PdfFormat && QFileInfo::exists(printer.outputFileName()))
            repairCjkTextMap(printer.outputFileName());
        // The preview counts as success unless the job reports an error, whether or not anything
        // was printed from it.
        if (!job.errorString().isEmpty()) {
            messages.showMessage(job.errorString(), MessageIcon::Error);
            return false;
        }
        return true;
    }
    case PrintDestination::File: {
        // The range comes from the setup; 0 for both means all pages.
        const bool ok = renderWithStatus(u"Generating page %p"_s, parent, [&](const RavProject::PageProgress &progress) {
            return job.renderPdf(setup.fileName, setup.fromPage, setup.toPage, progress);
        });
        if (!ok)
            messages.showMessage(job.errorString(), MessageIcon::Error);
        return ok;
    }
    case PrintDestination::Printer: {
        QPrinter printer(QPrinterInfo::printerInfo(setup.printerName), QPrinter::HighResolution);
        fitPrinter(printer, job);
        printer.setCopyCount(setup.copies);
        bool ok = renderWithStatus(u"Printing page %p"_s, parent, [&](const RavProject::PageProgress &progress) {
            return job.render(printer, setup.fromPage, setup.toPage, progress);
        });
        // Output in PDF format then has its text map repaired, and a failed repair counts as a
        // failed print.
        if (ok && printer.outputFormat() == QPrinter::PdfFormat)
            ok = repairCjkTextMap(printer.outputFileName());
        if (!ok)
            messages.showMessage(job.errorString(), MessageIcon::Error);
        return ok;
    }
    }
    // Reached only by a destination value outside the three cases.
    return false;
}

} // namespace quor
