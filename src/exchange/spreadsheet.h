#pragma once

#include "common/stopflag.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace quor {

// What one workbook may hold: cells with text (shared strings included) and
// bytes unpacked or walked through. A larger workbook is refused, not read, so
// that a small hostile file cannot make the reader take gigabytes.
constexpr qint64 kMaxWorkbookCells = 1'000'000;
constexpr qint64 kMaxWorkbookBytes = qint64(128) << 20;

// The refusal of a workbook past those limits.
QString workbookTooLargeMessage();

// A cell with text of a worksheet, counted from 0. A number cell also
// carries its value when the text is that value written plainly (no date, no
// digits beyond what a double holds), so that an import need not read it back.
struct SheetCell
{
    qsizetype row = 0;
    qsizetype column = 0;
    QString text;
    std::optional<double> number;
    friend bool operator==(const SheetCell &, const SheetCell &) = default;
};

} // namespace quor

// Cells of a large sheet move by memcpy when their list grows.
Q_DECLARE_TYPEINFO(quor::SheetCell, Q_RELOCATABLE_TYPE);

namespace quor {

// One worksheet read as a table of cell texts. Row i holds the cells of the
// sheet's row i + 1, so row numbers stay those the user sees. Only cells with
// text are kept (one far cell does not pad its row), and empty rows at the end
// of the sheet are not counted.
class SheetTable
{
public:
    SheetTable() = default;
    // From dense rows (empty texts are left out).
    SheetTable(QString name, const QList<QStringList> &rows);
    // From cells in row and column order, each place at most once, all with text.
    static SheetTable fromSortedCells(QString name, QList<SheetCell> cells);

    QString name;
    // Formula cells whose value the file does not hold (their text is empty):
    // a spreadsheet would show a figure there, the table holds none.
    QList<SheetCell> uncomputedFormulas;

    // The text of a cell counted from 0; empty outside the cells held.
    QString cell(qsizetype row, qsizetype column) const;
    // The cell itself; null outside the cells held.
    const SheetCell *cellAt(qsizetype row, qsizetype column) const;
    // The cells of a row, by column, as [first, last) of cells().
    std::pair<qsizetype, qsizetype> rowSpan(qsizetype row) const;
    // The cell of a column among the cells of a row (rowSpan); null when none.
    const SheetCell *cellIn(std::pair<qsizetype, qsizetype> span, qsizetype column) const;
    qsizetype rowCount() const { return m_cells.isEmpty() ? 0 : m_cells.last().row + 1; }
    // One past the last column with text in any row.
    qsizetype columnCount() const { return m_columns; }
    // One past the last column with text in that row.
    qsizetype rowWidth(qsizetype row) const;
    // The cells of a row up to its last text.
    QStringList row(qsizetype row) const;
    // The first row, as wide as the widest row: the names of the columns.
    QStringList columnNames() const;
    // The rows after the first.
    qsizetype dataRowCount() const { return rowCount() > 1 ? rowCount() - 1 : 0; }
    const QList<SheetCell> &cells() const { return m_cells; }
    // Every row up to its last text; for tables known to be small.
    QList<QStringList> toRows() const;

    friend bool operator==(const SheetTable &, const SheetTable &) = default;

private:
    QList<SheetCell> m_cells; // by row, then column
    qsizetype m_columns = 0;
};

// The worksheets of a workbook in their tab order (chart sheets and macro
// modules are not tables and are left out).
struct Workbook
{
    QList<SheetTable> sheets;

    QStringList sheetNames() const;
    // The sheet of that name, compared without regard to case; null when missing.
    const SheetTable *sheet(const QString &name) const;
};

class WorkbookSource;

// A workbook whose index (the sheet names, shared strings and formats) is
// read; each sheet is read only when asked for, within the limits above.
class WorkbookFile
{
public:
    static std::optional<WorkbookFile> open(const QString &path, QString *error = nullptr);
    static std::optional<WorkbookFile> fromData(const QByteArray &data, QString *error = nullptr);

    QStringList sheetNames() const;
    // The sheet of that name, compared without regard to case; -1 when missing.
    qsizetype indexOf(const QString &name) const;
    // "stop", when given, may be set from another thread to cut the reading
    // short: no table comes back then.
    std::optional<SheetTable> readSheet(qsizetype index, QString *error = nullptr,
                                        const StopFlag *stop = nullptr) const;
    // Every sheet, all of them within one set of limits.
    std::optional<Workbook> readAll(QString *error = nullptr) const;

private:
    explicit WorkbookFile(std::shared_ptr<const WorkbookSource> source) : m_source(std::move(source)) {}
    std::shared_ptr<const WorkbookSource> m_source;
};

enum class SpreadsheetFormat { Xls, Xlsx };

// Whether the bytes are a workbook of Excel 2.1–4.0 (a bare BIFF2–4 stream),
// which only a newer Excel can convert.
bool isEarlyExcelWorkbook(const QByteArray &data);

// The format of a workbook by its first bytes: the OLE2 signature of Excel
// 97-2003 files or the zip signature of Office Open XML.
std::optional<SpreadsheetFormat> detectSpreadsheetFormat(const QByteArray &head);

// Reads every worksheet of an .xls or .xlsx file, whatever its name ends with
// (WorkbookFile reads one sheet of it).
// Numbers come back in plain digits (whole numbers with every digit the file
// holds, never in exponent form), dates as "yyyy-MM-dd" and times as "hh:mm:ss",
// booleans as TRUE/FALSE, formulas as their last computed value.
std::optional<Workbook> readWorkbook(const QString &path, QString *error = nullptr);
std::optional<Workbook> readWorkbookData(const QByteArray &data, QString *error = nullptr);

// A rectangle of cells counted from 0, both corners included.
struct CellRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

// A worksheet to write. Cells are QVariants: numbers (int, double …) become
// numbers so that sums work in the spreadsheet, everything else is written as
// its text, and a null or empty value leaves the cell empty.
struct SheetOutput
{
    QString name = QStringLiteral("Sheet1");
    QList<QVariantList> rows;
    // The rows at the top that are captions, written bold.
    int headerRows = 1;
    // Widths in characters per column from the first; a missing or
    // non-positive entry keeps the default width.
    QList<double> columnWidths;
    QList<CellRange> merges;
    // Every written cell with thin borders, "宋体" bold, wrapped and centred
    // vertically; the caption rows also centred horizontally.
    bool styled = false;
    // The document title in the file's properties.
    QString title;
    // Rows after "rows" made one at a time as they are written, so that a long
    // list is never held whole: how many, and the values of the n-th of them.
    qsizetype madeRows = 0;
    std::function<QVariantList(qsizetype)> makeRow;

    qsizetype rowCount() const { return rows.size() + madeRows; }
    QVariantList row(qsizetype r) const { return r < rows.size() ? rows.at(r) : makeRow(r - rows.size()); }
};

// Whether a cell value is written as a number (any integer or floating type).
bool isNumberValue(const QVariant &value);

// A sheet name spreadsheets accept: at most 31 characters, none of []:*?/\,
// not starting or ending with an apostrophe, not empty.
QString validSheetName(const QString &name);

// Writes a one-sheet workbook, .xls or .xlsx by the name's extension (anything
// else is refused). The file is replaced as a whole.
bool writeWorkbook(const QString &path, const SheetOutput &sheet, QString *error = nullptr);

} // namespace quor
