#pragma once

#include "data/programstate.h"

#include <QList>
#include <QString>
#include <QVariantHash>

namespace quor {

class TDM;

// One wage item of the month's item set (a TGZSet row).
struct PrintItem
{
    int id = 0;
    QString field;   // GZField1: "GZ1" … "GZ30", "KK1" … "KK15"
    QString name;    // GZName
    int type = 0;    // GZType: 0 earning, 1 deduction
    int sortIdx = 0;
    int showStu = 0; // 0 enabled, 1 disabled
};

// One column of the wage record list as the list shows it; slips take their
// items from these.
struct PrintColumn
{
    QString field;   // "GZ3", "KK1", "EmpName" …
    QString title;   // "应发工资|基本工资"
    bool visible = true;
};

// One wage record of the list, in the list's order.
struct PrintRecord
{
    QVariantHash values;  // TGZ field name -> value
    int sortIdx = 0;      // the row number the list shows (from 1)
    bool selectStu = false; // marked for printing the selected rows
};

// Everything a print command reads: the month, its item set, the parameters and
// the records of the list.
struct PrintMonth
{
    QString monthKey;
    QList<PrintItem> items;     // the month's item set, or BASE's when the month has none
    QList<PrintColumn> columns; // the list's item columns, for slips
    QVariantHash para;          // the TPara row (RvDataSetConnection2)
    // TPara values read as text at the command; empty takes the default.
    QString billHeight;         // [BillHeight]; "296.78"
    QString paragraph;          // Paragraph; "0"
    QString printDaysText;      // PrintDays; "0"
    ProgramState state;         // parameters held in memory
    QList<PrintRecord> records;

    QString entName() const;
};

// The item columns of the record list for an item set: every earning item
// ("应发工资|" + name) then every deduction item ("应扣/代扣工资|" + name), in
// SortIdx order, hidden when disabled.
QList<PrintColumn> listColumnsOf(const QList<PrintItem> &items);

// Loads the item set of "month" (BASE when the month has no item rows), the
// parameter row and the three texts read at the command, the list's item columns,
// and the month's records in the list's unfiltered order (department, name) with
// their row numbers. False with "error" when the database cannot be read.
bool loadPrintMonth(const TDM &dm, const ProgramState &state, const QString &month,
                    PrintMonth &out, QString *error);

// Printing the selected rows: marks the selected rows, or the current row when
// none is selected (and the list is not empty). Rows out of range are ignored.
void markForPrint(QList<PrintRecord> &records, const QList<int> &selectedRows, int currentRow);
// After printing the selected rows: no record stays marked.
void clearPrintMarks(QList<PrintRecord> &records);

} // namespace quor
