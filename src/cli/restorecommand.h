#pragma once

#include "command.h"

namespace quor::cli {

// "restore --from FILE": checks the archive as a whole and only then puts its
// files into the DB folder. Exits 0, or 1 with the message when the file is no
// sound backup of this program (the DB folder is then left as it was).
int runRestore(const CommandContext &context, const QStringList &arguments);

} // namespace quor::cli
