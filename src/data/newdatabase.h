#pragma once

#include <QString>

class QSqlDatabase;

namespace quor {

class StoreDialect;

// What a new database gets: the tables alone, or the shipped content too.
enum class NewContent { TablesOnly, WithContent };

// Writes a new wage database with all tables and the shipped content: the
// parameter row, the tax brackets and the base item set. Refuses to touch an
// existing file, so a database that holds data is never replaced.
bool createDatabase(const QString &path, QString *error = nullptr,
                    NewContent content = NewContent::WithContent);

// Gives an empty database of a server the tables and the shipped content, in
// one transaction under the write lock: of two programs starting on it at
// once, the second finds the tables of the first and leaves them.
bool fillServerDatabase(const StoreDialect &dialect, QSqlDatabase &db, QString *error);

} // namespace quor
