#pragma once

#include "data/wagerecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace quor {

class AttendanceMode;
class ItemSet;
class TDM;

// The three pages of the statistics window, in tab order.
enum class StatsPage { Records, Departments, Employees };
inline constexpr StatsPage kStatsPages[] = {StatsPage::Records, StatsPage::Departments, StatsPage::Employees};

// The page captions: "综合统计", "按部门统计", "按部门/职员统计".
QString statsPageCaption(StatsPage page);

// What a column's footer cell shows.
enum class StatsFooter { None, Total, Count, Sum };

// One column of a statistics list.
struct StatsColumn
{
    enum Kind { RowNumber, Text, Number };

    QString field;   // the column of the query's result ("GZMonth", "AGZ1"); "SortIdx" for the row number
    QString title;   // "应发工资|基本工资" for item columns
    Kind kind = Text;
    bool visible = true;
    StatsFooter footer = StatsFooter::None;
};

// One row of a list: the text columns' values and the number columns' values,
// each in column order; a NULL number is NaN.
struct StatsRow
{
    QStringList texts;
    QList<double> numbers;
};

// The condition of the ticked months in list order, "( GZMonth=? Or GZMonth=?)",
// each month bound to a value appended to "params". Empty for no month.
QString monthCondition(const QStringList &months, QVariantList &params);

// The select list of the employee page: per department, code and name the
// ID document, the summed days and hours, the highest daily rate and the
// summed items and totals; of "columns" (the page's) only those that show,
// every one when empty.
QString employeeSumSelect(const QList<StatsColumn> &columns = {});

// The query of a page over the months, with the page's filter (page 2 takes
// none), values bound to "params". Pages 1 and 3 read the fields of the shown
// columns among "columns".
QString statsSql(StatsPage page, const QStringList &months, const RecordFilters &filters, QVariantList &params,
                 const QList<StatsColumn> &columns = {});

// The columns of a page with the captions and visibility of the leading
// month's items (the base set's when it has none) and, on page 1, the
// attendance columns by the attendance mode. Without an item set the item
// columns keep neutral captions and show.
QList<StatsColumn> statsColumns(StatsPage page, const ItemSet *items, const AttendanceMode &mode);

// Runs a page's query and reads its rows for "columns", in the page's order
// with Chinese texts in pinyin order. No value when the query failed.
std::optional<QList<StatsRow>> loadStatsRows(const TDM &dm, StatsPage page, const QStringList &months,
                                             const RecordFilters &filters, const QList<StatsColumn> &columns);

} // namespace quor
