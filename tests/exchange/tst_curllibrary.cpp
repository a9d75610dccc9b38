/*
 * Checks the curl loader against the installed shared library and against a library name that
 * cannot be found. A successful load leaves no function unresolved, and the shared instance from
 * curlLibrary can create and free an easy handle. A failed load returns an error naming the file
 * and leaves the table's pointers unset.
 */
#include "exchange/curllibrary.h"

#include "support/functiontable.h"

#include <QTest>

class TestCurlLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsEveryFunction();
    void missingLibraryIsAnError();
};

void TestCurlLibrary::loadsEveryFunction()
{
    quor::CurlLibrary curl;
    const QString error = quor::loadCurlLibrary("libcurl.so.4", &curl);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(unresolvedFunctions(curl), 0);
    QCOMPARE(QByteArray(curl.easy_strerror(CURLE_OK)), QByteArray("No error"));

    QString why;
    // curlLibrary returns the process-wide loaded table, or null with the reason written to why.
    const quor::CurlLibrary *loaded = quor::curlLibrary(&why);
    QVERIFY2(loaded, qPrintable(why));
    // Initialized: a handle can be made and let go.
    CURL *handle = loaded->easy_init();
    QVERIFY(handle);
    loaded->easy_cleanup(handle);
}

void TestCurlLibrary::missingLibraryIsAnError()
{
    quor::CurlLibrary curl;
    const QString error = quor::loadCurlLibrary("libcurl-quor-none.so.4", &curl);
    QVERIFY2(error.contains(QStringLiteral("libcurl-quor-none.so.4")), qPrintable(error));
    QVERIFY(!curl.easy_init);
}

QTEST_GUILESS_MAIN(TestCurlLibrary)
#include "tst_curllibrary.moc"
