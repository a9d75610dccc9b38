#include "frmprintpreview.h"

#include "print/printjob.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

TfrmPrintStatus::TfrmPrintStatus(const QString &format, QWidget *parent)
    : QDialog(parent)
    , m_format(format)
    , m_label(new QLabel(this))
{
    setObjectName(u"TfrmPrintStatus"_s);
    setWindowTitle(u"状态"_s);
    m_label->setObjectName(u"lblStatus"_s);
    m_label->setMinimumWidth(240);
    m_label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    setPage(1);
}

void TfrmPrintStatus::setPage(int page)
{
    m_label->setText(QString(m_format).replace(u"%p"_s, QString::number(page)));
}

void TfrmPrintStatus::reject()
{
    // Stays until the pages are done; a half-written file or print is no use.
}

QString TfrmPrintStatus::text() const
{
    return m_label->text();
}

TfrmPrintPreview::TfrmPrintPreview(PrintJob &job, QPrinter &printer, QWidget *parent, int fromPage, int toPage)
    : QPrintPreviewDialog(&printer, parent)
    , m_job(job)
    , m_fromPage(fromPage)
    , m_toPage(toPage)
{
    setObjectName(u"TfrmPrintPreview"_s);
    setWindowTitle(u"打印预览"_s);
    setModal(true);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &TfrmPrintPreview::paintPages);
    // A template that keeps its own paper (the slips) offers no turning.
    if (!job.turnsPaper()) {
        for (QAction *action : findChildren<QAction *>()) {
            const QString text = action->text().remove(u'&');
            if (text == "Portrait"_L1 || text == "Landscape"_L1 || text == u"纵向"_s || text == u"横向"_s)
                action->setVisible(false);
        }
    }
    // The dialog fits the page into the window when it first lays out the pages;
    // the pages are shown at their printed size instead.
    if (auto *preview = findChild<QPrintPreviewWidget *>())
        connect(preview, &QPrintPreviewWidget::previewChanged, this, &TfrmPrintPreview::showFullSize);
    // Within a small screen together with the window frame.
    const QSize available = screen()->availableGeometry().size() - QSize(24, 48);
    resize(std::min(1000, available.width()), std::min(760, available.height()));
}

void TfrmPrintPreview::paintPages(QPrinter *printer)
{
    // 横向/纵向 turn the printer's paper: a sheet is laid out anew on it.
    const RavOrientation wanted = printer->pageLayout().orientation() == QPageLayout::Landscape
        ? RavOrientation::Landscape
        : RavOrientation::Portrait;
    if (wanted != m_job.project().orientation())
        m_job.reorient(wanted);
    m_job.render(*printer, m_fromPage, m_toPage);
}

void TfrmPrintPreview::showFullSize()
{
    if (m_zoomed)
        return;
    m_zoomed = true;
    // Through the dialog's own zoom box, so that its fit buttons let go as well.
    if (auto *zoom = findChild<QComboBox *>()) {
        const int full = zoom->findText(u"100%"_s);
        if (full >= 0)
            zoom->setCurrentIndex(full);
    }
    if (auto *preview = findChild<QPrintPreviewWidget *>()) {
        preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview->setZoomFactor(1.0);
        // The zoom keeps the middle in view; a reader starts at the top left of
        // the first page, once the view has taken the new zoom.
        if (auto *view = preview->findChild<QGraphicsView *>()) {
            const auto toTopLeft = [view] {
                view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
                view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
            };
            toTopLeft();
            QTimer::singleShot(0, view, toTopLeft);
        }
    }
}

void TfrmPrintPreview::refresh()
{
    if (auto *preview = findChild<QPrintPreviewWidget *>())
        preview->updatePreview();
}

int TfrmPrintPreview::pageCount() const
{
    const auto *preview = findChild<QPrintPreviewWidget *>();
    return preview ? preview->pageCount() : 0;
}

double TfrmPrintPreview::zoomFactor() const
{
    const auto *preview = findChild<QPrintPreviewWidget *>();
    return preview ? preview->zoomFactor() : 0;
}

} // namespace quor
