#pragma once

#include "storedialect.h"

#include <QSqlError>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace quor {

class TDM;

// Inserts many rows into one table through a statement prepared once, by the
// store's own fastest means (its dialect's bulk inserter). Runs inside the
// caller's transaction on the program's connection. Only whitelisted names may be given.
class BulkInsert
{
public:
    BulkInsert(TDM &dm, const QString &table, const QStringList &fields);

    // False when the statement did not prepare.
    bool isValid() const { return m_inserter && m_inserter->isValid(); }
    // One row, a value per field in order: null, a number, a date-time (as the
    // store keeps it), or text (anything else as its text). False when the store
    // refused it.
    bool insert(const QVariantList &values) { return isValid() && m_inserter->insert(values); }
    // Why the statement did not prepare or the last row was refused.
    const QSqlError &error() const { return m_inserter ? m_inserter->error() : m_closed; }
    // Whether the refusal concerns that row alone (a constraint, a value too
    // big); anything else (a full disk, a lock) fails the whole transaction.
    bool rowRefused() const { return m_inserter && m_inserter->rowRefused(); }
    // Sends the rows the store still holds back; before any other statement
    // reads the table. False when they were refused: the transaction fails.
    bool finish() { return isValid() && m_inserter->finish(); }
    // The rows taken by insert() that the store refused at finish() (or
    // earlier), numbered from 0 among those taken; the others are stored.
    QList<qsizetype> refusedRows() const { return m_inserter ? m_inserter->refusedRows() : QList<qsizetype>(); }

private:
    std::unique_ptr<BulkInserter> m_inserter;
    QSqlError m_closed;
};

} // namespace quor
