#pragma once

#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <QPointF>

class QPagedPaintDevice;
class QPainter;

namespace quor {

// Where the pages of a report run go, one after another.
class PageOutput
{
public:
    virtual ~PageOutput() = default;
    // Makes "painter" paint the next page, laid out as "layout"; false with "error" when the output refuses.
    virtual bool startPage(QPainter &painter, const QPageLayout &layout, QString *error) = 0;
    // Ends the run; an output that was given no page still ends as a valid, empty document of "layout".
    virtual bool finish(QPainter &painter, const QPageLayout &layout, QString *error) = 0;
    virtual double dpiX() const = 0;
    virtual double dpiY() const = 0;
    // Where the page's paint area starts, in device pixels from the paper's corner.
    virtual QPointF origin() const = 0;
};

// The pages painted straight onto a printer, a PDF writer or the preview.
class DeviceOutput final : public PageOutput
{
public:
    explicit DeviceOutput(QPagedPaintDevice &device) : m_device(device) {}

    bool startPage(QPainter &painter, const QPageLayout &layout, QString *error) override;
    bool finish(QPainter &painter, const QPageLayout &layout, QString *error) override;
    double dpiX() const override;
    double dpiY() const override;
    QPointF origin() const override;

private:
    QPagedPaintDevice &m_device;
    bool m_started = false;
};

// Pages drawn once, on any thread, and played onto a device later as often as
// needed: the preview renders them off the window's thread and only replays
// them when the dialog asks for its pages.
class RecordedPages
{
public:
    RecordedPages(double dpiX, double dpiY) : m_dpiX(dpiX), m_dpiY(dpiY) {}

    int pageCount() const { return int(m_pages.size()); }
    const QPageLayout &pageLayout(int index) const { return m_pages.at(index).layout; }
    // Paints the pages onto "device" as rendering there would have; false with "error" when it refuses.
    bool play(QPagedPaintDevice &device, QString *error) const;

private:
    friend class PageRecorder;
    struct Page
    {
        QPageLayout layout;
        QPicture picture;
    };

    double m_dpiX;
    double m_dpiY;
    QList<Page> m_pages;
    QPageLayout m_emptyLayout; // the paper of a run that gave no page
};

// Records a run into "pages" at their resolution, coordinates measured from the paper's corner.
class PageRecorder final : public PageOutput
{
public:
    explicit PageRecorder(RecordedPages &pages) : m_pages(pages) {}
    ~PageRecorder() override;

    bool startPage(QPainter &painter, const QPageLayout &layout, QString *error) override;
    bool finish(QPainter &painter, const QPageLayout &layout, QString *error) override;
    double dpiX() const override { return m_pages.m_dpiX; }
    double dpiY() const override { return m_pages.m_dpiY; }
    QPointF origin() const override { return {}; }

private:
    void keepPage(QPainter &painter);

    RecordedPages &m_pages;
    class PagePicture;
    PagePicture *m_current = nullptr;
    QPageLayout m_layout;
};

} // namespace quor
