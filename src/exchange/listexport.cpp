/*
 * Turns an export list (columns with captions, visibility and code tables, plus rows made by
 * index) into a sheet for writing a workbook. The sheet is either plain, with one caption row, or
 * styled, with group captions over item captions and merged cells. wageExportList builds such a
 * list from a wage view: it works out once where each column reads its value and makes rows only
 * when they are asked for. writeListExport picks the layout and writes the workbook. valueRow
 * passes every data cell through exportCellValue, so both layouts show stored values the same way.
 */
#include "listexport.h"

#include "common/numtext.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The field's text as a code is compared with it: numbers in their shortest form.
QString fieldText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (isNumberValue(value))
        return numberText(value.toDouble());
    return value.toString();
}

// Indices keep the list's column order. Both layouts use the same list, so caption and value rows
// line up.
QList<int> visibleColumns(const ExportList &list)
{
    QList<int> columns;
    for (int c = 0; c < list.columns.size(); ++c) {
        if (list.columns.at(c).visible)
            columns.append(c);
    }
    return columns;
}

QVariantList valueRow(const ExportList &list, const QList<int> &columns, qsizetype r)
{
    // QList::value yields an empty QVariant past a short record's end, which exportCellValue turns
    // into an empty cell.
    const QVariantList record = list.row(r);
    QVariantList row;
    row.reserve(columns.size());
    for (int c : columns)
        row.append(exportCellValue(list.columns.at(c), record.value(c)));
    return row;
}

QList<QVariantList> valueRows(const ExportList &list, const QList<int> &columns)
{
    QList<QVariantList> rows;
    rows.reserve(list.rowCount());
    for (qsizetype r = 0; r < list.rowCount(); ++r)
        rows.append(valueRow(list, columns, r));
    return rows;
}

// A width that shows the caption and the values of most records: the first
// 200 rows tell.
QList<double> columnWidths(const SheetOutput &sheet, qsizetype first = 0)
{
    QList<double> widths;
    for (qsizetype r = first; r < std::min<qsizetype>(sheet.rowCount(), first + 200); ++r) {
        const QVariantList row = sheet.row(r);
        // Only columns newly reached start at width 8; existing widths are kept and grown.
        widths.resize(std::max(widths.size(), row.size()), 8);
        for (int c = 0; c < row.size(); ++c) {
            const QString text = isNumberValue(row.at(c)) ? numberText(row.at(c).toDouble()) : row.at(c).toString();
            double width = 2;
            // For example, "基本工资" measures 2+4×2=10, while "abcd" measures 2+4×1.1=6.4 and so
            // leaves the column at its floor of 8. No column goes past 50.
            for (QChar ch : text)
                width += ch.unicode() >= 0x2E80 ? 2 : 1.1; // Chinese characters are twice as wide
            widths[c] = std::min(50.0, std::max(widths.at(c), width));
        }
    }
    return widths;
}

} // namespace

