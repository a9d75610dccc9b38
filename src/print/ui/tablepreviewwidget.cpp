/*
 * Shows a table as paged print output: a toolbar over a scroll area whose one child, PreviewPage,
 * paints the current page. Setting pActive lays the table out into TablePages. Paging and zooming
 * then only change m_page or m_zoom and call updatePage, which refreshes the page label and
 * resizes the canvas. At zoom 0 the scale follows the scroll area's width, so its resizes are
 * watched. Printing lays the table out again on the printer's paper, while saving a PDF writes the
 * pages as previewed.
 */
#include "tablepreviewwidget.h"

#include "print/pdftext.h"

#include "common/messages.h"
#include "common/ui/dialogrunner.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

// The current page drawn on white paper at the zoom of the preview.
class PreviewPage final : public QWidget
{
public:
    // Grey margin in pixels around the paper on every side.
    static constexpr int kGap = 12;

    explicit PreviewPage(TablePreviewWidget *preview)
        : QWidget(preview)
        , m_preview(preview)
    {
        setObjectName(u"PreviewPage"_s);
    }

    // Sizes the canvas to the paper at the current scale plus the gap on both sides. For a page
    // 8.27 inches wide (A4) at 100%, that is int(8.27 × 96) + 24 = 817 pixels. m_dpi keeps that
    // scale so that painting matches the size.
    void relayout()
    {
        const TablePages *pages = m_preview->pages();
        if (!pages)
            return;
        const QRectF full = pages->layout().fullRect(QPageLayout::Inch);
        m_dpi = 96 * m_preview->zoomFactor();
        setFixedSize(int(full.width() * m_dpi) + 2 * kGap, int(full.height() * m_dpi) + 2 * kGap);
        update();
    }

protected:
    // Moving the origin to the paint rectangle's corner lets paintPage draw inside the page
    // margins, at the scale relayout stored, for the page the preview currently shows.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const TablePages *pages = m_preview->pages();
        if (!pages)
            return;
        const qreal dpi = m_dpi;
        const QRectF full = pages->layout().fullRect(QPageLayout::Inch);
        const QRectF paint = pages->layout().paintRect(QPageLayout::Inch);
        painter.fillRect(QRectF(kGap, kGap, full.width() * dpi, full.height() * dpi), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(kGap + paint.left() * dpi, kGap + paint.top() * dpi);
        pages->paintPage(painter, m_preview->currentPage(), dpi);
    }

private:
    TablePreviewWidget *m_preview;
    qreal m_dpi = 96;
};

TablePreviewWidget::TablePreviewWidget(Messages &messages, QWidget *parent)
    : QWidget(parent)
    , m_messages(messages)
    , m_scroll(new QScrollArea(this))
    , m_canvas(new PreviewPage(this))
    , m_zoomBox(new QComboBox(this))
    , m_pageLabel(new QLabel(this))
{
    setObjectName(u"PPreview"_s);
    auto *bar = new QToolBar(this);
    bar->setObjectName(u"PreviewToolBar"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto command = [&](const QString &name, const QString &caption, auto handler) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    command(u"actPrint"_s, u"打印"_s, &TablePreviewWidget::printPages);
    command(u"actPdf"_s, u"保存PDF"_s, &TablePreviewWidget::savePdf);
    bar->addSeparator();
    command(u"actFirst"_s, u"首页"_s, [this] { showPage(0); });
    command(u"actPrior"_s, u"上一页"_s, [this] { showPage(m_page - 1); });
    command(u"actNext"_s, u"下一页"_s, [this] { showPage(m_page + 1); });
    command(u"actLast"_s, u"末页"_s, [this] { showPage(pageCount() - 1); });
    m_pageLabel->setObjectName(u"lblPage"_s);
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_pageLabel);
    bar->addSeparator();
    m_zoomBox->setObjectName(u"cmbZoom"_s);
    m_zoomBox->addItem(u"页宽"_s, 0);
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QString::number(percent) + u'%', percent);
    // activated fires only on a user's choice, so setZoom selecting the item does not call this
    // handler again.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });
    bar->addWidget(m_zoomBox);
    bar->addSeparator();
    command(u"actReturn"_s, u"退出"_s, &TablePreviewWidget::OnReturn);

    m_scroll->setObjectName(u"PreviewScroll"_s);
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // Resizes of the scroll area reach eventFilter, which re-fits a width-fitted page.
    m_scroll->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
}

TablePreviewWidget::~TablePreviewWidget() = default;

