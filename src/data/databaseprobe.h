#pragma once

#include "databaseurl.h"

#include <QString>

namespace quor {

// Connects to the server once, with a short timeout, and disconnects: empty
// when the server took the user and the database, otherwise why not in Chinese
// ("用户名或密码错误"). Nothing of the program's own connection is touched.
QString probeDatabase(const DatabaseUrl &url);

// The words of a failed connection in Chinese, from what the driver said.
QString connectionFailureText(const QString &driverText, const DatabaseUrl &url);

} // namespace quor
