/*
 * Tests password changes through CheckPass and the maintenance prompt. CheckPass checks the new
 * password against its confirmation and compares the typed old password with the one in TPara. It
 * then stores the new one and reports a PassCheck, which closesDialog maps to whether the password
 * dialog closes. After a successful store, session.state.logPass holds the new password.
 * maintenancePasswordAccepted asks through FakeMessages, whose passwords list supplies the typed
 * answers in order.
 */
#include "data/maintenance.h"
#include "data/passwords.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Registered so PassCheck can be used as a QTest data column.
Q_DECLARE_METATYPE(quor::PassCheck)

class TestPasswords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkPass_data();
    void checkPass();
    void storeFailureStillCloses();
    void unreadableRow();
    void changedPasswordSurvivesReload();
    void maintenancePrompt_data();
    void maintenancePrompt();
};

// storedAfter is what LogPass holds afterwards, with an invalid QVariant meaning NULL. inForce is
// passwordInForce() on the session state after the call.
void TestPasswords::checkPass_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("oldPass");
    QTest::addColumn<QString>("newPass");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<quor::PassCheck>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("storedAfter");
    QTest::addColumn<bool>("inForce"); // afterwards, in this run

    const QString changed = u"修改密码成功！"_s;
    const QString wrongOld = u"要修改密码，必须输入正确的原密码！"_s;
    const QString mismatch = u"新密码与确认输入的新密码不一致！"_s;
    const QVariant initial(u"746"_s);
    // A stored "746" must be typed as the old password, even though loadParameters reports no
    // password in force for it. An empty old password is refused.
    QTest::newRow("initial: old password is 746") << initial << u"746"_s << u"Secret"_s << u"Secret"_s
                                                  << quor::PassCheck::Stored << changed << QVariant(u"Secret"_s)
                                                  << true;
    QTest::newRow("initial: empty old password is wrong") << initial << u""_s << u"Secret"_s << u"Secret"_s
                                                          << quor::PassCheck::WrongOld << wrongOld << initial
                                                          << false;
    // Both the old password and the confirmation are wrong here, yet the result is Mismatch, so
    // the new/confirm comparison runs before the old password is checked.
    QTest::newRow("mismatch is checked first") << initial << u"wrong"_s << u"a"_s << u"b"_s
                                               << quor::PassCheck::Mismatch << mismatch << initial << false;
    // The old-password comparison is case-sensitive.
    QTest::newRow("old password in other letter case") << QVariant(u"Secret"_s) << u"secret"_s << u"x"_s << u"x"_s
                                                       << quor::PassCheck::WrongOld << wrongOld
                                                       << QVariant(u"Secret"_s) << true;
    // An empty new password and a new password of "746" are both stored as typed, and either
    // leaves no password in force.
    QTest::newRow("empty new password removes it") << QVariant(u"Secret"_s) << u"Secret"_s << u""_s << u""_s
                                                   << quor::PassCheck::Stored << changed << QVariant(u""_s) << false;
    QTest::newRow("746 removes it too") << QVariant(u"Secret"_s) << u"Secret"_s << u"746"_s << u"746"_s
                                        << quor::PassCheck::Stored << changed << QVariant(u"746"_s) << false;
    QTest::newRow("after removal the old password is empty") << QVariant(u""_s) << u""_s << u"新密码"_s
                                                             << u"新密码"_s << quor::PassCheck::Stored << changed
                                                             << QVariant(u"新密码"_s) << true;
    // A NULL LogPass behaves like an empty one: an empty old password is accepted.
    QTest::newRow("NULL reads as empty") << QVariant() << u""_s << u"x"_s << u"x"_s << quor::PassCheck::Stored
                                         << changed << QVariant(u"x"_s) << true;
    // Passwords are compared untrimmed, so " 1 " and "1" differ.
    QTest::newRow("blanks count") << QVariant(u"Secret"_s) << u"Secret"_s << u" 1 "_s << u"1"_s
                                  << quor::PassCheck::Mismatch << mismatch << QVariant(u"Secret"_s) << true;
    QTest::newRow("quote stored as typed") << initial << u"746"_s << u"a'b"_s << u"a'b"_s << quor::PassCheck::Stored
                                           << changed << QVariant(u"a'b"_s) << true;
}