// Deactivating keeps the laid-out pages. Activating replaces them with a fresh layout of the
// table's current contents and returns to the first page.
void TablePreviewWidget::setPActive(bool active)
{
    m_table.setPActive(active);
    if (!active)
        return;
    m_pages = std::make_unique<TablePages>(m_table);
    m_page = 0;
    updatePage();
}

int TablePreviewWidget::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

void TablePreviewWidget::showPage(int page)
{
    if (!m_pages)
        return;
    // Clamping makes the paging buttons stop at either end: 下一页 on page index 4 of 5 asks for 5
    // and stays at 4.
    m_page = std::clamp(page, 0, pageCount() - 1);
    updatePage();
    m_scroll->verticalScrollBar()->setValue(0);
}

void TablePreviewWidget::setZoom(int percent)
{
    // Negative percents fall back to fitting the width. The box only follows percents it lists;
    // other values leave its selection unchanged.
    m_zoom = std::max(0, percent);
    const int index = m_zoomBox->findData(m_zoom);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    updatePage();
}

qreal TablePreviewWidget::zoomFactor() const
{
    if (m_zoom > 0 || !m_pages)
        return m_zoom > 0 ? m_zoom / 100.0 : 1.0;
    const qreal pageWidth = m_pages->layout().fullRect(QPageLayout::Inch).width() * 96;
    // Room beside the vertical scroll bar, which a page fitted to the width may need.
    const qreal room = m_scroll->width() - 2 * m_scroll->frameWidth() - m_scroll->verticalScrollBar()->sizeHint().width() - 4;
    // This is the viewport width over the page width at 100%. A 1000-pixel scroll area with a
    // 1-pixel frame and a 17-pixel scroll bar leaves 977 − 24 = 953 for an A4 page of about 794
    // pixels, a factor of 1.20.
    return std::clamp((room - 2 * PreviewPage::kGap) / pageWidth, 0.25, 4.0);
}

void TablePreviewWidget::updatePage()
{
    m_pageLabel->setText(m_pages ? u"第 %1 页 / 共 %2 页"_s.arg(m_page + 1).arg(pageCount()) : QString());
    m_canvas->relayout();
}

bool TablePreviewWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize && m_zoom == 0)
        updatePage();
    return QWidget::eventFilter(watched, event);
}

namespace {

// "工资明细_202611.pdf" in the user's documents for the detail list of a month,
// the caption for any other table.
QString proposedListPdf(const QString &caption)
{
    // A caption containing "月度[202611]" gives "工资明细_202611". Characters not allowed in Windows
    // file names become underscores, and an empty name becomes "列表".
    static const QRegularExpression month(u"月度\\[([^\\]]*)\\]"_s);
    const QRegularExpressionMatch match = month.match(caption);
    QString name = match.hasMatch() ? u"工资明细_"_s + match.captured(1) : caption;
    name.replace(QRegularExpression(u"[\\\\/:*?\"<>|]"_s), u"_"_s);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath((name.isEmpty() ? u"列表"_s : name) + u".pdf"_s);
}

} // namespace

void TablePreviewWidget::printPages()
{
    if (!m_pages)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_pages->layout());
    printer.setDocName(QFileInfo(proposedListPdf(m_table.pCaption())).completeBaseName());
    printer.setOutputFileName(proposedListPdf(m_table.pCaption()));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(u"PrintDialog"_s);
    // Page choices are bounded by the preview's page count, though the pages printed are laid out
    // again below.
    dialog.setMinMax(1, pageCount());
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The paper chosen in the dialog lays the table out anew.
    const TablePages pages(m_table, printer.pageLayout());
    // From and to are passed only for a chosen page range, and 0 and 0 otherwise. The text map is
    // repaired only for PDF output and only after printing succeeded; either failure shows the
    // same error.
    const bool range = printer.printRange() == QPrinter::PageRange;
    if (!pages.print(&printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0)
        || (printer.outputFormat() == QPrinter::PdfFormat && !repairCjkTextMap(printer.outputFileName())))
        m_messages.showMessage(u"打印发生错误！"_s, MessageIcon::Error);
}

void TablePreviewWidget::savePdf()
{
    if (!m_pages)
        return;
    FileDialogOptions options;
    options.title = u"保存PDF文件"_s;
    options.filter = u"PDF文件(*.pdf)|*.pdf"_s;
    options.defaultSuffix = u"pdf"_s;
    options.fileName = proposedListPdf(m_table.pCaption());
    const std::optional<QString> path = m_messages.saveFileName(options);
    // No path means the user cancelled, so nothing is written.
    if (!path)
        return;
    if (!m_pages->writePdf(*path, m_table.pCaption()))
        m_messages.showMessage(u"存储数据发生错误！"_s, MessageIcon::Error);
}

} // namespace quor
