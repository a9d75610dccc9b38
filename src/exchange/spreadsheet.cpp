#include "spreadsheet.h"

#include "olecontainer.h"
#include "xlsreader.h"
#include "xlswriter.h"
#include "xlsxreader.h"
#include "xlsxwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString SheetTable::cell(qsizetype row, qsizetype column) const
{
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows.at(row).size())
        return QString();
    return rows.at(row).at(column);
}

qsizetype SheetTable::columnCount() const
{
    qsizetype count = 0;
    for (const QStringList &row : rows)
        count = std::max(count, row.size());
    return count;
}

QStringList SheetTable::columnNames() const
{
    QStringList names = rows.isEmpty() ? QStringList() : rows.first();
    names.resize(columnCount());
    return names;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const SheetTable &sheet : sheets)
        names.append(sheet.name);
    return names;
}

const SheetTable *Workbook::sheet(const QString &name) const
{
    for (const SheetTable &s : sheets) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

std::optional<SpreadsheetFormat> detectSpreadsheetFormat(const QByteArray &head)
{
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return SpreadsheetFormat::Xls;
    if (head.startsWith("PK\x03\x04"))
        return SpreadsheetFormat::Xlsx;
    return std::nullopt;
}

std::optional<Workbook> readWorkbookData(const QByteArray &data, QString *error)
{
    const auto format = detectSpreadsheetFormat(data.left(8));
    if (format == SpreadsheetFormat::Xls)
        return readXls(data, error);
    if (format == SpreadsheetFormat::Xlsx)
        return readXlsx(data, error);
    if (error)
        *error = u"不是 Excel 工作簿文件（.xls 或 .xlsx）"_s;
    return std::nullopt;
}

std::optional<Workbook> readWorkbook(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"无法打开文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    return readWorkbookData(file.readAll(), error);
}

QString validSheetName(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        if (QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    result = result.left(31).trimmed();
    if (result.startsWith(u'\''))
        result[0] = u'_';
    if (result.endsWith(u'\''))
        result[result.size() - 1] = u'_';
    return result.isEmpty() ? u"Sheet1"_s : result;
}

bool writeWorkbook(const QString &path, const SheetOutput &sheet, QString *error)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "xlsx"_L1)
        return writeXlsx(path, sheet, error);
    if (suffix != "xls"_L1) {
        if (error)
            *error = u"只能保存为 .xls 或 .xlsx 文件"_s;
        return false;
    }
    const auto bytes = writeXls(sheet, error);
    return bytes && saveFileBytes(path, *bytes, error);
}

bool isNumberValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace quor
