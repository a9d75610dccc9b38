#include "sqlitedialect.h"

#include "datamodule.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Rows are held back and inserted several to a statement: SQLite then runs
// its program once for the lot. A lot the store refuses (a constraint) was
// not inserted at all, as a statement's changes go or stay whole: its rows are
// then inserted one by one, and those refused again are named at finish().
class SqliteBulkInserter final : public BulkInserter
{
public:
    SqliteBulkInserter(const QSqlDatabase &db, const QString &table, const QStringList &fields);
    ~SqliteBulkInserter() override;
    SqliteBulkInserter(const SqliteBulkInserter &) = delete;
    SqliteBulkInserter &operator=(const SqliteBulkInserter &) = delete;

    bool isValid() const override { return m_one != nullptr; }
    bool insert(const QVariantList &values) override;
    const QSqlError &error() const override { return m_error; }
    bool rowRefused() const override;
    bool finish() override;
    QList<qsizetype> refusedRows() const override { return m_refused; }

private:
    static constexpr int maxBatch = 16;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_one = nullptr;  // one row
    sqlite3_stmt *m_many = nullptr; // m_batch rows; null when a row has too many fields for it
    int m_fields = 0;
    int m_batch = 1;
    // The rows bound into m_many and not yet inserted, with their texts as
    // UTF-8 (the database's own encoding: SQLite neither converts nor copies
    // them), each row's in a buffer of its own that does not move while bound.
    QList<QVariantList> m_held;
    QByteArray m_texts[maxBatch];
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QDateTime m_lastTime;
    QByteArray m_lastTimeText;
    qsizetype m_taken = 0; // rows insert() took
    QList<qsizetype> m_refused;
    QSqlError m_error;

    bool bindRow(sqlite3_stmt *statement, int first, const QVariantList &values, QByteArray &texts);
    bool stepMany();
    bool insertHeldOneByOne();
    bool insertOne(const QVariantList &values, QByteArray &texts);
    void noteError();
};

SqliteBulkInserter::SqliteBulkInserter(const QSqlDatabase &db, const QString &table, const QStringList &fields)
{
    m_error = QSqlError(u"Unable to prepare the insert"_s, {}, QSqlError::ConnectionError);
    m_db = sqliteHandle(db);
    if (!m_db || fields.isEmpty())
        return;
    m_fields = int(fields.size());
    const QString row = u'(' + QStringList(fields.size(), u"?"_s).join(u',') + u')';
    const QString head = u"insert into "_s + table + u" ("_s + fields.join(u',') + u") values "_s;
    const QByteArray one = (head + row).toUtf8();
    if (sqlite3_prepare_v2(m_db, one.constData(), int(one.size()), &m_one, nullptr) != SQLITE_OK) {
        noteError();
        sqlite3_finalize(m_one);
        m_one = nullptr;
        return;
    }
    m_batch = std::min(maxBatch, sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / m_fields);
    if (m_batch > 1) {
        const QByteArray many = (head + QStringList(m_batch, row).join(u',')).toUtf8();
        if (sqlite3_prepare_v2(m_db, many.constData(), int(many.size()), &m_many, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_many);
            m_many = nullptr; // one row at a time still works
        }
    }
    m_error = QSqlError();
}

void SqliteBulkInserter::noteError()
{
    // The form of Qt's driver, so that the store's error reasons read it.
    m_error = QSqlError(u"Unable to insert"_s, QString::fromUtf8(sqlite3_errmsg(m_db)), QSqlError::StatementError,
                        QString::number(sqlite3_extended_errcode(m_db)));
}

bool SqliteBulkInserter::rowRefused() const
{
    bool ok = false;
    const int code = m_error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH || code == SQLITE_TOOBIG || code == SQLITE_RANGE);
}

SqliteBulkInserter::~SqliteBulkInserter()
{
    sqlite3_finalize(m_one);
    sqlite3_finalize(m_many);
}

