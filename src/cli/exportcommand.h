#pragma once

#include "command.h"

namespace quor::cli {

// "export --month KEY --out FILE.xls|.xlsx [--styled]": writes the month's
// record list as the main window sends it to Excel: the visible columns with
// their captions whole, or with --styled in two caption rows with the group
// merges, borders and bold type.
int runExport(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
