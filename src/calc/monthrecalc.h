#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

struct Session;
struct CumulativeRecord;

struct MonthTotals
{
    QString month;
    int records = 0;
    double yfTotal = 0; // sums of YFTotal, KKTotal and GZTotal
    double kkTotal = 0;
    double gzTotal = 0;
};

// Recomputes every record of a month as the record editor does (formula items,
// income tax, the three totals) and stores them, all in one transaction. A
// record whose calculation fails (the calculation has shown why), a month that
// does not exist or is closed, or a database failure stores nothing: no result,
// and *error says what happened.
std::optional<MonthTotals> recalcMonth(Session &session, const QString &month, QString *error);

// The same for several months, in the order given, as one transaction: a later
// month's cumulative income tax sees the months recomputed before it. With an
// employee, only that employee's records (by code, by name without one).
// A month recomputed whole loses its mark of needing recomputation.
std::optional<QList<MonthTotals>> recalcMonths(Session &session, const QStringList &months, QString *error,
                                               const CumulativeRecord *employee = nullptr);

// The month and the open months of its year after it that exist (a month key
// that is not yyyyMM: the month alone). Closed months are left as they are: the
// tax they withheld counts for the later months as it stands.
QStringList monthsThroughYear(Session &session, const QString &month);

} // namespace quor
