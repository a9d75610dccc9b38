/*
 * Tests of the quor-cli command line, run as a separate process through runCli, that check the
 * exit status, standard output and standard error. Calculation runs need no folder. The other
 * tests make a TestFolder with a database, change it through the test support helpers, run
 * commands on it and read results back with sql over a connection of its own. Exit status 0 means
 * success, 1 a refused or failed command, and 2 an evaluation error of calc. Status 64 is a usage
 * error, with the usage text on stderr.
 */
#include "clirun.h"

#include "support/builders.h"
#include "support/testfolder.h"
#include "support/writelock.h"

#include "data/datamodule.h"
#include "data/monthkey.h"
#include "data/session.h"

#include "support/fakemessages.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// The item template is whole: 45 rows under exactly "BASE" and nothing else but
// the rows of the months.
bool templateWhole(const TestFolder &tf)
{
    // Concatenating '' keeps SQLite from applying the column's own collation, so only rows spelled
    // exactly BASE count. The second check sees that the item of field GZ1 still has its name.
    return sql(tf, u"select Count(*) from TGZSet where GZMonth || ''='BASE'"_s) == u"45"_s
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
    void cumulativeYearMatchesIndependentComputation();
    void closedMonth();
    void staleMonth();
};

void TestCli::run_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // for status 64 only the usage is checked

    const QString none;
    // calc prints the shortest text of the result: (3000 + 800) × 0.15 = 570, without decimals.
    QTest::newRow("wage formula") << QStringList{u"calc"_s, u"(3000.00+800.00)*0.15"_s} << 0 << u"570\n"_s << none;
    QTest::newRow("precedence") << QStringList{u"calc"_s, u"2+3*4"_s} << 0 << u"14\n"_s << none;
    QTest::newRow("formula starting with minus") << QStringList{u"calc"_s, u"-5.00*2"_s} << 0 << u"-10\n"_s << none;
    // After -- a word starting with a minus is the formula. The result 4 shows that the minus
    // applies before the power, as (−2)^2.
    QTest::newRow("after --") << QStringList{u"calc"_s, u"--"_s, u"-2^2"_s} << 0 << u"4\n"_s << none;
    QTest::newRow("shortest text") << QStringList{u"calc"_s, u"0.1"_s} << 0 << u"0.1\n"_s << none;
    // At most 18 significant digits are printed, so 1/3 shows eighteen 3s.
    QTest::newRow("at most 18 digits") << QStringList{u"calc"_s, u"1/3"_s} << 0 << u"0.333333333333333333\n"_s << none;
    QTest::newRow("18 digits plain") << QStringList{u"calc"_s, u"123456789012345678"_s} << 0
                                     << u"123456789012345678\n"_s << none;
    // Eighteen digits before the point still print plain, while an exponent of 18 switches to E
    // notation. Below the point, exponent −5 is plain and −6 is scientific.
    QTest::newRow("exponent 18 scientific") << QStringList{u"calc"_s, u"1e18"_s} << 0 << u"1E18\n"_s << none;
    QTest::newRow("large scientific") << QStringList{u"calc"_s, u"-2.5e20"_s} << 0 << u"-2.5E20\n"_s << none;
    QTest::newRow("exponent -5 plain") << QStringList{u"calc"_s, u"0.00001"_s} << 0 << u"0.00001\n"_s << none;
    QTest::newRow("exponent -6 scientific") << QStringList{u"calc"_s, u"0.0000015"_s} << 0 << u"1.5E-6\n"_s << none;
    // 1e-4940 is far below the smallest double and still prints back, so calc computes in a
    // floating type wider than double.
    QTest::newRow("denormal reads back") << QStringList{u"calc"_s, u"1e-4940"_s} << 0 << u"1E-4940\n"_s << none;
    // 0 × (−1) gives negative zero, printed without its sign.
    QTest::newRow("negative zero") << QStringList{u"calc"_s, u"0*(-1)"_s} << 0 << u"0\n"_s << none;
    // calc accepts --folder even for a folder that does not exist, and the command still succeeds.
    QTest::newRow("folder accepted") << QStringList{u"--folder"_s, u"/nonexistent"_s, u"calc"_s, u"1+1"_s} << 0
                                     << u"2\n"_s << none;
    QTest::newRow("folder with =") << QStringList{u"--folder=."_s, u"calc"_s, u"h(0)"_s} << 0 << u"1\n"_s << none;
    // The characters a Chinese input method types.
    QTest::newRow("full-width parentheses, plus and times") << QStringList{u"calc"_s, u"（1＋2）×3"_s} << 0 << u"9\n"_s
                                                            << none;
    QTest::newRow("full-width digits and point") << QStringList{u"calc"_s, u"０．５＊４"_s} << 0 << u"2\n"_s << none;
    // 10 ÷ 4 − 9 / 3 = 2.5 − 3 = −0.5 with the full-width operators.
    QTest::newRow("full-width division and minus") << QStringList{u"calc"_s, u"１０÷４－９／３"_s} << 0 << u"-0.5\n"_s
                                                   << none;
    QTest::newRow("full-width minus before a number") << QStringList{u"calc"_s, u"－５×２"_s} << 0 << u"-10\n"_s
                                                      << none;
    QTest::newRow("ideographic space") << QStringList{u"calc"_s, u"1\u3000+\u30002"_s} << 0 << u"3\n"_s << none;

    // Formulas that cannot be parsed exit 1 with one message line; this includes item names in
    // brackets and the empty formula.
    QTest::newRow("parse error") << QStringList{u"calc"_s, u"1+"_s} << 1 << none << u"公式错误，无法计算\n"_s;
    QTest::newRow("chinese text") << QStringList{u"calc"_s, u"[基本工资]*0.15"_s} << 1 << none
                                  << u"公式错误，无法计算\n"_s;
    QTest::newRow("empty formula") << QStringList{u"calc"_s, u""_s} << 1 << none << u"公式错误，无法计算\n"_s;

    // Parsed formulas that fail while evaluating exit 2: division by zero, an invalid operation,
    // overflow and an undefined name.
    QTest::newRow("division by zero") << QStringList{u"calc"_s, u"1/0"_s} << 2 << none << u"除数为零\n"_s;
    QTest::newRow("invalid operation") << QStringList{u"calc"_s, u"sqrt(-1)"_s} << 2 << none
                                       << u"无效的浮点运算\n"_s;
    QTest::newRow("overflow") << QStringList{u"calc"_s, u"exp(20000)"_s} << 2 << none << u"浮点运算溢出\n"_s;
    QTest::newRow("undefined name") << QStringList{u"calc"_s, u"x*2"_s} << 2 << none << u"未定义的名称：x\n"_s;

    // Usage errors exit 64. A repeated --folder is one even when the second comes after the
    // command.
    QTest::newRow("no command") << QStringList{} << 64 << none << none;
    QTest::newRow("unknown command") << QStringList{u"printer"_s, u"1"_s} << 64 << none << none;
    QTest::newRow("missing formula") << QStringList{u"calc"_s} << 64 << none << none;
    QTest::newRow("two formulas") << QStringList{u"calc"_s, u"1"_s, u"2"_s} << 64 << none << none;
    QTest::newRow("folder without value") << QStringList{u"--folder"_s} << 64 << none << none;
    QTest::newRow("folder twice") << QStringList{u"--folder"_s, u"/tmp"_s, u"calc"_s, u"1"_s, u"--folder=/"_s} << 64
                                  << none << none;
    QTest::newRow("unknown option") << QStringList{u"--verbose"_s, u"calc"_s, u"1"_s} << 64 << none << none;
}

