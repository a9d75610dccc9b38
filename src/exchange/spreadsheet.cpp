/*
 * Builds sparse sheet tables and answers lookups on them by binary search over cells kept in
 * row-then-column order. It also picks a workbook reader from the file's first bytes. WorkbookFile
 * wraps a source from openXls or openXlsx whose index is already read. readSheet reads one sheet
 * from a fresh copy of the budget that the index left, while readAll spends a single copy across
 * every sheet. On the writing side it picks the writer by file extension and makes sheet names
 * acceptable. Failures are reported through an optional QString pointer as user-facing messages.
 */
#include "spreadsheet.h"

#include "olecontainer.h"
#include "tablebuilder.h"
#include "xlsreader.h"
#include "xlswriter.h"
#include "xlsxreader.h"
#include "xlsxwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace quor {

// The limits are shown in the message's units: cells in ten-thousands and bytes in MB, so
// 1,000,000 cells fills %1 with 100 and 128 << 20 bytes shifted right by 20 fills %2 with 128.
QString workbookTooLargeMessage()
{
    return u"工作簿过大：单元格超过 %1 万个或解压后超过 %2 MB，无法读取。请删去不需要的工作表和数据后再导入"_s
        .arg(kMaxWorkbookCells / 10000)
        .arg(kMaxWorkbookBytes >> 20);
}

// Walking rows, then columns, appends cells already in the order rowSpan's binary search needs.
// Empty texts are skipped, so rows holding only empty strings add nothing and trailing ones do not
// count in rowCount.
SheetTable::SheetTable(QString name, const QList<QStringList> &rows) : name(std::move(name))
{
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            if (!rows.at(r).at(c).isEmpty())
                m_cells.append(SheetCell{r, c, rows.at(r).at(c), std::nullopt});
        }
    }
    for (const SheetCell &cell : std::as_const(m_cells))
        m_columns = std::max(m_columns, cell.column + 1);
}

// The caller must pass cells sorted by row and then column, each place once, because every lookup
// below relies on that order; the column count is one past the largest column seen.
SheetTable SheetTable::fromSortedCells(QString name, QList<SheetCell> cells)
{
    SheetTable table;
    table.name = std::move(name);
    table.m_cells = std::move(cells);
    for (const SheetCell &cell : std::as_const(table.m_cells))
        table.m_columns = std::max(table.m_columns, cell.column + 1);
    return table;
}

std::pair<qsizetype, qsizetype> SheetTable::rowSpan(qsizetype row) const
{
    // A binary search on row alone finds the first cell of the row, then a linear walk covers the
    // rest of it. For cells on rows 0, 2, 2, 5, row 2 gives [1, 3). A missing row gives an empty
    // span at its insertion point.
    const auto first = std::lower_bound(m_cells.cbegin(), m_cells.cend(), row,
                                        [](const SheetCell &cell, qsizetype r) { return cell.row < r; });
    auto last = first;
    while (last != m_cells.cend() && last->row == row)
        ++last;
    return {first - m_cells.cbegin(), last - m_cells.cbegin()};
}

const SheetCell *SheetTable::cellIn(std::pair<qsizetype, qsizetype> span, qsizetype column) const
{
    const auto end = m_cells.cbegin() + span.second;
    // The search runs only inside the span. The column is checked afterwards because lower_bound
    // lands on the next larger column when the asked one has no cell.
    const auto at = std::lower_bound(m_cells.cbegin() + span.first, end, column,
                                     [](const SheetCell &cell, qsizetype c) { return cell.column < c; });
    return at != end && at->column == column ? &*at : nullptr;
}

const SheetCell *SheetTable::cellAt(qsizetype row, qsizetype column) const
{
    return cellIn(rowSpan(row), column);
}

QString SheetTable::cell(qsizetype row, qsizetype column) const
{
    const SheetCell *found = cellAt(row, column);
    return found ? found->text : QString();
}

qsizetype SheetTable::rowWidth(qsizetype row) const
{
    const auto [first, last] = rowSpan(row);
    // The row's cells are sorted by column, so its last cell sets the width: cells at columns 1
    // and 4 give 5.
    return last > first ? m_cells.at(last - 1).column + 1 : 0;
}

QStringList SheetTable::row(qsizetype row) const
{
    const auto [first, last] = rowSpan(row);
    QStringList cells;
    // Gaps between texts stay empty strings, and a row without cells comes back as an empty list.
    if (last > first)
        cells.resize(m_cells.at(last - 1).column + 1);
    for (qsizetype i = first; i < last; ++i)
        cells[m_cells.at(i).column] = m_cells.at(i).text;
    return cells;
}

QStringList SheetTable::columnNames() const
{
    // Row 0 is only as wide as its own last text; resizing to columnCount pads it with empty names
    // up to the widest row.
    QStringList names = row(0);
    names.resize(columnCount());
    return names;
}

