#pragma once

#include "command.h"

namespace quor::cli {

// "close --month KEY": closes the month (结账): its records can no longer be
// added, changed, deleted, imported, copied into or recomputed.
// "reopen --month KEY": reopens it; with a login password in force the
// password is read from the first line of standard input.
// Exit 0 when the month is (or already was) in that state, 1 otherwise.
int runClose(const CommandContext &context, const QStringList &arguments);
int runReopen(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