void TestCli::run()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // With a 10 second limit, a hung run returns status -1 and fails the comparison.
    const Run run = runCli(arguments, 10000);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, out);
    if (status == 64)
        QVERIFY2(run.err.contains("Usage: quor-cli"_L1), qPrintable(run.err));
    else
        QCOMPARE(run.err, err);
}

void TestCli::help()
{
    // --help and -h print the usage on stdout, exit 0 and write nothing to stderr.
    for (const QStringList &arguments : {QStringList{u"--help"_s}, QStringList{u"-h"_s}}) {
        const Run run = runCli(arguments, 10000);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.startsWith("Usage: quor-cli"_L1), qPrintable(run.out));
        QVERIFY2(run.out.contains("calc FORMULA"_L1), qPrintable(run.out));
        QVERIFY2(run.out.contains("--folder DIR"_L1), qPrintable(run.out));
        QCOMPARE(run.err, QString());
    }

    const Run calc = runCli({u"calc"_s, u"--help"_s}, 10000);
    QCOMPARE(calc.status, 0);
    QVERIFY(calc.out.contains("calc FORMULA"_L1));

    // A command's help wherever --help stands among its arguments.
    for (const QStringList &arguments : {QStringList{u"demo"_s, u"--employees"_s, u"3"_s, u"--help"_s},
                                         QStringList{u"recalc"_s, u"-h"_s}}) {
        const Run run = runCli(arguments);
        QCOMPARE(run.status, 0);
        // Each command's own usage begins with the program, the folder option and the command
        // name.
        QVERIFY2(run.out.startsWith(u"Usage: quor-cli [--folder DIR] "_s + arguments.first() + u' '),
                 qPrintable(run.out));
        QCOMPARE(run.err, QString());
    }
}

