#include "datamodule.h"

#include "newdatabase.h"
#include "postgresdialect.h"
#include "pqlibrary.h"

#include "common/messages.h"
#include "common/numtext.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return u"ADOLocal-"_s + QString::number(++counter);
}

enum class Probe { Ours, Busy, NotOurs, Empty };

// A database may open lazily: a file that is not a database, or one another
// program has locked, fails only at the first read. A database without any of
// the program's tables (an empty file is such a database) is not ours either.
Probe probe(const StoreDialect &dialect, const QSqlDatabase &db)
{
    QSqlError error;
    const std::optional<QList<StoreObject>> objects = dialect.objects(db, &error);
    if (!objects)
        return dialect.failureOf(error) == StoreFailure::Busy ? Probe::Busy : Probe::NotOurs;
    static const QStringList tables = {u"tgzmonth"_s, u"tgz"_s, u"tgzset"_s, u"tgsmodel"_s, u"tpara"_s};
    bool anyTable = false;
    for (const StoreObject &object : *objects) {
        if (object.type == "table"_L1 && tables.contains(object.name.toLower()))
            return Probe::Ours;
        anyTable = anyTable || object.type == "table"_L1;
    }
    return anyTable ? Probe::NotOurs : Probe::Empty;
}

} // namespace

bool runQuery(QSqlQuery &query, const QString &sql, const QVariantList &params)
{
    readForward(query);
    // Without values there is nothing to prepare: a server runs it in one
    // round trip, and statements a server cannot prepare (BEGIN, DDL) run too.
    if (params.isEmpty())
        return query.exec(sql);
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant &p : params)
            query.addBindValue(p);
        ok = query.exec();
    }
    return ok;
}

QString Lookup::failureText() const
{
    const QString reason = failureReason(cause);
    return u"读取数据库发生错误！"_s + (reason.isEmpty() ? QString() : reason + u"。"_s);
}

QString WriteResult::failureText() const
{
    const QString reason = failureReason(cause);
    return u"存储数据发生错误！"_s + (reason.isEmpty() ? QString() : reason + u"。"_s);
}

QString valueText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

QString storedDateTime(const QDateTime &dateTime)
{
    return dateTime.toString(u"yyyy-MM-dd HH:mm:ss"_s);
}

QDateTime readStoredDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    const QString text = value.toString().trimmed();
    // The stored form, read by hand: the list reads thousands of them at a time
    // and the format parser is slow.
    if (text.size() == 19 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u' ' && text.at(13) == u':'
        && text.at(16) == u':') {
        const auto number = [&text](int from, int length) {
            int n = 0;
            for (int i = from; i < from + length; ++i) {
                const char16_t c = text.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                n = n * 10 + (c - u'0');
            }
            return n;
        };
        const QDate date(number(0, 4), number(5, 2), number(8, 2));
        const QTime time(number(11, 2), number(14, 2), number(17, 2));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    QDateTime result = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!result.isValid())
        result = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!result.isValid())
        result = QDateTime::fromString(text, Qt::ISODate);
    return result;
}

bool ParaCursor::open()
{
    m_open = false;
    m_record.clear();
    if (!m_dm.isOpen())
        return false;
    QSqlQuery query(m_dm.ADOLocal());
    if (!runQuery(query, u"select * from TPara"_s, {}))
        return false;
    m_record = query.record();
    if (query.next())
        m_record = query.record();
    m_open = true;
    return true;
}

void ParaCursor::close()
{
    m_open = false;
    m_record.clear();
}

std::optional<QVariant> ParaCursor::field(const QString &name) const
{
    const int index = m_record.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return m_record.value(index);
}

TDM::TDM(const ProgramFolder &folder, Messages &messages, DataAccess access, const StoreDialect &dialect)
    : m_folder(folder)
    , m_dialect(dialect)
    , m_connectionName(nextConnectionName())
    , m_access(access)
{
    open(messages, std::nullopt);
}

TDM::TDM(const ProgramFolder &folder, Messages &messages, const DatabaseChoice &choice, DataAccess access)
    : m_folder(folder)
    , m_dialect(choice.usesServer() ? serverDialect() : fileDialect())
    , m_connectionName(nextConnectionName())
    , m_access(access)
{
    if (!choice.error.isEmpty()) {
        // Never the file instead: the clerk would work on data nobody else sees.
        QSqlDatabase::addDatabase(m_dialect.driverName(), m_connectionName);
        messages.showMessage(failureReason(StoreFailure::ConnectionLost) + u"。\n"_s + choice.error,
                             MessageIcon::Error);
        return;
    }
    open(messages, choice.server);
}

