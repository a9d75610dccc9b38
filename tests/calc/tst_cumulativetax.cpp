#include "calc/cumulativetax.h"
#include "calc/additionaldeductions.h"
#include "calc/taxmonths.h"
#include "calc/yeartodate.h"
#include "calc/monthrecalc.h"
#include "calc/wagecalc.h"

#include "data/monthclose.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

using Amounts = QList<double>;

// A wage item set of two items each side: salary (GZ1) and a bonus (GZ2);
// social insurance typed (KK1) and the income tax (KK2) with the formula given.
void setItems(const TestFolder &tf, const QString &month, const QString &taxFormula)
{
    removeItems(tf, month);
    addItems(tf, {{month, u"GZ1"_s, u"工资"_s, {}, 1, 0},
                  {month, u"GZ2"_s, u"奖金"_s, {}, 2, 0},
                  {month, u"KK1"_s, u"社会保险"_s, {}, 1, 0},
                  {month, u"KK2"_s, u"个人所得税"_s, taxFormula, 2, 0}});
}

QString key(int month)
{
    return quor::yearMonthKey(2026, month);
}

// One record: salary and social insurance; the tax is computed later.
void addRecord(const TestFolder &tf, const QString &month, const QString &code, const QString &name, double salary,
               double insurance)
{
    addRecord(tf, NewRecord{month, u"财务部"_s, code, name, {salary}, {insurance, 0}, {}, {}, {}, {}});
}

QStringList yearKeys()
{
    QStringList keys;
    for (int m = 1; m <= 12; ++m)
        keys.append(key(m));
    return keys;
}

// The tax item of the employee's record in each month of 2026 (-1 without a record).
Amounts taxes(quor::TDM &dm, const QString &code = u"E001"_s)
{
    Amounts result;
    for (int m = 1; m <= 12; ++m) {
        const QString text =
            dm.GetDataBySQL(u"select printf('%.2f', KK2) from TGZ where GZMonth=? and coalesce(EmpCode,'')=coalesce(?,'')"_s,
                            {key(m), code}).value;
        result.append(text.isEmpty() ? -1 : text.toDouble());
    }
    return result;
}

Amounts repeated(std::initializer_list<std::pair<int, double>> runs)
{
    Amounts result;
    for (const auto &[count, value] : runs) {
        for (int i = 0; i < count; ++i)
            result.append(value);
    }
    return result;
}

} // namespace

class TestCumulativeTax : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void year_data();
    void year();
    void employmentMonthsAndCodes_data();
    void employmentMonthsAndCodes();
    void namesakesWithoutCode();
    void closedMonthsKeepWhatTheyWithheld();
    void bound_data();
    void bound();
    void monthNotYearMonth();
    void changeInMarchThenLaterMonths();
    void monthlyMethodUnchanged();
    void specialDeductionRowsByMonth();
    void monthKeys_data();
    void monthKeys();
};

void TestCumulativeTax::year_data()
{
    QTest::addColumn<int>("firstMonth");    // the employee joins
    QTest::addColumn<double>("special");    // a month, from January
    QTest::addColumn<bool>("sixtyThousand");
    QTest::addColumn<bool>("firstJob");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Amounts>("expected");

    // Salary 20,000 and social insurance 1,000 every month: 14,000 taxable a month.
    QTest::newRow("worked case") << 1 << 0.0 << false << false << u"E001"_s
                                 << Amounts{420, 420, 840, 1400, 1400, 1400, 1400, 1400, 1400, 1400, 2400, 2800};
    QTest::newRow("2,000 a month of special deductions")
        << 1 << 2000.0 << false << false << u"E001"_s << repeated({{3, 360}, {9, 1200}});
    QTest::newRow("joins in July") << 7 << 0.0 << false << false << u"E001"_s
                                   << repeated({{6, -1}, {2, 420}, {1, 840}, {3, 1400}});
    QTest::newRow("first job of the year in July")
        << 7 << 0.0 << false << true << u"E001"_s << Amounts{-1, -1, -1, -1, -1, -1, 0, 0, 360, 420, 700, 1400};
    QTest::newRow("60,000 from January")
        << 1 << 0.0 << true << false << u"E001"_s << Amounts{0, 0, 0, 480, 570, 1830, 1900, 1900, 1900, 1900, 2400, 3800};
    QTest::newRow("no code: found by name") << 1 << 0.0 << false << false << QString()
                                            << Amounts{420, 420, 840, 1400, 1400, 1400, 1400, 1400, 1400, 1400, 2400, 2800};
}