void TestCli::optionsAfterTheCommand()
{
    TestFolder tf;
    // Options may also follow the command and its formula.
    Run run = runCli({u"calc"_s, u"1+1"_s, u"--folder"_s, u"/nonexistent"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"2\n"_s);

    // The folder option placed among demo's own options still points the command at the test
    // folder, where two records are written for 202401.
    run = runCli({u"demo"_s, u"--month"_s, u"202401"_s, u"--folder"_s, tf.path(QString()), u"--employees"_s, u"2"_s});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(sql(tf, u"select Count(*) from TGZ where GZMonth='202401'"_s), u"2"_s);

    // After "--" the words are the command's own.
    run = runCli({u"--folder=."_s, u"calc"_s, u"--"_s, u"--folder"_s});
    // Here --folder is the formula, and it fails to parse.
    QCOMPARE(run.status, 1);
}

void TestCli::demoRefusesKeys_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("message");
    // Month names are checked before anything is stored: base in any letter case is reserved, and
    // 51 characters exceed the limit of 50.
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
    // A refused month leaves no month row, and the 45 template rows stay as they were.
    QCOMPARE(sql(tf, u"select Count(*) from TGZMonth"_s), u"0"_s);
    QVERIFY(templateWhole(tf));
    QCOMPARE(sql(tf, u"select Count(*) from TGZSet"_s), u"45"_s);
}

void TestCli::demoIsOneUnit()
{
    // The store fails in the middle of the records, and a clean-up afterwards
    // could not run either (as after a kill): nothing of the month may remain.
    TestFolder tf;
    // Inserts of records whose EmpCode ends in 003 fail with a disk-full reason, and deletes from
    // TGZMonth fail too. The month can then vanish only if demo stores everything as one unit.
    refuseWrites(tf, {.table = u"TGZ"_s, .write = Refusal::Insert, .column = u"EmpCode"_s, .pattern = u"%003"_s,
                      .why = u"database or disk is full"_s});
    refuseWrites(tf, {.table = u"TGZMonth"_s, .write = Refusal::Delete});
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s});
    QCOMPARE(run.status, 1);
    // Qt's server driver warns that it cannot free a statement of the failed transaction.
    const QString said = TestFolder::onServer() ? run.err.split(u'\n').filter(u"存储数据"_s).join(u'\n') : run.err;
    QVERIFY2(said.startsWith(u"存储数据发生错误！"_s), qPrintable(run.err));
    // Neither the month row nor any record remains, and the template is untouched.
    QCOMPARE(sql(tf, u"select Count(*) from TGZMonth"_s), u"0"_s);
    QCOMPARE(sql(tf, u"select Count(*) from TGZ"_s), u"0"_s);
    QCOMPARE(sql(tf, u"select Count(*) from TGZSet"_s), u"45"_s);
    QVERIFY(templateWhole(tf));
}

