#pragma once

#include <QDateTime>
#include <QSqlError>
#include <QStringList>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace quor {

class TDM;

// Inserts many rows into one table through a statement prepared once on the
// store's own SQLite handle: for an import of thousands of rows, binding through
// Qt's SQL layer costs more than SQLite's own work. Runs inside the caller's
// transaction on the program's connection. Only whitelisted names may be given.
class BulkInsert
{
public:
    BulkInsert(TDM &dm, const QString &table, const QStringList &fields);
    ~BulkInsert();
    BulkInsert(const BulkInsert &) = delete;
    BulkInsert &operator=(const BulkInsert &) = delete;

    // False when the connection is not SQLite or the statement did not prepare.
    bool isValid() const { return m_statement != nullptr; }
    // One row, a value per field in order: null, a number, a date-time (as the
    // store keeps it), or text (anything else as its text). False when the store
    // refused it.
    bool insert(const QVariantList &values);
    // Why the statement did not prepare or the last row was refused.
    const QSqlError &error() const { return m_error; }
    // Whether the refusal concerns that row alone (a constraint, a value too
    // big); anything else (a full disk, a lock) fails the whole transaction.
    bool rowRefused() const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QDateTime m_lastTime;
    QString m_lastTimeText;
    QSqlError m_error;

    void noteError();
};

} // namespace quor