void TestPasswords::checkPass()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, oldPass);
    QFETCH(QString, newPass);
    QFETCH(QString, confirm);
    QFETCH(quor::PassCheck, result);
    QFETCH(QString, message);
    QFETCH(QVariant, storedAfter);
    QFETCH(bool, inForce);

    TestFolder tf;
    setParameters(tf, {{u"LogPass"_s, stored}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QCOMPARE(quor::CheckPass(session.dm, session.state, messages, oldPass, newPass, confirm), result);
    // Every row produces exactly one message, success included.
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(quor::closesDialog(result), result == quor::PassCheck::Stored);
    // coalesce turns NULL into a marker, so a NULL LogPass can be told apart from an empty string.
    QCOMPARE(session.dm.GetDataBySQL(u"select coalesce(LogPass, '<null>') from TPara"_s).value,
             storedAfter.isNull() ? u"<null>"_s : storedAfter.toString());
    QCOMPARE(session.state.passwordInForce(), inForce);
    if (result == quor::PassCheck::Stored)
        QCOMPARE(session.state.logPass, newPass); // as typed, also "746"
}

// A refused write still closes the dialog, since closesDialog is true for StoreFailed, but the old
// password stays both in TPara and in memory.
void TestPasswords::storeFailureStillCloses()
{
    TestFolder tf;
    setParameters(tf, {{u"LogPass"_s, u"Secret"_s}});
    refuseWrites(tf, {.table = u"TPara"_s, .why = u"read-only"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    const quor::PassCheck result = quor::CheckPass(session.dm, session.state, messages, u"Secret"_s, u"new"_s,
                                                   u"new"_s);
    QCOMPARE(result, quor::PassCheck::StoreFailed);
    QVERIFY(quor::closesDialog(result));
    QCOMPARE(messages.texts(), QStringList{u"存储数据发生错误！"_s});
    QCOMPARE(session.state.logPass, u"Secret"_s); // the old one stays in force
    QCOMPARE(session.dm.GetDataBySQL(u"select LogPass from TPara"_s).value, u"Secret"_s);
}

void TestPasswords::unreadableRow()
{
    TestFolder tf;
    // Renaming the table makes reading TPara fail. CheckPass is called without loadParameters and
    // must report Unreadable.
    tf.exec(u"alter table TPara rename to TParaOld"_s);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::PassCheck result = quor::CheckPass(session.dm, session.state, messages, u"746"_s, u"x"_s, u"x"_s);
    QCOMPARE(result, quor::PassCheck::Unreadable);
    // Unlike StoreFailed, a read failure keeps the dialog open.
    QVERIFY(!quor::closesDialog(result));
    QCOMPARE(messages.texts(), QStringList{u"读取数据文件发生错误！"_s});
}

void TestPasswords::changedPasswordSurvivesReload()
{
    // The parameters are reloaded after other dialogs: the new password must not
    // be replaced by the one cached at start-up.
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QCOMPARE(quor::CheckPass(session.dm, session.state, messages, u"746"_s, u"Secret"_s, u"Secret"_s),
             quor::PassCheck::Stored);
    // The reload reads LogPass back from the table, where CheckPass already wrote "Secret".
    QVERIFY(quor::loadParameters(session.dm, session.state));
    QCOMPARE(session.state.logPass, u"Secret"_s);
}

void TestPasswords::maintenancePrompt_data()
{
    // typed lists the answers FakeMessages gives to successive password prompts. texts lists every
    // message shown, the prompt first.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("texts");

    const QString prompt = u"请输入登陆/管理密码："_s;
    // With no password, or the value "746", the prompt is skipped and access is granted without
    // any message.
    QTest::newRow("no password") << QString() << QStringList{} << true << QStringList{};
    QTest::newRow("746 is none") << u"746"_s << QStringList{} << true << QStringList{};
    QTest::newRow("right") << u"Secret"_s << QStringList{u"Secret"_s} << true << QStringList{prompt};
    QTest::newRow("wrong") << u"Secret"_s << QStringList{u"secret"_s} << false
                           << QStringList{prompt, u"密码错误！"_s};
    // An empty answer is treated as a wrong password and gets the same error message.
    QTest::newRow("cancelled with nothing typed") << u"Secret"_s << QStringList{u""_s} << false
                                                  << QStringList{prompt, u"密码错误！"_s};
}

void TestPasswords::maintenancePrompt()
{
    QFETCH(QString, password);
    QFETCH(QStringList, typed);
    QFETCH(bool, accepted);
    QFETCH(QStringList, texts);

    quor::ProgramState state;
    state.logPass = password;
    FakeMessages messages;
    messages.passwords = typed;
    QCOMPARE(quor::maintenancePasswordAccepted(state, messages), accepted);
    QCOMPARE(messages.texts(), texts);
    if (!texts.isEmpty())
        QCOMPARE(messages.entries.first().caption, u"请输入登陆/管理密码："_s);
}

QTEST_GUILESS_MAIN(TestPasswords)
#include "tst_passwords.moc"
