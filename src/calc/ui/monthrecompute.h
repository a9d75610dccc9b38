#pragma once

#include "calc/monthrecalc.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace quor {

struct Session;

// Recomputations of more records than this show a progress bar.
inline constexpr int kRecomputeProgressRecords = 300;

// "202601至202612", or the one month.
QString monthRangeText(const QStringList &months);

// Recomputes the months (of the employee only, with one) through the shared
// recomputation, with a progress bar over "parent" for a long run, and shows
// in one message what it found: the reason and every error of a run that
// stored nothing, or "已重新计算<label>的 N 条工资记录。" and any warnings
// and notes. Returns whether it stored.
bool recomputeAndReport(Session &session, const QStringList &months, const CumulativeRecord *employee,
                        const QString &label, QWidget *parent);

// "重新计算本月工资": recomputes every record of the month; a month that
// computes "[&累计个税]" is offered to go on through the open months of its
// year. A closed month is refused. Returns whether anything was stored.
bool recomputeMonthCommand(Session &session, const QString &month, QWidget *parent);

} // namespace quor
