#pragma once

#include "statslistmodel.h"

#include <optional>

#include <array>
#include <functional>

namespace quor {

class ProgramFolder;
class TDM;

// What the statistics window asks for: the ticked months in list order (the
// first is the leading month), the filters of pages 1 and 3, and the
// attendance mode (PrintDays).
struct StatsRequest
{
    QStringList months;
    RecordFilters recordFilters;   // page 1
    RecordFilters employeeFilters; // page 3
    int printDays = 0;
};

// The three lists in page order.
using StatsModels = std::array<StatsListModel *, 3>;

inline StatsListModel *pageModel(const StatsModels &models, StatsPage page)
{
    return models.at(std::size_t(page));
}

struct StatsRefresh
{
    // The leading month's item set could be read; when not, the lists kept
    // their captions.
    bool itemsRead = true;
    // Every page's query ran; a failure leaves that page and the later ones closed.
    bool queriesRan = true;
};

// Runs the query of one page only: without a month its list closes;
// otherwise its captions follow the leading month (pages 1 and 3) and its rows
// load. A failed query leaves the list closed.
StatsRefresh refreshStatsPage(const TDM &dm, const StatsRequest &request, StatsListModel &model, StatsPage page);

// Runs the queries of the three pages in order, up to the first that fails.
StatsRefresh refreshStatistics(const TDM &dm, const StatsRequest &request, const StatsModels &models);

// The month keys of the month list, newest created first. No value when the
// query failed.
std::optional<QStringList> statsMonths(const TDM &dm);

// The list of a page as text: the visible columns' captions, every row and the
// footer row, tab-separated, or as CSV (quoted where needed) when "csv".
QString statsListText(const StatsListModel &model, bool csv);

// "发送Excel": the styled export of a list, titled with the window caption,
// written to "file" and handed to "open" (the desktop program). False, with
// the cause in "error", when the file could not be written or opened.
bool sendStatsToExcel(const StatsListModel &model, const QString &title, const QString &file,
                      const std::function<bool(const QString &)> &open, QString *error = nullptr);

// The months of a statistics printout for its title: "2026年1月—2026年6月"
// from the earliest to the latest key of the form yyyyMM, one month alone as
// "2026年1月"; keys of another form are listed as they are, joined by "、".
QString statsMonthsCaption(const QStringList &months);

} // namespace quor
