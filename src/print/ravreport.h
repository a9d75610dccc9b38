#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "recordedpages.h"

#include <vector>

class QPagedPaintDevice;

namespace quor {

class StopFlag;

// A banded report template ("RPT\GZBill.RAV", "RPT\GZTiao.RAV"): a report holding
// pages; a page holds regions and loose components; a region stacks bands; a
// band holds texts, data texts, rectangles and lines. Every length is in inches;
// a component's left and top are measured from its container (page, region or band).
enum class RavKind { Page, Region, DataBand, HeaderBand, Text, DataText, Rectangle, Line };

enum class RavAlign { Left, Center, Right };

struct RavFont
{
    QString family = QStringLiteral("Noto Sans CJK SC");
    double size = 9; // points
    bool bold = false;
    bool italic = false;
};

class RavComponent
{
public:
    RavComponent(RavKind kind, const QString &name) : m_kind(kind), m_name(name) {}
    RavComponent(const RavComponent &) = delete;
    RavComponent &operator=(const RavComponent &) = delete;

    RavKind kind() const { return m_kind; }
    QString name() const { return m_name; }

    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool visible = true;

    // Text: "text". Data text: "field" of the record set of "connection"
    // ("RvDataSetConnection1" the records, "RvDataSetConnection2" the parameter row);
    // a field of a single blank prints nothing. Data band: its "connection".
    QString text;
    QString connection;
    QString field;
    QString format;        // number format of a data text: "0", "0.00", "0.0"; empty: the connection's
    RavFont font;
    RavAlign align = RavAlign::Left;
    bool wrap = false;     // a text wider than its box breaks into lines
    double padding = 0;    // inset of the text from the box's left and right edge

    // Rectangles and lines.
    double penWidth = 0.5; // points; 0 draws no outline
    QColor penColor = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor fill;           // invalid: not filled
    // A rectangle naming a text or data text of its container is drawn only while
    // that one has something to print (a text, a field other than " "): the frame
    // of an unused item slot goes with its blanked name.
    QString follows;

    RavComponent *parent() const { return m_parent; }
    const std::vector<std::unique_ptr<RavComponent>> &children() const { return m_children; }
    RavComponent *addChild(std::unique_ptr<RavComponent> child);

    // The first component below this one of that name and kind, the name compared
    // without regard to case; nullptr when there is none.
    RavComponent *find(const QString &name, RavKind kind) const;

private:
    RavKind m_kind;
    QString m_name;
    RavComponent *m_parent = nullptr;
    std::vector<std::unique_ptr<RavComponent>> m_children;
};

struct RavReport
{
    QString name; // "Report1"
    std::vector<std::unique_ptr<RavComponent>> pages;
};

enum class RavOrientation { Portrait, Landscape };

class RavDataConnection;

// The named data connections a report runs over.
struct RavData
{
    const RavDataConnection *records = nullptr; // RvDataSetConnection1
    const RavDataConnection *params = nullptr;  // RvDataSetConnection2
    const RavDataConnection *byName(const QString &connection) const;
};

// The report engine: one template file at a time, opened, adjusted through its
// components and run over the data connections onto any paged device (a PDF
// writer, a printer, the pages of a preview).
class RavProject
{
public:
    // Closes the current template; its components are gone.
    void close();
    bool isOpen() const { return m_report != nullptr; }

    void setProjectFile(const QString &path) { m_file = path; }
    QString projectFile() const { return m_file; }

    // The printer orientation; taken only while no template is open.
    void setOrientation(RavOrientation orientation);
    RavOrientation orientation() const { return m_orientation; }

    // Loads the file. On failure the project stays closed and errorString() says
    // which file could not be read and why.
    bool open();
    // Takes a report built in code (an electronic slip) in place of a file;
    // "title" names it in a PDF's document information.
    void setReport(std::unique_ptr<RavReport> report, const QString &title);
    QString errorString() const { return m_error; }

    // "Report1.Page1": a report of the project and a page of it, without regard to case.
    RavComponent *findPage(const QString &path) const;

    const RavReport *report() const { return m_report.get(); }

    // Pages the run produces over "data" (at least one).
    int pageCount(const RavData &data) const;
    // Called with the number of each page (from 1) before it is drawn.
    using PageProgress = std::function<void(int page)>;

    // Runs the report onto the device, one device page per report page, and
    // sets each device page to the size of the template page. Pages outside
    // [fromPage, toPage] (counted from 1; 0 means unbounded) are skipped.
    // False with errorString() when nothing is open or painting fails.
    bool render(QPagedPaintDevice &device, const RavData &data, int fromPage = 0, int toPage = 0,
                const PageProgress &progress = {});
    // Runs the report into pages recorded at the resolution of the device they
    // will be played on, on any thread. No value when it fails (errorString())
    // or when "stop" was requested meanwhile (errorString() empty).
    std::optional<RecordedPages> record(const RavData &data, int fromPage, int toPage, double dpiX, double dpiY,
                                        const PageProgress &progress = {}, const StopFlag *stop = nullptr);
    // Runs the report into a PDF file.
    bool renderPdf(const QString &fileName, const RavData &data, int fromPage = 0, int toPage = 0,
                   const PageProgress &progress = {});
    // The same PDF in memory, for a caller that rewrites it before it is stored.
    std::optional<QByteArray> renderPdfData(const RavData &data);

    // Reads a template from its XML text; nullptr with "error" on failure.
    static std::unique_ptr<RavReport> parse(const QByteArray &xml, QString *error);

private:
    bool renderTo(PageOutput &out, const RavData &data, int fromPage, int toPage, const PageProgress &progress,
                  const StopFlag *stop);

    QString m_file;
    RavOrientation m_orientation = RavOrientation::Portrait;
    std::unique_ptr<RavReport> m_report;
    QString m_error;
};

} // namespace quor