QList<QStringList> SheetTable::toRows() const
{
    QList<QStringList> rows;
    // Rows between texts that hold no cells come back as empty lists, so row numbers stay aligned.
    rows.reserve(rowCount());
    for (qsizetype r = 0; r < rowCount(); ++r)
        rows.append(row(r));
    return rows;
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
        // When two sheets differ only by case, the first in tab order is returned.
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

std::optional<SpreadsheetFormat> detectSpreadsheetFormat(const QByteArray &head)
{
    // The OLE2 signature takes eight bytes and the zip signature four; fromData passes exactly the
    // first eight.
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return SpreadsheetFormat::Xls;
    if (head.startsWith("PK\x03\x04"))
        return SpreadsheetFormat::Xlsx;
    return std::nullopt;
}

// Excel 2.1 to 4.0 wrote a bare BIFF2–4 stream, no container: it opens with
// a BOF record (0x0009, 0x0209 or 0x0409) of a worksheet or workbook.
bool isEarlyExcelWorkbook(const QByteArray &data)
{
    // Eight bytes are needed for the reads below. Byte 0 must be 0x09, and in byte 1 only bits 1
    // and 2 may be set. The record length (bytes 2–3) and the kind (bytes 6–7) are little-endian.
    if (data.size() < 8 || quint8(data.at(0)) != 0x09 || (quint8(data.at(1)) & ~0x06) != 0)
        return false;
    const int length = quint8(data.at(2)) | quint8(data.at(3)) << 8;
    const int kind = quint8(data.at(6)) | quint8(data.at(7)) << 8;
    return length >= 4 && length <= 16 && (kind == 0x0010 || kind == 0x0100 || kind == 0x0020 || kind == 0x0040);
}

std::optional<WorkbookFile> WorkbookFile::fromData(const QByteArray &data, QString *error)
{
    const auto format = detectSpreadsheetFormat(data.left(8));
    std::shared_ptr<const WorkbookSource> source;
    // The early-Excel check only chooses a message; without an error pointer, unknown data still
    // yields nullopt because source stays empty.
    if (format == SpreadsheetFormat::Xls)
        source = openXls(data, error);
    else if (format == SpreadsheetFormat::Xlsx)
        source = openXlsx(data, error);
    else if (error && isEarlyExcelWorkbook(data))
        *error = u"这是 Excel 2.1–4.0 格式的工作簿，无法读取，请在 Excel 中另存为 .xls 或 .xlsx"_s;
    else if (error)
        *error = u"不是 Excel 工作簿文件（.xls 或 .xlsx）"_s;
    if (!source)
        return std::nullopt;
    return WorkbookFile(std::move(source));
}

std::optional<WorkbookFile> WorkbookFile::open(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"无法打开文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    // The whole file is read into memory before its format is known.
    return fromData(file.readAll(), error);
}

QStringList WorkbookFile::sheetNames() const
{
    return m_source->sheetNames();
}

qsizetype WorkbookFile::indexOf(const QString &name) const
{
    const QStringList names = sheetNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<SheetTable> WorkbookFile::readSheet(qsizetype index, QString *error,
                                                  const StopFlag *stop) const
{
    if (index < 0 || index >= sheetNames().size()) {
        if (error)
            *error = u"工作簿中没有这张表"_s;
        return std::nullopt;
    }
    // Each call starts from what the index left, so reading sheets one at a time never accumulates
    // across calls; the stop flag goes only on this copy.
    ReadBudget budget = m_source->left;
    budget.stop = stop;
    std::optional<SheetTable> sheet = m_source->readSheet(index, budget, error);
    // A stopped read is reported as stopped even when the reader returned a table, since that
    // table may be cut short.
    if (budget.stopped()) {
        if (error)
            *error = u"已停止读取"_s;
        return std::nullopt;
    }
    return sheet;
}

std::optional<Workbook> WorkbookFile::readAll(QString *error) const
{
    // One budget for all: sheet entries that name one sheet many times
    // use it up instead of reading that sheet again and again.
    ReadBudget budget = m_source->left;
    Workbook book;
    const qsizetype count = sheetNames().size();
    for (qsizetype i = 0; i < count; ++i) {
        // One failing sheet ends the whole read, with error as the reader set it.
        auto sheet = m_source->readSheet(i, budget, error);
        if (!sheet)
            return std::nullopt;
        book.sheets.append(std::move(*sheet));
    }
    return book;
}

std::optional<Workbook> readWorkbookData(const QByteArray &data, QString *error)
{
    const auto file = WorkbookFile::fromData(data, error);
    return file ? file->readAll(error) : std::nullopt;
}

std::optional<Workbook> readWorkbook(const QString &path, QString *error)
{
    const auto file = WorkbookFile::open(path, error);
    return file ? file->readAll(error) : std::nullopt;
}

QString validSheetName(const QString &name)
{
    QString result = name;
    for (QChar &c : result) {
        // Control characters below 0x20 are replaced too. Each character is replaced one-for-one,
        // so the length is unchanged before cutting.
        if (QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    // Cutting to 31 comes before trimming, so the result can be shorter. An apostrophe left at
    // either end is then replaced, turning "'ab'" into "_ab_". A blank name becomes "Sheet1".
    result = result.left(31).trimmed();
    if (result.startsWith(u'\''))
        result[0] = u'_';
    if (result.endsWith(u'\''))
        result[result.size() - 1] = u'_';
    return result.isEmpty() ? u"Sheet1"_s : result;
}

bool writeWorkbook(const QString &path, const SheetOutput &sheet, QString *error)
{
    // The extension is compared case-free, so "Out.XLSX" goes to writeXlsx. The .xls path builds
    // its bytes in memory and saves them only when that succeeded.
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
    // Only these numeric type ids count, so a numeric string or a bool is written as text.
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
