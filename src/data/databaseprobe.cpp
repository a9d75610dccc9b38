#include "databaseprobe.h"

#include "pqlibrary.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kServerDriver = u"QPSQL"_s;

QString nextProbeName()
{
    static QAtomicInt counter;
    return u"quor-probe-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

QString connectionFailureText(const QString &driverText, const DatabaseUrl &url)
{
    const QString text = driverText.toLower();
    const QString prefix = u"无法连接数据库服务器："_s;
    if (text.contains("password authentication failed"_L1) || text.contains("no password supplied"_L1))
        return prefix + u"用户名或密码错误。"_s;
    if (text.contains("role"_L1) && text.contains("does not exist"_L1))
        return prefix + u"用户“%1”不存在。"_s.arg(url.user);
    if (text.contains("database"_L1) && text.contains("does not exist"_L1))
        return prefix + u"数据库“%1”不存在，请先在服务器上建立。"_s.arg(url.database);
    if (text.contains("no pg_hba.conf entry"_L1))
        return prefix + u"服务器不允许本机连接（pg_hba.conf）。"_s;
    if (text.contains("could not translate host name"_L1))
        return prefix + u"找不到服务器“%1”。"_s.arg(url.host);
    if (text.contains("connection refused"_L1) || text.contains("timeout expired"_L1)
        || text.contains("no route to host"_L1) || text.contains("network is unreachable"_L1)
        || text.contains("could not connect"_L1) || text.contains("connection to server"_L1))
        return prefix + u"服务器 %1:%2 没有应答，请检查服务器名、端口和网络。"_s.arg(url.host).arg(url.port);
    const QString reason = driverText.trimmed();
    return prefix + (reason.isEmpty() ? u"原因不明。"_s : reason);
}

QString probeDatabase(const DatabaseUrl &url)
{
    if (!QSqlDatabase::isDriverAvailable(kServerDriver))
        return u"缺少 PostgreSQL 数据库驱动，请安装 libqt6sql6-psql。"_s;
    if (QString missing; !pqLibrary(&missing))
        return missing;
    const QString name = nextProbeName();
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kServerDriver, name);
        db.setHostName(url.host);
        db.setPort(url.port);
        db.setDatabaseName(url.database);
        db.setUserName(url.user);
        db.setPassword(url.password);
        db.setConnectOptions(u"connect_timeout=5"_s);
        if (!db.open()) {
            failure = connectionFailureText(db.lastError().databaseText() + u' ' + db.lastError().driverText(), url);
        } else {
            // Connected is not enough: the user must be able to run a statement.
            QSqlQuery query(db);
            if (!query.exec(u"SELECT 1"_s))
                failure = connectionFailureText(query.lastError().text(), url);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return failure;
}

} // namespace quor
