#pragma once

#include "printjob.h"

#include <memory>

namespace quor {

// What the list button "打印工资条" prints: wage sheets (工资单), one bill per
// record on the sheet templates, or wage slips (工资条) to be cut apart.
enum class BillKind { Sheets, Slips };

// A print job of that kind over the templates of the program folder, to be prepared.
std::unique_ptr<PrintJob> newBillJob(BillKind kind, const ProgramFolder &folder);

} // namespace quor