void TDM::open(Messages &messages, const std::optional<DatabaseUrl> &server)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialect.driverName(), m_connectionName);
    if (server) {
        m_serverName = server->displayName();
        m_dialect.configure(db, server->text(true), m_access);
        QString failure;
        if (QString missing; !pqLibrary(&missing)) {
            failure = failureReason(StoreFailure::ConnectionLost) + u"。\n"_s + missing;
        } else if (!db.open()) {
            failure = failureReason(StoreFailure::ConnectionLost) + u"。\n"_s + m_serverName + u"\n"_s
                      + db.lastError().databaseText().trimmed();
        } else {
            switch (probe(m_dialect, db)) {
            case Probe::Ours:
                return;
            case Probe::Empty:
                // A new database on the server: what a new program folder ships.
                if (m_access == DataAccess::ReadOnly)
                    failure = u"数据库服务器上的数据库 %1 是空的，还没有建立工资数据表。"_s.arg(m_serverName);
                else if (QString why; !fillServerDatabase(m_dialect, db, &why))
                    failure = u"无法在数据库服务器上建立工资数据表：%1\n%2"_s.arg(m_serverName, why);
                break;
            case Probe::Busy:
            case Probe::NotOurs:
                failure = u"数据库服务器上的数据库 %1 不是本系统的数据库，或者无法读取。"_s.arg(m_serverName);
                break;
            }
        }
        if (!failure.isEmpty()) {
            db.close();
            messages.showMessage(failure, MessageIcon::Error);
        }
        return;
    }
    const QString file = m_folder.path(databaseFile());
    m_dialect.configure(db, file, m_access);

    bool opened = QFileInfo(file).isFile() && db.open();
    bool inUse = false;
    while (opened) {
        const Probe result = probe(m_dialect, db);
        if (result == Probe::Ours)
            break;
        // Another program holds a lock: the installation is fine, so say so and
        // offer to try again; giving up goes on without a database.
        inUse = result == Probe::Busy;
        if (inUse && messages.askYesNo(u"数据库正被其他程序使用，暂时无法打开！\n"
                                       "请关闭使用数据库的程序后重试。是否重试？"_s))
            continue;
        opened = false;
    }
    if (!opened) {
        db.close();
        if (!inUse)
            messages.showMessage(u"请确认您的程序是否安装正确，或者没有安装MDAC数据访问组件！"_s, MessageIcon::Error);
    }
}

TDM::~TDM()
{
    close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool TDM::isOpen() const
{
    return QSqlDatabase::database(m_connectionName, false).isOpen();
}

void TDM::close()
{
    dsPara.close();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isOpen())
        db.close();
}

QSqlDatabase TDM::ADOLocal() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

Lookup TDM::failedRead(const QSqlError &error) const
{
    Lookup result;
    result.status = Lookup::Failed;
    result.error = error;
    result.cause = m_dialect.failureOf(error);
    return result;
}

WriteResult TDM::failedWrite(const QSqlError &error) const
{
    WriteResult result;
    result.error = error;
    result.cause = m_dialect.failureOf(error);
    return result;
}

void TDM::noteFailure(const QSqlError &error) const
{
    if (m_transactionDepth > 0 && !m_transactionError.isValid())
        m_transactionError = error;
}

WriteResult TDM::beginTransaction()
{
    // A store may begin even a write transaction on a read-only connection.
    if (m_access == DataAccess::ReadOnly) {
        WriteResult refused;
        refused.error = QSqlError(u"read-only data module"_s, u"attempt to write a readonly database"_s,
                                  QSqlError::TransactionError);
        refused.cause = StoreFailure::ReadOnly;
        return refused;
    }
    if (m_transactionDepth > 0) {
        WriteResult result = ExecSQL(u"SAVEPOINT quor_"_s + QString::number(m_transactionDepth));
        if (result)
            ++m_transactionDepth;
        return result;
    }
    // The write lock is taken now, so another writer is found before any
    // work is done rather than at the commit.
    m_transactionError = QSqlError();
    WriteResult result = ExecSQL(m_dialect.beginWrite());
    if (result && !m_dialect.takeWriteLock().isEmpty()) {
        result = ExecSQL(m_dialect.takeWriteLock());
        if (!result) {
            QSqlQuery rollback(ADOLocal());
            runQuery(rollback, u"ROLLBACK"_s);
        }
    }
    if (result)
        ++m_transactionDepth;
    return result;
}

