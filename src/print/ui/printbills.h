#pragma once

#include "print/printjob.h"
#include "print/wagebills.h"

class QWidget;

namespace quor {

struct Session;
struct WageListView;

// Prints wage sheets or wage slips of the record list, all rows or the
// selected ones (the current row when none is selected), through "打印设置" to
// the preview, a printer or a PDF file. A database that cannot be read or a
// template that cannot be opened is reported and nothing is printed. True when
// the report was previewed, printed or written.
bool printWageBills(Session &session, const WageListView &list, BillKind kind, PrintRows rows,
                    QWidget *parent);

} // namespace quor
