#pragma once

#include "printjob.h"

#include <optional>

namespace quor {

// The wage sheet template for the attendance mode (PrintDays as text, empty
// counting as "0") and the numbers of enabled earning and deduction items.
QString sheetTemplateFor(const QString &printDays, int earnings, int deductions);

// Compact sheets lay the item columns out on the grid themselves; wide sheets
// keep the template's columns.
inline bool sheetIsCompact(int earnings, int deductions)
{
    return deductions <= 5 && earnings <= 10;
}

// Wage sheets (工资单): one bill per wage record, the template chosen by the
// month's enabled items and adjusted to them and to the print parameters.
class WageSheetPrint : public PrintJob
{
public:
    using PrintJob::PrintJob;

    // Opens and adjusts the template and binds the records (all, or those marked
    // for printing). False with errorString() when the template cannot be read.
    bool prepare(const PrintMonth &month, PrintRows rows = PrintRows::All) override;

    // Prints with this template (relative to the program folder) in place of
    // the one the item counts choose: the larger one a shortfall offers.
    void setTemplate(const QString &relative) { m_template = relative; }

    // Prepares the same month again on paper turned the other way.
    bool reorient(RavOrientation orientation) override;
    bool turnsPaper() const override { return true; }

    // The page's region is shorter than one bill: every bill would be cut.
    bool billTallerThanPage() const;

    int earnings() const { return m_earnings; }
    int deductions() const { return m_deductions; }
    bool isCompact() const { return sheetIsCompact(m_earnings, m_deductions); }

private:
    void findShortfall(const QList<ItemDefinition> &earnings, const QList<ItemDefinition> &deductions);

    int m_earnings = 0;
    int m_deductions = 0;
    QString m_template;
    std::optional<PrintMonth> m_month;
    PrintRows m_rows = PrintRows::All;
};

} // namespace quor
