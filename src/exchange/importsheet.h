#pragma once

#include "spreadsheet.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

// A list column that a worksheet column can be imported into.
struct ImportTarget
{
    QString caption; // as the list shows it, "应发工资|基本工资" for items
    QString field;   // the TGZ column
};

// A caption as clerks write it reduced to one spelling: no blanks, full-width
// letters and digits as half-width, no trailing colon, letter case folded.
QString normalizedCaption(const QString &text);

// Which target a worksheet caption names: the list's caption, the item's name
// alone ("基本工资" for "应发工资|基本工资"), or a common synonym of a fixed
// column ("工号" for 职员编码). -1 when none.
int matchingTarget(const QList<ImportTarget> &targets, const QString &caption);

// Where the captions of a worksheet are: the first of its first ten rows that
// names a target; the rows above it (titles, blank rows) are not data. When
// that row holds the group captions of the program's styled export
// ("应发工资" over "基本工资"), the row below it holds the items and the two
// are read together as "应发工资|基本工资". A sheet without such a row keeps
// its first row as captions.
struct SheetCaptions
{
    qsizetype headerRow = 0;    // the (first) caption row, counted from 0
    qsizetype firstDataRow = 1; // counted from 0
    QStringList names;          // one per column, as wide as the sheet

    qsizetype dataRowCount(const SheetTable &sheet) const
    {
        return std::max<qsizetype>(0, sheet.rowCount() - firstDataRow);
    }
};
SheetCaptions findCaptions(const SheetTable &sheet, const QList<ImportTarget> &targets);

// A number as people type it: thousands separators ("5,200"), full-width
// digits, a currency sign before or "元" after it, blanks around it, then the
// program's number-text rule. No value when it still is not a number.
std::optional<double> readTypedNumber(const QString &text);

// Whether a cell of a name, code or department column marks a totals row
// (合计, 总计, 小计).
bool isTotalsText(const QString &text);

// "A", "Z", "AA": a column as spreadsheets name it, counted from 0.
QString columnLetters(qsizetype column);

} // namespace quor