void TestCumulativeTax::year()
{
    QFETCH(int, firstMonth);
    QFETCH(double, special);
    QFETCH(bool, sixtyThousand);
    QFETCH(bool, firstJob);
    QFETCH(QString, code);
    QFETCH(Amounts, expected);

    TestFolder tf;
    setItems(tf, u"BASE"_s, quor::cumulativeTaxFormula());
    addMonths(tf, yearKeys());
    for (int m = firstMonth; m <= 12; ++m) {
        addRecord(tf, key(m), code, u"张三"_s, 20000, 1000);
        // Another employee of the same name with a code, and one with another code: neither counts.
        addRecord(tf, key(m), u"E002"_s, u"张三"_s, 50000, 0);
    }
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::loadParameters(session.dm, session.state);
    if (special > 0) {
        quor::SpecialDeduction row;
        row.empCode = code;
        row.year = 2026;
        row.fromMonth = 1;
        row.amounts = {1000, 0, 0, 1000, 0, 0};
        QVERIFY(quor::storeSpecialDeduction(session.dm, row));
    }
    QVERIFY(quor::storeCumulativeOptions(session.dm, code, 2026, {sixtyThousand, firstJob}));

    const quor::RecalcOutcome outcome = quor::recomputeMonths(session, yearKeys());
    QVERIFY2(outcome.stored(), qPrintable(outcome.error));
    QCOMPARE(taxes(session.dm, code), expected);
    // Without a code the calculation notes once that it went by the name; it shows nothing itself.
    QVERIFY(messages.entries.isEmpty());
    const auto byName = std::count_if(outcome.problems.cbegin(), outcome.problems.cend(), [](const auto &p) {
        return p.problem.kind == quor::CalcProblem::Note && p.problem.reason.contains(u"没有编码"_s);
    });
    QCOMPARE(byName, code.isEmpty() ? 1 : 0);
    // The totals hold the tax: net = 20,000 − 1,000 − tax.
    QCOMPARE(session.dm.GetDataBySQL(u"select printf('%.2f', GZTotal) from TGZ where GZMonth=? and EmpName='张三' "
                                     "and coalesce(EmpCode,'')=coalesce(?,'')"_s,
                                     {key(12), code}).value
                 .toDouble(),
             19000 - expected.constLast());
}

void TestCumulativeTax::employmentMonthsAndCodes_data()
{
    QTest::addColumn<QList<int>>("months"); // months with a record
    QTest::addColumn<QString>("marchCode"); // the code as typed in March
    QTest::addColumn<Amounts>("expected");

    const Amounts known = {420, 420, 840, 1400, 1400, 1400, 1400, 1400, 1400, 1400, 2400, 2800};
    const QList<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    QTest::newRow("the known year") << all << u"E001"_s << known;
    // 5 × 19,000 − 6 × 5,000 = 65,000 → 3,980, less the 3,080 withheld.
    QTest::newRow("unpaid leave in May") << QList<int>{1, 2, 3, 4, 6} << u"E001"_s
                                         << Amounts{420, 420, 840, 1400, -1, 900, -1, -1, -1, -1, -1, -1};
    // September: 114,000 − 45,000 = 69,000 → 4,380, below the 4,480 withheld: nothing, never a refund.
    QTest::newRow("away June to August") << QList<int>{1, 2, 3, 4, 5, 9, 10, 11, 12} << u"E001"_s
                                         << Amounts{420, 420, 840, 1400, 1400, -1, -1, -1, 0, 1300, 1400, 1400};
    QTest::newRow("code in small letters") << all << u"e001"_s << known;
    QTest::newRow("code between blanks") << all << u" E001\u3000"_s << known;
}

