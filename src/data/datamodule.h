#pragma once

#include "common/programfolder.h"
#include "databaseurl.h"
#include "storedialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace quor {

class Messages;
class TDM;

// The cached parameter row "select * from TPara": opened on first use, closed
// and re-opened after the parameters were saved.
class ParaCursor
{
public:
    explicit ParaCursor(TDM &dm) : m_dm(dm) {}

    bool open();
    void close();
    bool isOpen() const { return m_open; }

    // The first row (a row of NULLs when the table is empty).
    const QSqlRecord &record() const { return m_record; }
    // A column of the row; no value when the column does not exist.
    std::optional<QVariant> field(const QString &name) const;

private:
    TDM &m_dm;
    bool m_open = false;
    QSqlRecord m_record;
};

// What a lookup found: a row, no row, or a failure with its cause. A failed
// read is never taken for "no row": a month that cannot be read is not a
// missing month, nor an open one.
struct Lookup
{
    enum Status { Row, NoRow, Failed };
    Status status = NoRow;
    QString value;   // first column of the first row as text; NULL as empty text
    QSqlError error; // why it failed
    StoreFailure cause = StoreFailure::None; // what that means

    bool found() const { return status == Row; }
    bool failed() const { return status == Failed; }
    // "读取数据库发生错误！数据库文件已损坏。"; the cause left out when it is
    // not one the user can act on.
    QString failureText() const;
};

// What a statement or a transaction that changes the database did.
struct WriteResult
{
    bool ok = false;
    QSqlError error; // the first statement that failed, or the commit
    int rowsAffected = 0;
    QVariant insertId;
    StoreFailure cause = StoreFailure::None; // what the error means

    explicit operator bool() const { return ok; }
    // "存储数据发生错误！数据库正被其他程序使用。"; plain "存储数据发生错误！"
    // when the cause is not one the user can act on.
    QString failureText() const;
};

// The data module: the one connection to DB/ZYDB.dat and the two query
// operations every window uses. Reads are const, everything that may change
// the database is not. What differs between databases comes from its dialect.
class TDM
{
public:
    // Opens the database file of the folder; when that fails it says so and
    // the program runs on without one.
    TDM(const ProgramFolder &folder, Messages &messages, DataAccess access = DataAccess::ReadWrite,
        const StoreDialect &dialect = fileDialect());
    // Opens what "choice" names: the folder's file, or a database server. A
    // server that cannot be reached, or a URL that cannot be read, is named
    // and nothing is opened (never the file instead); an empty server database
    // gets the tables and content of a new database.
    TDM(const ProgramFolder &folder, Messages &messages, const DatabaseChoice &choice,
        DataAccess access = DataAccess::ReadWrite);
    ~TDM();
    TDM(const TDM &) = delete;
    TDM &operator=(const TDM &) = delete;

    static QString databaseFile() { return QStringLiteral("DB\\ZYDB.dat"); }
    // Where the data is: "PostgreSQL host:port/dbname" for a server, empty for the file.
    QString serverName() const { return m_serverName; }

    const ProgramFolder &folder() const { return m_folder; }
    DataAccess access() const { return m_access; }
    const StoreDialect &dialect() const { return m_dialect; }
    bool isOpen() const;
    void close();
    QSqlDatabase ADOLocal() const;

    // First column of the first row as text. Text values always go in "params"
    // bound to the "?" of the SQL, never pasted into the SQL.
    Lookup GetDataBySQL(const QString &sql, const QVariantList &params = {}) const;

    // First column of every row appended to "items", NULL and empty values skipped.
    // "items" is cleared (when asked) only once the query has run; a failure leaves
    // it as it was and is answered with its cause.
    Lookup GetDataBySQLToItems(const QString &sql, QStringList &items, bool clearFirst,
                               const QVariantList &params = {}) const;

    // A failed read or write of this module's database with its cause, for
    // code that ran its own query.
    Lookup failedRead(const QSqlError &error) const;
    WriteResult failedWrite(const QSqlError &error) const;

    // Runs one statement with its bound parameters.
    WriteResult ExecSQL(const QString &sql, const QVariantList &params = {});
    // A write statement prepared once on this module's connection (by the
    // store's own means), then run with new bound parameters: many rows cost
    // one parse, not one each.
    std::unique_ptr<PreparedWrite> prepareWrite(const QString &sql) const;
    WriteResult execPrepared(PreparedWrite &statement, const QVariantList &params);

    // Runs "work" (returning bool) in one transaction: committed when it
    // succeeds, rolled back otherwise; the result carries the first statement
    // that failed inside it. The transaction takes the write lock at once, so
    // another program writing is found before anything is done. Inside another
    // transaction it is a savepoint of it, so a caller can make one unit of
    // several operations that each keep their own all-or-nothing.
    template<typename Work>
    WriteResult inTransaction(Work &&work)
    {
        WriteResult result = beginTransaction();
        if (!result)
            return result;
        const bool done = static_cast<bool>(work());
        return endTransaction(done);
    }

    ParaCursor dsPara{*this};

private:
    // Opens the file of the folder, or the server at "url" when given.
    void open(Messages &messages, const std::optional<DatabaseUrl> &server);
    WriteResult beginTransaction();
    // Commits (when asked) or rolls back; a failed commit is rolled back too.
    WriteResult endTransaction(bool commit);
    // Keeps the first failure inside the open transaction for its result.
    void noteFailure(const QSqlError &error) const;

    ProgramFolder m_folder;
    const StoreDialect &m_dialect;
    QString m_serverName;
    QString m_connectionName;
    DataAccess m_access = DataAccess::ReadWrite;
    int m_transactionDepth = 0;
    mutable QSqlError m_transactionError;
};

// Prepares "sql" on "query" (forward only), binds the parameters in order and
// runs it; query.lastError() tells why it failed.
bool runQuery(QSqlQuery &query, const QString &sql, const QVariantList &params = {});

// Text form of a stored value: numbers with up to 15 significant digits and no
// trailing zeros, NULL as empty text.
QString valueText(const QVariant &value);

// Date-times are stored as text "yyyy-MM-dd HH:mm:ss", which sorts and compares
// in SQL; reading also accepts the ISO form with a "T".
QString storedDateTime(const QDateTime &dateTime);
QDateTime readStoredDateTime(const QVariant &value);

} // namespace quor
