#pragma once

#include "command.h"

namespace quor::cli {

// "slips --month KEY --out DIR [--format pdf|xls]": the electronic wage slips
// of a month, in the format of comm.ini's "slipformat" unless given.
int runSlips(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
