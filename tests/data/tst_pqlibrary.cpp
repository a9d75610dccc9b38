/*
 * Checks that loadPqLibrary resolves every libpq function pointer. On success it returns an empty
 * error string; on failure the error names the file. It also checks that pqLibrary() hands back
 * the same pointer on later calls.
 */
#include "data/pqlibrary.h"

#include "support/functiontable.h"

#include <QTest>

class TestPqLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsEveryFunction();
    void missingLibraryIsAnError();
};

void TestPqLibrary::loadsEveryFunction()
{
    quor::PqLibrary pq;
    const QString error = quor::loadPqLibrary("libpq.so.5", &pq);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(unresolvedFunctions(pq), 0);
    // libpq answers for a connection and a result it never made.
    QCOMPARE(pq.status(nullptr), CONNECTION_BAD);
    QCOMPARE(pq.resultStatus(nullptr), PGRES_FATAL_ERROR);

    QString why;
    const quor::PqLibrary *loaded = quor::pqLibrary(&why);
    QVERIFY2(loaded, qPrintable(why));
    QCOMPARE(unresolvedFunctions(*loaded), 0);
    QCOMPARE(quor::pqLibrary(), loaded);
}

void TestPqLibrary::missingLibraryIsAnError()
{
    quor::PqLibrary pq;
    const QString error = quor::loadPqLibrary("libpq-quor-none.so.5", &pq);
    QVERIFY2(error.contains(QStringLiteral("libpq-quor-none.so.5")), qPrintable(error));
    // A failed load leaves the function pointers unset.
    QVERIFY(!pq.exec);
}

QTEST_GUILESS_MAIN(TestPqLibrary)
#include "tst_pqlibrary.moc"
