#pragma once

#include "print/tablepreview.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QScrollArea;

namespace quor {

class Messages;
class PreviewPage;

// A paged print preview of a table. The caller fills the table through the
// p* properties and Put* operations of table(), then sets pActive: the pages
// are laid out and shown. The toolbar pages, zooms, prints, writes a PDF and
// raises OnReturn when the user leaves.
class TablePreviewWidget final : public QWidget
{
    Q_OBJECT

public:
    explicit TablePreviewWidget(Messages &messages, QWidget *parent = nullptr);
    ~TablePreviewWidget() override;

    TablePreview &table() { return m_table; }
    const TablePreview &table() const { return m_table; }

    bool pActive() const { return m_table.pActive(); }
    void setPActive(bool active);

    int pageCount() const;
    int currentPage() const { return m_page; }
    void showPage(int page);
    // Zoom in percent; 0 fits the page width into the view.
    void setZoom(int percent);
    qreal zoomFactor() const;
    const TablePages *pages() const { return m_pages.get(); }

    // "打印": the print dialog, then the pages on the printer chosen.
    void printPages();
    // "PDF": the pages into a PDF file chosen by the user.
    void savePdf();

Q_SIGNALS:
    // The user left the preview.
    void OnReturn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updatePage();

    Messages &m_messages;
    TablePreview m_table;
    std::unique_ptr<TablePages> m_pages;
    int m_page = 0;
    int m_zoom = 0;
    QScrollArea *m_scroll;
    PreviewPage *m_canvas;
    QComboBox *m_zoomBox;
    QLabel *m_pageLabel;
};

} // namespace quor
