#pragma once

#include "command.h"

namespace quor::cli {

// "print --what WHAT --month KEY --pdf FILE": prints what the main window
// prints of a month into a PDF file. WHAT is one of the rows of the table in
// printcommand.cpp ("list": the detail list as its preview shows it).
int runPrint(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
