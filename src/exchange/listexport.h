#pragma once

#include "spreadsheet.h"

#include "data/wagelistview.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>


namespace quor {

// One column of a list as the window shows it.
struct ExportColumn
{
    // The caption, with a group before "|" for item columns: "应发工资|合计".
    QString caption;
    QString field;
    bool visible = true;
    // Stored codes and the texts shown for them; empty for plain values.
    QList<QPair<QString, QString>> codes;
};

// A list reduced to what an export needs: its columns and every record's
// values, one per column in column order.
struct ExportList
{
    QList<ExportColumn> columns;
    QList<QVariantList> rows;
    // Records after "rows" made one at a time when they are written (a record
    // list of any length is not copied whole): how many, and the n-th.
    qsizetype madeRows = 0;
    std::function<QVariantList(qsizetype)> makeRow;

    qsizetype rowCount() const { return rows.size() + madeRows; }
    QVariantList row(qsizetype r) const { return r < rows.size() ? rows.at(r) : makeRow(r - rows.size()); }
};

// What a cell of the export holds for a field value: numbers as numbers (so
// that sums work) in their own value, not in the list's display format; for a
// coded column the text shown for the code, or nothing when no code matches;
// dates and times as text; everything else as its text.
QVariant exportCellValue(const ExportColumn &column, const QVariant &value);

// The plain export: the visible columns' captions whole in the first row,
// then one row per record, made as it is written.
SheetOutput plainExportSheet(const ExportList &list, const QString &title);

// The styled export: captions over two rows (the group above the column's own
// caption, a caption without group merged over both rows), the earnings group
// merged from its first item to "应发工资|合计" and the deductions group to
// "应扣/代扣工资|合计"; every cell bordered, bold "宋体", wrapped.
SheetOutput styledExportSheet(const ExportList &list, const QString &title);

// The record list as an export sees it: every column with its caption and
// visibility, the row number for "SortIdx", empty cells for NULL amounts.
// 证件类型 and 证件号码 are shown whether or not the list shows them, as text.
ExportList wageExportList(const WageListView &view);

enum class ListExportKind {
    Quick,  // whole captions, proposed as .xls
    Plain,  // whole captions, the sheet named by the title
    Styled, // two caption rows with merges, borders and bold
};

// Writes a list export to "file", .xls or .xlsx by its extension; false (and
// the reason in "error") when it could not be written.
bool writeListExport(const ExportList &list, ListExportKind kind, const QString &title, const QString &file,
                     QString *error = nullptr);

} // namespace quor
