/*
 * Loads the gsf library by file name into a GsfLibrary table and checks that every function
 * resolved. The shared instance from gsfLibrary() must already be initialized: a memory output can
 * be made, tested against the infile type, sized and released. A library that is missing yields an
 * error naming the file and leaves init unset.
 */
#include "exchange/gsflibrary.h"

#include "support/functiontable.h"

#include <QTest>

class TestGsfLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsEveryFunction();
    void missingLibraryIsAnError();
};

void TestGsfLibrary::loadsEveryFunction()
{
    quor::GsfLibrary gsf;
    const QString error = quor::loadGsfLibrary("libgsf-1.so.114", &gsf);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(unresolvedFunctions(gsf), 0);

    QString why;
    const quor::GsfLibrary *loaded = quor::gsfLibrary(&why);
    QVERIFY2(loaded, qPrintable(why));
    // Initialized: its types are registered, and GObject's functions come with it.
    GsfOutput *memory = loaded->output_memory_new();
    QVERIFY(memory);
    // A memory output is not an infile, so the type check through the loaded functions must answer
    // false.
    QVERIFY(!loaded->type_check_instance_is_a(reinterpret_cast<GTypeInstance *>(memory), loaded->infile_get_type()));
    QCOMPARE(loaded->output_size(memory), gsf_off_t(0));
    loaded->object_unref(memory);
}

void TestGsfLibrary::missingLibraryIsAnError()
{
    quor::GsfLibrary gsf;
    const QString error = quor::loadGsfLibrary("libgsf-quor-none.so.114", &gsf);
    QVERIFY2(error.contains(QStringLiteral("libgsf-quor-none.so.114")), qPrintable(error));
    QVERIFY(!gsf.init);
}

QTEST_GUILESS_MAIN(TestGsfLibrary)
#include "tst_gsflibrary.moc"
