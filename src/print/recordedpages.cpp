/*
 * Provides two page outputs for a report run. DeviceOutput paints straight onto a paged device.
 * PageRecorder records each page into a picture that reports the printer's resolution and paper
 * size, so text is measured as on the printer. startPage comes before each page and finish once
 * after the last, with the same QPainter throughout. RecordedPages::play later replays the
 * pictures through a DeviceOutput, scaling them back to the device's resolution.
 */
#include "recordedpages.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

// The layout must be set before begin(), because begin() opens the device; later pages reuse the
// open painter through newPage().
bool DeviceOutput::startPage(QPainter &painter, const QPageLayout &layout, QString *error)
{
    if (!m_started) {
        m_device.setPageLayout(layout);
        if (!painter.begin(&m_device)) {
            *error = u"无法开始输出（打印机或文件不可用）"_s;
            return false;
        }
        m_started = true;
        return true;
    }
    // Pages of another template page only: a printer refuses a new layout while it prints.
    if (!m_device.pageLayout().isEquivalentTo(layout))
        m_device.setPageLayout(layout);
    if (!m_device.newPage()) {
        *error = u"无法输出新页面"_s;
        return false;
    }
    return true;
}

// With no page started, begin followed by end still yields a valid empty document.
bool DeviceOutput::finish(QPainter &painter, const QPageLayout &layout, QString *error)
{
    if (!m_started) {
        // A page range past the end still leaves a valid, empty document.
        m_device.setPageLayout(layout);
        if (!painter.begin(&m_device)) {
            *error = u"无法开始输出（打印机或文件不可用）"_s;
            return false;
        }
    }
    painter.end();
    return true;
}

double DeviceOutput::dpiX() const
{
    return m_device.logicalDpiX();
}

double DeviceOutput::dpiY() const
{
    return m_device.logicalDpiY();
}

// The top-left of the printable area in device pixels; play translates by its negative so that
// drawing measured from the sheet's corner lands at the same place on paper.
QPointF DeviceOutput::origin() const
{
    return QPointF(m_device.pageLayout().paintRectPixels(m_device.logicalDpiX()).topLeft());
}

bool RecordedPages::play(QPagedPaintDevice &device, QString *error) const
{
    DeviceOutput out(device);
    QPainter painter;
    // A picture plays back scaled from the default resolution to the device's;
    // these were drawn at the printer's.
    const QPicture plain;
    // For example, if the plain picture reports 96 dpi and the pages were recorded at 600, the
    // scale is 0.16.
    const double scaleX = plain.logicalDpiX() / m_dpiX;
    const double scaleY = plain.logicalDpiY() / m_dpiY;
    for (const Page &page : m_pages) {
        if (!out.startPage(painter, page.layout, error))
            return false;
        // save and restore keep one page's transform from carrying into the next.
        painter.save();
        painter.translate(-out.origin());
        painter.scale(scaleX, scaleY);
        painter.drawPicture(0, 0, page.picture);
        painter.restore();
    }
    // m_emptyLayout matters only when no page was recorded.
    return out.finish(painter, m_emptyLayout, error);
}

// A picture that answers with the printer's resolution and paper, so that the
// fonts are measured and shaped as on the printer itself.
class PageRecorder::PagePicture final : public QPicture
{
public:
    // Resolutions are rounded because metric() answers in int; the size is the full sheet in
    // pixels at the X resolution.
    PagePicture(double dpiX, double dpiY, const QPageLayout &layout)
        : m_dpiX(int(std::lround(dpiX)))
        , m_dpiY(int(std::lround(dpiY)))
        , m_size(layout.fullRectPixels(m_dpiX).size())
    {
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // For example, 4961 pixels at 600 dpi give 4961 × 25.4 / 600 ≈ 210 mm.
            return int(std::lround(m_size.width() * 25.4 / m_dpiX));
        case PdmHeightMM:
            return int(std::lround(m_size.height() * 25.4 / m_dpiY));
        default:
            return QPicture::metric(metric);
        }
    }

private:
    int m_dpiX;
    int m_dpiY;
    QSize m_size;
};

// Frees a page still being recorded when no finish was reached.
PageRecorder::~PageRecorder()
{
    delete m_current;
}

// Ends the painter on the current picture and stores a plain QPicture copy with the page's layout,
// then frees the recording picture; does nothing without a current page.
void PageRecorder::keepPage(QPainter &painter)
{
    if (!m_current)
        return;
    painter.end();
    m_pages.m_pages.append({m_layout, QPicture(*m_current)});
    delete m_current;
    m_current = nullptr;
}

bool PageRecorder::startPage(QPainter &painter, const QPageLayout &layout, QString *error)
{
    keepPage(painter);
    // Each page gets a fresh picture at the stored resolution and with that page's own paper size.
    m_current = new PagePicture(m_pages.m_dpiX, m_pages.m_dpiY, layout);
    m_layout = layout;
    if (!painter.begin(m_current)) {
        *error = u"无法开始输出（打印机或文件不可用）"_s;
        return false;
    }
    return true;
}

// Only stores the layout that play needs for an empty document; it never fails.
bool PageRecorder::finish(QPainter &painter, const QPageLayout &layout, QString *)
{
    keepPage(painter);
    m_pages.m_emptyLayout = layout;
    return true;
}

} // namespace quor
