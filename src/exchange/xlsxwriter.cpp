/*
 * Writes one or more SheetOutput tables to an .xlsx file through libxlsxwriter. writeXlsx refuses
 * sheets over the row limit, opens a SafeFile for a temporary path, creates the workbook there and
 * calls fill for each sheet in order. It then closes the workbook and commits the file under its
 * final name. fill adds the worksheet, its formats from makeFormats, column widths, print setup
 * and merges, and then writes every cell outside a merge through writeCell. A failing sheet stops
 * the filling of later ones, but the workbook is still closed.
 */
#include "xlsxwriter.h"

#include "spreadsheet.h"

#include "common/safefile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Excel's row and column counts per sheet and its text length per cell; data past them is clipped
// or refused.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;
constexpr int maxCellText = 32767;

// In the styled case the merged formats are the same pointers as caption and body; in the plain
// case body stays null, so body cells take the default format.
struct Formats
{
    lxw_format *caption = nullptr;
    lxw_format *body = nullptr;
    lxw_format *mergedCaption = nullptr;
    lxw_format *mergedBody = nullptr;
};

// Each call adds new formats to the workbook, so each sheet gets its own set.
Formats makeFormats(lxw_workbook *wb, bool styled)
{
    Formats f;
    if (styled) {
        const auto styledFormat = [&](bool centred) {
            lxw_format *fmt = workbook_add_format(wb);
            format_set_font_name(fmt, "宋体");
            format_set_bold(fmt);
            format_set_text_wrap(fmt);
            format_set_align(fmt, LXW_ALIGN_VERTICAL_CENTER);
            if (centred)
                format_set_align(fmt, LXW_ALIGN_CENTER);
            format_set_border(fmt, LXW_BORDER_THIN);
            return fmt;
        };
        f.caption = styledFormat(true);
        f.mergedCaption = f.caption;
        f.body = styledFormat(false);
        f.mergedBody = f.body;
    } else {
        f.caption = workbook_add_format(wb);
        format_set_bold(f.caption);
        f.mergedCaption = workbook_add_format(wb);
        format_set_bold(f.mergedCaption);
        format_set_align(f.mergedCaption, LXW_ALIGN_CENTER);
        format_set_align(f.mergedCaption, LXW_ALIGN_VERTICAL_CENTER);
        f.mergedBody = workbook_add_format(wb);
        format_set_align(f.mergedBody, LXW_ALIGN_CENTER);
        format_set_align(f.mergedBody, LXW_ALIGN_VERTICAL_CENTER);
    }
    return f;
}

lxw_error writeCell(lxw_worksheet *ws, int r, int c, const QVariant &v, lxw_format *fmt, bool styled)
{
    // Infinite and NaN numbers fall through and are written as their text.
    if (isNumberValue(v) && std::isfinite(v.toDouble()))
        return worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.toDouble(), fmt);
    // Text is cut to the cell limit; a null value gives empty text.
    const QString text = v.isNull() ? QString() : v.toString().left(maxCellText);
    if (!text.isEmpty())
        return worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), text.toUtf8().constData(), fmt);
    // Empty cells only carry the border of the styled sheet.
    if (styled)
        return worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), fmt);
    return LXW_NO_ERROR;
}

