#include "frmprintpreview.h"

#include "print/printjob.h"

#include <QApplication>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QVBoxLayout>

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
    if (isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TfrmPrintStatus::text() const
{
    return m_label->text();
}

TfrmPrintPreview::TfrmPrintPreview(PrintJob &job, QPrinter &printer, QWidget *parent)
    : QPrintPreviewDialog(&printer, parent)
    , m_job(job)
{
    setObjectName(u"TfrmPrintPreview"_s);
    setWindowTitle(u"打印预览"_s);
    setModal(true);
    connect(this, &QPrintPreviewDialog::paintRequested, this, &TfrmPrintPreview::paintPages);
    resize(1000, 760);
}

void TfrmPrintPreview::paintPages(QPrinter *printer)
{
    m_job.render(*printer);
}

void TfrmPrintPreview::showEvent(QShowEvent *event)
{
    QPrintPreviewDialog::showEvent(event);
    if (!m_zoomed) {
        m_zoomed = true;
        if (auto *preview = findChild<QPrintPreviewWidget *>()) {
            preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
            preview->setZoomFactor(1.0);
        }
    }
}

void TfrmPrintPreview::refresh()
{
    if (auto *preview = findChild<QPrintPreviewWidget *>()) {
        preview->updatePreview();
        preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        preview->setZoomFactor(1.0);
        m_zoomed = true;
    }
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
