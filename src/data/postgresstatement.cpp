/*
 * Turns statements written with ? and QVariant values into the text form libpq takes, and runs
 * writes as server-side prepared statements on the connection of Qt's driver. numberedParameters
 * and parameterText are also used by the row reader. PostgresPreparedWrite prepares its statement
 * once under a name no other writer in the process uses, binds text values on each exec, and
 * deallocates the statement when it is destroyed. A writer's error stays set from its last failure
 * until a later exec succeeds.
 */
#include "postgresdialect.h"

#include "datamodule.h"
#include "pqlibrary.h"

#include <QSqlDatabase>

#include <atomic>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace quor {

// Rewrites each ? outside single quotes as $1, $2… in order and stores how many there were in
// *count. A doubled quote toggles twice, so the text after it stays inside the literal. Example:
// "a=? and b='?'" gives "a=$1 and b='?'" with a count of 1.
QByteArray numberedParameters(const QString &sql, int *count)
{
    QString text;
    bool quoted = false;
    *count = 0;
    for (const QChar c : sql) {
        if (c == u'\'')
            quoted = !quoted;
        if (c == u'?' && !quoted)
            text += u'$' + QString::number(++*count);
        else
            text += c;
    }
    return text.toUtf8();
}

// The text libpq binds for one value. No value means SQL NULL, because the callers then pass a
// null pointer in that parameter's place.
std::optional<QByteArray> parameterText(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // NaN and the infinities are spelled the way the server reads them for its floating types.
        if (std::isnan(number))
            return QByteArray("NaN");
        if (std::isinf(number))
            return QByteArray(number > 0 ? "Infinity" : "-Infinity");
        // The shortest digits that read back as the same double; 0.1 becomes "0.1", not
        // "0.10000000000000001".
        return QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool:
        // A boolean is sent as 1 or 0, which the server accepts for a bool parameter.
        return QByteArray(value.toBool() ? "1" : "0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::QDateTime:
        return storedDateTime(value.toDateTime()).toUtf8();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QString: {
        // A null text is NULL, as Qt's driver binds it.
        const QString *text = static_cast<const QString *>(value.constData());
        if (text->isNull())
            return std::nullopt;
        return text->toUtf8();
    }
    default:
        // Any other type is sent as its QVariant string form.
        return value.toString().toUtf8();
    }
}

namespace {

// Qt's driver runs a prepared statement as "EXECUTE name (values…)", which
// the server parses again each time: a record list's thousands of updates
// would cost as many parses. libpq's own prepared statements are bound, not parsed.
class PostgresPreparedWrite final : public PreparedWrite
{
public:
    PostgresPreparedWrite(const QSqlDatabase &db, const QString &sql);
    ~PostgresPreparedWrite() override;
    PostgresPreparedWrite(const PostgresPreparedWrite &) = delete;
    PostgresPreparedWrite &operator=(const PostgresPreparedWrite &) = delete;

    bool isValid() const override { return m_prepared; }
    bool exec(const QVariantList &values, qint64 *rowsAffected) override;
    const QSqlError &error() const override { return m_error; }

private:
    const PqLibrary *m_pq = nullptr;
    PGconn *m_conn = nullptr;
    QByteArray m_name;
    int m_parameters = 0;
    bool m_prepared = false;
    QSqlError m_error;

    void fail(const QString &text, PGresult *result) { m_error = libpqError(m_conn, text, result); }
};

PostgresPreparedWrite::PostgresPreparedWrite(const QSqlDatabase &db, const QString &sql)
{
    QString missing;
    m_pq = pqLibrary(&missing);
    // The error is set before anything can fail, so an early return leaves a connection error with
    // the loader's reason in it.
    m_error = QSqlError(u"Unable to prepare the statement"_s, missing, QSqlError::ConnectionError);
    m_conn = m_pq ? libpqConnection(db) : nullptr;
    if (!m_conn)
        return;
    // One counter for every writer in the process. It is atomic, so writers built at the same time
    // still get different names, such as quor_write_1 and quor_write_2.
    static std::atomic<int> statements{0};
    m_name = "quor_write_" + QByteArray::number(++statements);
    const QByteArray text = numberedParameters(sql, &m_parameters);
    // No parameter types are given, so the server infers each one from the statement.
    PGresult *result = m_pq->prepare(m_conn, m_name.constData(), text.constData(), 0, nullptr);
    m_prepared = m_pq->resultStatus(result) == PGRES_COMMAND_OK;
    if (m_prepared)
        m_error = QSqlError();
    else
        fail(u"Unable to prepare the statement"_s, result);
    m_pq->clear(result);
}

// DEALLOCATE is skipped when the connection is down or the transaction has failed, because a
// failed transaction refuses every command until it ends.
PostgresPreparedWrite::~PostgresPreparedWrite()
{
    // A statement outlives the transaction: it is let go with its writer.
    if (m_prepared && m_pq->status(m_conn) == CONNECTION_OK && m_pq->transactionStatus(m_conn) != PQTRANS_INERROR)
        m_pq->clear(m_pq->exec(m_conn, QByteArray("DEALLOCATE " + m_name).constData()));
}

bool PostgresPreparedWrite::exec(const QVariantList &values, qint64 *rowsAffected)
{
    // A wrong number of values returns false without touching m_error.
    if (!m_prepared || values.size() != m_parameters)
        return false;
    std::vector<std::optional<QByteArray>> texts;
    // Both vectors are reserved up front, so they never grow while pointers into their elements
    // are being taken.
    texts.reserve(values.size());
    std::vector<const char *> pointers;
    pointers.reserve(values.size());
    for (const QVariant &value : values) {
        texts.push_back(parameterText(value));
        pointers.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    PGresult *result =
        m_pq->execPrepared(m_conn, m_name.constData(), m_parameters, pointers.data(), nullptr, nullptr, 0);
    // A statement that returns rows, such as one with a RETURNING clause, counts as success as
    // well.
    const bool ok = m_pq->resultStatus(result) == PGRES_COMMAND_OK || m_pq->resultStatus(result) == PGRES_TUPLES_OK;
    if (ok) {
        m_error = QSqlError();
        if (rowsAffected)
            *rowsAffected = QByteArray(m_pq->cmdTuples(result)).toLongLong();
    } else {
        fail(u"Unable to execute the statement"_s, result);
    }
    m_pq->clear(result);
    return ok;
}

} // namespace

std::unique_ptr<PreparedWrite> PostgresDialect::preparedWrite(const QSqlDatabase &db, const QString &sql) const
{
    return std::make_unique<PostgresPreparedWrite>(db, sql);
}

} // namespace quor