bool SqliteBulkInserter::bindRow(sqlite3_stmt *statement, int first, const QVariantList &values, QByteArray &texts)
{
    // Room for every text of the row at once, so that none moves while bound.
    qsizetype room = 0;
    for (const QVariant &value : values) {
        if (value.typeId() == QMetaType::QString)
            room += m_utf8.requiredSpace(static_cast<const QString *>(value.constData())->size());
    }
    if (texts.size() < room)
        texts.resize(room);
    char *free = texts.data();
    // Every parameter is bound for every row: none keeps an earlier row's value.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        const int at = first + i;
        int rc = SQLITE_OK;
        switch (value.isNull() ? QMetaType::UnknownType : QMetaType::Type(value.typeId())) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(statement, at);
            break;
        case QMetaType::Double: // most values: read without a conversion
            rc = sqlite3_bind_double(statement, at, *static_cast<const double *>(value.constData()));
            break;
        case QMetaType::Float:
            rc = sqlite3_bind_double(statement, at, value.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement, at, value.toLongLong());
            break;
        case QMetaType::QString: {
            const QString *text = static_cast<const QString *>(value.constData());
            if (text->isNull()) { // as Qt's driver binds it
                rc = sqlite3_bind_null(statement, at);
                break;
            }
            char *const start = free;
            free = m_utf8.appendToBuffer(free, *text);
            rc = sqlite3_bind_text(statement, at, start, int(free - start), SQLITE_STATIC);
            break;
        }
        case QMetaType::QDateTime: {
            // Rows of one import share their entry time: formatted once.
            const QDateTime time = value.toDateTime();
            if (time != m_lastTime || m_lastTimeText.isNull()) {
                m_lastTime = time;
                m_lastTimeText = storedDateTime(time).toUtf8();
            }
            rc = sqlite3_bind_text(statement, at, m_lastTimeText.constData(), int(m_lastTimeText.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(statement, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            noteError();
            return false;
        }
    }
    return true;
}

bool SqliteBulkInserter::insertOne(const QVariantList &values, QByteArray &texts)
{
    const bool done = bindRow(m_one, 1, values, texts) && sqlite3_step(m_one) == SQLITE_DONE;
    if (!done && !m_error.isValid())
        noteError();
    sqlite3_reset(m_one);
    return done;
}

bool SqliteBulkInserter::insert(const QVariantList &values)
{
    if (!m_one || values.size() != m_fields)
        return false;
    if (!m_many) {
        if (!insertOne(values, m_texts[0]))
            return false;
        ++m_taken;
        return true;
    }
    const qsizetype slot = m_held.size();
    if (!bindRow(m_many, int(slot) * m_fields + 1, values, m_texts[slot])) {
        // Refused as it was bound (a text too big): the slot takes the next row.
        sqlite3_reset(m_many);
        return false;
    }
    m_held.append(values);
    ++m_taken;
    return m_held.size() < m_batch || stepMany();
}

bool SqliteBulkInserter::stepMany()
{
    const bool done = sqlite3_step(m_many) == SQLITE_DONE;
    if (!done)
        noteError();
    sqlite3_reset(m_many);
    if (done || !rowRefused()) {
        m_held.clear();
        return done;
    }
    // None of the lot went in: each row goes on its own.
    return insertHeldOneByOne();
}

bool SqliteBulkInserter::insertHeldOneByOne()
{
    const QList<QVariantList> held = std::exchange(m_held, {});
    const qsizetype first = m_taken - held.size();
    for (qsizetype i = 0; i < held.size(); ++i) {
        if (insertOne(held.at(i), m_texts[0]))
            continue;
        if (!rowRefused())
            return false;
        m_refused.append(first + i); // error() tells why the last one was
    }
    return true;
}

bool SqliteBulkInserter::finish()
{
    // The last rows, fewer than a lot.
    if (!insertHeldOneByOne())
        return false;
    if (m_many)
        sqlite3_clear_bindings(m_many); // no text of a held row stays bound
    return true;
}

} // namespace

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

std::unique_ptr<BulkInserter> sqliteBulkInserter(const QSqlDatabase &db, const QString &table,
                                                 const QStringList &fields)
{
    return std::make_unique<SqliteBulkInserter>(db, table, fields);
}

} // namespace quor
