#pragma once

#include "spreadsheet.h"

namespace quor {

// A one-sheet Office Open XML workbook through libxlsxwriter, written to a
// temporary file beside "path" that then replaces it.
bool writeXlsx(const QString &path, const SheetOutput &sheet, QString *error);
// A workbook of several sheets, in order; the first one's title is the document's.
bool writeXlsx(const QString &path, const QList<SheetOutput> &sheets, QString *error);

} // namespace quor
