#pragma once

#include "databaseurl.h"

#include <QString>

namespace quor {

enum class ServerLoad { Loaded, Busy, Failed };

// Replaces every row of the server's database by those of the checked
// database file "file" (a staged backup), in one transaction: a failure keeps
// the server as it was. "detail" gets the cause of a failure.
ServerLoad loadIntoServer(const DatabaseUrl &url, const QString &file, QString *detail = nullptr);

} // namespace quor
