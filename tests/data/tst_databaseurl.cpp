#include "data/databaseprobe.h"
#include "data/databasesetting.h"
#include "data/databaseurl.h"
#include "data/datamodule.h"

#include "support/filemode.h"
#include "support/testfolder.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::DatabaseUrl;

class TestDatabaseUrl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { qunsetenv(quor::databaseUrlVariable); }
    void cleanup() { qunsetenv(quor::databaseUrlVariable); }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::newRow("full") << u"postgresql://clerk:s3cret@10.0.0.5:5433/payroll"_s << true << u"clerk"_s
                              << u"s3cret"_s << u"10.0.0.5"_s << 5433 << u"payroll"_s;
        QTest::newRow("default port, short scheme")
            << u"postgres://clerk@server/quor"_s << true << u"clerk"_s << QString() << u"server"_s << 5432 << u"quor"_s;
        QTest::newRow("encoded password")
            << u" postgresql://a:p%40ss%3Aw@h/db "_s << true << u"a"_s << u"p@ss:w"_s << u"h"_s << 5432 << u"db"_s;
        QTest::newRow("no database") << u"postgresql://a@h/"_s << false << "" << "" << "" << 0 << "";
        QTest::newRow("no host") << u"postgresql:///db"_s << false << "" << "" << "" << 0 << "";
        QTest::newRow("other scheme") << u"mysql://a@h/db"_s << false << "" << "" << "" << 0 << "";
        QTest::newRow("a file name") << u"DB/ZYDB.dat"_s << false << "" << "" << "" << 0 << "";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QString why;
        const auto url = DatabaseUrl::parse(text, &why);
        QCOMPARE(url.has_value(), valid);
        if (!valid) {
            QVERIFY(!why.isEmpty());
            return;
        }
        QTEST(url->user, "user");
        QTEST(url->password, "password");
        QTEST(url->host, "host");
        QTEST(url->port, "port");
        QTEST(url->database, "database");
        // The text reads back as the same server, and never shows the password unless asked.
        QCOMPARE(DatabaseUrl::parse(url->text(true)), url);
        if (!url->password.isEmpty())
            QVERIFY(!url->text().contains(url->password));
    }

    // The environment wins over the ini file; without either the SQLite file is used;
    // a URL that cannot be read is an error, never a silent fall-back to the file.
    void choice()
    {
        TestFolder folder;
        QVERIFY(!quor::configuredDatabase(folder.folder()).usesServer());
        QVERIFY(quor::configuredDatabase(folder.folder()).error.isEmpty());

        const auto fromFile = DatabaseUrl::parse(u"postgresql://a:b@filehost/db1"_s);
        QString error;
        QVERIFY2(quor::saveDatabaseUrl(folder.folder(), *fromFile, &error), qPrintable(error));
        QCOMPARE(fileMode(folder.path(u"Database.ini"_s)), 0600u);
        auto choice = quor::configuredDatabase(folder.folder());
        QCOMPARE(choice.server, fromFile);
        QVERIFY(choice.source.endsWith(u"Database.ini"_s));

        qputenv(quor::databaseUrlVariable, "postgresql://x@envhost/db2");
        choice = quor::configuredDatabase(folder.folder());
        QCOMPARE(choice.server->host, u"envhost"_s);
        QCOMPARE(choice.source, u"QUOR_DATABASE"_s);

        qputenv(quor::databaseUrlVariable, "not a url");
        choice = quor::configuredDatabase(folder.folder());
        QVERIFY(!choice.usesServer());
        QVERIFY(choice.error.contains(u"QUOR_DATABASE"_s));

        qunsetenv(quor::databaseUrlVariable);
        QVERIFY(quor::clearDatabaseUrl(folder.folder(), &error));
        QVERIFY(!quor::configuredDatabase(folder.folder()).usesServer());
        QVERIFY(quor::configuredDatabase(folder.folder()).error.isEmpty());
    }

    // The dialog's fields: what is typed becomes a URL that reads back the same, or a reason.
    void serverFields_data()
    {
        QTest::addColumn<QStringList>("typed"); // host, port, database, user, password
        QTest::addColumn<QString>("error");
        QTest::newRow("all given") << QStringList{u" srv "_s, u"5433"_s, u"payroll"_s, u"clerk"_s, u" p@ss:/w "_s}
                                   << QString();
        QTest::newRow("empty port is the default") << QStringList{u"srv"_s, u""_s, u"db"_s, u"u"_s, u""_s} << QString();
        QTest::newRow("unicode database and user")
            << QStringList{u"srv"_s, u"5432"_s, u"工资"_s, u"会计"_s, u"密码"_s} << QString();
        QTest::newRow("no server") << QStringList{u" "_s, u"5432"_s, u"db"_s, u"u"_s, u""_s} << u"请输入服务器。"_s;
        QTest::newRow("server with a path") << QStringList{u"a/b"_s, u"5432"_s, u"db"_s, u"u"_s, u""_s}
                                            << u"服务器名无效。"_s;
        QTest::newRow("port zero") << QStringList{u"srv"_s, u"0"_s, u"db"_s, u"u"_s, u""_s}
                                   << u"端口应为1到65535之间的数字。"_s;
        QTest::newRow("port too big") << QStringList{u"srv"_s, u"65536"_s, u"db"_s, u"u"_s, u""_s}
                                      << u"端口应为1到65535之间的数字。"_s;
        QTest::newRow("port not a number") << QStringList{u"srv"_s, u"54a"_s, u"db"_s, u"u"_s, u""_s}
                                           << u"端口应为1到65535之间的数字。"_s;
        QTest::newRow("no database") << QStringList{u"srv"_s, u"5432"_s, u""_s, u"u"_s, u""_s} << u"请输入数据库名。"_s;
        QTest::newRow("no user") << QStringList{u"srv"_s, u"5432"_s, u"db"_s, u""_s, u"pw"_s} << u"请输入用户名。"_s;
    }
    void serverFields()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, error);
        const quor::ServerFields fields{typed[0], typed[1], typed[2], typed[3], typed[4]};
        QString why;
        const auto url = fields.url(&why);
        QCOMPARE(why, error);
        QCOMPARE(url.has_value(), error.isEmpty());
        if (!url)
            return;
        QCOMPARE(url->host, typed[0].trimmed());
        QCOMPARE(url->port, typed[1].isEmpty() ? 5432 : typed[1].toInt());
        QCOMPARE(url->password, typed[4]);
        QCOMPARE(DatabaseUrl::parse(url->text(true)), url);
    }

    // Saving writes an owner-only Database.ini the dialog reads back; clearing
    // goes back to the file; with QUOR_DATABASE set every answer says the
    // environment decides.
    void saveAndClearServer()
    {
        TestFolder folder;
        const QString file = QDir::toNativeSeparators(folder.path(quor::TDM::databaseFile()));
        QCOMPARE(quor::databaseInUse(folder.folder()), file);
        QCOMPARE(quor::readServerSetting(folder.folder()).fields, quor::ServerFields());

        const quor::ServerFields fields{u"db.office"_s, u"5433"_s, u"payroll"_s, u"clerk"_s, u"s3cret"_s};
        quor::ServerAction saved = quor::saveServer(folder.folder(), fields);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QVERIFY(saved.message.contains(u"请重新启动程序"_s));
        QCOMPARE(fileMode(folder.path(u"Database.ini"_s)), 0600u);
        quor::ServerSetting setting = quor::readServerSetting(folder.folder());
        QCOMPARE(setting.fields, fields);
        QVERIFY(!setting.environmentDecides);
        QCOMPARE(quor::databaseInUse(folder.folder()), u"PostgreSQL db.office:5433/payroll"_s);

        const quor::ServerAction refused = quor::saveServer(folder.folder(), {u"x"_s, u"1"_s, u""_s, u"u"_s, u""_s});
        QVERIFY(!refused.ok);
        QCOMPARE(quor::readServerSetting(folder.folder()).fields, fields); // the saved one stays

        qputenv(quor::databaseUrlVariable, "postgresql://x@envhost/db2");
        setting = quor::readServerSetting(folder.folder());
        QVERIFY(setting.environmentDecides);
        QVERIFY(setting.note.contains(u"QUOR_DATABASE"_s));
        QCOMPARE(setting.fields, fields); // the dialog still edits the file's server
        QCOMPARE(quor::databaseInUse(folder.folder()), u"PostgreSQL envhost:5432/db2"_s);
        const quor::ServerAction cleared = quor::clearServer(folder.folder());
        QVERIFY(cleared.ok);
        QVERIFY(cleared.message.contains(u"QUOR_DATABASE"_s));

        qunsetenv(quor::databaseUrlVariable);
        QCOMPARE(quor::readServerSetting(folder.folder()).fields, quor::ServerFields());
        QCOMPARE(quor::databaseInUse(folder.folder()), file);
    }

    // What the driver says becomes words a clerk can act on.
    void connectionFailure_data()
    {
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wrong password")
            << u"FATAL:  password authentication failed for user \"clerk\""_s << u"用户名或密码错误。"_s;
        QTest::newRow("unknown user") << u"FATAL:  role \"clerk\" does not exist"_s << u"用户“clerk”不存在。"_s;
        QTest::newRow("missing database")
            << u"FATAL:  database \"payroll\" does not exist"_s << u"数据库“payroll”不存在，请先在服务器上建立。"_s;
        QTest::newRow("refused") << u"connection to server at \"db\" (10.0.0.5), port 5433 failed: Connection refused"_s
                                 << u"服务器 db:5433 没有应答，请检查服务器名、端口和网络。"_s;
        QTest::newRow("timeout") << u"timeout expired"_s << u"服务器 db:5433 没有应答，请检查服务器名、端口和网络。"_s;
        QTest::newRow("unknown host") << u"could not translate host name \"db\" to address"_s
                                      << u"找不到服务器“db”。"_s;
        QTest::newRow("anything else") << u"SSL error: bad certificate"_s << u"SSL error: bad certificate"_s;
    }
    void connectionFailure()
    {
        QFETCH(QString, driverText);
        QFETCH(QString, expected);
        const DatabaseUrl url{u"clerk"_s, u"pw"_s, u"db"_s, 5433, u"payroll"_s};
        QCOMPARE(quor::connectionFailureText(driverText, url), u"无法连接数据库服务器："_s + expected);
    }

    // A server that is not there is named as such, and the test leaves no connection behind.
    void probeWithoutServer()
    {
        if (!QSqlDatabase::isDriverAvailable(u"QPSQL"_s))
            QSKIP("the PostgreSQL driver is not installed");
        const QStringList before = QSqlDatabase::connectionNames();
        const quor::ServerAction tested =
            quor::testServer({u"127.0.0.1"_s, u"1"_s, u"payroll"_s, u"clerk"_s, u"pw"_s});
        QVERIFY(!tested.ok);
        QCOMPARE(tested.message, u"无法连接数据库服务器：服务器 127.0.0.1:1 没有应答，请检查服务器名、端口和网络。"_s);
        QCOMPARE(QSqlDatabase::connectionNames(), before);
        QCOMPARE(quor::testServer({u""_s, u""_s, u""_s, u""_s, u""_s}).message, u"请输入服务器。"_s);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseUrl)
#include "tst_databaseurl.moc"
