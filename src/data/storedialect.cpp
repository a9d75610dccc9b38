/*
 * Supplies what every store dialect shares: the expansion of the portable marks in schema text,
 * and default prepared writes and row readers built on QSqlQuery; beside them, the setting of
 * forward-only reading and the user's text for each kind of failure.
 */
#include "storedialect.h"

#include "datamodule.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString StoreDialect::schemaText(const QString &portable) const
{
    // Group 1 is the mark's word, group 2 its optional argument after one space.
    static const QRegularExpression mark(u"\\{(IDENTITY|CASEBLIND_KEY|CASEBLIND)( [^}]+)?\\}"_s);
    QString text;
    qsizetype from = 0;
    // Text between marks is copied unchanged. Example: "EmpCode {CASEBLIND VARCHAR(20)}" becomes
    // "EmpCode " followed by caseBlindType("VARCHAR(20)").
    for (const QRegularExpressionMatch &m : mark.globalMatch(portable)) {
        text += portable.mid(from, m.capturedStart() - from);
        const QString argument = m.captured(2).trimmed();
        if (m.captured(1) == "IDENTITY"_L1)
            text += identityColumn(argument);
        else if (m.captured(1) == "CASEBLIND_KEY"_L1)
            text += caseBlindKey(argument);
        else
            text += caseBlindType(argument);
        from = m.capturedEnd();
    }
    // Adds whatever follows the last mark, or the whole text when there is none.
    return text + portable.mid(from);
}

namespace {

class QueryRowReader final : public RowReader
{
public:
    QueryRowReader(const QSqlDatabase &db, const QString &sql, const QVariantList &params) : m_query(db)
    {
        m_valid = runQuery(m_query, sql, params);
        // The error is kept whether or not the query ran, so an invalid reader can tell why.
        m_error = m_query.lastError();
    }

    bool isValid() const override { return m_valid; }
    bool next() override
    {
        // True while rows remain; at the end the query's error is read again so that a failed
        // fetch shows in error(). An invalid reader always answers false.
        if (!m_valid || m_query.next())
            return m_valid;
        m_error = m_query.lastError();
        return false;
    }
    const QSqlError &error() const override { return m_error; }
    // QSqlQuery::size() is itself -1 when the driver cannot tell the count.
    qsizetype rowCount() const override { return m_valid ? m_query.size() : -1; }
    int indexOf(const QString &column) const override { return m_query.record().indexOf(column); }
    bool isNull(int column) const override { return m_query.value(column).isNull(); }
    QString text(int column) const override { return valueText(m_query.value(column)); }
    double number(int column) const override { return m_query.value(column).toDouble(); }
    QDateTime dateTime(int column) const override { return readStoredDateTime(m_query.value(column)); }

private:
    QSqlQuery m_query;
    bool m_valid = false;
    QSqlError m_error;
};

class QueryPreparedWrite final : public PreparedWrite
{
public:
    QueryPreparedWrite(const QSqlDatabase &db, const QString &sql) : m_query(db)
    {
        m_valid = m_query.prepare(sql);
        m_error = m_query.lastError();
    }

    bool isValid() const override { return m_valid; }
    bool exec(const QVariantList &values, qint64 *rowsAffected) override
    {
        // Values are bound by position from 0; any not given keep what the previous run bound.
        for (qsizetype i = 0; i < values.size(); ++i)
            m_query.bindValue(int(i), values.at(i));
        const bool ok = m_valid && m_query.exec();
        m_error = m_query.lastError();
        if (ok && rowsAffected)
            *rowsAffected = m_query.numRowsAffected();
        return ok;
    }
    const QSqlError &error() const override { return m_error; }

private:
    QSqlQuery m_query;
    bool m_valid = false;
    QSqlError m_error;
};

} // namespace

std::unique_ptr<PreparedWrite> StoreDialect::preparedWrite(const QSqlDatabase &db, const QString &sql) const
{
    return std::make_unique<QueryPreparedWrite>(db, sql);
}

std::unique_ptr<RowReader> StoreDialect::rowReader(const QSqlDatabase &db, const QString &sql,
                                                   const QVariantList &params) const
{
    return std::make_unique<QueryRowReader>(db, sql, params);
}

void readForward(QSqlQuery &query)
{
    // Only a PostgreSQL driver keeps the whole result; a query without a driver is left able to
    // scroll.
    query.setForwardOnly(query.driver() && query.driver()->dbmsType() != QSqlDriver::PostgreSQL);
}

QString failureReason(StoreFailure failure)
{
    switch (failure) {
    case StoreFailure::Busy:
        return u"数据库正被其他程序使用"_s;
    case StoreFailure::DiskFull:
        return u"磁盘空间不足"_s;
    case StoreFailure::ReadOnly:
        return u"数据库文件是只读的"_s;
    case StoreFailure::DiskError:
        return u"读写磁盘时发生错误"_s;
    case StoreFailure::Damaged:
        return u"数据库文件已损坏"_s;
    case StoreFailure::MissingObject:
        return u"数据库缺少程序需要的表或字段"_s;
    case StoreFailure::ConnectionLost:
        return u"无法连接数据库服务器，请检查网络和服务器后重试"_s;
    case StoreFailure::Conflict:
        return u"该记录已被其他用户修改"_s;
    // These give empty text, so only the plain statement failure is shown.
    case StoreFailure::None:
    case StoreFailure::Other:
        break;
    }
    return {};
}

} // namespace quor