void TestCli::demoCalculationErrorFails()
{
    TestFolder tf;
    // The base template's GZ3 gets a formula that divides by zero, and ShowStu is set to 0, so the
    // demo's calculation fails.
    updateItems(tf, quor::baseMonthKey(), {{u"CalcStr"_s, u"[基本工资]/0"_s}, {u"ShowStu"_s, 0}}, {u"GZ3"_s});
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s});
    QCOMPARE(run.status, 1);
    QVERIFY2(!run.err.contains(u'\r'), qPrintable(run.err));
    const QStringList lines = run.err.split(u'\n');
    // Splitting at newlines gives three parts: the first failing record's problem, the summary,
    // and the empty text after the final newline.
    QVERIFY2(lines.size() == 3, qPrintable(run.err));
    QCOMPARE(lines.at(0), u"工资项目[绩效工资]的计算公式“[基本工资]/0”发生错误：除数为零，按0计算。"_s);
    QCOMPARE(lines.at(1), u"计算工资时发生错误，月度[202401]没有添加。"_s);
    QCOMPARE(sql(tf, u"select Count(*) from TGZMonth"_s), u"0"_s);
    QCOMPARE(sql(tf, u"select Count(*) from TGZ"_s), u"0"_s);
}

void TestCli::unusableDatabase()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    // A zero-length database file must be refused with the installation message and left at size
    // 0.
    QVERIFY(tf.write(u"DB/ZYDB.dat"_s, {})); // zero length
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, u"请确认您的程序是否安装正确，或者没有安装MDAC数据访问组件！\n"_s);
    QCOMPARE(QFileInfo(tf.databasePath()).size(), 0);
}

void TestCli::busyDatabase()
{
    SKIP_ON_SERVER("a lock on the database file");
    TestFolder tf;
    QString err;
    int status = -1;
    {
        // The lock is held only for this block, so the TGZMonth check below runs after it is
        // released.
        WriteLock lock(tf.databasePath(), std::chrono::seconds(60));
        QVERIFY(lock.locked());
        const Run run = runCli({u"--folder"_s, tf.path(QString()), u"demo"_s});
        status = run.status;
        err = run.err;
    }
    QCOMPARE(status, 1);
    QVERIFY2(err.startsWith(u"数据库正被其他程序使用"_s), qPrintable(err));
    // A busy database gets its own message, not the one for a broken installation.
    QVERIFY2(!err.contains(u"MDAC"_s), qPrintable(err));
    QCOMPARE(sql(tf, u"select Count(*) from TGZMonth"_s), u"0"_s);
}

void TestCli::recalc()
{
    TestFolder tf;
    QCOMPARE(runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s}).status, 0);
    // The month's sums of earnings, deductions and net pay, with the record count, as one text to
    // compare before and after.
    const auto storedTotals = [&tf] {
        return sql(tf, u"select printf('%.2f/%.2f/%.2f/%d', Sum(YFTotal), Sum(KKTotal), Sum(GZTotal), Count(*)) "
                       "from TGZ where GZMonth='202401'"_s);
    };
    const QString before = storedTotals();
    const QString taxBefore = sql(tf, u"select Sum(KK5) from TGZ"_s);

    // A lower threshold: more tax, recomputed without opening the editor.
    setParameters(tf, {{u"GSLimit"_s, 3000}});
    // The month is recomputed with the lower threshold. Its summary line must repeat the stored
    // totals as the query prints them, with 48 records.
    const Run run = runCli({u"recalc"_s, u"--month"_s, u"202401"_s, u"--folder"_s, tf.path(QString())});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QStringList totals = storedTotals().split(u'/');
    QCOMPARE(run.out, u"已重新计算月度[202401]：48 条记录，应发工资合计 "_s + totals.at(0) + u"，应扣/代扣工资合计 "_s
                          + totals.at(1) + u"，实发工资合计 "_s + totals.at(2) + u"\n"_s);
    QVERIFY(storedTotals() != before);
    QVERIFY(sql(tf, u"select Sum(KK5) from TGZ"_s).toDouble() > taxBefore.toDouble());
    // Every stored net pay equals earnings minus deductions within 0.001.
    QCOMPARE(sql(tf, u"select Count(*) from TGZ where abs(GZTotal - (YFTotal - KKTotal)) > 0.001"_s), u"0"_s);

    // Recomputing again with nothing changed changes nothing.
    const QString after = storedTotals();
    // The options come in another order here and give the same result.
    QCOMPARE(runCli({u"recalc"_s, u"--folder"_s, tf.path(QString()), u"--month"_s, u"202401"_s}).status, 0);
    QCOMPARE(storedTotals(), after);
}

