/*
 * Tests quor::SharedLibrary and quor::LoadedLibrary. A libc function is resolved by name and
 * called. A missing library or function leaves every later pointer null and is named in error().
 * LoadedLibrary hands out either its value or its reason.
 */
#include "common/sharedlibrary.h"

#include <QTest>

#include <cstring>

class TestSharedLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resolvesAndCalls();
    void failureIsNamed_data();
    void failureIsNamed();
    void loadedLibraryGivesFunctionsOrReason();
};

void TestSharedLibrary::resolvesAndCalls()
{
    quor::SharedLibrary lib("libc.so.6");
    decltype(&std::strlen) length = nullptr;
    lib.resolve(length, "strlen");
    QVERIFY2(lib.error().isEmpty(), qPrintable(lib.error()));
    QVERIFY(length);
    // strlen counts bytes, not characters: each of the two characters is three UTF-8 bytes, so the
    // result is 6.
    QCOMPARE(length("工资"), 6u);
}

void TestSharedLibrary::failureIsNamed_data()
{
    QTest::addColumn<QByteArray>("soname");
    QTest::addColumn<QByteArray>("function");
    QTest::addColumn<QString>("named");
    QTest::newRow("library missing") << QByteArray("libquor-none.so.1") << QByteArray("strlen")
                                     << QStringLiteral("libquor-none.so.1");
    QTest::newRow("function missing") << QByteArray("libc.so.6") << QByteArray("quor_no_such_function")
                                      << QStringLiteral("quor_no_such_function");
}

// The error is a value naming what is missing; nothing after it is resolved.
void TestSharedLibrary::failureIsNamed()
{
    QFETCH(QByteArray, soname);
    QFETCH(QByteArray, function);
    QFETCH(QString, named);
    quor::SharedLibrary lib(soname.constData());
    // Both pointers start non-null, so a null afterwards proves that resolve wrote nullptr and did
    // not leave the pointer alone.
    decltype(&std::strlen) first = &std::strlen;
    lib.resolve(first, function.constData());
    decltype(&std::strlen) after = &std::strlen;
    // Even a function libc does have stays unresolved once an earlier step failed.
    lib.resolve(after, "strlen");
    QVERIFY(!first);
    QVERIFY(!after);
    QVERIFY2(lib.error().contains(named), qPrintable(lib.error()));
    QVERIFY2(lib.error().contains(QStringLiteral("无法加载")) || lib.error().contains(QStringLiteral("没有函数")),
             qPrintable(lib.error()));
}

void TestSharedLibrary::loadedLibraryGivesFunctionsOrReason()
{
    // An empty reason marks a loaded library: get yields the value and leaves the reason argument
    // untouched.
    const quor::LoadedLibrary<int> loaded{42, {}};
    QString why = QStringLiteral("untouched");
    QCOMPARE(*loaded.get(&why), 42);
    QCOMPARE(why, QStringLiteral("untouched"));

    // A non-empty reason makes get yield nothing and copy the reason out; a null out-pointer is
    // also accepted.
    const quor::LoadedLibrary<int> failed{0, QStringLiteral("缺少")};
    QVERIFY(!failed.get(&why));
    QCOMPARE(why, QStringLiteral("缺少"));
    QVERIFY(!failed.get(nullptr));
}

QTEST_GUILESS_MAIN(TestSharedLibrary)
#include "tst_sharedlibrary.moc"
