#include "clirun.h"

#include "support/testfolder.h"
#include "support/writelock.h"

#include "data/datamodule.h"
#include "data/session.h"

#include "support/fakemessages.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// One value of a test folder's database, read through a connection of its own.
QString sql(const TestFolder &tf, const QString &query, const QVariantList &params = {})
{
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    return session.dm.GetDataBySQL(query, params);
}

// The item template is whole: 45 rows under exactly "BASE" and nothing else but
// the rows of the months.
bool templateWhole(const TestFolder &tf)
{
    return sql(tf, u"select Count(*) from TGZSet where GZMonth='BASE' collate binary"_s) == u"45"_s
        && sql(tf, u"select GZName from TGZSet where GZMonth='BASE' and GZField1='GZ1'"_s) == u"基本工资"_s;
}

} // namespace

// Runs the built quor-cli as a user would and checks its output and exit status.
class TestCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void run_data();
    void run();
    void help();
    void optionsAfterTheCommand();
    void demoRefusesKeys_data();
    void demoRefusesKeys();
    void demoIsOneUnit();
    void demoCalculationErrorFails();
    void unusableDatabase();
    void busyDatabase();
    void recalc();
    void recalcErrorsChangeNothing();
};

void TestCli::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // for status 64 only the usage is checked

    const QString none;
    QTest::newRow("wage formula") << QStringList{u"calc"_s, u"(3000.00+800.00)*0.15"_s} << 0 << u"570\n"_s << none;
    QTest::newRow("precedence") << QStringList{u"calc"_s, u"2+3*4"_s} << 0 << u"14\n"_s << none;
    QTest::newRow("formula starting with minus") << QStringList{u"calc"_s, u"-5.00*2"_s} << 0 << u"-10\n"_s << none;
    QTest::newRow("after --") << QStringList{u"calc"_s, u"--"_s, u"-2^2"_s} << 0 << u"4\n"_s << none;
    QTest::newRow("shortest text") << QStringList{u"calc"_s, u"0.1"_s} << 0 << u"0.1\n"_s << none;
    QTest::newRow("at most 18 digits") << QStringList{u"calc"_s, u"1/3"_s} << 0 << u"0.333333333333333333\n"_s << none;
    QTest::newRow("18 digits plain") << QStringList{u"calc"_s, u"123456789012345678"_s} << 0
                                     << u"123456789012345678\n"_s << none;
    QTest::newRow("exponent 18 scientific") << QStringList{u"calc"_s, u"1e18"_s} << 0 << u"1E18\n"_s << none;
    QTest::newRow("large scientific") << QStringList{u"calc"_s, u"-2.5e20"_s} << 0 << u"-2.5E20\n"_s << none;
    QTest::newRow("exponent -5 plain") << QStringList{u"calc"_s, u"0.00001"_s} << 0 << u"0.00001\n"_s << none;
    QTest::newRow("exponent -6 scientific") << QStringList{u"calc"_s, u"0.0000015"_s} << 0 << u"1.5E-6\n"_s << none;
    QTest::newRow("denormal reads back") << QStringList{u"calc"_s, u"1e-4940"_s} << 0 << u"1E-4940\n"_s << none;
    QTest::newRow("negative zero") << QStringList{u"calc"_s, u"0*(-1)"_s} << 0 << u"0\n"_s << none;
    QTest::newRow("folder accepted") << QStringList{u"--folder"_s, u"/nonexistent"_s, u"calc"_s, u"1+1"_s} << 0
                                     << u"2\n"_s << none;
    QTest::newRow("folder with =") << QStringList{u"--folder=."_s, u"calc"_s, u"h(0)"_s} << 0 << u"1\n"_s << none;

    QTest::newRow("parse error") << QStringList{u"calc"_s, u"1+"_s} << 1 << none << u"Error in formula.\n"_s;
    QTest::newRow("chinese text") << QStringList{u"calc"_s, u"[基本工资]*0.15"_s} << 1 << none
                                  << u"Error in formula.\n"_s;
    QTest::newRow("empty formula") << QStringList{u"calc"_s, u""_s} << 1 << none << u"Error in formula.\n"_s;

    QTest::newRow("division by zero") << QStringList{u"calc"_s, u"1/0"_s} << 2 << none << u"除数为零\n"_s;
    QTest::newRow("invalid operation") << QStringList{u"calc"_s, u"sqrt(-1)"_s} << 2 << none
                                       << u"无效的浮点运算\n"_s;
    QTest::newRow("overflow") << QStringList{u"calc"_s, u"exp(20000)"_s} << 2 << none << u"浮点运算溢出\n"_s;
    QTest::newRow("undefined name") << QStringList{u"calc"_s, u"x*2"_s} << 2 << none << u"未定义的名称：x\n"_s;

    QTest::newRow("no command") << QStringList{} << 64 << none << none;
    QTest::newRow("unknown command") << QStringList{u"printer"_s, u"1"_s} << 64 << none << none;
    QTest::newRow("missing formula") << QStringList{u"calc"_s} << 64 << none << none;
    QTest::newRow("two formulas") << QStringList{u"calc"_s, u"1"_s, u"2"_s} << 64 << none << none;
    QTest::newRow("folder without value") << QStringList{u"--folder"_s} << 64 << none << none;
    QTest::newRow("unknown option") << QStringList{u"--verbose"_s, u"calc"_s, u"1"_s} << 64 << none << none;
}

