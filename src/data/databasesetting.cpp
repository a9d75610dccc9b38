#include "databasesetting.h"

#include "databaseprobe.h"
#include "datamodule.h"

#include "common/inifile.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kRestart = u"请重新启动程序以切换数据库。"_s;

QString environmentNote()
{
    return u"环境变量 %1 已设置，程序使用它指定的数据库，此处的设置在取消该变量后才生效。"_s.arg(
        QString::fromLatin1(databaseUrlVariable));
}

bool environmentSet()
{
    return !qEnvironmentVariable(databaseUrlVariable).trimmed().isEmpty();
}

} // namespace

ServerFields ServerFields::of(const DatabaseUrl &url)
{
    return {url.host, QString::number(url.port), url.database, url.user, url.password};
}

std::optional<DatabaseUrl> ServerFields::url(QString *error) const
{
    const auto fail = [error](const QString &why) -> std::optional<DatabaseUrl> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    DatabaseUrl url;
    url.host = host.trimmed();
    url.database = database.trimmed();
    url.user = user.trimmed();
    url.password = password; // a password may well begin or end with a blank
    if (url.host.isEmpty())
        return fail(u"请输入服务器。"_s);
    if (url.host.contains(u' ') || url.host.contains(u'/') || url.host.contains(u'@'))
        return fail(u"服务器名无效。"_s);
    if (const QString text = port.trimmed(); !text.isEmpty()) {
        bool ok = false;
        url.port = text.toInt(&ok);
        if (!ok || url.port < 1 || url.port > 65535)
            return fail(u"端口应为1到65535之间的数字。"_s);
    }
    if (url.database.isEmpty() || url.database.contains(u'/'))
        return fail(u"请输入数据库名。"_s);
    if (url.user.isEmpty())
        return fail(u"请输入用户名。"_s);
    // What is saved must read back as the same server.
    if (DatabaseUrl::parse(url.text(true)) != url)
        return fail(u"服务器或数据库名中含有无法保存的字符。"_s);
    return url;
}

ServerSetting readServerSetting(const ProgramFolder &folder)
{
    ServerSetting setting;
    QString text;
    if (folder.exists(databaseIniFile())) {
        IniFile ini(folder.path(databaseIniFile()));
        ini.load();
        text = ini.value(u"database"_s, u"url"_s).trimmed();
    }
    if (const std::optional<DatabaseUrl> url = DatabaseUrl::parse(text))
        setting.fields = ServerFields::of(*url);
    setting.environmentDecides = environmentSet();
    if (setting.environmentDecides)
        setting.note = environmentNote();
    else if (!text.isEmpty() && setting.fields.host.isEmpty())
        setting.note = configuredDatabase(folder).error;
    else
        setting.note = u"当前使用："_s + databaseInUse(folder);
    return setting;
}

ServerAction testServer(const ServerFields &fields)
{
    QString error;
    const std::optional<DatabaseUrl> url = fields.url(&error);
    if (!url)
        return {false, error};
    const QString failure = probeDatabase(*url);
    if (!failure.isEmpty())
        return {false, failure};
    return {true, u"连接成功：%1"_s.arg(url->displayName())};
}

ServerAction saveServer(const ProgramFolder &folder, const ServerFields &fields)
{
    QString error;
    const std::optional<DatabaseUrl> url = fields.url(&error);
    if (!url)
        return {false, error};
    if (!saveDatabaseUrl(folder, *url, &error))
        return {false, u"无法保存数据库设置："_s + error};
    return {true, u"数据库服务器已设置为 %1。\n"_s.arg(url->displayName())
                      + (environmentSet() ? environmentNote() : kRestart)};
}

ServerAction clearServer(const ProgramFolder &folder)
{
    QString error;
    if (!clearDatabaseUrl(folder, &error))
        return {false, u"无法保存数据库设置："_s + error};
    return {true, u"已清除数据库服务器设置，程序将使用本机的数据库文件。\n"_s
                      + (environmentSet() ? environmentNote() : kRestart)};
}

QString databaseInUse(const ProgramFolder &folder)
{
    const DatabaseChoice choice = configuredDatabase(folder);
    if (choice.server)
        return choice.server->displayName();
    return QDir::toNativeSeparators(folder.path(TDM::databaseFile()));
}

} // namespace quor
