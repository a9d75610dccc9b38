#include "postgresdialect.h"

#include "datamodule.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <libpq-fe.h>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Rows are sent to the server in blocks of about this size.
constexpr qsizetype copyBlockBytes = 256 * 1024;

class PostgresBulkInserter final : public BulkInserter
{
public:
    PostgresBulkInserter(const QSqlDatabase &db, const QString &table, const QStringList &fields);
    ~PostgresBulkInserter() override;
    PostgresBulkInserter(const PostgresBulkInserter &) = delete;
    PostgresBulkInserter &operator=(const PostgresBulkInserter &) = delete;

    bool isValid() const override { return m_conn != nullptr; }
    bool insert(const QVariantList &values) override;
    const QSqlError &error() const override { return m_error; }
    // A refused row fails the COPY, and the server's transaction with it.
    bool rowRefused() const override { return false; }
    bool finish() override;

private:
    PGconn *m_conn = nullptr;
    QByteArray m_statement;
    qsizetype m_fields = 0;
    bool m_copying = false;
    QByteArray m_block;
    QDateTime m_lastTime;
    QByteArray m_lastTimeText;
    QSqlError m_error;

    bool start();
    bool send();
    void fail(const QString &text, PGresult *result = nullptr);
};

// Text of COPY's text format: backslash, tab and line ends escaped.
void appendText(QByteArray &block, const QByteArray &utf8)
{
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            block += "\\\\";
            break;
        case '\t':
            block += "\\t";
            break;
        case '\n':
            block += "\\n";
            break;
        case '\r':
            block += "\\r";
            break;
        default:
            block += c;
        }
    }
}

PostgresBulkInserter::PostgresBulkInserter(const QSqlDatabase &db, const QString &table, const QStringList &fields)
{
    m_error = QSqlError(u"Unable to prepare the insert"_s, {}, QSqlError::ConnectionError);
    if (!db.isOpen() || fields.isEmpty())
        return;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || !isPgConn(handle))
        return;
    m_conn = *static_cast<PGconn *const *>(handle.constData());
    m_statement = (u"COPY "_s + table + u" ("_s + fields.join(u',') + u") FROM STDIN"_s).toUtf8();
    m_fields = fields.size();
    m_error = QSqlError();
}

PostgresBulkInserter::~PostgresBulkInserter()
{
    // Never finished: the rows are not wanted, and the COPY fails.
    if (m_copying) {
        PQputCopyEnd(m_conn, "abandoned");
        while (PGresult *result = PQgetResult(m_conn))
            PQclear(result);
    }
}

void PostgresBulkInserter::fail(const QString &text, PGresult *result)
{
    // The form of Qt's driver (SQLSTATE as the native code), so that the
    // dialect's failureOf reads it.
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn));
    m_error = QSqlError(text, message.trimmed(),
                        PQstatus(m_conn) == CONNECTION_OK ? QSqlError::StatementError : QSqlError::ConnectionError,
                        state ? QString::fromLatin1(state) : QString());
}

bool PostgresBulkInserter::start()
{
    PGresult *result = PQexec(m_conn, m_statement.constData());
    const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
    if (!ok)
        fail(u"Unable to start the copy"_s, result);
    PQclear(result);
    m_copying = ok;
    return ok;
}

bool PostgresBulkInserter::send()
{
    if (m_block.isEmpty())
        return true;
    if (PQputCopyData(m_conn, m_block.constData(), int(m_block.size())) != 1) {
        fail(u"Unable to insert"_s);
        return false;
    }
    m_block.clear();
    return true;
}

bool PostgresBulkInserter::insert(const QVariantList &values)
{
    if (!m_conn || values.size() != m_fields || (!m_copying && !start()))
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_block += '\t';
        const QVariant &value = values.at(i);
        switch (value.isNull() ? QMetaType::UnknownType : QMetaType::Type(value.typeId())) {
        case QMetaType::UnknownType:
            m_block += "\\N";
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // The shortest text that reads back as the same double.
            if (std::isnan(number))
                m_block += "NaN";
            else if (std::isinf(number))
                m_block += number > 0 ? "Infinity" : "-Infinity";
            else
                m_block += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
            break;
        }
        case QMetaType::Bool:
            m_block += value.toBool() ? '1' : '0';
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            m_block += QByteArray::number(value.toLongLong());
            break;
        case QMetaType::QDateTime: {
            // Rows of one import share their entry time: formatted once.
            const QDateTime time = value.toDateTime();
            if (time != m_lastTime) {
                m_lastTime = time;
                m_lastTimeText = storedDateTime(time).toUtf8();
            }
            m_block += m_lastTimeText;
            break;
        }
        case QMetaType::QByteArray:
            appendText(m_block, value.toByteArray());
            break;
        case QMetaType::QString: {
            // A null text is NULL, as Qt's driver binds it.
            const QString *text = static_cast<const QString *>(value.constData());
            if (text->isNull())
                m_block += "\\N";
            else
                appendText(m_block, text->toUtf8());
            break;
        }
        default:
            appendText(m_block, value.toString().toUtf8());
            break;
        }
    }
    m_block += '\n';
    return m_block.size() < copyBlockBytes || send();
}