// A year of the demo company taxed by the cumulative method, with special
// deductions, both options, an employee who joins in July, records without a
// code and a large December bonus, recomputed through the year and checked
// by a computation of its own in Python over the database.
void TestCli::cumulativeYearMatchesIndependentComputation()
{
    SKIP_ON_SERVER("the independent check reads the database file with Python's sqlite3");
    TestFolder tf;
    const QString folder = tf.path(QString());
    // KK5 in the base template now uses the cumulative tax token, so every demo month taxes by the
    // year's running totals.
    updateItems(tf, quor::baseMonthKey(), {{u"CalcStr"_s, u"[&累计个税]"_s}}, {u"KK5"_s});
    for (int m = 1; m <= 12; ++m) {
        // Months 202601 to 202612, each with 30 employees from the same seed.
        const QString month = u"2026"_s + QString::number(m).rightJustified(2, u'0');
        QCOMPARE(runCli({u"--folder"_s, folder, u"demo"_s, u"--month"_s, month, u"--employees"_s, u"30"_s,
                         u"--seed"_s, u"2026"_s})
                     .status,
                 0);
    }
    // The first four employees of January, ordered by record ID, receive the special cases below.
    const QString code = sql(tf, u"select EmpCode from TGZ where GZMonth='202601' order by ID limit 1"_s);
    const QString code2 = sql(tf, u"select EmpCode from TGZ where GZMonth='202601' order by ID limit 1 offset 1"_s);
    const QString code3 = sql(tf, u"select EmpCode from TGZ where GZMonth='202601' order by ID limit 1 offset 2"_s);
    const QString code4 = sql(tf, u"select EmpCode from TGZ where GZMonth='202601' order by ID limit 1 offset 3"_s);
    // Builds a special deduction row from an employee, a year, a starting month and six amounts,
    // in the order of the columns list.
    const auto deductions = [](const QString &who, int year, int from, const QList<int> &amounts) {
        const QStringList columns = {u"ZNJY"_s, u"YEZH"_s, u"JXJY"_s, u"ZFDK"_s, u"ZFZJ"_s, u"SYLR"_s};
        NewSpecialDeduction row{who, year, from, {}};
        for (int i = 0; i < columns.size(); ++i)
            row.amounts.insert(columns.at(i), amounts.at(i));
        return row;
    };
    // The first employee deducts from January, and the second from May, with every amount zero
    // from September. The third deducts only in 2025, outside the year computed.
    addSpecialDeductions(tf, {deductions(code, 2026, 1, {2000, 0, 0, 1000, 0, 3000}),
                              deductions(code2, 2026, 5, {0, 2000, 400, 0, 1500, 1000}),
                              deductions(code2, 2026, 9, {0, 0, 0, 0, 0, 0}),
                              deductions(code3, 2025, 1, {9000, 0, 0, 0, 0, 0})});
    // Tax options for the third and fourth employees in 2026, with one flag set for each.
    addTaxChoices(tf, {{code3, 2026, true, false}, {code4, 2026, false, true}});
    // The fourth employee's records of January to June are removed, so that employee joins in
    // July.
    for (int m = 1; m <= 6; ++m)
        removeRecordsWhere(tf, {{u"EmpCode"_s, code4}, {u"GZMonth"_s, QString(u"20260"_s + QString::number(m))}});
    QList<int> withoutCode;
    // Three March records lose their employee code.
    for (const QVariantList &row : tf.rows(u"select ID from TGZ where GZMonth='202603' order by ID limit 3"_s))
        withoutCode.append(row.first().toInt());
    updateRecords(tf, {{u"EmpCode"_s, u""_s}}, withoutCode);
    const auto add = [](QVariantMap &values, const QString &column, double amount) {
        if (!values.value(column).isNull()) // an empty amount stays empty, as in SQL
            values[column] = values.value(column).toDouble() + amount;
    };
    // The second employee's December GZ6 grows by 80,000, the large bonus.
    editRecords(tf, {{u"GZMonth"_s, u"202612"_s}, {u"EmpCode"_s, code2}}, {u"GZ6"_s},
                [&add](int, QVariantMap &values) { add(values, u"GZ6"_s, 80000); });
    // Unpaid leave in May and June; a code typed in small letters between blanks in August.
    const QString code5 = sql(tf, u"select EmpCode from TGZ where GZMonth='202601' order by ID limit 1 offset 4"_s);
    for (const QString &month : {u"202605"_s, u"202606"_s})
        removeRecordsWhere(tf, {{u"EmpCode"_s, code5}, {u"GZMonth"_s, month}});
    // In August the first employee's code is stored in lower case with a blank on each side.
    updateRecordsWhere(tf, {{u"EmpCode"_s, QString(u' ' + code.toLower() + u' ')}},
                       {{u"EmpCode"_s, code}, {u"GZMonth"_s, u"202608"_s}});
    // Overtime and bonuses differ from month to month.
    editRecords(tf, {}, {u"GZ4"_s, u"GZ6"_s}, [&add](int id, QVariantMap &values) {
        if (!values.value(u"GZ4"_s).isNull())
            values[u"GZ4"_s] = std::round(values.value(u"GZ4"_s).toDouble() * (id % 7) / 3.0 * 100) / 100;
        add(values, u"GZ6"_s, (id % 5) * 700);
    });

    // Recomputing from January through the year prints one summary line for each of the 12 months.
    Run run = runCli({u"--folder"_s, folder, u"recalc"_s, u"--month"_s, u"202601"_s, u"--through-year"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.count(u"已重新计算月度"_s), 12);

    // January to March closed; a deduction declared in April from January is
    // caught up from April on, the closed months keep what they withheld.
    for (const QString &month : {u"202601"_s, u"202602"_s, u"202603"_s})
        QCOMPARE(runCli({u"--folder"_s, folder, u"close"_s, u"--month"_s, month}).status, 0);
    // The tax of every record from January to March, captured after closing.
    const QString march = sql(tf, u"select group_concat(KK5) from TGZ where GZMonth <= '202603'"_s);
    addSpecialDeductions(tf, {{code4, 2026, 1, {{u"ZNJY"_s, 2000}}}});
    updateSpecialDeductions(tf, {{u"ZFDK"_s, 1500}}, {{u"EmpCode"_s, code}, {u"FromMonth"_s, 1}});
    // Recomputing from April covers April to December, nine months, and the tax of the closed
    // months must stay as it was.
    run = runCli({u"--folder"_s, folder, u"recalc"_s, u"--month"_s, u"202604"_s, u"--through-year"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out.count(u"已重新计算月度"_s), 9);
    QCOMPARE(sql(tf, u"select group_concat(KK5) from TGZ where GZMonth <= '202603'"_s), march);
    // The bonus of 80,000 is taxed at 10 % at least.
    const auto taxOf = [&](const QString &month) {
        return sql(tf, u"select Sum(KK5) from TGZ where GZMonth=? and EmpCode=?"_s, {month, code2}).toDouble();
    };
    // 80,000 at a rate of at least 10% adds over 8,000 to December's tax, which leaves a margin of
    // 7,000 over November.
    QVERIFY2(taxOf(u"202612"_s) > taxOf(u"202611"_s) + 7000,
             qPrintable(QString::number(taxOf(u"202611"_s)) + u" "_s + QString::number(taxOf(u"202612"_s))));

    QProcess check;
    // The Python script named by QUOR_CUMTAX_CHECK recomputes the year from the database file; it
    // must exit 0 and report 12 months.
    check.start(u"/usr/bin/python3"_s, {QStringLiteral(QUOR_CUMTAX_CHECK), tf.databasePath(), u"2026"_s});
    QVERIFY(check.waitForFinished(60000));
    const QString report = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    QVERIFY2(check.exitCode() == 0, qPrintable(report));
    QVERIFY2(report.contains(u"in 12 months"_s), qPrintable(report));

    // Without --through-year only the month itself is recomputed.
    const Run one = runCli({u"--folder"_s, folder, u"recalc"_s, u"--month"_s, u"202606"_s});
    QCOMPARE(one.status, 0);
    QCOMPARE(one.out.count(u"已重新计算月度"_s), 1);
}

// A closed month refuses every write of the command line and still prints,
// exports and counts; reopening takes the login password from standard input.
void TestCli::closedMonth()
{
    TestFolder tf;
    const QString folder = tf.path(QString());
    // A month of 12 records. records() joins the record count and the net pay sum, to show that
    // refused writes change nothing.
    QCOMPARE(runCli({u"--folder"_s, folder, u"demo"_s, u"--month"_s, u"202611"_s, u"--employees"_s, u"12"_s}).status,
             0);
    const auto records = [&tf] { return sql(tf, u"select count(*) || ':' || sum(GZTotal) from TGZ"_s); };
    const QString before = records();
    const auto cli = [&](const QStringList &arguments, const QByteArray &input = {}) {
        return runCli(QStringList{u"--folder"_s, folder} + arguments, 60000, input);
    };

    Run run = cli({u"close"_s, u"--month"_s, u"202611"_s});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"月度[202611]已结账。\n"_s);
    // Closing again succeeds with a different message, and closing a month that does not exist
    // fails.
    QCOMPARE(cli({u"close"_s, u"--month"_s, u"202611"_s}).out, u"月度[202611]已经结账。\n"_s);
    QCOMPARE(cli({u"close"_s, u"--month"_s, u"209901"_s}).status, 1);

    const QString workbook = tf.path(u"list.xlsx"_s);
    // Export and stats only read, so they still work on a closed month.
    QCOMPARE(cli({u"export"_s, u"--month"_s, u"202611"_s, u"--out"_s, workbook}).status, 0);
    QCOMPARE(cli({u"stats"_s, u"--months"_s, u"202611"_s, u"--page"_s, u"2"_s}).status, 0);
    const QString refusal = u"月度[202611]已结账，不能修改。"_s;
    // recalc and the import of the exported workbook both write, so both are refused with the same
    // message.
    for (const QStringList &write : {QStringList{u"recalc"_s, u"--month"_s, u"202611"_s},
                                     QStringList{u"import"_s, u"--month"_s, u"202611"_s, u"--file"_s, workbook}}) {
        run = cli(write);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(refusal), qPrintable(run.err));
        QCOMPARE(records(), before);
    }

    // The login password becomes 9527. A wrong password on stdin keeps the month closed, so recalc
    // still fails.
    setParameters(tf, {{u"LogPass"_s, u"9527"_s}});
    run = cli({u"reopen"_s, u"--month"_s, u"202611"_s}, "1234\n");
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(u"密码错误！"_s), qPrintable(run.err));
    QCOMPARE(cli({u"recalc"_s, u"--month"_s, u"202611"_s}).status, 1);
    run = cli({u"reopen"_s, u"--month"_s, u"202611"_s}, "9527\n");
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, u"月度[202611]已取消结账，可以修改。\n"_s);
    // After reopening, recalc and import succeed.
    QCOMPARE(cli({u"recalc"_s, u"--month"_s, u"202611"_s}).status, 0);
    QCOMPARE(cli({u"import"_s, u"--month"_s, u"202611"_s, u"--file"_s, workbook}).status, 0);
}

