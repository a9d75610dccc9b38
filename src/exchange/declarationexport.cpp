/*
 * Turns one month's withholding declaration into a two-sheet .xlsx workbook. monthDeclaration
 * computes the wage and bonus rows, declarationSheet lays out each set in the columns its layout
 * names, and writeXlsx writes both sheets. The counts and the employees without an ID are filled
 * in only after the file is written.
 */
#include "declarationexport.h"

#include "xlsxwriter.h"

#include "calc/taxdeclaration.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The sheet of a layout: the captions, then a row per employee; the ID and the
// texts as text, every amount a number (0 where nothing was declared).
SheetOutput declarationSheet(const DeclarationSheetLayout &layout, const QList<DeclarationRow> &rows)
{
    SheetOutput sheet;
    sheet.name = layout.sheetName;
    // The header row is the column captions themselves, in layout order.
    sheet.rows.append(QVariantList(layout.columns.cbegin(), layout.columns.cend()));
    for (const QString &column : layout.columns)
        sheet.columnWidths.append(std::max<double>(10, column.size() * 2 + 2));
    for (const DeclarationRow &row : rows) {
        QVariantList cells;
        for (const QString &column : layout.columns) {
            // Columns are matched by caption, so the layout's column order decides the cell order.
            // Any caption not named here is read as an amount, and a missing amount is written as
            // 0.
            if (column == u"工号"_s)
                cells.append(row.empCode);
            else if (column == u"姓名"_s)
                cells.append(row.empName);
            else if (column == u"证件类型"_s)
                cells.append(row.idType);
            else if (column == u"证件号码"_s)
                cells.append(row.idNo);
            else if (column == u"备注"_s)
                cells.append(QString());
            else
                cells.append(row.amounts.value(column, 0.0));
        }
        sheet.rows.append(cells);
    }
    return sheet;
}

} // namespace

DeclarationExport exportDeclaration(const TDM &dm, const QString &month, const QString &path)
{
    DeclarationExport result;
    const std::optional<Declaration> declaration = monthDeclaration(dm, month, &result.error);
    // On failure monthDeclaration has already set result.error, and written stays false.
    if (!declaration)
        return result;
    const QList<SheetOutput> sheets = {declarationSheet(wageDeclarationLayout(), declaration->wages),
                                       declarationSheet(bonusDeclarationLayout(), declaration->bonuses)};
    // A write failure returns with only the error set; the counts stay at zero.
    if (!writeXlsx(path, sheets, &result.error))
        return result;
    result.written = true;
    result.employees = int(declaration->wages.size());
    result.bonuses = int(declaration->bonuses.size());
    result.withoutId = declaration->withoutId;
    return result;
}

} // namespace quor