bool PostgresBulkInserter::finish()
{
    if (!m_copying)
        return m_conn != nullptr;
    m_copying = false;
    bool ok = send();
    if (PQputCopyEnd(m_conn, ok ? nullptr : "failed") != 1) {
        fail(u"Unable to insert"_s);
        ok = false;
    }
    while (PGresult *result = PQgetResult(m_conn)) {
        if (ok && PQresultStatus(result) != PGRES_COMMAND_OK) {
            fail(u"Unable to insert"_s, result);
            ok = false;
        }
        PQclear(result);
    }
    return ok;
}

// The tables of a database by folded name, with their columns.
std::optional<QHash<QString, std::pair<QString, QStringList>>> tablesOf(const StoreDialect &dialect,
                                                                       const QSqlDatabase &db, QSqlError *error)
{
    const std::optional<QList<StoreObject>> objects = dialect.objects(db, error);
    if (!objects)
        return std::nullopt;
    QHash<QString, std::pair<QString, QStringList>> tables;
    for (const StoreObject &object : *objects) {
        if (object.type != "table"_L1)
            continue;
        const std::optional<QStringList> columns = dialect.columns(db, object.name);
        if (!columns)
            return std::nullopt;
        tables.insert(object.name.toCaseFolded(), {object.name, *columns});
    }
    return tables;
}

} // namespace

std::unique_ptr<BulkInserter> postgresBulkInserter(const QSqlDatabase &db, const QString &table,
                                                   const QStringList &fields)
{
    return std::make_unique<PostgresBulkInserter>(db, table, fields);
}

bool copyTables(const StoreDialect &fromDialect, const QSqlDatabase &from, const StoreDialect &toDialect,
                const QSqlDatabase &to, QSqlError *error)
{
    QSqlError failure;
    const auto failed = [&](const QSqlError &why) {
        if (error)
            *error = why;
        return false;
    };
    const auto source = tablesOf(fromDialect, from, &failure);
    const auto target = tablesOf(toDialect, to, &failure);
    if (!source || !target)
        return failed(failure.isValid() ? failure : QSqlError(u"cannot read the tables"_s, {}, QSqlError::UnknownError));
    for (auto it = target->cbegin(); it != target->cend(); ++it) {
        const QString &table = it.value().first;
        QSqlQuery query(to);
        if (!query.exec(u"DELETE FROM "_s + table))
            return failed(query.lastError());
        const auto found = source->constFind(it.key());
        if (found == source->cend())
            continue;
        // The columns both have, in the target's spelling.
        QStringList fromColumns, toColumns;
        for (const QString &column : it.value().second) {
            for (const QString &have : found->second) {
                if (have.compare(column, Qt::CaseInsensitive) == 0) {
                    fromColumns.append(have);
                    toColumns.append(column);
                }
            }
        }
        if (toColumns.isEmpty())
            continue;
        QSqlQuery rows(from);
        readForward(rows);
        if (!rows.exec(u"select "_s + fromColumns.join(u',') + u" from "_s + found->first))
            return failed(rows.lastError());
        const std::unique_ptr<BulkInserter> insert = toDialect.bulkInserter(to, table, toColumns);
        if (!insert->isValid())
            return failed(insert->error());
        QVariantList values(toColumns.size());
        while (rows.next()) {
            for (qsizetype i = 0; i < values.size(); ++i)
                values[i] = rows.value(int(i));
            if (!insert->insert(values))
                return failed(insert->error());
        }
        if (rows.lastError().isValid())
            return failed(rows.lastError());
        if (!insert->finish())
            return failed(insert->error());
        if (!toColumns.contains(u"id"_s, Qt::CaseInsensitive))
            continue;
        // An ID is never given twice, even one whose record was deleted.
        const std::optional<qint64> counter = fromDialect.identityCounter(from, found->first);
        QSqlQuery highest(from);
        if (!counter || !highest.exec(u"select coalesce(max(ID),0) from "_s + found->first) || !highest.next())
            return failed(highest.lastError());
        if (!toDialect.setIdentityCounter(to, table, qMax(*counter, highest.value(0).toLongLong())))
            return failed(QSqlError(u"cannot set the counter of "_s + table, {}, QSqlError::StatementError));
    }
    return true;
}

} // namespace quor
