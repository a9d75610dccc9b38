#include "databaseurl.h"

#include "common/inifile.h"

#include <QFile>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace quor {

std::optional<DatabaseUrl> DatabaseUrl::parse(const QString &text, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<DatabaseUrl> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "postgresql"_L1 && url.scheme() != "postgres"_L1))
        return fail(u"数据库地址应写作 postgresql://用户:密码@服务器:端口/数据库"_s);
    if (url.host().isEmpty())
        return fail(u"数据库地址缺少服务器名"_s);
    DatabaseUrl result;
    result.user = url.userName(QUrl::FullyDecoded);
    result.password = url.password(QUrl::FullyDecoded);
    result.host = url.host(QUrl::FullyDecoded);
    result.port = url.port(5432);
    if (result.port <= 0 || result.port > 65535)
        return fail(u"数据库地址的端口无效"_s);
    result.database = url.path(QUrl::FullyDecoded).mid(1);
    if (result.database.isEmpty() || result.database.contains(u'/'))
        return fail(u"数据库地址缺少数据库名"_s);
    return result;
}

QString DatabaseUrl::text(bool withPassword) const
{
    QUrl url;
    url.setScheme(u"postgresql"_s);
    url.setHost(host);
    if (!user.isEmpty())
        url.setUserName(user);
    if (!password.isEmpty())
        url.setPassword(withPassword ? password : u"***"_s);
    if (port != 5432)
        url.setPort(port);
    url.setPath(u'/' + database);
    return url.toString(QUrl::FullyEncoded);
}

QString DatabaseUrl::displayName() const
{
    return u"PostgreSQL %1:%2/%3"_s.arg(host).arg(port).arg(database);
}

QString databaseIniFile()
{
    return u"Database.ini"_s;
}

DatabaseChoice configuredDatabase(const ProgramFolder &folder)
{
    DatabaseChoice choice;
    QString text = qEnvironmentVariable(databaseUrlVariable).trimmed();
    QString source = QString::fromLatin1(databaseUrlVariable);
    if (text.isEmpty() && !folder.isNull() && folder.exists(databaseIniFile())) {
        IniFile ini(folder.path(databaseIniFile()));
        ini.load();
        text = ini.value(u"database"_s, u"url"_s).trimmed();
        source = ini.path();
    }
    if (text.isEmpty())
        return choice;
    choice.source = source;
    QString why;
    choice.server = DatabaseUrl::parse(text, &why);
    if (!choice.server)
        choice.error = u"%1 中的数据库地址无法识别：%2"_s.arg(source, why);
    return choice;
}

bool saveDatabaseUrl(const ProgramFolder &folder, const DatabaseUrl &url, QString *error)
{
    IniFile ini(folder.path(databaseIniFile()));
    ini.load();
    ini.setValue(u"database"_s, u"url"_s, url.text(true));
    return ini.save(FileAccess::OwnerOnly, error);
}

bool clearDatabaseUrl(const ProgramFolder &folder, QString *error)
{
    if (!folder.exists(databaseIniFile()))
        return true;
    IniFile ini(folder.path(databaseIniFile()));
    ini.load();
    ini.setValue(u"database"_s, u"url"_s, QString());
    return ini.save(FileAccess::OwnerOnly, error);
}

} // namespace quor
