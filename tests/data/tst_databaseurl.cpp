#include "data/databaseurl.h"

#include "support/filemode.h"
#include "support/testfolder.h"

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
};

QTEST_GUILESS_MAIN(TestDatabaseUrl)
#include "tst_databaseurl.moc"
