/*
 * Lists the months of a year that exist in the database and are open or closed. It probes each
 * yyyyMM key from a start month through December. The three public lists share
 * existingMonthsOfYear and differ only in their start month and the closed flag they ask for.
 */
#include "taxmonths.h"

#include "cumulativetax.h"
#include "detailrecord.h"

#include "data/datamodule.h"
#include "data/monthclose.h"
#include "data/monthops.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

std::optional<QStringList> existingMonthsOfYear(const TDM &dm, int year, int fromMonth, bool closed,
                                                QString *failure)
{
    QStringList months;
    // A fromMonth below 1 starts at January. One above 12 gives an empty list, as
    // laterMonthsOfYear does for December.
    for (int m = std::max(1, fromMonth); m <= 12; ++m) {
        const QString key = yearMonthKey(year, m);
        const Lookup stored = storedMonthKey(dm, key);
        // The closed state is read only for stored months. A failure reading either the key or the
        // state stops the whole list.
        const MonthClosed state = stored.found() ? isMonthClosed(dm, key) : MonthClosed{};
        const QString cause = stored.failed() ? stored.failureText() : state.failure;
        if (!cause.isEmpty()) {
            if (failure)
                *failure = cause;
            return std::nullopt;
        }
        if (stored.found() && state.closed == closed)
            months.append(key);
    }
    return months;
}

} // namespace

std::optional<QStringList> monthsOfYear(const TDM &dm, int year, int fromMonth, QString *failure)
{
    return existingMonthsOfYear(dm, year, fromMonth, false, failure);
}

std::optional<QStringList> closedMonthsOfYear(const TDM &dm, int year, QString *failure)
{
    return existingMonthsOfYear(dm, year, 1, true, failure);
}

std::optional<QStringList> laterMonthsOfYear(const TDM &dm, const QString &month, QString *failure)
{
    const std::optional<YearMonth> ym = parseYearMonth(month);
    // A month key that does not parse gives an empty list rather than a failure.
    return ym ? monthsOfYear(dm, ym->year, ym->month + 1, failure) : QStringList();
}

bool monthUsesCumulativeTax(const TDM &dm, const QString &month)
{
    const std::optional<DisplayedItems> items = loadDisplayedItems(dm, month);
    // Items that cannot be loaded count as not using the cumulative tax.
    return items && usesCumulativeTax(items->deductions);
}

} // namespace quor
