#include "postgresdialect.h"

#include "datamodule.h"
#include "pqlibrary.h"

#include "common/numtext.h"

#include <QSqlDatabase>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The server's type of a result column as Qt's driver sorts them: what it
// makes a QVariant of, read the same way here without one.
enum class Kind { Text, Bool, Integer, Real, Date, Time, Timestamp, Bytes };

Kind kindOf(Oid type)
{
    switch (type) {
    case 16: // bool
        return Kind::Bool;
    case 20: // int8
    case 21: // int2
    case 23: // int4
    case 24: // regproc
    case 28: // xid
    case 29: // cid
    case 2278: // what Qt's driver takes for oid
        return Kind::Integer;
    case 700: // float4
    case 701: // float8
    case 1700: // numeric
        return Kind::Real;
    case 702: // abstime
    case 703: // reltime
    case 1082: // date
        return Kind::Date;
    case 1083: // time
    case 1266: // timetz
        return Kind::Time;
    case 1114: // timestamp
    case 1184: // timestamptz
        return Kind::Timestamp;
    case 17: // bytea
        return Kind::Bytes;
    default:
        return Kind::Text;
    }
}

// A real as Qt's driver reads it; no value when it reads none (a QVariant
// that is null then).
std::optional<double> realOf(const char *text, int size)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text, text + size, value);
    if (error == std::errc() && end == text + size)
        return value;
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    const QByteArrayView words(text, size);
    if (words.compare("NaN", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (words.compare("Infinity", Qt::CaseInsensitive) == 0)
        return std::numeric_limits<double>::infinity();
    if (words.compare("-Infinity", Qt::CaseInsensitive) == 0)
        return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

// Reads the whole result at once: the server sends it in one go, and a
// result kept whole lets the next statement run on the connection while it
// is read, as the driver's own queries on a server do.
class PostgresRowReader final : public RowReader
{
public:
    PostgresRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &params);
    ~PostgresRowReader() override
    {
        if (m_result)
            m_pq->clear(m_result);
    }
    PostgresRowReader(const PostgresRowReader &) = delete;
    PostgresRowReader &operator=(const PostgresRowReader &) = delete;

    bool isValid() const override { return m_result != nullptr; }
    bool next() override;
    const QSqlError &error() const override { return m_error; }
    qsizetype rowCount() const override { return m_result ? m_rows : -1; }
    int indexOf(const QString &column) const override;
    bool isNull(int column) const override;
    QString text(int column) const override;
    double number(int column) const override;
    QDateTime dateTime(int column) const override;

private:
    // Whether the column exists and holds a value on the row read.
    bool present(int column) const
    {
        return m_row >= 0 && m_row < m_rows && column >= 0 && column < m_columns
               && !m_cells[std::size_t(column)].null;
    }
    const char *value(int column) const { return m_cells[std::size_t(column)].value; }
    int size(int column) const { return m_cells[std::size_t(column)].size; }
    QString sharedText(int column) const;
    QVariant variant(int column) const;

    const PqLibrary *m_pq = nullptr;
    PGresult *m_result = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    int m_row = -1;
    std::vector<Kind> m_kinds;
    // The cells of the row read, taken from the result once.
    struct Cell
    {
        const char *value = nullptr;
        int size = 0;
        bool null = true;
    };
    std::vector<Cell> m_cells;
    QSqlError m_error;
    // Per column the last text read, where it lies in the result (which keeps
    // every row) and as a string: months, departments and titles repeat from
    // row to row and share one string.
    struct LastText
    {
        const char *stored = nullptr;
        int size = 0;
        QString text;
    };
    mutable std::vector<LastText> m_last;
};

PostgresRowReader::PostgresRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QString missing;
    m_pq = pqLibrary(&missing);
    PGconn *conn = m_pq ? libpqConnection(db) : nullptr;
    if (!conn) {
        m_error = QSqlError(u"Unable to create query"_s, missing, QSqlError::ConnectionError);
        return;
    }
    // Without values the statement goes as written, as Qt's driver sends it.
    int marks = 0;
    const QByteArray text = params.isEmpty() ? sql.toUtf8() : numberedParameters(sql, &marks);
    std::vector<std::optional<QByteArray>> texts;
    std::vector<const char *> values;
    texts.reserve(std::size_t(params.size()));
    for (const QVariant &param : params) {
        texts.push_back(parameterText(param));
        values.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    // A query of Qt's driver still being read would refuse the statement; the
    // driver itself drops its rows at the next statement. A COPY never ends
    // that way: the statement fails then and says why.
    while (PGresult *pending = m_pq->getResult(conn)) {
        const ExecStatusType status = m_pq->resultStatus(pending);
        m_pq->clear(pending);
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH)
            break;
    }
    PGresult *result =
        m_pq->execParams(conn, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    if (m_pq->resultStatus(result) != PGRES_TUPLES_OK) {
        m_error = libpqError(conn, u"Unable to create query"_s, result);
        m_pq->clear(result);
        return;
    }
    m_result = result;
    m_rows = m_pq->ntuples(result);
    m_columns = m_pq->nfields(result);
    for (int column = 0; column < m_columns; ++column)
        m_kinds.push_back(kindOf(m_pq->ftype(result, column)));
    m_last.resize(std::size_t(m_columns));
    m_cells.resize(std::size_t(m_columns));
}

bool PostgresRowReader::next()
{
    if (!m_result || m_row >= m_rows || ++m_row >= m_rows)
        return false;
    for (int column = 0; column < m_columns; ++column) {
        m_cells[std::size_t(column)] = {m_pq->getvalue(m_result, m_row, column), m_pq->getlength(m_result, m_row, column),
                                        m_pq->getisnull(m_result, m_row, column) != 0};
    }
    return true;
}

int PostgresRowReader::indexOf(const QString &column) const
{
    for (int i = 0; m_result && i < m_columns; ++i) {
        if (column.compare(QString::fromUtf8(m_pq->fname(m_result, i)), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool PostgresRowReader::isNull(int column) const
{
    if (!present(column))
        return true;
    // A real the driver cannot read (out of its range) is a null value there;
    // the server writes none of those in fewer than 25 characters.
    return m_kinds[std::size_t(column)] == Kind::Real && size(column) > 24 && !realOf(value(column), size(column));
}

QString PostgresRowReader::sharedText(int column) const
{
    const int length = size(column);
    if (length == 0)
        return u""_s; // empty, not null, as Qt's driver reads it
    const char *stored = value(column);
    LastText &last = m_last[std::size_t(column)];
    if (last.stored && last.size == length && std::memcmp(last.stored, stored, std::size_t(length)) == 0)
        return last.text;
    last = {stored, length, QString::fromUtf8(stored, length)};
    return last.text;
}

// The value as Qt's driver makes it, for the kinds read too seldom to
// deserve a way of their own.
QVariant PostgresRowReader::variant(int column) const
{
    if (!present(column))
        return {};
    const QLatin1StringView latin(value(column), size(column));
    switch (m_kinds[std::size_t(column)]) {
    case Kind::Date:
        return QDate::fromString(latin, Qt::ISODate);
    case Kind::Time:
        return QTime::fromString(latin, Qt::ISODate);
    case Kind::Timestamp:
        return QDateTime::fromString(latin, Qt::ISODate).toLocalTime();
    case Kind::Bytes: {
        std::size_t length = 0;
        unsigned char *bytes = m_pq->unescapeBytea(reinterpret_cast<const unsigned char *>(value(column)), &length);
        const QByteArray unescaped(reinterpret_cast<const char *>(bytes), qsizetype(length));
        m_pq->freemem(bytes);
        return unescaped;
    }
    case Kind::Bool:
        return value(column)[0] == 't';
    case Kind::Integer:
        return QByteArrayView(value(column), size(column)).toLongLong();
    case Kind::Real: {
        const std::optional<double> real = realOf(value(column), size(column));
        return real ? QVariant(*real) : QVariant();
    }
    case Kind::Text:
        break;
    }
    return sharedText(column);
}

QString PostgresRowReader::text(int column) const
{
    if (!present(column))
        return {};
    switch (m_kinds[std::size_t(column)]) {
    case Kind::Text:
        return sharedText(column);
    case Kind::Integer:
        return QString::fromLatin1(value(column), size(column));
    case Kind::Real: {
        const std::optional<double> real = realOf(value(column), size(column));
        return real ? numberText(*real) : QString();
    }
    case Kind::Bool:
        return value(column)[0] == 't' ? u"true"_s : u"false"_s;
    default:
        return valueText(variant(column));
    }
}

double PostgresRowReader::number(int column) const
{
    if (!present(column))
        return 0;
    switch (m_kinds[std::size_t(column)]) {
    case Kind::Text:
        return sharedText(column).toDouble();
    case Kind::Integer: {
        qint64 integer = 0;
        const char *text = value(column);
        std::from_chars(text, text + size(column), integer);
        return double(integer);
    }
    case Kind::Real:
        return realOf(value(column), size(column)).value_or(0);
    case Kind::Bool:
        return value(column)[0] == 't' ? 1 : 0;
    default:
        return variant(column).toDouble();
    }
}

QDateTime PostgresRowReader::dateTime(int column) const
{
    if (present(column) && m_kinds[std::size_t(column)] == Kind::Text)
        return readStoredDateTime(sharedText(column));
    return readStoredDateTime(variant(column));
}

} // namespace

std::unique_ptr<RowReader> PostgresDialect::rowReader(const QSqlDatabase &db, const QString &sql,
                                                      const QVariantList &params) const
{
    return std::make_unique<PostgresRowReader>(db, sql, params);
}

} // namespace quor
