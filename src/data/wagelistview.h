#pragma once

#include "wagerecord.h"

#include <QList>
#include <QString>

#include <functional>

namespace quor {

// One column of the record list: the TGZ field it shows ("SortIdx" for the
// row number, which is not stored), its title, upper and lower line joined by "|" ("应发工资|基本工资";
// one line has no "|"), and whether it is shown.
struct WageListColumn
{
    QString field;
    QString caption;
    bool visible = true;

    QString upperCaption() const;
    QString lowerCaption() const;
};

// The record list as a plain value, for every window and command that works on
// what the user sees: printing, exports, electronic slips, mail, statistics.
struct WageListView
{
    QString month;                 // the month key; empty when no month is loaded
    QList<WageRecord> records;     // in the list's current order and filter; selectStu is the print mark
    QList<WageListColumn> columns; // in list order, with the item captions of the month
    bool showDecimals = false;     // amounts "0.00" rather than "0"
    int currentRow = -1;           // the list's current row; -1 when none
    QList<int> selectedRows;       // the rows selected in the list, in the order of selection

    // The column showing a field (any letter case); -1 when none.
    int columnOf(const QString &field) const;
    // Sets the print mark of the selected rows, or of the current row when none
    // is selected; every other mark is cleared. Returns the rows marked.
    QList<int> markSelection();
    // The records whose print mark is set, in list order.
    QList<WageRecord> markedRecords() const;
};

// Hands out the record list as it is at the moment of the call.
using WageListSource = std::function<WageListView()>;

} // namespace quor
