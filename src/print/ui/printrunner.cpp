#include "printrunner.h"

#include "frmprintpreview.h"
#include "frmprintsetup.h"

#include "common/ui/dialogrunner.h"
#include "common/messages.h"
#include "print/printjob.h"

#include <QPrinter>
#include <QPrinterInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor {

static void fitPrinter(QPrinter &printer, const PrintJob &job)
{
    printer.setFullPage(true);
    printer.setPageOrientation(job.project().orientation() == RavOrientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    printer.setDocName(job.templateName());
}

bool runReport(PrintJob &job, Messages &messages, QWidget *parent)
{
    TfrmPrintSetup setupDialog(job.pageCount(), QPrinterInfo::availablePrinterNames(),
                               QPrinterInfo::defaultPrinterName(), messages, parent);
    if (runDialog(setupDialog) != QDialog::Accepted)
        return false;
    const PrintSetup setup = setupDialog.setup();

    switch (setup.destination) {
    case PrintDestination::Preview: {
        QPrinter printer(QPrinter::HighResolution);
        fitPrinter(printer, job);
        printer.setCopyCount(setup.copies); // what the preview's print button starts with
        TfrmPrintPreview preview(job, printer, parent, setup.fromPage, setup.toPage);
        runDialog(preview);
        if (!job.errorString().isEmpty()) {
            messages.showMessage(job.errorString(), MessageIcon::Error);
            return false;
        }
        return true;
    }
    case PrintDestination::File: {
        TfrmPrintStatus status(u"Generating page %p"_s, parent);
        status.show();
        const bool ok = job.renderPdf(setup.fileName, setup.fromPage, setup.toPage,
                                      [&status](int page) { status.setPage(page); });
        status.hide();
        if (!ok)
            messages.showMessage(job.errorString(), MessageIcon::Error);
        return ok;
    }
    case PrintDestination::Printer: {
        QPrinter printer(QPrinterInfo::printerInfo(setup.printerName), QPrinter::HighResolution);
        fitPrinter(printer, job);
        printer.setCopyCount(setup.copies);
        TfrmPrintStatus status(u"Printing page %p"_s, parent);
        status.show();
        const bool ok = job.render(printer, setup.fromPage, setup.toPage,
                                   [&status](int page) { status.setPage(page); });
        status.hide();
        if (!ok)
            messages.showMessage(job.errorString(), MessageIcon::Error);
        return ok;
    }
    }
    return false;
}

} // namespace quor
