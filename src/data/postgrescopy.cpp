#include "postgresdialect.h"

#include "datamodule.h"
#include "pqlibrary.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Rows are sent to the server in batches of about this size, each in a COPY
// of its own behind a savepoint, so that a refused row costs only its batch.
// Each batch waits for the server's answer: a megabyte keeps those waits few.
constexpr qsizetype copyBatchBytes = 1024 * 1024;
// A batch's COPY is opened with its first row and its rows are sent as they
// come, this much at a time: the server reads them while the next are made.
constexpr qsizetype copySendBytes = 32 * 1024;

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
    // The server answers for a row only when its batch is sent: insert()
    // fails only when the whole write must.
    bool rowRefused() const override { return false; }
    bool finish() override { return m_conn && storeBatch(); }
    QList<qsizetype> refusedRows() const override { return m_refused; }

private:
    const PqLibrary *m_pq = nullptr;
    PGconn *m_conn = nullptr;
    QByteArray m_statement;
    qsizetype m_fields = 0;
    QByteArray m_batch;          // rows in COPY's text format
    QList<qsizetype> m_rowEnds;  // where each row of the batch ends in it
    qsizetype m_batchFirst = 0;  // the number of the batch's first row
    QList<qsizetype> m_refused;
    bool m_copying = false;      // the batch's COPY is open
    bool m_guarded = false;      // and runs behind a savepoint
    qsizetype m_sent = 0;        // of the batch, bytes sent into it
    QDateTime m_lastTime;
    QByteArray m_lastTimeText;
    QSqlError m_error;

    bool storeBatch();
    bool openCopy();
    bool sendBatch();
    bool endCopy(bool ok, QByteArray *state, qsizetype *line);
    bool copyRows(qsizetype first, qsizetype end, QByteArray *state, qsizetype *line);
    bool exec(const char *sql);
    void fail(const QString &text, PGresult *result = nullptr) { m_error = libpqError(m_conn, text, result); }
};

// The shortest text that reads back as the same double; an import writes
// tens of amounts a row, and Qt's formatting takes detours for it.
void appendShortest(QByteArray &block, double number)
{
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, number);
    block.append(text, written.ptr - text);
}

// Text of COPY's text format: backslash, tab and line ends escaped.
void appendText(QByteArray &block, const QByteArray &utf8)
{
    // Most texts hold nothing to escape: taken whole.
    const auto escaped = [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; };
    if (std::none_of(utf8.cbegin(), utf8.cend(), escaped)) {
        block += utf8;
        return;
    }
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
    QString missing;
    m_pq = pqLibrary(&missing);
    m_error = QSqlError(u"Unable to prepare the insert"_s, missing, QSqlError::ConnectionError);
    if (!m_pq || !db.isOpen() || fields.isEmpty())
        return;
    m_conn = libpqConnection(db);
    if (!m_conn)
        return;
    m_statement = (u"COPY "_s + table + u" ("_s + fields.join(u',') + u") FROM STDIN"_s).toUtf8();
    m_fields = fields.size();
    m_error = QSqlError();
}

PostgresBulkInserter::~PostgresBulkInserter()
{
    // Rows not finished are not stored; the connection is left for the
    // statements that follow (the caller's rollback).
    if (!m_copying)
        return;
    QByteArray state;
    qsizetype line = 0;
    endCopy(false, &state, &line);
    if (m_guarded)
        exec("ROLLBACK TO SAVEPOINT quor_copy; RELEASE SAVEPOINT quor_copy");
}

bool PostgresBulkInserter::exec(const char *sql)
{
    PGresult *result = m_pq->exec(m_conn, sql);
    const bool ok = m_pq->resultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
        fail(u"Unable to insert"_s, result);
    m_pq->clear(result);
    return ok;
}

bool PostgresBulkInserter::openCopy()
{
    PGresult *started = m_pq->exec(m_conn, m_statement.constData());
    const bool copying = m_pq->resultStatus(started) == PGRES_COPY_IN;
    if (!copying)
        fail(u"Unable to start the copy"_s, started);
    m_pq->clear(started);
    return copying;
}

// Ends the open COPY (aborted unless "ok") and reads the server's answer. A
// refusal gives the SQLSTATE and the line of the COPY the server names (0
// when it names none).
bool PostgresBulkInserter::endCopy(bool ok, QByteArray *state, qsizetype *line)
{
    ok = m_pq->putCopyEnd(m_conn, ok ? nullptr : "failed") == 1 && ok;
    if (!ok)
        fail(u"Unable to insert"_s);
    static const QRegularExpression copyLine(u"COPY \\S+, line (\\d+)"_s);
    while (PGresult *result = m_pq->getResult(m_conn)) {
        if (ok && m_pq->resultStatus(result) != PGRES_COMMAND_OK) {
            fail(u"Unable to insert"_s, result);
            ok = false;
            *state = m_pq->resultErrorField(result, PG_DIAG_SQLSTATE);
            const QRegularExpressionMatch match =
                copyLine.match(QString::fromUtf8(m_pq->resultErrorField(result, PG_DIAG_CONTEXT)));
            *line = match.hasMatch() ? match.captured(1).toLongLong() : 0;
        }
        m_pq->clear(result);
    }
    return ok;
}