void TestCli::recalcErrorsChangeNothing()
{
    TestFolder tf;
    QCOMPARE(runCli({u"--folder"_s, tf.path(QString()), u"demo"_s, u"--month"_s, u"202401"_s}).status, 0);
    const auto snapshot = [&tf] {
        // One text of GZ3, tax and net pay for every record, to show that a failed recalc writes
        // nothing.
        return sql(tf, u"select group_concat(GZ3 || ':' || KK5 || ':' || GZTotal) from TGZ"_s);
    };
    const QString before = snapshot();
    // The month's own GZ3 formula divides by zero and the threshold drops, so a recalc that wrote
    // anything would change the snapshot.
    updateItems(tf, u"202401"_s, {{u"CalcStr"_s, u"[基本工资]/0"_s}, {u"ShowStu"_s, 0}}, {u"GZ3"_s});
    setParameters(tf, {{u"GSLimit"_s, 3000}});
    Run run = runCli({u"--folder"_s, tf.path(QString()), u"recalc"_s, u"--month"_s, u"202401"_s});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    // Every failing record on its own line, with the item, its formula and the reason.
    QVERIFY2(run.err.startsWith(u"工资计算发生错误，没有任何改动。\n月度[202401] 第1行 职员["_s), qPrintable(run.err));
    // Each record fails once, so the formula's line appears as many times as the table has
    // records.
    QCOMPARE(run.err.count(u"公式“[基本工资]/0”：除数为零，按0计算。\n"_s),
             sql(tf, u"select count(*) from TGZ"_s).toInt());
    QCOMPARE(snapshot(), before);

    run = runCli({u"--folder"_s, tf.path(QString()), u"recalc"_s, u"--month"_s, u"202499"_s});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err, u"月度[202499]不存在。\n"_s);
    // recalc without --month is a usage error.
    QCOMPARE(runCli({u"--folder"_s, tf.path(QString()), u"recalc"_s}).status, 64);
}