// One employee's year: the months of employment run from the first record on,
// months without a record included; the code is the same in any letter case.
void TestCumulativeTax::employmentMonthsAndCodes()
{
    QFETCH(QList<int>, months);
    QFETCH(QString, marchCode);
    QFETCH(Amounts, expected);

    TestFolder tf;
    setItems(tf, u"BASE"_s, quor::cumulativeTaxFormula());
    addMonths(tf, yearKeys());
    for (int m : months)
        addRecord(tf, key(m), m == 3 ? marchCode : u"E001"_s, u"张三"_s, 20000, 1000);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QString error;
    QVERIFY2(quor::recalcMonths(session, yearKeys(), &error), qPrintable(error));
    Amounts taxes;
    for (int m = 1; m <= 12; ++m) {
        const QString text = session.dm.GetDataBySQL(u"select printf('%.2f', KK2) from TGZ where GZMonth=?"_s, {key(m)}).value;
        taxes.append(text.isEmpty() ? -1 : text.toDouble());
    }
    QCOMPARE(taxes, expected);
    QVERIFY(messages.messages().isEmpty());
}

// Two records of one month with one name and no code may be two people: their
// tax is not computed, the month stays as it was, and the message asks for codes.
void TestCumulativeTax::namesakesWithoutCode()
{
    TestFolder tf;
    setItems(tf, u"BASE"_s, quor::cumulativeTaxFormula());
    addMonths(tf, {key(1), key(2)});
    addRecord(tf, key(1), QString(), u"王芳"_s, 20000, 1000);
    addRecord(tf, key(2), QString(), u"王芳"_s, 20000, 1000);
    addRecord(tf, key(2), u"  "_s, u"王芳 "_s, 8000, 500);
    addRecord(tf, key(2), u"E001"_s, u"张三"_s, 20000, 1000);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);

    QString error;
    QVERIFY2(quor::recalcMonth(session, key(1), &error), qPrintable(error));
    QCOMPARE(session.dm.GetDataBySQL(u"select printf('%.2f', KK2) from TGZ where GZMonth=?"_s, {key(1)}).value, u"420.00"_s);
    // Both records of the name fail alike; the problem is listed once.
    const auto problems = [&](const QString &month) {
        const quor::RecalcOutcome outcome = quor::recomputeMonths(session, {month});
        QStringList reasons;
        for (const quor::RecalcProblem &p : outcome.problems)
            reasons.append(p.problem.reason);
        return outcome.stored() ? QStringList{u"stored"_s} : reasons;
    };
    QCOMPARE(problems(key(2)), QStringList{quor::sameNameProblem(key(2), u"王芳"_s, 2)});
    QVERIFY(problems(key(2)).constFirst().contains(u"请为他们填写职员编码"_s));
    QVERIFY(!quor::recalcMonth(session, key(2), &error));
    QVERIFY2(error.startsWith(u"工资计算发生错误，没有任何改动。\r月度[202602] 第"_s)
                 && error.contains(quor::sameNameProblem(key(2), u"王芳"_s, 2)),
             qPrintable(error));
    QVERIFY(messages.entries.isEmpty());
    QCOMPARE(session.dm.GetDataBySQL(u"select printf('%.2f', sum(KK2)) from TGZ where GZMonth=?"_s, {key(2)}).value,
             u"0.00"_s);

    // March of the first one alone is still ambiguous: February may hold either of them.
    addMonths(tf, {key(3)});
    addRecord(tf, key(3), QString(), u"王芳"_s, 20000, 1000);
    QCOMPARE(problems(key(3)), QStringList{quor::sameNameProblem(key(2), u"王芳"_s, 2)});

    // With codes they are two people.
    updateRecordsWhere(tf, {{u"EmpCode"_s, u"E008"_s}}, {{u"EmpName"_s, u"王芳 "_s}});
    updateRecordsWhere(tf, {{u"EmpCode"_s, u"E007"_s}}, {{u"EmpName"_s, u"王芳"_s}});
    QVERIFY2(quor::recalcMonths(session, {key(2), key(3)}, &error), qPrintable(error));
    QCOMPARE(session.dm.GetDataBySQL(u"select printf('%.2f', KK2) from TGZ where GZMonth=? and EmpCode='E007'"_s,
                                     {key(2)}).value,
             u"420.00"_s);
    // Employed from February: 7,500 − 5,000 at 3 %.
    QCOMPARE(session.dm.GetDataBySQL(u"select printf('%.2f', KK2) from TGZ where EmpCode='E008'"_s).value, u"75.00"_s);
}

