#pragma once

#include <QString>

#include <optional>

namespace quor {

struct Session;

struct MonthTotals
{
    int records = 0;
    double yfTotal = 0; // sums of YFTotal, KKTotal and GZTotal
    double kkTotal = 0;
    double gzTotal = 0;
};

// Recomputes every record of a month as the record editor does (formula items,
// income tax, the three totals) and stores them, all in one transaction. A
// record whose calculation fails (the calculation has shown why), a month that
// does not exist or a database failure stores nothing: no result, and *error
// says what happened.
std::optional<MonthTotals> recalcMonth(Session &session, const QString &month, QString *error);

} // namespace quor
