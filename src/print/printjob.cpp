/*
 * Turns a print month into the two record sets a report template binds to, and runs the opened
 * template onto a device, a recording or a PDF file. openTemplate loads the template from the
 * program folder, and bindData fills the record connection and the parameter row. render, record
 * and renderPdf each clear the last error, pass data() to the project, and keep the project's
 * error text when it fails. recordFields and recordValues must list their columns in the same
 * order, because each row is matched to the fields by position.
 */
#include "printjob.h"

#include "data/idnumber.h"

#include <algorithm>

namespace quor {

using namespace Qt::Literals::StringLiterals;

namespace {

// The fields of RvDataSetConnection1: the row number, the print mark and the TGZ columns.
QStringList recordFields()
{
    // The three leading fields match the first three values pushed in recordValues; moving one
    // without the other shifts every column.
    QStringList fields{u"SortIdx"_s, u"SelectStu"_s, u"ID"_s};
    for (int text = 0; text < WageRecord::TextCount; ++text)
        fields.append(WageRecord::fieldName(WageRecord::Text(text)));
    for (int amount = 0; amount < WageRecord::AmountCount; ++amount)
        fields.append(WageRecord::fieldName(WageRecord::Amount(amount)));
    fields.append(u"LOGTime"_s);
    return fields;
}

QVariantList recordValues(const WageRecord &record, int row)
{
    QVariantList values;
    values.reserve(3 + WageRecord::TextCount + WageRecord::AmountCount + 1);
    // SortIdx is one-based: the record at list row 0 prints as 1.
    values << row + 1 << record.selectStu << record.id;
    for (int text = 0; text < WageRecord::TextCount; ++text) {
        // Printed slips and sheets never show a whole ID number.
        const QString value = record.text(WageRecord::Text(text));
        values.append(text == WageRecord::IDNo ? maskedIdNumber(value) : value);
    }
    for (int amount = 0; amount < WageRecord::AmountCount; ++amount) {
        const auto column = WageRecord::Amount(amount);
        // An amount never entered prints nothing, as the list shows it.
        values.append(record.isNull(column) ? QVariant() : QVariant(record.value(column)));
    }
    // An invalid log time becomes a null value, which the connection prints as empty text.
    values.append(record.logTime.isValid() ? QVariant(record.logTime) : QVariant());
    return values;
}

} // namespace

int templateRoom(const RavProject &project, const QString &stem, int limit)
{
    const RavReport *report = project.report();
    if (!report)
        return 0;
    const auto holds = [&](int n) {
        for (const auto &page : report->pages)
            if (page->find(stem + QString::number(n), RavKind::Text))
                return true;
        return false;
    };
    int room = 0;
    // Counts up from 1 and stops at the first missing number or at limit. With texts Item1, Item2
    // and Item4 the room is 2.
    while (room < limit && holds(room + 1))
        ++room;
    return room;
}

bool PrintJob::openTemplate(const QString &relative, const RavOrientation *orientation)
{
    m_error.clear();
    m_templateName = relative;
    // setOrientation only takes effect while no template is open, so the old one is closed before
    // the orientation is set.
    m_rv.close();
    m_rv.setProjectFile(m_folder.path(relative));
    if (orientation)
        m_rv.setOrientation(*orientation);
    if (!m_rv.open())
        return fail(m_rv.errorString());
    return true;
}

void PrintJob::bindData(const PrintMonth &month, PrintRows rows)
{
    // Amounts print whole unless the list shows decimals, in which case they have two places.
    const int decimals = month.list.showDecimals ? 2 : 0;
    m_records = RavRowsConnection(recordFields(), decimals);
    const QList<WageRecord> &records = month.list.records;
    if (rows == PrintRows::All) {
        for (int row = 0; row < records.size(); ++row)
            m_records.addRow(recordValues(records.at(row), row));
    } else {
        // The marked records as a filtered list: numbered from 1 in the list's
        // order, as the receipt-printer slips of the same selection are.
        WageListView marked = month.list;
        // markSelection works on the copy, so the marks stay out of the month's list; its result
        // indexes marked.records.
        QList<int> selected = marked.markSelection();
        // Sorting makes the printed order follow the list rather than the selection. Rows 5 and 2
        // selected print row 2 as number 1 and row 5 as number 2.
        std::sort(selected.begin(), selected.end());
        for (int i = 0; i < selected.size(); ++i)
            m_records.addRow(recordValues(marked.records.at(selected.at(i)), i));
    }
    // The parameter connection starts with no fields. The hash form of addRow adds each TPara
    // column as it comes, giving one row.
    m_para = RavRowsConnection({}, decimals);
    m_para.addRow(month.para);
}

bool PrintJob::render(QPagedPaintDevice &device, int fromPage, int toPage,
                      const RavProject::PageProgress &progress)
{
    m_error.clear();
    if (!m_rv.render(device, data(), fromPage, toPage, progress))
        return fail(m_rv.errorString());
    return true;
}

std::optional<RecordedPages> PrintJob::record(int fromPage, int toPage, double dpiX, double dpiY,
                                              const RavProject::PageProgress &progress, const StopFlag *stop)
{
    m_error.clear();
    std::optional<RecordedPages> pages = m_rv.record(data(), fromPage, toPage, dpiX, dpiY, progress, stop);
    if (!pages)
        m_error = m_rv.errorString();
    return pages;
}

bool PrintJob::renderPdf(const QString &fileName, int fromPage, int toPage,
                         const RavProject::PageProgress &progress)
{
    m_error.clear();
    if (!m_rv.renderPdf(fileName, data(), fromPage, toPage, progress))
        return fail(m_rv.errorString());
    return true;
}

} // namespace quor
