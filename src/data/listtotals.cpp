/*
 * Recomputes the earning, deduction and net totals of wage records from their month's item set.
 * The enabled items, capped on each side at maxItems, become one bitset of columns per side. Each
 * record's amounts in those columns are then summed. One prepared UPDATE writes every record's
 * three totals in a single transaction, which first refuses a closed month. The records in memory
 * take the new totals only after that transaction succeeds.
 */
#include "listtotals.h"

#include "datamodule.h"
#include "monthclose.h"
#include "wagerecord.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

TotalledColumns totalledColumns(const ItemSet &items)
{
    TotalledColumns columns;
    for (ItemSide side : kItemSides) {
        const QList<ItemDefinition> rows = items.enabledRows(side);
        // Enabled rows beyond maxItems(side) are ignored, as a record does not show them.
        for (const ItemDefinition &row : rows.first(std::min<qsizetype>(rows.size(), maxItems(side)))) {
            const std::optional<ItemColumnRef> column = parseItemColumn(row.gzField1);
            // A field that does not parse as an item column, or that names a column of the other
            // side, adds nothing.
            if (!column || column->side != side)
                continue;
            if (side == ItemSide::Earning)
                columns.earnings.set(column->number - 1);
            else
                columns.deductions.set(column->number - 1);
        }
    }
    return columns;
}

RecordTotals recordTotals(const WageRecord &record, const TotalledColumns &columns)
{
    RecordTotals totals;
    for (int n = 0; n < kMaxEarningItems; ++n) {
        // For example, with bits 0 and 2 set and amounts 100, 50 and 20, yf is 100 + 20 = 120.
        if (columns.earnings.test(n))
            totals.yf += record.gz.at(n);
    }
    for (int n = 0; n < kMaxDeductionItems; ++n) {
        if (columns.deductions.test(n))
            totals.kk += record.kk.at(n);
    }
    return totals;
}

bool recalcListTotals(TDM &dm, const ItemSet &items, QList<WageRecord> &records)
{
    // No records counts as success when the database is open. A closed database gives false either
    // way.
    if (!dm.isOpen() || records.isEmpty())
        return dm.isOpen();
    const TotalledColumns columns = totalledColumns(items);
    QList<RecordTotals> totals;
    totals.reserve(records.size());
    for (const WageRecord &record : std::as_const(records))
        totals.append(recordTotals(record, columns));

    // One statement prepared once, run for every record.
    const WriteResult written = dm.inTransaction([&] {
        // A closed month keeps the totals it was paid with, also when another
        // user closed it a moment ago.
        if (isMonthClosed(dm, items.month()))
            return false;
        QSqlQuery update(dm.ADOLocal());
        // A failed prepare leaves ok false, so the loop never runs and the transaction rolls back.
        bool ok = update.prepare(u"Update TGZ Set YFTotal=?, KKTotal=?, GZTotal=?, "_s + nextRowVersion()
                                 + u" where ID=?"_s);
        // The values are bound in the order of the four '?' placeholders: the three totals, then
        // the ID.
        for (qsizetype row = 0; ok && row < records.size(); ++row) {
            update.addBindValue(totals.at(row).yf);
            update.addBindValue(totals.at(row).kk);
            update.addBindValue(totals.at(row).gz());
            update.addBindValue(records.at(row).id);
            // The first failed exec ends the loop, and returning false rolls back every update
            // made before it.
            ok = update.exec();
        }
        return ok;
    });
    if (!written)
        return false;
    // The records are changed only after a successful transaction, so a failure leaves them as
    // they were.
    for (qsizetype row = 0; row < records.size(); ++row) {
        records[row].setValue(WageRecord::YFTotal, totals.at(row).yf);
        records[row].setValue(WageRecord::KKTotal, totals.at(row).kk);
        records[row].setValue(WageRecord::GZTotal, totals.at(row).gz());
    }
    return true;
}

} // namespace quor