// January to June closed; a child deduction of 2,000 a month declared in July
// from January: the closed months keep what they withheld, July catches up.
void TestCumulativeTax::closedMonthsKeepWhatTheyWithheld()
{
    TestFolder tf;
    setItems(tf, u"BASE"_s, quor::cumulativeTaxFormula());
    addMonths(tf, yearKeys());
    for (int m = 1; m <= 12; ++m)
        addRecord(tf, key(m), u"E001"_s, u"张三"_s, 20000, 1000);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::recalcMonths(session, yearKeys(), nullptr));
    for (int m = 1; m <= 6; ++m)
        QCOMPARE(quor::closeMonth(session.dm, key(m)), quor::MonthCloseResult::Done);
    quor::SpecialDeduction child;
    child.empCode = u"E001"_s;
    child.year = 2026;
    child.amounts = {2000, 0, 0, 0, 0, 0};
    QVERIFY(quor::storeSpecialDeduction(session.dm, child));

    // Through the year from January: the closed months are left out.
    const QStringList through = quor::monthsThroughYear(session, key(6)).value();
    QCOMPARE(through, QStringList{key(6)} + yearKeys().mid(6));
    QCOMPARE(quor::monthsOfYear(session.dm, 2026).value(), yearKeys().mid(6));
    QString error;
    QVERIFY2(quor::recalcMonths(session, quor::monthsOfYear(session.dm, 2026).value(), &error), qPrintable(error));
    // July: 84,000 taxable → 5,880, all of it withheld by January to June already.
    QCOMPARE(taxes(session.dm), (Amounts{420, 420, 840, 1400, 1400, 1400, 0, 1200, 1200, 1200, 1200, 1200}));
    // A closed month itself is refused, alone or among others.
    QVERIFY(!quor::recalcMonths(session, through, &error));
    QCOMPARE(error, u"月度[202606]已结账，不能修改。"_s);
    QVERIFY(!quor::recalcMonth(session, key(1), &error));
    QCOMPARE(error, u"月度[202601]已结账，不能修改。"_s);
    QCOMPARE(taxes(session.dm).mid(0, 6), (Amounts{420, 420, 840, 1400, 1400, 1400}));
}

void TestCumulativeTax::bound_data()
{
    QTest::addColumn<double>("salary");
    QTest::addColumn<double>("janTax");
    QTest::addColumn<double>("febTax");
    // January: the cumulative taxable pay is salary − 5,000; February adds 5,000.
    // The table is continuous at its bounds, so a bound shows in the cents just above it.
    QTest::newRow("36,000.00 at the bound") << 41000.00 << 1080.00 << 500.00;
    QTest::newRow("36,000.01 just above") << 41000.01 << 1080.00 << 500.00;
    QTest::newRow("36,000.10 above: 10 %") << 41000.10 << 1080.01 << 500.00;
    QTest::newRow("35,990.00 below: 3 %") << 40990.00 << 1079.70 << 499.30;
    QTest::newRow("144,000.00 at the second bound") << 149000.00 << 11880.00 << 1000.00;
    QTest::newRow("144,000.10 above: 20 %") << 149000.10 << 11880.02 << 1000.00;
    // 3,937.50 × 3 % = 118.125: half a cent rounds up, whatever its binary form.
    QTest::newRow("half a cent") << 8937.50 << 118.13 << 150.00;
}

