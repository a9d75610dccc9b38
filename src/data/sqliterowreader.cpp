/*
 * Reads the rows of a select by stepping a statement prepared directly on the SQLite handle behind
 * a Qt connection, giving each value as text, number, null or date-time without a QVariant per
 * cell. The constructor prepares and binds; next() steps until SQLite reports the end or an error,
 * then keeps answering false; the accessors read the current row by column index, which indexOf()
 * finds from a name. Text columns reuse the previous row's string when the bytes match. Errors
 * take the form Qt's SQLite driver gives them.
 */
#include "sqlitedialect.h"

#include "datamodule.h"

#include "common/numtext.h"


#include <sqlite3.h>

#include <cstring>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

class SqliteRowReader final : public RowReader
{
public:
    SqliteRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &params);
    // sqlite3_finalize on a null statement does nothing, so a reader that failed to prepare is
    // destroyed the same way.
    ~SqliteRowReader() override { sqlite3_finalize(m_statement); }
    SqliteRowReader(const SqliteRowReader &) = delete;
    SqliteRowReader &operator=(const SqliteRowReader &) = delete;

    bool isValid() const override { return m_statement != nullptr; }
    bool next() override;
    const QSqlError &error() const override { return m_error; }
    int indexOf(const QString &column) const override;
    bool isNull(int column) const override { return type(column) == SQLITE_NULL; }
    QString text(int column) const override;
    double number(int column) const override;
    QDateTime dateTime(int column) const override
    {
        // A null column gives an invalid QDateTime rather than parsing empty text.
        return isNull(column) ? QDateTime() : readStoredDateTime(text(column));
    }

private:
    // Any index outside 0 to the column count minus one, such as the -1 indexOf() gives for an
    // unknown name, reads as SQLITE_NULL: text() then gives a null string and number() 0, and
    // SQLite is never asked about a bad column.
    int type(int column) const
    {
        return column >= 0 && column < m_columns ? sqlite3_column_type(m_statement, column) : SQLITE_NULL;
    }
    QString textOf(int column) const;
    void noteError(const QString &what);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    int m_columns = 0;
    bool m_done = false;
    QSqlError m_error;
    // Per column the last text read, as stored and as a string: months,
    // departments and titles repeat from row to row and share one string.
    mutable std::vector<QByteArray> m_lastStored;
    // Entries start as null strings, so a column's first text read always decodes; only after that
    // are the stored bytes compared.
    mutable QStringList m_lastText;
};

QString SqliteRowReader::textOf(int column) const
{
    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    // The byte count is taken after sqlite3_column_text so that it counts the UTF-8 form that call
    // produced.
    const int size = sqlite3_column_bytes(m_statement, column);
    if (size == 0)
        return u""_s; // empty, not null, as Qt's driver reads it
    QByteArray &stored = m_lastStored[std::size_t(column)];
    QString &last = m_lastText[column];
    // Example: a column holding "Sales" in two rows; on the second row the 5 bytes equal the
    // stored ones, so the first row's QString is returned and shares its data instead of decoding
    // again.
    if (!last.isNull() && stored.size() == size && std::memcmp(stored.constData(), text, std::size_t(size)) == 0)
        return last;
    // The bytes are copied because SQLite's pointer stays valid only until the next step.
    stored.resize(size);
    std::memcpy(stored.data(), text, std::size_t(size));
    last = QString::fromUtf8(text, size);
    return last;
}

SqliteRowReader::SqliteRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    // Preset so that a connection without a SQLite handle leaves an invalid reader with this
    // error; it is cleared only once preparing and binding succeed.
    m_error = QSqlError(u"Unable to execute statement"_s, {}, QSqlError::ConnectionError);
    m_db = sqliteHandle(db);
    if (!m_db)
        return;
    // The length is in bytes: two per UTF-16 unit.
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &m_statement, nullptr) != SQLITE_OK
        || !m_statement) {
        noteError(u"Unable to execute statement"_s);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return;
    }
    // Bound as Qt's driver binds them; the texts are copied, the values outlive nothing.
    for (int i = 0; i < params.size() && i < sqlite3_bind_parameter_count(m_statement); ++i) {
        const QVariant &value = params.at(i);
        int rc = SQLITE_OK;
        switch (value.isNull() ? QMetaType::UnknownType : QMetaType::Type(value.typeId())) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(m_statement, i + 1);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, i + 1, value.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_statement, i + 1, value.toLongLong());
            break;
        default: {
            const QString text = value.toString();
            // A null QString inside a valid variant binds NULL rather than empty text; every other
            // type goes as its text.
            if (value.typeId() == QMetaType::QString && text.isNull()) {
                rc = sqlite3_bind_null(m_statement, i + 1);
                break;
            }
            // SQLITE_TRANSIENT makes SQLite copy the text, which is needed since "text" ends with
            // this block.
            rc = sqlite3_bind_text16(m_statement, i + 1, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            noteError(u"Unable to bind parameters"_s);
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            return;
        }
    }
    m_columns = sqlite3_column_count(m_statement);
    m_lastStored.resize(std::size_t(m_columns));
    m_lastText.resize(m_columns);
    m_error = QSqlError();
}

void SqliteRowReader::noteError(const QString &what)
{
    // The form of Qt's driver, so that the store's error reasons read it.
    m_error = QSqlError(what, QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                        QString::number(sqlite3_extended_errcode(m_db)));
}

bool SqliteRowReader::next()
{
    // Once the end or an error is reached, stepping again would run the query over, so m_done
    // stops it.
    if (!m_statement || m_done)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc != SQLITE_DONE)
        noteError(u"Unable to fetch row"_s);
    return false;
}

int SqliteRowReader::indexOf(const QString &column) const
{
    // A linear scan; when two result columns share a name, the first wins.
    for (int i = 0; i < m_columns; ++i) {
        const void *name = sqlite3_column_name16(m_statement, i);
        if (name && column.compare(QString::fromUtf16(static_cast<const char16_t *>(name)), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString SqliteRowReader::text(int column) const
{
    switch (type(column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return numberText(sqlite3_column_double(m_statement, column));
    case SQLITE_BLOB:
        return QString::fromUtf8(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    default:
        return textOf(column);
    }
}

double SqliteRowReader::number(int column) const
{
    switch (type(column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER:
        return double(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                          sqlite3_column_bytes(m_statement, column))
            .toDouble();
    default:
        return textOf(column).toDouble();
    }
}

} // namespace

std::unique_ptr<RowReader> sqliteRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    return std::make_unique<SqliteRowReader>(db, sql, params);
}

} // namespace quor
