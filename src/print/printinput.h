#pragma once

#include "data/programstate.h"
#include "data/wageitems.h"
#include "data/wagelistview.h"

#include <QString>
#include <QVariantHash>

#include <optional>

namespace quor {

class TDM;

// Everything a print command reads: the record list as the window shows it
// (its month, records, columns, current and selected rows), the item set of the
// month, the parameter row and the parameters held in memory.
struct PrintMonth
{
    WageListView list;     // the records the report runs over, in the list's order and filter
    ItemSet items;         // the month's item rows and those of the base set
    QVariantHash para;     // the TPara row (RvDataSetConnection2)
    // TPara values read as text at the command; empty takes the default.
    QString billHeight;    // [BillHeight]; "296.78"
    QString paragraph;     // Paragraph; "0"
    QString printDaysText; // PrintDays; "0"
    ProgramState state;    // parameters held in memory

    QString entName() const;
};

// The print input over the record list: the item set of its month and the
// parameter row are read from the database. A list with records always has a
// current row, the first until the user moves to another. No value when the
// database cannot be read.
std::optional<PrintMonth> loadPrintMonth(const TDM &dm, const ProgramState &state, WageListView list);

} // namespace quor
