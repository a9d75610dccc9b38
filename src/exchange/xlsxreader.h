#pragma once

#include "spreadsheet.h"

#include <memory>

namespace quor {

class WorkbookSource;

// How worksheet and shared-string XML is read: the scanner with the
// QXmlStreamReader fallback, or either alone (to compare the two).
enum class XlsxXmlPath { ScannerFirst, ScannerOnly, StreamReaderOnly };

// An Office Open XML workbook (.xlsx), read with libzip and QXmlStreamReader,
// with its index read: the sheet names from the workbook part, the shared
// strings and the number formats. Sheets hold shared and inline strings,
// numbers, booleans, errors, the cached values of formulas; cells may be left
// out anywhere. Null when it cannot be read.
std::shared_ptr<const WorkbookSource> openXlsx(const QByteArray &file, QString *error,
                                               XlsxXmlPath xmlPath = XlsxXmlPath::ScannerFirst);

} // namespace quor
