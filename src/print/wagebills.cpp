/*
 * Creates the print job for a bill kind: a wage sheet job for Sheets, a wage slip job for any
 * other kind.
 */
#include "wagebills.h"

#include "wagesheet.h"
#include "wageslip.h"

namespace quor {

std::unique_ptr<PrintJob> newBillJob(BillKind kind, const ProgramFolder &folder)
{
    if (kind == BillKind::Sheets)
        return std::make_unique<WageSheetPrint>(folder);
    return std::make_unique<WageSlipPrint>(folder);
}

} // namespace quor