void TestCumulativeTax::bound()
{
    QFETCH(double, salary);
    QFETCH(double, janTax);
    QFETCH(double, febTax);

    TestFolder tf;
    setItems(tf, u"BASE"_s, quor::cumulativeTaxFormula());
    addMonths(tf, {key(1), key(2)});
    addRecord(tf, key(1), u"E001"_s, u"李四"_s, salary, 0);
    addRecord(tf, key(2), u"E001"_s, u"李四"_s, 10000, 0);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QString error;
    QVERIFY2(quor::recalcMonths(session, {key(1), key(2)}, &error), qPrintable(error));
    const Amounts tax = taxes(session.dm);
    QCOMPARE(tax.at(0), janTax);
    QCOMPARE(tax.at(1), febTax);
}

void TestCumulativeTax::monthNotYearMonth()
{
    TestFolder tf;
    setItems(tf, u"BASE"_s, quor::cumulativeTaxFormula());
    addMonths(tf, {u"2026年3月"_s});
    addRecord(tf, u"2026年3月"_s, u"E001"_s, u"王五"_s, 20000, 1000);
    addRecord(tf, u"2026年3月"_s, u"E002"_s, u"赵六"_s, 30000, 1000);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::RecalcOutcome outcome = quor::recomputeMonths(session, {u"2026年3月"_s});
    QVERIFY2(outcome.stored(), qPrintable(outcome.error));
    QCOMPARE(session.dm.GetDataBySQL(u"select sum(KK2) from TGZ"_s).value, u"0"_s);
    QCOMPARE(outcome.months.constFirst().gzTotal, 19000.0 + 29000.0);
    // A warning, once for the month, that stores the records all the same.
    QCOMPARE(outcome.problems.size(), 1);
    QCOMPARE(outcome.problems.constFirst().problem.kind, quor::CalcProblem::Warning);
    QCOMPARE(outcome.problems.constFirst().problem.reason,
             quor::WageCalculation::cumulativeMonthMessage(u"2026年3月"_s));
}

void TestCumulativeTax::changeInMarchThenLaterMonths()
{
    TestFolder tf;
    setItems(tf, u"BASE"_s, quor::cumulativeTaxFormula());
    addMonths(tf, yearKeys());
    for (int m = 1; m <= 12; ++m) {
        addRecord(tf, key(m), u"E001"_s, u"张三"_s, 20000, 1000);
        addRecord(tf, key(m), u"E007"_s, u"孙七"_s, 20000, 1000);
    }
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::recalcMonths(session, yearKeys(), nullptr));

    // March's salary becomes 30,000 and only March is recomputed: the later months are stale.
    updateRecordsWhere(tf, {{u"GZ1"_s, 30000}}, {{u"GZMonth"_s, key(3)}, {u"EmpCode"_s, u"E001"_s}});
    QVERIFY(quor::recalcMonth(session, key(3), nullptr));
    const Amounts stale = {420, 420, 1840, 1400, 1400, 1400, 1400, 1400, 1400, 1400, 2400, 2800};
    QCOMPARE(taxes(session.dm), stale);

    // Recomputing the later months of the year for this employee corrects them.
    const quor::CumulativeRecord employee{key(3), u"E001"_s, u"张三"_s, 0};
    QCOMPARE(quor::monthsThroughYear(session, key(4)).value().size(), 9);
    const auto totals = quor::recalcMonths(session, quor::monthsThroughYear(session, key(4)).value(), nullptr, &employee);
    QVERIFY(totals);
    QCOMPARE(totals->size(), 9);
    QCOMPARE(totals->constFirst().records, 1);
    QCOMPARE(taxes(session.dm), (Amounts{420, 420, 1840, 1400, 1400, 1400, 1400, 1400, 1400, 2000, 2800, 2800}));
    // The other employee is as before.
    QCOMPARE(taxes(session.dm, u"E007"_s),
             (Amounts{420, 420, 840, 1400, 1400, 1400, 1400, 1400, 1400, 1400, 2400, 2800}));
}