void TestCli::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcess process;
    process.start(QStringLiteral(QUOR_CLI_PATH), arguments);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), status);
    QCOMPARE(stdOut, out);
    if (status == 64)
        QVERIFY2(stdErr.contains("Usage: quor-cli"_L1), qPrintable(stdErr));
    else
        QCOMPARE(stdErr, err);
}

void TestCli::help()
{
    for (const QStringList &arguments : {QStringList{u"--help"_s}, QStringList{u"-h"_s}}) {
        QProcess process;
        process.start(QStringLiteral(QUOR_CLI_PATH), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.startsWith("Usage: quor-cli"_L1), qPrintable(text));
        QVERIFY2(text.contains("calc FORMULA"_L1), qPrintable(text));
        QVERIFY2(text.contains("--folder DIR"_L1), qPrintable(text));
        QCOMPARE(process.readAllStandardError(), QByteArray());
    }

    QProcess process;
    process.start(QStringLiteral(QUOR_CLI_PATH), {u"calc"_s, u"--help"_s});
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains("calc FORMULA"_L1));

    // A command's help wherever --help stands among its arguments.
    for (const QStringList &arguments : {QStringList{u"demo"_s, u"--employees"_s, u"3"_s, u"--help"_s},
                                         QStringList{u"recalc"_s, u"-h"_s}}) {
        const Run run = runCli(arguments);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith(u"Usage: quor-cli [--folder DIR] "_s + arguments.first() + u' '),
                 qPrintable(run.out));
        QCOMPARE(run.err, QString());
    }
}

void TestCli::optionsAfterTheCommand()
{
    TestFolder tf;
    Run run = runCli({u"calc"_s, u"1+1"_s, u"--folder"_s, u"/nonexistent"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"2\n"_s);

    run = runCli({u"demo"_s, u"--month"_s, u"202401"_s, u"--folder"_s, tf.path(QString()), u"--employees"_s, u"2"_s});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(sql(tf, u"select Count(*) from TGZ where GZMonth='202401'"_s), u"2"_s);

    // After "--" the words are the command's own.
    run = runCli({u"--folder=."_s, u"calc"_s, u"--"_s, u"--folder"_s});
    QCOMPARE(run.status, 1);
}

void TestCli::demoRefusesKeys_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("message");
    QTest::newRow("base") << u"base"_s << u"[base]是系统默认工资结构的保留名称，不能作为月度名称！\n"_s;
    QTest::newRow("Base") << u"Base"_s << u"[Base]是系统默认工资结构的保留名称，不能作为月度名称！\n"_s;
    QTest::newRow("51 characters") << QString(51, u'9') << u"月度名称不能超过50个字符。\n"_s;
}

void TestCli::demoRefusesKeys()
{
    QFETCH(QString, month);
    QFETCH(QString, message);
    TestFolder tf;
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, month});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, message);
    QCOMPARE(sql(tf, u"select Count(*) from TGZMonth"_s), u"0"_s);
    QVERIFY(templateWhole(tf));
    QCOMPARE(sql(tf, u"select Count(*) from TGZSet"_s), u"45"_s);
}

void TestCli::demoIsOneUnit()
{
    // The store fails in the middle of the records, and a clean-up afterwards
    // could not run either (as after a kill): nothing of the month may remain.
    TestFolder tf;
    tf.exec(u"create trigger full before insert on TGZ when new.EmpCode like '%003' "
            "begin select raise(abort, 'database or disk is full'); end"_s);
    tf.exec(u"create trigger stuck before delete on TGZMonth begin select raise(abort, 'refused'); end"_s);
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.startsWith(u"存储数据发生错误！"_s), qPrintable(run.err));
    QCOMPARE(sql(tf, u"select Count(*) from TGZMonth"_s), u"0"_s);
    QCOMPARE(sql(tf, u"select Count(*) from TGZ"_s), u"0"_s);
    QCOMPARE(sql(tf, u"select Count(*) from TGZSet"_s), u"45"_s);
    QVERIFY(templateWhole(tf));
}

