/*
 * Tests how loadParameters copies the TPara row into ProgramState, and the texts ProgramState
 * derives. NULLs, or a missing row, read as zero or empty. A missing column or a non-numeric value
 * stops the reading: that field and those read after it keep their earlier values, while loading
 * still reports success. With no database at all, loadParameters returns false and changes
 * nothing.
 */
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestProgramState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsShippedRow();
    void password_data();
    void password();
    void threshold_data();
    void threshold();
    void nullRow();
    void readingStopsAtMissingColumn();
    void readingStopsAtNonNumber();
    void noDatabaseKeepsState();
    void derivedTexts();
};

void TestProgramState::loadsShippedRow()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::ProgramState &s = session.state;
    QVERIFY(quor::loadParameters(session.dm, s));
    // These are the values of the TPara row a new test folder ships with. showFloat 1 makes
    // amountFormat give two decimals.
    QCOMPARE(s.gsLimit, 5000);
    QCOMPARE(s.jjUnit, u"件"_s);
    QCOMPARE(s.printDays, 0);
    QCOMPARE(s.showFloat, 1);
    QCOMPARE(s.topPos, 2);
    QCOMPARE(s.showXH, 1);
    QCOMPARE(s.pageWidth, 210.0);
    QCOMPARE(s.logPass, QString());
    QCOMPARE(s.amountFormat(), u"0.00"_s);
}

void TestProgramState::password_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("loaded");
    // A stored "746" loads as no password, while " 746" with a leading blank is kept as a real
    // one.
    QTest::newRow("initial 746 is none") << QVariant(u"746"_s) << QString();
    QTest::newRow("empty") << QVariant(u""_s) << QString();
    QTest::newRow("null") << QVariant() << QString();
    QTest::newRow("set") << QVariant(u"Secret"_s) << u"Secret"_s;
    QTest::newRow("blanks count") << QVariant(u" 746"_s) << u" 746"_s;
}

void TestProgramState::password()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, loaded);
    TestFolder tf;
    setParameters(tf, {{u"LogPass"_s, stored}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QCOMPARE(session.state.logPass, loaded);
    QCOMPARE(session.state.passwordInForce(), !loaded.isEmpty());
}

void TestProgramState::threshold_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("loaded");
    QTest::newRow("whole") << 3500.0 << 3500;
    // The stored double is rounded half to even: 5000.5 gives 5000, 5001.5 gives 5002, and 3500.6
    // rounds up to 3501.
    QTest::newRow("half goes to even down") << 5000.5 << 5000;
    QTest::newRow("half goes to even up") << 5001.5 << 5002;
    QTest::newRow("above half") << 3500.6 << 3501;
}

void TestProgramState::threshold()
{
    QFETCH(double, stored);
    QFETCH(int, loaded);
    TestFolder tf;
    setParameters(tf, {{u"GSLimit"_s, stored}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QCOMPARE(session.state.gsLimit, loaded);
}

void TestProgramState::nullRow()
{
    TestFolder tf;
    QVariantMap nulls;
    for (const QString &name : {u"EntName"_s, u"LogPass"_s, u"GSLimit"_s, u"PrintDays"_s, u"ShowFloat"_s, u"ShowXH"_s,
                                u"NameOnTitle"_s, u"PrintOrientation"_s, u"TopPos"_s, u"JJUnit"_s, u"BillHeight"_s,
                                u"Paragraph"_s, u"StepTitleGrid"_s, u"PageWidth"_s})
        nulls.insert(name, QVariant());
    setParameters(tf, nulls);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QCOMPARE(session.state.gsLimit, 0);
    QCOMPARE(session.state.topPos, 0);
    QCOMPARE(session.state.jjUnit, QString());
    // With showFloat 0 the amount format has no decimals.
    QCOMPARE(session.state.amountFormat(), u"0"_s);

    // No row at all reads like a row of NULLs.
    tf.exec(u"delete from TPara"_s);
    quor::Session empty(tf.folder(), messages);
    // Set beforehand, so the check proves that an absent row overwrites it with 0 rather than
    // leaving it alone.
    empty.state.showFloat = 1;
    QVERIFY(quor::loadParameters(empty.dm, empty.state));
    QCOMPARE(empty.state.showFloat, 0);
}

void TestProgramState::readingStopsAtMissingColumn()
{
    TestFolder tf;
    tf.exec(u"alter table TPara drop column ShowXH"_s);
    setParameters(tf, {{u"LogPass"_s, u"pw"_s}, {u"PageWidth"_s, 180}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // These preset values survive the load only if reading stops at the dropped column.
    session.state.pageWidth = 123;
    session.state.showXH = 7;
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QCOMPARE(session.state.logPass, u"pw"_s); // read before the missing column
    QCOMPARE(session.state.showXH, 7);        // the missing one and all after it keep their values
    QCOMPARE(session.state.pageWidth, 123.0);
}

void TestProgramState::readingStopsAtNonNumber()
{
    // Only the file database accepts text in an INTEGER column, so the test is skipped on a
    // server.
    SKIP_ON_SERVER("text in an INTEGER column, which only the file takes");
    TestFolder tf;
    setParameters(tf, {{u"PrintDays"_s, u"abc"_s}, {u"JJUnit"_s, u"套"_s}, {u"ShowFloat"_s, 0}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    session.state.showFloat = 1;
    QVERIFY(quor::loadParameters(session.dm, session.state));
    // JJUnit is still loaded while ShowFloat keeps its preset 1, so JJUnit is read before
    // PrintDays and ShowFloat after it.
    QCOMPARE(session.state.jjUnit, u"套"_s);
    QCOMPARE(session.state.showFloat, 1);
}

void TestProgramState::noDatabaseKeepsState()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    session.state.showFloat = 1;
    QVERIFY(!quor::loadParameters(session.dm, session.state));
    QCOMPARE(session.state.showFloat, 1);
    // 2 is the topPos a new session starts with, and the failed load leaves it untouched.
    QCOMPARE(session.state.topPos, 2);
}

void TestProgramState::derivedTexts()
{
    quor::ProgramState s;
    s.brand = u"岚舟"_s;
    // The title is the brand followed by a fixed suffix.
    QCOMPARE(s.windowTitle(), u"岚舟工资条制作打印软件"_s);
    s.logPass = u"746"_s;
    QVERIFY(!s.passwordInForce());
}

QTEST_GUILESS_MAIN(TestProgramState)
#include "tst_programstate.moc"