WriteResult TDM::endTransaction(bool commit)
{
    WriteResult result;
    if (m_transactionDepth > 1) {
        const QString savepoint = u"quor_"_s + QString::number(m_transactionDepth - 1);
        if (commit) {
            result = ExecSQL(u"RELEASE "_s + savepoint);
            if (result) {
                --m_transactionDepth;
                return result;
            }
        }
        ExecSQL(u"ROLLBACK TO "_s + savepoint);
        ExecSQL(u"RELEASE "_s + savepoint);
        --m_transactionDepth;
        return failedWrite(m_transactionError);
    }
    if (commit) {
        result = ExecSQL(u"COMMIT"_s);
        if (result) {
            m_transactionDepth = 0;
            return result;
        }
    }
    // The store may have rolled back by itself (a full disk does that), which
    // makes this one fail harmlessly.
    QSqlQuery rollback(ADOLocal());
    runQuery(rollback, u"ROLLBACK"_s);
    m_dialect.settleAfterRollback(ADOLocal());
    m_transactionDepth = 0;
    result = failedWrite(m_transactionError.isValid() ? m_transactionError : result.error);
    m_transactionError = QSqlError();
    return result;
}

WriteResult TDM::ExecSQL(const QString &sql, const QVariantList &params)
{
    WriteResult result;
    QSqlDatabase db = ADOLocal();
    if (!db.isOpen())
        return failedWrite(QSqlError(u"database not open"_s, {}, QSqlError::ConnectionError));
    QSqlQuery query(db);
    if (!runQuery(query, sql, params)) {
        result = failedWrite(query.lastError());
        noteFailure(result.error);
        return result;
    }
    result.ok = true;
    result.rowsAffected = query.numRowsAffected();
    result.insertId = m_dialect.insertedId(query);
    return result;
}

std::unique_ptr<PreparedWrite> TDM::prepareWrite(const QString &sql) const
{
    return m_dialect.preparedWrite(ADOLocal(), sql);
}

WriteResult TDM::execPrepared(PreparedWrite &statement, const QVariantList &params)
{
    qint64 rows = 0;
    if (!statement.exec(params, &rows)) {
        const WriteResult result = failedWrite(statement.error());
        noteFailure(result.error);
        return result;
    }
    WriteResult result;
    result.ok = true;
    result.rowsAffected = int(rows);
    return result;
}

Lookup TDM::GetDataBySQL(const QString &sql, const QVariantList &params) const
{
    Lookup result;
    QSqlDatabase db = ADOLocal();
    if (!db.isOpen())
        return failedRead(QSqlError(u"database not open"_s, {}, QSqlError::ConnectionError));
    QSqlQuery query(db);
    if (!runQuery(query, sql, params)) {
        result = failedRead(query.lastError());
        noteFailure(result.error);
        return result;
    }
    if (!query.next()) {
        // next() also ends a step that failed (a lock, a broken page).
        if (query.lastError().isValid()) {
            result = failedRead(query.lastError());
            noteFailure(result.error);
        }
        return result;
    }
    result.status = Lookup::Row;
    result.value = valueText(query.value(0));
    return result;
}

Lookup TDM::GetDataBySQLToItems(const QString &sql, QStringList &items, bool clearFirst,
                                const QVariantList &params) const
{
    Lookup result;
    QSqlDatabase db = ADOLocal();
    if (!db.isOpen())
        return failedRead(QSqlError(u"database not open"_s, {}, QSqlError::ConnectionError));
    QSqlQuery query(db);
    if (!runQuery(query, sql, params)) {
        result = failedRead(query.lastError());
        noteFailure(result.error);
        return result;
    }
    QStringList found;
    while (query.next()) {
        const QString text = valueText(query.value(0));
        if (!text.isEmpty())
            found.append(text);
    }
    if (query.lastError().isValid()) {
        result = failedRead(query.lastError());
        noteFailure(result.error);
        return result;
    }
    if (clearFirst)
        items.clear();
    items.append(found);
    result.status = found.isEmpty() ? Lookup::NoRow : Lookup::Row;
    return result;
}

} // namespace quor
