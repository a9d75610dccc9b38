#pragma once

#include "spreadsheet.h"

namespace quor {

// A one-sheet Excel 97-2003 workbook (BIFF8 in an OLE2 compound file): texts in
// the shared string table, numbers as numbers, bold caption rows, column widths,
// merges and the bordered style. The document title is not written (.xls keeps
// it in a property stream that no reader of ours needs).
std::optional<QByteArray> writeXls(const SheetOutput &sheet, QString *error);

} // namespace quor
