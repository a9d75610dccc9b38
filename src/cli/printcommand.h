#pragma once

#include "command.h"

namespace quor::cli {

// "print --what WHAT --month KEY [--selected-ids ID,...] --pdf FILE": prints
// what the main window prints of a month into a PDF file. WHAT is one of the
// rows of the table in printcommand.cpp ("list": the detail list as its preview
// shows it; "sheets", "slips": wage sheets or slips of all records, or of those
// with the IDs). Exits 0, 64 for a wrong command line, or 1 with a message.
int runPrint(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
