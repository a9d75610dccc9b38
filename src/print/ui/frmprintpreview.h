#pragma once

#include <QDialog>
#include <QPrintPreviewDialog>

class QLabel;
class QPrinter;

namespace quor {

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
class TfrmPrintPreview final : public QPrintPreviewDialog
{
    Q_OBJECT

public:
    // The pages from..to (from 1; 0: all) of the job.
    TfrmPrintPreview(PrintJob &job, QPrinter &printer, QWidget *parent = nullptr, int fromPage = 0,
                     int toPage = 0);

    // The pages drawn so far (after the preview was shown or refreshed).
    int pageCount() const;
    double zoomFactor() const;
    // Draws the pages now (the dialog does so when it is shown).
    void refresh();

private:
    void paintPages(QPrinter *printer);
    void showFullSize();

    PrintJob &m_job;
    int m_fromPage = 0;
    int m_toPage = 0;
    bool m_zoomed = false;
};

} // namespace quor