// A month whose figures await recomputation is printed, exported or mailed
// only with --allow-stale; a recompute clears the mark.
void TestCli::staleMonth()
{
    TestFolder tf;
    const QString folder = tf.path(QString());
    QCOMPARE(runCli({u"--folder"_s, folder, u"demo"_s, u"--month"_s, u"202611"_s, u"--employees"_s, u"6"_s}).status,
             0);
    // markStale flags the month as awaiting recomputation, which shows below as CXJSStu 1.
    markStale(tf, u"202611"_s);
    const auto cli = [&](const QStringList &arguments) { return runCli(QStringList{u"--folder"_s, folder} + arguments); };
    const QString workbook = tf.path(u"list.xlsx"_s);
    const QString pdf = tf.path(u"list.pdf"_s);
    const QList<QStringList> outputs = {
        {u"export"_s, u"--month"_s, u"202611"_s, u"--out"_s, workbook},
        {u"print"_s, u"--what"_s, u"list"_s, u"--month"_s, u"202611"_s, u"--pdf"_s, pdf},
        {u"print"_s, u"--what"_s, u"slips"_s, u"--month"_s, u"202611"_s, u"--pdf"_s, pdf},
        {u"pos"_s, u"--month"_s, u"202611"_s},
        {u"slips"_s, u"--month"_s, u"202611"_s, u"--out"_s, tf.path(u"slips"_s)},
        {u"mail"_s, u"--month"_s, u"202611"_s, u"--dir"_s, tf.path(u"slips"_s)},
    };
    // Every output command refuses, naming the month, the recalc command to run and the
    // --allow-stale option.
    for (const QStringList &output : outputs) {
        const Run run = cli(output);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(u"月度[202611]的工资需要重新计算"_s), qPrintable(run.err));
        QVERIFY2(run.err.contains(u"quor-cli recalc --month 202611"_s) && run.err.contains(u"--allow-stale"_s),
                 qPrintable(run.err));
    }
    // No refused command leaves a workbook, a PDF, tmp.Txt or the slips folder behind.
    QVERIFY(!QFileInfo::exists(workbook) && !QFileInfo::exists(pdf) && !QFileInfo::exists(tf.path(u"tmp.Txt"_s)));
    QVERIFY(!QFileInfo::exists(tf.path(u"slips"_s)));

    // With --allow-stale, export, the printed list and pos succeed, and the mark stays set.
    for (const QStringList &output : {outputs.at(0), outputs.at(1), outputs.at(3)}) {
        const Run run = cli(output + QStringList{u"--allow-stale"_s});
        QVERIFY2(run.status == 0, qPrintable(output.join(u' ') + u": "_s + run.err));
    }
    QVERIFY(QFileInfo::exists(workbook) && QFileInfo::exists(pdf));
    QCOMPARE(sql(tf, u"select CXJSStu from TGZMonth"_s), u"1"_s);

    // recalc clears the mark, and export then works without the option.
    QCOMPARE(cli({u"recalc"_s, u"--month"_s, u"202611"_s}).status, 0);
    QCOMPARE(sql(tf, u"select CXJSStu from TGZMonth"_s), u"0"_s);
    QCOMPARE(cli(outputs.constFirst()).status, 0);
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// Q_OBJECT code for TestCli.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
