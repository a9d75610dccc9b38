#pragma once

#include "wageitems.h"
#include "wagerecord.h"

#include <QList>

#include <bitset>

namespace quor {

class TDM;

// The item columns whose amounts enter a record's totals: those of the enabled
// items of the set, as far as a record shows them (the first 30 earnings and
// 15 deductions in SortIdx order), each column once.
struct TotalledColumns
{
    std::bitset<kMaxEarningItems> earnings;
    std::bitset<kMaxDeductionItems> deductions;
};
TotalledColumns totalledColumns(const ItemSet &items);

// The stored amounts of those columns added up, earnings and deductions, in
// column order; NULL reads as 0.
struct RecordTotals
{
    double yf = 0;
    double kk = 0;
    double gz() const { return yf - kk; }
};
RecordTotals recordTotals(const WageRecord &record, const TotalledColumns &columns);

// Re-adds the enabled items of "items" (the item set of the records' month)
// into the three totals of "records" and stores them, all in one transaction;
// the records then carry their new totals. False, changing nothing, when the
// month is closed, its state cannot be read or the write failed.
bool recalcListTotals(TDM &dm, const ItemSet &items, QList<WageRecord> &records);

} // namespace quor
