#pragma once

#include "printinput.h"
#include "ravdata.h"
#include "ravreport.h"

#include "common/programfolder.h"

namespace quor {

enum class PrintRows { All, Selected };

// The largest n for which the template holds a text "stem"n, from 1 on.
int templateRoom(const RavProject &project, const QString &stem, int limit);

// One print command: the template it opened and adjusted, and the records and
// parameter row the report runs over. The dialogs only choose where it goes.
class PrintJob
{
public:
    explicit PrintJob(const ProgramFolder &folder) : m_folder(folder) {}
    virtual ~PrintJob() = default;

    // Opens and adjusts the template and binds the records (all, or those of the
    // selected rows). False with errorString() when the template cannot be read.
    virtual bool prepare(const PrintMonth &month, PrintRows rows) = 0;

    // Prepares the job again for paper turned as asked (the preview's 横向/纵向);
    // false when its template keeps its own orientation.
    virtual bool reorient(RavOrientation) { return false; }
    virtual bool turnsPaper() const { return false; }

    // The name a PDF of the job is proposed under: "工资单_202611".
    QString documentName() const { return m_documentName; }

    RavProject &project() { return m_rv; }
    const RavProject &project() const { return m_rv; }
    RavData data() const { return {&m_records, &m_para}; }
    int recordCount() const { return m_records.recordCount(); }
    // The template file as the program names it ("RPT\GZTiao.RAV").
    QString templateName() const { return m_templateName; }

    int pageCount() const { return m_rv.pageCount(data()); }
    bool render(QPagedPaintDevice &device, int fromPage = 0, int toPage = 0,
                const RavProject::PageProgress &progress = {});
    bool renderPdf(const QString &fileName, int fromPage = 0, int toPage = 0,
                   const RavProject::PageProgress &progress = {});
    // The pages recorded for playing on a device of the resolution, off the
    // window's thread (RavProject::record()).
    std::optional<RecordedPages> record(int fromPage, int toPage, double dpiX, double dpiY,
                                        const RavProject::PageProgress &progress, const StopFlag *stop);
    QString errorString() const { return m_error; }
    // What prepare() found the template cannot hold.
    const ItemShortfall &shortfall() const { return m_shortfall; }

protected:
    // Closes the open template, names the new one, sets the orientation when
    // asked and opens it.
    bool openTemplate(const QString &relative, const RavOrientation *orientation);
    // The records the report runs over: all rows of the list, or those marked
    // for printing the selected rows (the selected rows, or the current row when
    // none is selected). The marks are made in a copy of the list value, so the
    // list and the database keep none. SortIdx is the row number of the list.
    void bindData(const PrintMonth &month, PrintRows rows);
    void setDocumentName(const QString &name) { m_documentName = name; }
    bool fail(const QString &error)
    {
        m_error = error;
        return false;
    }

private:
protected:
    ItemShortfall m_shortfall;
    const ProgramFolder &folder() const { return m_folder; }

private:
    ProgramFolder m_folder;
    RavProject m_rv;
    RavRowsConnection m_records;
    RavRowsConnection m_para;
    QString m_templateName;
    QString m_documentName;
    QString m_error;
};

} // namespace quor
