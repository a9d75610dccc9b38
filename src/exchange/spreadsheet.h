#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quor {

// One worksheet read as a table of cell texts. Row i holds the cells of the
// sheet's row i + 1, so row numbers stay those the user sees; each row ends at
// its last cell with text and empty rows at the end of the sheet are not kept.
struct SheetTable
{
    QString name;
    QList<QStringList> rows;

    // The text of a cell counted from 0; empty outside the rows and cells held.
    QString cell(qsizetype row, qsizetype column) const;
    // The width of the widest row.
    qsizetype columnCount() const;
    // The first row, as wide as the widest row: the names of the columns.
    QStringList columnNames() const;
    // The rows after the first.
    qsizetype dataRowCount() const { return rows.size() > 1 ? rows.size() - 1 : 0; }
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

enum class SpreadsheetFormat { Xls, Xlsx };

// The format of a workbook by its first bytes: the OLE2 signature of Excel
// 97-2003 files or the zip signature of Office Open XML.
std::optional<SpreadsheetFormat> detectSpreadsheetFormat(const QByteArray &head);

// Reads every worksheet of an .xls or .xlsx file, whatever its name ends with.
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
