#include "printjob.h"

namespace quor {

using namespace Qt::Literals::StringLiterals;

bool PrintJob::openTemplate(const QString &relative, const RavOrientation *orientation)
{
    m_error.clear();
    m_templateName = relative;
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
    const int decimals = month.state.showDecimals() ? 2 : 0;
    QStringList fields{u"SortIdx"_s, u"SelectStu"_s};
    for (const PrintRecord &record : month.records)
        for (auto it = record.values.cbegin(); it != record.values.cend(); ++it)
            if (!fields.contains(it.key(), Qt::CaseInsensitive))
                fields.append(it.key());
    m_records = RavRowsConnection(fields, decimals);
    for (const PrintRecord &record : month.records) {
        if (rows == PrintRows::Selected && !record.selectStu)
            continue;
        QVariantList values(fields.size());
        values[0] = record.sortIdx;
        values[1] = record.selectStu ? 1 : 0;
        for (auto it = record.values.cbegin(); it != record.values.cend(); ++it) {
            const int column = m_records.fieldIndex(it.key());
            if (column >= 2)
                values[column] = it.value();
        }
        m_records.addRow(values);
    }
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

bool PrintJob::renderPdf(const QString &fileName, int fromPage, int toPage,
                         const RavProject::PageProgress &progress)
{
    m_error.clear();
    if (!m_rv.renderPdf(fileName, data(), fromPage, toPage, progress))
        return fail(m_rv.errorString());
    return true;
}

} // namespace quor
