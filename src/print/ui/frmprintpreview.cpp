#include "frmprintpreview.h"

#include "printrunner.h"

#include "common/stopflag.h"
#include "print/pagerunner.h"
#include "print/printjob.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEngine>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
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

// The dialog asks for its pages through a printer that records them for the
// screen; printing from its toolbar asks through the printer itself.
static bool drawsPreview(QPrinter &printer)
{
    return printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
}

static QAction *printAction(QWidget &dialog)
{
    for (QAction *action : dialog.findChildren<QAction *>()) {
        const QString text = action->text().remove(u'&');
        if (text == "Print"_L1 || text == u"打印"_s)
            return action;
    }
    return nullptr;
}

TfrmPrintPreview::TfrmPrintPreview(PrintJob &job, QPrinter &printer, QWidget *parent, int fromPage, int toPage)
    : QPrintPreviewDialog(&printer, parent)
    , m_job(job)
    , m_fromPage(fromPage)
    , m_toPage(toPage)
    , m_runner(new PageRunner(this))
    , m_progressRow(new QWidget(this))
    , m_progressText(new QLabel(m_progressRow))
    , m_progress(new QProgressBar(m_progressRow))
    , m_stop(new QPushButton(u"停止"_s, m_progressRow))
{
    setObjectName(u"TfrmPrintPreview"_s);
    setWindowTitle(u"打印预览"_s);
    setModal(true);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &TfrmPrintPreview::paintPages);
    connect(m_runner, &PageRunner::page, this, &TfrmPrintPreview::pageRendered);
    connect(m_runner, &PageRunner::finished, this, &TfrmPrintPreview::renderingFinished);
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

    m_progressRow->setObjectName(u"progressRow"_s);
    m_progressText->setObjectName(u"lblProgress"_s);
    m_progress->setObjectName(u"pbPages"_s);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(240);
    m_stop->setObjectName(u"btnStop"_s);
    auto *row = new QHBoxLayout(m_progressRow);
    row->setContentsMargins(8, 2, 8, 6);
    row->addWidget(m_progressText, 1);
    row->addWidget(m_progress);
    row->addWidget(m_stop);
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->addWidget(m_progressRow);
    m_progressRow->hide();
    connect(m_stop, &QPushButton::clicked, this, &TfrmPrintPreview::stopOrRestart);

    // Within a small screen together with the window frame.
    const QSize available = screen()->availableGeometry().size() - QSize(24, 48);
    resize(std::min(1000, available.width()), std::min(760, available.height()));
}

TfrmPrintPreview::~TfrmPrintPreview()
{
    m_runner->stopAndWait(); // the run draws from the job
}

bool TfrmPrintPreview::isRendering() const
{
    return m_runner->isRunning();
}

void TfrmPrintPreview::done(int result)
{
    // Nothing of a preview is lost: the run ends after its page and the pages are dropped.
    m_runner->stopAndWait();
    QPrintPreviewDialog::done(result);
}

void TfrmPrintPreview::paintPages(QPrinter *printer)
{
    // 横向/纵向 turn the printer's paper: a sheet is laid out anew on it.
    const RavOrientation wanted = printer->pageLayout().orientation() == QPageLayout::Landscape
        ? RavOrientation::Landscape
        : RavOrientation::Portrait;
    if (wanted != m_job.project().orientation()) {
        m_runner->stopAndWait(); // the job is the run's until it ends
        m_pages.reset();
        m_job.reorient(wanted);
    }
    if (!drawsPreview(*printer)) {
        // Printed from the toolbar: drawn on the printer itself, so that a PDF keeps its text.
        m_runner->stopAndWait();
        renderWithStatus(u"Printing page %p"_s, this, [this, printer](const RavProject::PageProgress &progress) {
            return m_job.render(*printer, m_fromPage, m_toPage, progress);
        });
        return;
    }
    if (m_pages && m_pagesOrientation == m_job.project().orientation()) {
        QString error;
        if (!m_pages->play(*printer, &error)) {
            m_progressText->setText(error);
            m_progressRow->show();
        }
        return;
    }
    // Nothing to show until the run is done; it then asks the dialog for its pages again.
    if (!m_runner->isRunning())
        startRendering(*printer);
}

void TfrmPrintPreview::startRendering(const QPrinter &printer)
{
    const int pages = m_job.pageCount();
    const int first = std::max(m_fromPage, 1);
    const int last = m_toPage > 0 ? std::min(m_toPage, pages) : pages;
    m_total = std::max(0, last - first + 1);
    m_pagesOrientation = m_job.project().orientation();
    m_recording = std::make_shared<std::optional<RecordedPages>>();
    showRunning(true);
    m_runner->start([job = &m_job, out = m_recording, from = m_fromPage, to = m_toPage, dpiX = printer.logicalDpiX(),
                     dpiY = printer.logicalDpiY()](const RavProject::PageProgress &progress, const StopFlag &stop) {
        *out = job->record(from, to, dpiX, dpiY, progress, &stop);
        return out->has_value();
    });
}

void TfrmPrintPreview::pageRendered(int page)
{
    const int done = page - std::max(m_fromPage, 1) + 1;
    m_progress->setValue(done);
    m_progressText->setText(u"正在生成预览页面：第 %1 页，共 %2 页"_s.arg(done).arg(m_total));
}

void TfrmPrintPreview::renderingFinished(bool ok, bool stopped)
{
    std::shared_ptr<std::optional<RecordedPages>> recording = std::move(m_recording);
    if (ok && recording && recording->has_value()) {
        m_pages = std::move(**recording);
        showRunning(false);
        m_progressRow->hide();
        refresh();
        return;
    }
    showRunning(false);
    m_progressText->setText(stopped ? u"已停止，未生成预览页面。"_s : m_job.errorString());
}

void TfrmPrintPreview::stopOrRestart()
{
    if (m_runner->isRunning()) {
        m_runner->stop();
        m_stop->setEnabled(false);
        m_progressText->setText(u"正在停止……"_s);
    } else {
        refresh();
    }
}

void TfrmPrintPreview::showRunning(bool running)
{
    m_progressRow->show();
    m_progress->setVisible(running);
    m_stop->setEnabled(true);
    m_stop->setText(running ? u"停止"_s : u"重新生成"_s);
    if (running) {
        m_progress->setRange(0, std::max(m_total, 1));
        m_progress->setValue(0);
        m_progressText->setText(u"正在生成预览页面……"_s);
    }
    // Printing takes the job, which is the run's until it ends.
    if (QAction *print = printAction(*this))
        print->setEnabled(!running);
}

void TfrmPrintPreview::showFullSize()
{
    if (m_zoomed || pageCount() == 0)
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
