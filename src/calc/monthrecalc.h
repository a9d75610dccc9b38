#pragma once

#include "wagecalc.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quor {

struct Session;
struct CumulativeRecord;
struct DisplayedItems;
struct WageRecord;
class TDM;

struct MonthTotals
{
    QString month;
    int records = 0;
    double yfTotal = 0; // sums of YFTotal, KKTotal and GZTotal
    double kkTotal = 0;
    double gzTotal = 0;
};

// A problem of one record's calculation: where it happened and what it was.
struct RecalcProblem
{
    QString month;
    int row = 0; // the record's place among those computed in its month, from 1
    QString empName;
    CalcProblem problem;
};

// What a recomputation did.
struct RecalcOutcome
{
    QList<MonthTotals> months;     // the months stored; empty when nothing was
    QList<RecalcProblem> problems; // errors kept anything from being stored; warnings and notes did not
    QString error;                 // why nothing was stored; empty when stored
    bool stored() const { return error.isEmpty(); }
    bool hasErrors() const;
};

// How far a recomputation has come: records done, records in all.
using RecalcProgress = std::function<void(int, int)>;

// Recomputes every record of the months, in the order given, as the record
// editor does (formula items, income tax, the three totals) and stores them,
// all in one transaction: a later month's cumulative income tax sees the months
// recomputed before it. With an employee, only that employee's records (by
// code, by name without one). Every record is computed, so that all problems
// are listed at once; an error in any of them, a month that does not exist or
// is closed, or a database failure stores nothing. A month recomputed whole
// loses its mark of needing recomputation.
RecalcOutcome recomputeMonths(Session &session, const QStringList &months, const CumulativeRecord *employee = nullptr,
                              const RecalcProgress &progress = {});

// The same, for a front end that needs only the figures: the problems of a
// failure are part of *error, warnings and notes of a success are dropped.
std::optional<QList<MonthTotals>> recalcMonths(Session &session, const QStringList &months, QString *error,
                                               const CumulativeRecord *employee = nullptr);
std::optional<MonthTotals> recalcMonth(Session &session, const QString &month, QString *error);

// What a pass over stored records computes: everything, or only the three
// totals of the displayed items as they stand.
enum class RecordPass { Formulas, TotalsOnly };

// Appends a problem of a record to those found so far, but what concerns the
// month rather than the record once a month, and a note once in all.
void addRecalcProblem(QList<RecalcProblem> &problems, RecalcProblem problem);

// Computes one record of a month in its displayed items as the editor does
// (with TotalsOnly only the three totals of the items as they stand) and puts
// the figures into it. Its problems are appended with "row". False when a
// value that is not a number kept the figures from being taken: the record
// is then not to be stored as computed.
bool computeRecord(WageCalculation &calc, const QString &month, const DisplayedItems &items, RecordPass pass,
                   WageRecord &record, int row, QList<RecalcProblem> &problems);

// Computes stored records of one month in its displayed items, in the order
// given, and stores each: the caller holds the transaction and has found the
// month open in it. Each record's problems are appended with its row
// (rows.at(i), or i + 1 without rows). False, with the cause in "failure", when
// the database failed or a record has gone, or when "recordDone" (told of every
// record done) answers false to stop; the totals and the problems then tell
// only of the records before it.
bool computeStoredRecords(TDM &dm, WageCalculation &calc, const QString &month, const DisplayedItems &items,
                          RecordPass pass, const QList<int> &ids, const QList<int> &rows, MonthTotals &totals,
                          QList<RecalcProblem> &problems, const std::function<bool()> &recordDone = {},
                          QString *failure = nullptr);

// A calculation over the database: its tax brackets as they are now, its
// cumulative sources, and the program's threshold and decimals.
std::unique_ptr<WageCalculation> storedCalculation(const TDM &dm, const WageCalculation::Settings &settings);

// The problems as the lines of one message, at most "limit" of them and a
// count of the rest.
QString recalcProblemsText(const QList<RecalcProblem> &problems, int limit = 30);

// The month and the open months of its year after it that exist (a month key
// that is not yyyyMM: the month alone). Closed months are left as they are: the
// tax they withheld counts for the later months as it stands. No value, with
// the cause in "failure", when a month's state cannot be read.
std::optional<QStringList> monthsThroughYear(Session &session, const QString &month, QString *failure = nullptr);

} // namespace quor
