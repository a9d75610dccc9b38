/*
 * Builds Excel 97-2003 pay slips from a template workbook. prepare must run first: it reads the
 * template once, keeps the caption row of "Sheet1" as it is, stores the month as a document
 * property and notes visible items that have no placeholder. render then copies that prepared
 * template for each slip and fills in its placeholders. readBack checks a written slip before it
 * is sent.
 */
#include "slipwriter.h"

#include "docproperties.h"
#include "slipgenerator.h"
#include "spreadsheet.h"
#include "xlseditor.h"

#include <QCryptographicHash>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The sheet the placeholders stand in; its first row is a caption.
const QString kSheet = u"Sheet1"_s;

// Stops at the first shared string holding the placeholder; a template with no strings yields
// false.
bool templateHolds(const XlsStringEditor &editor, const QString &placeholder)
{
    for (qsizetype i = 0; i < editor.stringCount(); ++i) {
        if (editor.string(i).contains(placeholder))
            return true;
    }
    return false;
}

// A copy of the slip template with every placeholder of the record replaced;
// the month is kept as a document property.
class XlsSlipWriter final : public SlipWriter
{
public:
    SlipFormat format() const override { return SlipFormat::Xls; }
    QString extension() const override { return u"xls"_s; }
    QByteArray mimeType() const override { return "application/vnd.ms-excel"; }
    QString kindName() const override { return u"Excel"_s; }

    QString prepare(const QString &templatePath, const SlipContext &context, const QList<SlipItem> &items) override
    {
        m_context = context;
        m_items = items;
        m_missing.clear();
        QString error;
        if (!QFileInfo(templatePath).isFile())
            return u"找不到工资条模板 "_s + templatePath;
        if (!m_base.open(templatePath, &error))
            return u"无法读取工资条模板："_s + error;
        // Must come before any replacement so row 0's strings get entries of their own and keep
        // their placeholder-like captions.
        if (!m_base.keepRow(kSheet, 0))
            return u"工资条模板中没有工作表 "_s + kSheet;
        if (!setDocumentProperty(m_base.container(), slipMonthProperty(), context.month, &error))
            return u"无法记录工资条的月度："_s + error;
        for (const SlipItem &item : items) {
            // Only the prefix is upper-cased: field "gz12" gives prefix "GZ" and the searched text
            // "[GZ12]".
            const QString prefix = item.field.left(2).toUpper();
            if (!item.visible || (prefix != "GZ"_L1 && prefix != "KK"_L1))
                continue;
            if (!templateHolds(m_base, u'[' + prefix + item.field.mid(2) + u']'))
                m_missing.append(item.name + u'(' + item.field + u')');
        }
        return {};
    }

    QStringList itemsWithoutPlace() const override { return m_missing; }

    QList<SlipFileData> render(const QList<SlipSheet> &sheets) override
    {
        QList<SlipFileData> files;
        for (const SlipSheet &sheet : sheets) {
            // Each slip starts from an unchanged copy of the template, so no slip's values reach
            // the next one.
            XlsStringEditor slip = m_base;
            for (const SlipReplacement &r : slipReplacements(sheet.record, m_items, m_context, sheet.number, sheet.yearToDate))
                slip.replaceFirst(r.placeholder, placeholderValue(r.value));
            SlipFileData file;
            file.bytes = slip.saveData(&file.error);
            // saveData can fail without filling in a reason, so every failed file still carries a
            // message.
            if (!file.bytes && file.error.isEmpty())
                file.error = u"无法写入文件"_s;
            files.append(std::move(file));
        }
        return files;
    }

    SlipCheck readBack(const QByteArray &bytes, const QString &month, const QString &) const override
    {
        SlipCheck check;
        QString error;
        const std::optional<CompoundFile> container = CompoundFile::read(bytes, &error);
        // The container is parsed to reach the month property, and readWorkbookData confirms the
        // workbook itself can be read.
        if (!container || !readWorkbookData(bytes, &error)) {
            check.problem = u"工资条文件不完整或已损坏（%1），没有发送"_s.arg(error);
            return check;
        }
        const std::optional<QString> made = documentProperty(*container, slipMonthProperty());
        if (!made)
            check.problem = u"工资条文件没有记录工资月度，没有发送；请重新生成 %1 月的工资条"_s.arg(month);
        else if (*made != month)
            check.problem = u"工资条是 %1 月的，不是 %2 月的，没有发送"_s.arg(*made, month);
        else
            check.digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        return check;
    }

private:
    XlsStringEditor m_base; // the template, read once; each slip is a copy of it
    SlipContext m_context;
    QList<SlipItem> m_items;
    QStringList m_missing;
};

} // namespace

std::unique_ptr<SlipWriter> makeXlsSlipWriter()
{
    return std::make_unique<XlsSlipWriter>();
}

SlipWriterFactory excelSlipWriters()
{
    // Any format other than Xls gets a null writer.
    return [](SlipFormat format) -> std::unique_ptr<SlipWriter> {
        return format == SlipFormat::Xls ? makeXlsSlipWriter() : nullptr;
    };
}

} // namespace quor
