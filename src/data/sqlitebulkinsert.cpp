#include "sqlitedialect.h"

#include "datamodule.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringEncoder>

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

class SqliteBulkInserter final : public BulkInserter
{
public:
    SqliteBulkInserter(const QSqlDatabase &db, const QString &table, const QStringList &fields);
    ~SqliteBulkInserter() override;
    SqliteBulkInserter(const SqliteBulkInserter &) = delete;
    SqliteBulkInserter &operator=(const SqliteBulkInserter &) = delete;

    bool isValid() const override { return m_statement != nullptr; }
    bool insert(const QVariantList &values) override;
    const QSqlError &error() const override { return m_error; }
    bool rowRefused() const override;
    bool finish() override { return true; } // every row went in with its insert()

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QDateTime m_lastTime;
    QByteArray m_lastTimeText;
    // The row's texts as UTF-8, the database's own encoding: SQLite then
    // neither converts nor copies them.
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_texts;
    QSqlError m_error;

    void noteError();
};

SqliteBulkInserter::SqliteBulkInserter(const QSqlDatabase &db, const QString &table, const QStringList &fields)
{
    m_error = QSqlError(u"Unable to prepare the insert"_s, {}, QSqlError::ConnectionError);
    m_db = sqliteHandle(db);
    if (!m_db)
        return;
    const QByteArray sql = (u"insert into "_s + table + u" ("_s + fields.join(u',') + u") values ("_s
                            + QStringList(fields.size(), u"?"_s).join(u',') + u')')
                               .toUtf8();
    if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK) {
        noteError();
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return;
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
    sqlite3_finalize(m_statement);
}

bool SqliteBulkInserter::insert(const QVariantList &values)
{
    if (!m_statement || values.size() != sqlite3_bind_parameter_count(m_statement))
        return false;
    // Room for every text of the row at once, so that none moves while bound.
    qsizetype room = 0;
    for (const QVariant &value : values) {
        if (value.typeId() == QMetaType::QString)
            room += m_utf8.requiredSpace(static_cast<const QString *>(value.constData())->size());
    }
    if (m_texts.size() < room)
        m_texts.resize(room);
    char *free = m_texts.data();
    QByteArrayList others; // the texts of other values, alive until the step
    const auto bindText = [&](int at, QStringView text) {
        char *const start = free;
        free = m_utf8.appendToBuffer(free, text);
        return sqlite3_bind_text(m_statement, at, start, int(free - start), SQLITE_STATIC);
    };
    // Every parameter is bound for every row: none keeps an earlier row's value.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        const int at = i + 1;
        int rc = SQLITE_OK;
        switch (value.isNull() ? QMetaType::UnknownType : QMetaType::Type(value.typeId())) {
        case QMetaType::UnknownType:
            rc = sqlite3_bind_null(m_statement, at);
            break;
        case QMetaType::Double: // most values: read without a conversion
            rc = sqlite3_bind_double(m_statement, at, *static_cast<const double *>(value.constData()));
            break;
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, at, value.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_statement, at, value.toLongLong());
            break;
        case QMetaType::QString: {
            const QString *text = static_cast<const QString *>(value.constData());
            if (text->isNull()) { // as Qt's driver binds it
                rc = sqlite3_bind_null(m_statement, at);
                break;
            }
            rc = bindText(at, *text);
            break;
        }
        case QMetaType::QDateTime: {
            // Rows of one import share their entry time: formatted once.
            const QDateTime time = value.toDateTime();
            if (time != m_lastTime || m_lastTimeText.isNull()) {
                m_lastTime = time;
                m_lastTimeText = storedDateTime(time).toUtf8();
            }
            rc = sqlite3_bind_text(m_statement, at, m_lastTimeText.constData(), int(m_lastTimeText.size()),
                                   SQLITE_STATIC);
            break;
        }
        default:
            others.append(value.toString().toUtf8());
            rc = sqlite3_bind_text(m_statement, at, others.constLast().constData(), int(others.constLast().size()),
                                   SQLITE_STATIC);
            break;
        }
        if (rc != SQLITE_OK) {
            noteError();
            sqlite3_reset(m_statement);
            return false;
        }
    }
    const bool done = sqlite3_step(m_statement) == SQLITE_DONE;
    if (!done)
        noteError();
    sqlite3_reset(m_statement);
    return done;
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
