#pragma once

#include <QList>
#include <QString>

namespace quor {

struct Session;
struct CumulativeRecord;
struct CalcProblem;
class Messages;

// Shows in one message the problems of a calculation that were not shown
// before, and adds them to "shown": an editor says each once, not on every
// field it leaves.
void showNewCalcProblems(Messages &messages, const QList<CalcProblem> &problems, QList<CalcProblem> &shown);

// After a month's records changed (a saved record, an import, a recomputation):
// when later open months of the year compute "[&累计个税]", asks whether to
// recompute them, for the employee only or for everyone, and does so; no marks
// them as needing recomputation. Returns
// whether anything was recomputed. For an employee without records in those
// months nothing is asked.
bool offerYearRecalc(Session &session, const QString &month, const CumulativeRecord *employee = nullptr);

// After the special additional deductions of a year changed: asks whether to
// recompute the open months of that year that compute "[&累计个税]", and does
// so (no marks them); closed months keep what they withheld.
// Returns whether anything was recomputed.
bool offerYearRecalcForDeductions(Session &session, int year);

} // namespace quor
