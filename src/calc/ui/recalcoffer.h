#pragma once

#include <QString>
#include <QStringList>

namespace quor {

struct Session;
struct CumulativeRecord;

// The months a change of the given months' figures reaches: those months and,
// for each, the later months of its year that compute "[&累计个税]", in key
// order without repeats.
QStringList withLaterCumulativeMonths(Session &session, const QStringList &months);

// "202601、202602" (a long list shortened, with its count).
QString monthListText(const QStringList &months);

// Asks "question"; yes recomputes the months (of the employee only, with one)
// and says how many records, no marks them as needing recomputation. Returns
// whether anything was recomputed.
bool askAndRecalc(Session &session, const QStringList &months, const QString &question,
                  const CumulativeRecord *employee = nullptr);

// After a change that alters stored figures ("change" says which): names the
// open ones among the months and offers to recompute them as "quor-cli recalc"
// does. Closed months are neither asked about nor marked. Returns whether
// anything was recomputed.
bool offerRecalc(Session &session, const QString &change, const QStringList &months);

} // namespace quor
