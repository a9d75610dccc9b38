#pragma once

#include "print/recordedpages.h"
#include "print/ravreport.h"

#include <QDialog>
#include <QPrintPreviewDialog>

#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QProgressBar;
class QPushButton;

namespace quor {

class PageRunner;
class PrintJob;

// "状态": the page being produced while a report is generated or printed on
// a thread of its own (renderWithStatus()).
class TfrmPrintStatus final : public QDialog
{
    Q_OBJECT

public:
    // "format" holds %p for the page number: "Generating page %p", "Printing page %p".
    TfrmPrintStatus(const QString &format, QWidget *parent = nullptr);

    void setPage(int page);
    QString text() const;
    void reject() override;

private:
    QString m_format;
    QLabel *m_label;
};

// "打印预览": the pages of a report at 100 %, modal, with printing from its toolbar.
// The pages are drawn on a thread of their own while a bar shows the progress
// and 停止 ends the run; the dialog then only replays them. Closing it during a
// run stops the run first.
class TfrmPrintPreview final : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    // The pages from..to (from 1; 0: all) of the job.
    TfrmPrintPreview(PrintJob &job, QPrinter &printer, QWidget *parent = nullptr, int fromPage = 0,
                     int toPage = 0);
    ~TfrmPrintPreview() override;

    // The pages shown (after the preview was shown or refreshed and its pages drawn).
    int pageCount() const;
    double zoomFactor() const;
    // Draws the pages anew (the dialog does so when it is shown).
    void refresh();
    bool isRendering() const;
    void done(int result) override;

private:
    void paintPages(QPrinter *printer);
    void startRendering(const QPrinter &printer);
    void pageRendered(int page);
    void renderingFinished(bool ok, bool stopped);
    void stopOrRestart();
    void showRunning(bool running);
    void showFullSize();

    PrintJob &m_job;
    int m_fromPage = 0;
    int m_toPage = 0;
    bool m_zoomed = false;
    PageRunner *m_runner;
    // What the run records into; kept by the run's thread until finished().
    std::shared_ptr<std::optional<RecordedPages>> m_recording;
    std::optional<RecordedPages> m_pages;
    RavOrientation m_pagesOrientation = RavOrientation::Portrait;
    int m_total = 0;
    QWidget *m_progressRow;
    QLabel *m_progressText;
    QProgressBar *m_progress;
    QPushButton *m_stop;
};

} // namespace quor
