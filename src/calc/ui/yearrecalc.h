#pragma once

#include <QString>

namespace quor {

struct Session;
struct CumulativeRecord;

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
