#pragma once

#include "spreadsheet.h"

namespace quor {

// The worksheets of an Office Open XML workbook (.xlsx), read with libzip and
// QXmlStreamReader: shared and inline strings, numbers, booleans, errors, the
// cached values of formulas; cells may be left out anywhere.
std::optional<Workbook> readXlsx(const QByteArray &file, QString *error);

} // namespace quor