bool fill(lxw_workbook *wb, const SheetOutput &sheet, QString *error)
{
    const QByteArray name = validSheetName(sheet.name).toUtf8();
    // libxlsxwriter returns null for a name it refuses, such as one already in use.
    lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
    if (!ws) {
        if (error)
            *error = u"工作表名称“%1”不能使用"_s.arg(sheet.name);
        return false;
    }
    const Formats f = makeFormats(wb, sheet.styled);
    for (int c = 0; c < std::min<qsizetype>(sheet.columnWidths.size(), maxColumns); ++c) {
        // Non-positive widths keep the default; larger ones are capped at 255.
        if (sheet.columnWidths.at(c) > 0)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(255.0, sheet.columnWidths.at(c)), nullptr);
    }
    // Printed as the table it is: A4, landscape when wide, one page wide, the
    // caption rows on every page and kept in view while scrolling.
    qsizetype columns = 0;
    for (const QVariantList &row : sheet.rows)
        columns = std::max(columns, row.size());
    if (sheet.madeRows > 0) // made rows are as wide as each other
        columns = std::max(columns, sheet.row(sheet.rows.size()).size());
    worksheet_set_paper(ws, 9);
    // Example: a 9-column table prints landscape, an 8-column one portrait.
    if (columns > 8)
        worksheet_set_landscape(ws);
    // A height of 0 leaves the number of pages down the sheet free.
    worksheet_fit_to_pages(ws, 1, 0);
    // Only when rows follow the caption: a sheet that is all caption gets neither repeat rows nor
    // a freeze.
    if (sheet.headerRows > 0 && sheet.rowCount() > sheet.headerRows) {
        worksheet_repeat_rows(ws, 0, lxw_row_t(sheet.headerRows - 1));
        worksheet_freeze_panes(ws, lxw_row_t(sheet.headerRows), 0);
    }
    const auto cellAt = [&](int r, int c) {
        // Only stored rows are looked up; a merge starting in a made row writes an empty value.
        return r < sheet.rows.size() && c < sheet.rows.at(r).size() ? sheet.rows.at(r).at(c) : QVariant();
    };
    for (const CellRange &m : sheet.merges) {
        // Ranges outside the sheet, reversed, or of a single cell are skipped.
        if (m.firstRow < 0 || m.firstColumn < 0 || m.lastRow >= maxRows || m.lastColumn >= maxColumns
            || m.firstRow > m.lastRow || m.firstColumn > m.lastColumn
            || (m.firstRow == m.lastRow && m.firstColumn == m.lastColumn))
            continue;
        // Example: with headerRows 2, a merge from row 1 to 3 starts in the caption and takes
        // mergedCaption.
        lxw_format *fmt = m.firstRow < sheet.headerRows ? f.mergedCaption : f.mergedBody;
        // The merge writes an empty first cell; its value follows with the same format.
        if (worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstColumn), lxw_row_t(m.lastRow),
                                  lxw_col_t(m.lastColumn), "", fmt)
            != LXW_NO_ERROR)
            continue;
        // styled is false here, so an empty value writes nothing over the blank that the merge
        // wrote.
        writeCell(ws, m.firstRow, m.firstColumn, cellAt(m.firstRow, m.firstColumn), fmt, false);
    }
    // Scans every merge for each cell; the caller skips it for sheets without merges.
    const auto merged = [&](int r, int c) {
        for (const CellRange &m : sheet.merges) {
            if (r >= m.firstRow && r <= m.lastRow && c >= m.firstColumn && c <= m.lastColumn)
                return true;
        }
        return false;
    };
    for (qsizetype r = 0; r < sheet.rowCount(); ++r) {
        lxw_format *fmt = r < sheet.headerRows ? f.caption : f.body;
        const QVariantList row = sheet.row(r);
        for (int c = 0; c < std::min<qsizetype>(row.size(), maxColumns); ++c) {
            // Every cell of a merge, its first included, was handled above.
            if (!sheet.merges.isEmpty() && merged(r, c))
                continue;
            const lxw_error result = writeCell(ws, int(r), c, row.at(c), fmt, sheet.styled);
            // The first cell that fails stops this sheet and returns libxlsxwriter's message.
            if (result != LXW_NO_ERROR) {
                if (error)
                    *error = QString::fromUtf8(lxw_strerror(result));
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool writeXlsx(const QString &path, const SheetOutput &sheet, QString *error)
{
    return writeXlsx(path, QList<SheetOutput>{sheet}, error);
}

bool writeXlsx(const QString &path, const QList<SheetOutput> &sheets, QString *error)
{
    // Checked before anything is opened, so an oversized sheet creates no file.
    for (const SheetOutput &sheet : sheets) {
        if (sheet.rowCount() > maxRows) {
            if (error)
                *error = u"工作表最多 1048576 行"_s;
            return false;
        }
    }
    // libxlsxwriter writes by name: into a private temporary file that is
    // checked before it takes the workbook's name.
    SafeFile file(path, FileAccess::OwnerOnly);
    const QString temporary = file.open() ? file.temporaryPath() : QString();
    if (temporary.isEmpty()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A sheet without merges is written row by row in constant memory: a list
    // of any length costs a row's worth, not the whole workbook held until closing.
    lxw_workbook_options options{};
    const bool anyMerges = std::any_of(sheets.cbegin(), sheets.cend(),
                                       [](const SheetOutput &sheet) { return !sheet.merges.isEmpty(); });
    // Any sheet with merges turns constant memory off for the whole workbook.
    options.constant_memory = anyMerges ? LXW_FALSE : LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(temporary).constData(), &options);
    if (!wb) {
        if (error)
            *error = u"无法建立工作簿"_s;
        return false;
    }
    // Only the first sheet's title becomes the document title; without one no properties are set.
    const QString titleText = sheets.isEmpty() ? QString() : sheets.constFirst().title;
    const QByteArray title = titleText.toUtf8();
    lxw_doc_properties properties{};
    if (!titleText.isEmpty()) {
        // const_cast because the struct's fields are non-const char pointers.
        properties.title = const_cast<char *>(title.constData());
        workbook_set_properties(wb, &properties);
    }
    bool filled = true;
    for (const SheetOutput &sheet : sheets)
        filled = filled && fill(wb, sheet, error);
    // Cleared so that a value seen after closing comes from the close.
    errno = 0;
    const lxw_error closed = workbook_close(wb); // frees the workbook in every case
    const int systemError = errno;               // what made a file operation fail
    // The workbook is already closed here; a failed fill only skips the commit.
    if (!filled)
        return false;
    if (closed != LXW_NO_ERROR) {
        // For a zip file operation the system's error text says more than libxlsxwriter's own
        // message.
        const QString reason = closed == LXW_ERROR_ZIP_FILE_OPERATION && systemError != 0
                                   ? systemErrorText(systemError)
                                   : QString::fromUtf8(lxw_strerror(closed));
        if (error)
            *error = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    // Only a successful commit gives the written file the target path.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace quor