QVariant exportCellValue(const ExportColumn &column, const QVariant &value)
{
    // With a code table, a value that no entry stores gives an empty cell, whatever the value is.
    if (!column.codes.isEmpty()) {
        const QString code = fieldText(value);
        for (const auto &[stored, shown] : column.codes) {
            if (stored == code)
                return shown;
        }
        return QVariant();
    }
    if (value.isNull())
        return QVariant();
    // Numbers go out as doubles so that the cell stays numeric; dates and times become text in a
    // fixed format.
    if (isNumberValue(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    return value.toString();
}

SheetOutput plainExportSheet(const ExportList &list, const QString &title)
{
    const QList<int> columns = visibleColumns(list);
    SheetOutput sheet;
    sheet.title = title;
    sheet.headerRows = 1;
    QVariantList captions;
    for (int c : columns)
        captions.append(list.columns.at(c).caption);
    sheet.rows.append(captions);
    sheet.madeRows = list.rowCount();
    // The lambda captures list and columns by copy, so the sheet can make its rows after this
    // function returns. Rows are made one at a time when written.
    sheet.makeRow = [list, columns](qsizetype r) { return valueRow(list, columns, r); };
    sheet.columnWidths = columnWidths(sheet);
    return sheet;
}

SheetOutput styledExportSheet(const ExportList &list, const QString &title)
{
    const QList<int> columns = visibleColumns(list);
    SheetOutput sheet;
    sheet.title = title;
    sheet.styled = true;
    sheet.headerRows = 2;
    QVariantList groups;
    QVariantList captions;
    int earningsStart = -1;
    int deductionsStart = -1;
    int earningsTotal = -1;
    int deductionsTotal = -1;
    // A "group|item" caption splits across the two caption rows. A caption without a bar is merged
    // down over both rows of its column.
    for (int k = 0; k < columns.size(); ++k) {
        const QString caption = list.columns.at(columns.at(k)).caption;
        const qsizetype bar = caption.indexOf(u'|');
        if (bar >= 0) {
            groups.append(caption.left(bar));
            captions.append(caption.mid(bar + 1));
            // An earnings or deductions merge starts at the first item column of the group and
            // ends at the column whose caption is exactly the group's "合计".
            if (earningsStart < 0 && caption.contains(u"应发工资"_s))
                earningsStart = k;
            if (deductionsStart < 0 && caption.contains(u"应扣/代扣工资"_s))
                deductionsStart = k;
        } else {
            groups.append(caption);
            captions.append(QVariant());
            sheet.merges.append(CellRange{0, k, 1, k});
        }
        if (caption == u"应发工资|合计"_s)
            earningsTotal = k;
        if (caption == u"应扣/代扣工资|合计"_s)
            deductionsTotal = k;
    }
    // A group merge that would run backwards or over a merged caption is
    // left out; its columns keep the group caption each.
    const auto mergeGroup = [&](int first, int last) {
        // For example, earnings items at columns 3..6 with the total at 6 give one merge over row
        // 0, columns 3–6, and groups[4..6] are cleared so that only the first cell shows text. A
        // missing total (-1) or a total before the start gives no merge.
        if (first < 0 || last <= first)
            return;
        for (const CellRange &m : std::as_const(sheet.merges)) {
            if (m.firstColumn <= last && m.lastColumn >= first)
                return;
        }
        sheet.merges.append(CellRange{0, first, 0, last});
        for (int k = first + 1; k <= last; ++k)
            groups[k] = QVariant();
    };
    mergeGroup(earningsStart, earningsTotal);
    mergeGroup(deductionsStart, deductionsTotal);
    sheet.rows.append(groups);
    sheet.rows.append(captions);
    // Unlike the plain layout, all value rows are made here at once.
    sheet.rows.append(valueRows(list, columns));
    SheetOutput widthRows;
    // The group row is left out of the widths because a group caption spans several columns; the
    // item captions are measured with the data.
    widthRows.rows = sheet.rows.mid(2);
    widthRows.rows.append(captions);
    sheet.columnWidths = columnWidths(widthRows);
    return sheet;
}

ExportList wageExportList(const WageListView &view)
{
    ExportList list;
    list.columns.reserve(view.columns.size());
    for (const WageListColumn &column : view.columns) {
        // The ID document goes out even where the list hides it: the sheet is
        // what the clerk hands on for the tax declaration.
        const bool idDocument = column.field.compare(u"IDType"_s, Qt::CaseInsensitive) == 0
                             || column.field.compare(u"IDNo"_s, Qt::CaseInsensitive) == 0;
        // Columns stay in the view's order, one per view column, so readers below line up with
        // them by index.
        list.columns.append({column.caption, column.field, column.visible || idDocument, {}});
    }
    // How each column reads its value, worked out once rather than per cell.
    enum Source { Id, RowNumber, Text, Amount, LogTime, Other };
    struct Reader
    {
        Source source = Other;
        int index = 0;
    };
    QList<Reader> readers;
    for (const WageListColumn &column : view.columns) {
        Reader reader;
        const QString &field = column.field;
        if (field.compare(u"ID"_s, Qt::CaseInsensitive) == 0) {
            reader.source = Id;
        } else if (field.compare(u"SortIdx"_s, Qt::CaseInsensitive) == 0) {
            reader.source = RowNumber;
        } else if (field.compare(u"LOGTime"_s, Qt::CaseInsensitive) == 0) {
            reader.source = LogTime;
        } else {
            // Resolution order: ID, SortIdx and LOGTime first, then text fields, then amount
            // fields, all compared case-insensitively, with the first match kept. A field none of
            // them names gives an empty cell.
            for (int t = 0; t < WageRecord::TextCount && reader.source == Other; ++t) {
                if (WageRecord::fieldName(WageRecord::Text(t)).compare(field, Qt::CaseInsensitive) == 0)
                    reader = {Text, t};
            }
            for (int a = 0; a < WageRecord::AmountCount && reader.source == Other; ++a) {
                if (WageRecord::fieldName(WageRecord::Amount(a)).compare(field, Qt::CaseInsensitive) == 0)
                    reader = {Amount, a};
            }
        }
        readers.append(reader);
    }
    // Each record's row is made when it is written.
    const QList<WageRecord> records = view.records;
    list.madeRows = records.size();
    // records and readers are captured by copy, so rows can still be made after the view is gone.
    list.makeRow = [records, readers](qsizetype r) {
        const WageRecord &record = records.at(r);
        QVariantList row;
        row.reserve(readers.size());
        for (const Reader &reader : readers) {
            switch (reader.source) {
            case Id:
                row.append(record.id);
                break;
            case RowNumber:
                // The row number is the 1-based position in the view's record order, not a stored
                // value.
                row.append(int(r + 1));
                break;
            case Text:
                row.append(record.text(WageRecord::Text(reader.index)));
                break;
            case Amount: {
                const auto amount = WageRecord::Amount(reader.index);
                // A null amount gives an empty cell rather than 0.
                row.append(record.isNull(amount) ? QVariant() : QVariant(record.value(amount)));
                break;
            }
            case LogTime:
                row.append(record.logTime.isValid() ? QVariant(record.logTime) : QVariant());
                break;
            case Other:
                row.append(QVariant());
                break;
            }
        }
        return row;
    };
    return list;
}

bool writeListExport(const ExportList &list, ListExportKind kind, const QString &title, const QString &file,
                     QString *error)
{
    SheetOutput sheet;
    switch (kind) {
    // Quick is the plain layout without a title row.
    case ListExportKind::Quick:
        sheet = plainExportSheet(list, QString());
        break;
    case ListExportKind::Plain:
        sheet = plainExportSheet(list, title);
        break;
    case ListExportKind::Styled:
        sheet = styledExportSheet(list, title);
        break;
    }
    // A title also names the worksheet, even for Quick, where it is not shown as a title.
    if (!title.isEmpty())
        sheet.name = validSheetName(title);
    return writeWorkbook(file, sheet, error);
}

} // namespace quor