// Rows first..end-1 of the batch in one COPY of their own.
bool PostgresBulkInserter::copyRows(qsizetype first, qsizetype end, QByteArray *state, qsizetype *line)
{
    if (!openCopy())
        return false;
    const qsizetype from = first > 0 ? m_rowEnds.at(first - 1) : 0;
    const qsizetype to = m_rowEnds.at(end - 1);
    return endCopy(m_pq->putCopyData(m_conn, m_batch.constData() + from, int(to - from)) == 1, state, line);
}

// Sends what the open COPY has not had of the batch.
bool PostgresBulkInserter::sendBatch()
{
    if (m_sent == m_batch.size())
        return true;
    if (m_pq->putCopyData(m_conn, m_batch.constData() + m_sent, int(m_batch.size() - m_sent)) != 1) {
        fail(u"Unable to insert"_s);
        return false;
    }
    m_sent = m_batch.size();
    return true;
}

bool PostgresBulkInserter::storeBatch()
{
    const qsizetype rows = m_rowEnds.size();
    // A COPY that fails inside a transaction spoils it: each runs behind a
    // savepoint. Outside one, a failed COPY keeps nothing by itself.
    const bool guarded = m_copying ? m_guarded : m_pq->transactionStatus(m_conn) == PQTRANS_INTRANS;
    // The whole batch went into the COPY opened with its first row (and its
    // savepoint): that COPY's answer is the first attempt.
    bool streamed = std::exchange(m_copying, false);
    QList<std::pair<qsizetype, qsizetype>> pending;
    if (rows > 0)
        pending.append({0, rows});
    while (!pending.isEmpty()) {
        const auto [first, end] = pending.takeFirst();
        QByteArray state;
        qsizetype line = 0;
        bool stored = false;
        if (std::exchange(streamed, false)) {
            stored = endCopy(sendBatch(), &state, &line);
        } else {
            if (guarded && !exec("SAVEPOINT quor_copy"))
                return false;
            stored = copyRows(first, end, &state, &line);
        }
        if (stored) {
            if (guarded && !exec("RELEASE SAVEPOINT quor_copy"))
                return false;
            continue;
        }
        if (guarded && !exec("ROLLBACK TO SAVEPOINT quor_copy; RELEASE SAVEPOINT quor_copy"))
            return false;
        // A value the table does not take (a constraint, a trigger's
        // exception, a value out of range) is the row's; anything else fails all.
        const bool rowsFault = state.startsWith("22") || state.startsWith("23") || state == "P0001";
        if (!rowsFault)
            return false;
        if (end - first > 1 && (line < 1 || line > end - first)) {
            const qsizetype middle = first + (end - first) / 2;
            pending.prepend({middle, end});
            pending.prepend({first, middle});
            continue;
        }
        const qsizetype refused = end - first == 1 ? first : first + line - 1;
        m_refused.append(m_batchFirst + refused);
        // The rows before it went in; those after it are unknown: halved, so
        // that many refused rows cost no more than the halving of the batch.
        const qsizetype middle = refused + 1 + (end - refused - 1) / 2;
        pending.prepend({middle, end});
        pending.prepend({refused + 1, middle});
        pending.prepend({first, refused});
        pending.removeIf([](const auto &segment) { return segment.first >= segment.second; });
    }
    m_batchFirst += rows;
    m_batch.clear();
    m_rowEnds.clear();
    m_sent = 0;
    std::sort(m_refused.begin(), m_refused.end());
    return true;
}

bool PostgresBulkInserter::insert(const QVariantList &values)
{
    if (!m_conn || values.size() != m_fields)
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_batch += '\t';
        const QVariant &value = values.at(i);
        switch (value.isNull() ? QMetaType::UnknownType : QMetaType::Type(value.typeId())) {
        case QMetaType::UnknownType:
            m_batch += "\\N";
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // The shortest text that reads back as the same double.
            if (std::isnan(number))
                m_batch += "NaN";
            else if (std::isinf(number))
                m_batch += number > 0 ? "Infinity" : "-Infinity";
            else
                appendShortest(m_batch, number);
            break;
        }
        case QMetaType::Bool:
            m_batch += value.toBool() ? '1' : '0';
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            m_batch += QByteArray::number(value.toLongLong());
            break;
        case QMetaType::QDateTime: {
            // Rows of one import share their entry time: formatted once.
            const QDateTime time = value.toDateTime();
            if (time != m_lastTime) {
                m_lastTime = time;
                m_lastTimeText = storedDateTime(time).toUtf8();
            }
            m_batch += m_lastTimeText;
            break;
        }
        case QMetaType::QByteArray:
            appendText(m_batch, value.toByteArray());
            break;
        case QMetaType::QString: {
            // A null text is NULL, as Qt's driver binds it.
            const QString *text = static_cast<const QString *>(value.constData());
            if (text->isNull())
                m_batch += "\\N";
            else
                appendText(m_batch, text->toUtf8());
            break;
        }
        default:
            appendText(m_batch, value.toString().toUtf8());
            break;
        }
    }
    m_batch += '\n';
    m_rowEnds.append(m_batch.size());
    if (!m_copying) {
        m_guarded = m_pq->transactionStatus(m_conn) == PQTRANS_INTRANS;
        if (m_guarded && !exec("SAVEPOINT quor_copy"))
            return false;
        if (!openCopy())
            return false;
        m_copying = true;
    }
    if (m_batch.size() - m_sent >= copySendBytes && !sendBatch())
        return false;
    return m_batch.size() < copyBatchBytes || storeBatch();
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
        // A copy is whole or nothing: no row may be left out.
        if (!insert->finish() || !insert->refusedRows().isEmpty())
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