void TestCli::demoCalculationErrorFails()
{
    TestFolder tf;
    tf.exec(u"update TGZSet set CalcStr='[基本工资]/0', ShowStu=0 where GZMonth='BASE' and GZField1='GZ3'"_s);
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(!run.err.contains(u'\r'), qPrintable(run.err));
    const QStringList lines = run.err.split(u'\n');
    QVERIFY2(lines.size() == 5, qPrintable(run.err));
    QVERIFY(lines.at(0).startsWith(u"计算表达式："_s));
    QCOMPARE(lines.at(1), u"原始计算表达式设置：[基本工资]/0"_s);
    QCOMPARE(lines.at(2), u"错误原因：除数为零"_s);
    QCOMPARE(lines.at(3), u"计算工资时发生错误，月度[202401]没有添加。"_s);
    QCOMPARE(sql(tf, u"select Count(*) from TGZMonth"_s), u"0"_s);
    QCOMPARE(sql(tf, u"select Count(*) from TGZ"_s), u"0"_s);
}

void TestCli::unusableDatabase()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    QVERIFY(tf.write(u"DB/ZYDB.dat"_s, {})); // zero length
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, u"请确认您的程序是否安装正确，或者没有安装MDAC数据访问组件！\n"_s);
    QCOMPARE(QFileInfo(tf.databasePath()).size(), 0);
}

void TestCli::busyDatabase()
{
    TestFolder tf;
    QString err;
    int status = -1;
    {
        WriteLock lock(tf.databasePath(), std::chrono::seconds(60));
        QVERIFY(lock.locked());
        const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s});
        status = run.status;
        err = run.err;
    }
    QCOMPARE(status, 1);
    QVERIFY2(err.startsWith(u"数据库正被其他程序使用"_s), qPrintable(err));
    QVERIFY2(!err.contains(u"MDAC"_s), qPrintable(err));
    QCOMPARE(sql(tf, u"select Count(*) from TGZMonth"_s), u"0"_s);
}

void TestCli::recalc()
{
    TestFolder tf;
    QCOMPARE(runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s}).status, 0);
    const auto storedTotals = [&tf] {
        return sql(tf, u"select printf('%.2f/%.2f/%.2f/%d', Sum(YFTotal), Sum(KKTotal), Sum(GZTotal), Count(*)) "
                       "from TGZ where GZMonth='202401'"_s);
    };
    const QString before = storedTotals();
    const QString taxBefore = sql(tf, u"select Sum(KK5) from TGZ"_s);

    // A lower threshold: more tax, recomputed without opening the editor.
    tf.exec(u"update TPara set GSLimit=3000"_s);
    const Run run = runCli({u"recalc"_s, u"--month"_s, u"202401"_s, u"--folder"_s, tf.path(QString())});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QStringList totals = storedTotals().split(u'/');
    QCOMPARE(run.out, u"已重新计算月度[202401]：48 条记录，应发工资合计 "_s + totals.at(0) + u"，应扣/代扣工资合计 "_s
                          + totals.at(1) + u"，实发工资合计 "_s + totals.at(2) + u"\n"_s);
    QVERIFY(storedTotals() != before);
    QVERIFY(sql(tf, u"select Sum(KK5) from TGZ"_s).toDouble() > taxBefore.toDouble());
    QCOMPARE(sql(tf, u"select Count(*) from TGZ where abs(GZTotal - (YFTotal - KKTotal)) > 0.001"_s), u"0"_s);

    // Recomputing again with nothing changed changes nothing.
    const QString after = storedTotals();
    QCOMPARE(runCli({u"recalc"_s, u"--folder"_s, tf.path(QString()), u"--month"_s, u"202401"_s}).status, 0);
    QCOMPARE(storedTotals(), after);
}

void TestCli::recalcErrorsChangeNothing()
{
    TestFolder tf;
    QCOMPARE(runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s}).status, 0);
    const auto snapshot = [&tf] {
        return sql(tf, u"select group_concat(GZ3 || ':' || KK5 || ':' || GZTotal) from TGZ"_s);
    };
    const QString before = snapshot();
    tf.exec(u"update TGZSet set CalcStr='[基本工资]/0', ShowStu=0 where GZMonth='202401' and GZField1='GZ3'"_s);
    tf.exec(u"update TPara set GSLimit=3000"_s);
    Run run = runCli({u"--folder"_s, tf.path(QString()), u"recalc"_s, u"--month"_s, u"202401"_s});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(u"\n错误原因：除数为零\n"_s), qPrintable(run.err));
    QCOMPARE(snapshot(), before);

    run = runCli({u"--folder"_s, tf.path(QString()), u"recalc"_s, u"--month"_s, u"202499"_s});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, u"月度[202499]不存在。\n"_s);
    QCOMPARE(runCli({u"--folder"_s, tf.path(QString()), u"recalc"_s}).status, 64);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