void TestCumulativeTax::monthlyMethodUnchanged()
{
    TestFolder tf;
    setItems(tf, u"BASE"_s, quor::cumulativeTaxFormula());
    addMonths(tf, yearKeys());
    // January to March keep the monthly table; the cumulative method starts in April.
    for (int m = 1; m <= 3; ++m)
        setItems(tf, key(m), quor::WageCalculation::taxFormula());
    for (int m = 1; m <= 5; ++m)
        addRecord(tf, key(m), u"E001"_s, u"张三"_s, 20000, 1000);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::loadParameters(session.dm, session.state);
    QVERIFY(quor::recalcMonths(session, yearKeys(), nullptr));
    // Monthly: (19,000 − 5,000) × 20 % − 1,410 = 1,390. Cumulative in April: 56,000 of
    // taxable pay → 3,080, less the 4,170 withheld: nothing; May: 70,000 → 4,480 − 4,170.
    QCOMPARE(taxes(session.dm), (Amounts{1390, 1390, 1390, 0, 310, -1, -1, -1, -1, -1, -1, -1}));
    QVERIFY(messages.messages().isEmpty());
}

void TestCumulativeTax::specialDeductionRowsByMonth()
{
    QList<quor::SpecialDeduction> rows(2);
    rows[0].fromMonth = 1;
    rows[0].amounts = {2000, 0, 0, 0, 0, 0};
    rows[1].fromMonth = 6;
    rows[1].amounts = {2000, 0, 400, 0, 1500, 3000};
    QCOMPARE(quor::specialDeductionFor(rows, 5), 2000.0);
    QCOMPARE(quor::specialDeductionFor(rows, 6), 6900.0);
    QCOMPARE(quor::specialDeductionFor(rows, 12), 6900.0);
    rows[0].fromMonth = 3;
    QCOMPARE(quor::specialDeductionFor(rows, 2), 0.0);

    // The months counted are those with records: a row from June counts from June.
    quor::YearToDate earlier;
    earlier.months = {1, 2, 3, 4, 5, 6};
    earlier.taxablePay = 6 * 14000;
    earlier.withheld = 0;
    earlier.deductions = {rows[1]};
    const QList<quor::TaxBracket> annual = {{0, 1, 36000, 3, 0}, {0, 2, 144000, 10, 2520}};
    const quor::CumulativeFigures figures = quor::cumulativeTax(earlier, 7, 14000, annual);
    // 98,000 − 35,000 − 2 × 6,900 = 49,200.
    QCOMPARE(figures.taxable, 49200.0);
    QCOMPARE(figures.tax, 2400.0);
}

void TestCumulativeTax::monthKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::newRow("January") << u"202601"_s << 2026 << 1;
    QTest::newRow("December") << u"202612"_s << 2026 << 12;
    QTest::newRow("month 13") << u"202613"_s << 0 << 0;
    QTest::newRow("month 00") << u"202600"_s << 0 << 0;
    QTest::newRow("with a dash") << u"2026-01"_s << 0 << 0;
    QTest::newRow("seven digits") << u"2026011"_s << 0 << 0;
    QTest::newRow("full-width digits") << u"２０２６０１"_s << 0 << 0;
    QTest::newRow("base set") << u"BASE"_s << 0 << 0;
}

void TestCumulativeTax::monthKeys()
{
    QFETCH(QString, key);
    QFETCH(int, year);
    QFETCH(int, month);
    const std::optional<quor::YearMonth> ym = quor::parseYearMonth(key);
    QCOMPARE(ym.has_value(), year != 0);
    if (ym)
        QCOMPARE(*ym, (quor::YearMonth{year, month}));
}

QTEST_GUILESS_MAIN(TestCumulativeTax)
#include "tst_cumulativetax.moc"
