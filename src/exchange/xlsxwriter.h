#pragma once

#include "spreadsheet.h"

namespace quor {

// A one-sheet Office Open XML workbook through libxlsxwriter, written to a
// temporary file beside "path" that then replaces it.
bool writeXlsx(const QString &path, const SheetOutput &sheet, QString *error);

} // namespace quor
