#pragma once

#include "printjob.h"

namespace quor {

// Wage slips (工资条) from "RPT\GZTiao.RAV": the visible item columns of the
// record list fill the template's 15 slots, earnings first, then deductions.
class WageSlipPrint : public PrintJob
{
public:
    using PrintJob::PrintJob;

    static constexpr int kSlots = 15;

    // False with errorString() when the template cannot be read or has no page.
    bool prepare(const PrintMonth &month, PrintRows rows = PrintRows::All) override;

    // Slots filled, earnings and deductions together (may exceed kSlots; the
    // items beyond the template's slots are not printed).
    int filledSlots() const { return m_filled; }

private:
    int m_filled = 0;
};

} // namespace quor
