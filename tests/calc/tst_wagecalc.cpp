/*
 * Unit tests of quor::WageCalculation. Each test builds an engine over a fixed bracket table and
 * settings, loads earning and deduction items with setItems, and runs recalcFormulas or another
 * entry point. It then reads back item texts, numbers, totals, problems and signals. Items are
 * addressed by an ItemRef of side and index, and formulas name other items in square brackets. A
 * pass walks the earnings and then the deductions in order, so an item sees the new values of
 * items before it and the old values of items after it. The last test checks that values set as
 * numbers compute bit for bit what the same values typed as text compute.
 */
#include "calc/wagecalc.h"

#include <QSignalSpy>
#include <QVarLengthArray>
#include <QTest>

#include <cmath>
#include <random>

using namespace Qt::Literals::StringLiterals;
using quor::CalcProblem;
using quor::ItemRef;
using quor::ItemSide;
using quor::TaxBracket;
using quor::WageItem;

namespace {

// Shorthand references to items by side and by position in the lists given to setItems; E2 is the
// third earning.
const ItemRef E0{ItemSide::Earning, 0}, E1{ItemSide::Earning, 1}, E2{ItemSide::Earning, 2}, E3{ItemSide::Earning, 3};
const ItemRef D0{ItemSide::Deduction, 0}, D1{ItemSide::Deduction, 1};

// Builds a WageItem from a name, an optional formula and an optional value text, leaving its
// second field empty.
WageItem item(const QString &name, const QString &formula = {}, const QString &value = {})
{
    return {name, {}, formula, value};
}

// An engine with a fixed bracket table.
struct Engine
{
    // The bracket table reaches the calculation through a function that returns the captured copy
    // on every call. gsLimit is the tax threshold, 5000 unless given. With decimals false, amounts
    // show as whole yuan, as totalsUseShownAmounts checks.
    explicit Engine(QList<TaxBracket> brackets = {}, int gsLimit = 5000, bool decimals = true)
        : calc([brackets] { return brackets; })
    {
        calc.setSettings({gsLimit, decimals});
    }
    quor::WageCalculation calc;
};

// With these brackets every expected tax below is taxable income times the rate in percent minus
// the last figure, with the third figure as the bracket's bound; for example 4500 taxable gives
// 4500 × 10% − 105 = 345.
const QList<TaxBracket> kOldBrackets = {{1, 1, 1500, 3, 0}, {2, 2, 4500, 10, 105}, {3, 3, 9000, 20, 555}};

} // namespace

class TestWageCalc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formulaReadsOtherItems();
    void negativeValueBreaksBareSubtraction();
    void missingNamesCountZero_data();
    void missingNamesCountZero();
    void duplicateNamesUseTheFirst();
    void laterItemsKeepOldValues();
    void incomeTax_data();
    void incomeTax();
    void taxItemStartsFromZero();
    void taxAtBoundInWholeCents_data();
    void taxAtBoundInWholeCents();
    void evaluationErrorReported();
    void valueBeyondDoubleIsAnError_data();
    void valueBeyondDoubleIsAnError();
    void conversionFailureStopsThePass();
    void totalsUseShownAmounts();
    void totalsIgnoreFieldsBeingTyped();
    void proRataScalesEarningsOnly();
    void rateTimesTime();
    void signalsMirrorChanges();
    void numbersComputeAsTypedTexts_data();
    void numbersComputeAsTypedTexts();
};

void TestWageCalc::formulaReadsOtherItems()
{
    Engine e;
    // B is 10% of A: 800 × 0.1 = 80.00, so the earnings total yfText is 800 + 80 = 880.00.
    e.calc.setItems({item(u"A"_s, {}, u"800.00"_s), item(u"B"_s, u"[A]*0.1"_s)}, {});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E1), u"80.00"_s);
    QCOMPARE(e.calc.yfText(), u"880.00"_s);
    QVERIFY(e.calc.problems().isEmpty());
}

void TestWageCalc::negativeValueBreaksBareSubtraction()
{
    Engine e;
    // B holds -5. The plain subtraction [A]-[B] is expected to fail and set C to 0.00 in place of
    // its old 9, while [A]+([B]), with the value in parentheses, gives 800 − 5 = 795.00.
    e.calc.setItems({item(u"A"_s, {}, u"800"_s), item(u"B"_s, {}, u"-5"_s), item(u"C"_s, u"[A]-[B]"_s, u"9"_s),
                     item(u"D"_s, u"[A]+([B])"_s)},
                    {});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E2), u"0.00"_s);
    QCOMPARE(e.calc.value(E3), u"795.00"_s);
    // One problem, in Chinese, naming the item and its formula; the calculation shows nothing itself.
    QCOMPARE(e.calc.problems(),
             (QList<CalcProblem>{{CalcProblem::Error, u"C"_s, u"[A]-[B]"_s, u"公式错误，无法计算，按0计算。"_s}}));
    // text() builds the full sentence from the item name, the formula and the reason;
    // evaluationErrors is 1 for the single failing formula.
    QCOMPARE(e.calc.problems().constFirst().text(),
             u"工资项目[C]的计算公式“[A]-[B]”发生错误：公式错误，无法计算，按0计算。"_s);
    QCOMPARE(e.calc.evaluationErrors(), 1);
}

void TestWageCalc::missingNamesCountZero_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("expected");
    // Names match only exactly: an unknown name, a stray blank or another letter case reads as 0,
    // so [X]+1 gives 1.00.
    QTest::newRow("unknown name") << u"[X]+1"_s << u"1.00"_s;
    QTest::newRow("extra blank in name") << u"[A ]+1"_s << u"1.00"_s;
    QTest::newRow("other letter case") << u"[a]+1"_s << u"1.00"_s;
    QTest::newRow("known name") << u"[A]+1"_s << u"11.00"_s;
    // With a leading blank or parentheses the tax token is looked up as an ordinary item name,
    // finds none and reads 0.
    QTest::newRow("tax token with blank is a name") << u" [&个税]"_s << u"0.00"_s;
    QTest::newRow("tax token in brackets is a name") << u"([&个税])"_s << u"0.00"_s;
    QTest::newRow("unclosed bracket") << u"[A"_s << u"0.00"_s;
    // Blanks inside the brackets belong to the name: 底 薪 holds 3, so 3 × 2 = 6.00.
    QTest::newRow("name with blanks") << u"[底 薪]*2"_s << u"6.00"_s;
    // An input method's full-width brackets and operators name and compute as the plain ones.
    QTest::newRow("full-width brackets and operators") << u"（［A］＋［底 薪］）×２"_s << u"26.00"_s;
    // ［A］/4 is 10 / 4 = 2.50; the row before computes (10 + 3) × 2 = 26.00.
    QTest::newRow("full-width brackets, plain operators") << u"［A］/4"_s << u"2.50"_s;
}

void TestWageCalc::missingNamesCountZero()
{
    QFETCH(QString, formula);
    QFETCH(QString, expected);
    Engine e;
    // R is the third earning and is read back as E2.
    e.calc.setItems({item(u"A"_s, {}, u"10"_s), item(u"底 薪"_s, {}, u"3"_s), item(u"R"_s, formula)}, {});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E2), expected);
}

void TestWageCalc::duplicateNamesUseTheFirst()
{
    Engine e;
    // The result of the second A's formula [A]*2 lands on the first A: E0 becomes 100 × 2 = 200.00
    // and E1 keeps its typed 7.
    e.calc.setItems({item(u"A"_s, {}, u"100"_s), item(u"A"_s, u"[A]*2"_s, u"7"_s)}, {});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E0), u"200.00"_s);
    QCOMPARE(e.calc.value(E1), u"7"_s);
}

void TestWageCalc::laterItemsKeepOldValues()
{
    Engine e;
    // C reads D before D is computed in the same pass, so it takes D's old 1.5; D then becomes E's
    // 4 × 10 = 40.00.
    e.calc.setItems({item(u"C"_s, u"[D]"_s), item(u"E"_s, {}, u"4"_s)}, {item(u"D"_s, u"[E]*10"_s, u"1.5"_s)});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E0), u"1.50"_s); // the deduction came later in the pass
    QCOMPARE(e.calc.value(D0), u"40.00"_s);
}

void TestWageCalc::incomeTax_data()
{
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QString>("earning");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("tax");
    // Taxable income is earning minus the other deduction minus the threshold: 9000 − 1000 − 3500
    // = 4500 sits on the second bound, so 4500 × 10% − 105 = 345.00.
    QTest::newRow("second bracket at its bound") << 3500 << u"9000"_s << u"1000"_s << u"345.00"_s;
    QTest::newRow("income equal to threshold") << 3500 << u"4500"_s << u"1000"_s << u"0.00"_s;
    QTest::newRow("below threshold") << 3500 << u"3000"_s << u"0"_s << u"0.00"_s;
    // 4500 − 3500 = 1000 falls in the first bracket: 1000 × 3% = 30.00.
    QTest::newRow("first bracket") << 3500 << u"4500"_s << u"0"_s << u"30.00"_s;
    // 16500 taxable lies beyond this table's last bound of 9000 and gives 0.00.
    QTest::newRow("above every bracket") << 3500 << u"20000"_s << u"0"_s << u"0.00"_s;
    // 4500.01 falls into the third bracket: 900.002 − 555 shows as 345.00.
    QTest::newRow("just above a bound") << 3500 << u"8000.01"_s << u"0"_s << u"345.00"_s;
}

void TestWageCalc::incomeTax()
{
    QFETCH(int, threshold);
    QFETCH(QString, earning);
    QFETCH(QString, other);
    QFETCH(QString, tax);
    Engine e(kOldBrackets, threshold);
    e.calc.setItems({item(u"基本工资"_s, {}, earning)},
                    {item(u"社保"_s, {}, other), item(u"个人所得税"_s, u"[&个税]"_s)});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(D1), tax);
    QVERIFY(e.calc.problems().isEmpty());
}

void TestWageCalc::taxItemStartsFromZero()
{
    // An old tax amount must not lower the taxable income of the new calculation,
    // while deductions after the tax item count with their current values.
    Engine e({{1, 1, 3000, 3, 0}, {2, 2, 12000, 10, 210}}, 5000);
    e.calc.setItems({item(u"基本工资"_s, {}, u"10000"_s)},
                    {item(u"个人所得税"_s, u"[&个税]"_s, u"999"_s), item(u"公积金"_s, {}, u"100"_s)});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(D0), u"280.00"_s); // (10000 - 100 - 5000) * 10% - 210
    // The deductions total adds the new tax and the later item: 280 + 100 = 380.00. Net pay is
    // 10000 − 380 = 9620.00.
    QCOMPARE(e.calc.kkText(), u"380.00"_s);
    QCOMPARE(e.calc.sfText(), u"9620.00"_s);
}

void TestWageCalc::taxAtBoundInWholeCents_data()
{
    QTest::addColumn<QString>("earning");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("tax");
    // Each is a taxable 3000.00, the bound of the first bracket, whatever
    // binary value the difference of the cents has.
    QTest::newRow("cents .70") << u"8000.70"_s << u"0.70"_s << u"90.00"_s;
    QTest::newRow("cents .30") << u"8000.30"_s << u"0.30"_s << u"90.00"_s;
    QTest::newRow("cents .10") << u"8000.10"_s << u"0.10"_s << u"90.00"_s;
    // 8000.31 − 0.30 − 5000 = 3000.01 is past the first bound and taxed at 10% with no deduction:
    // 300.001 shows as 300.00.
    QTest::newRow("one cent above") << u"8000.31"_s << u"0.30"_s << u"300.00"_s;
    // 5000.30 − 0.30 equals the threshold, so nothing is taxable.
    QTest::newRow("at the threshold") << u"5000.30"_s << u"0.30"_s << u"0.00"_s;
}

void TestWageCalc::taxAtBoundInWholeCents()
{
    QFETCH(QString, earning);
    QFETCH(QString, other);
    QFETCH(QString, tax);
    // Both brackets have a zero deduction, so a taxable 3000.00 costs 3000 × 3% = 90.00, and any
    // cent more jumps to the 10% rate.
    Engine e({{1, 1, 3000, 3, 0}, {2, 2, 12000, 10, 0}}, 5000);
    e.calc.setItems({item(u"基本工资"_s, {}, earning)},
                    {item(u"其他扣款"_s, {}, other), item(u"个人所得税"_s, u"[&个税]"_s)});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(D1), tax);
}

void TestWageCalc::valueBeyondDoubleIsAnError_data()
{
    QTest::addColumn<QString>("formula");
    // Each formula exceeds the largest double: exp(1000), 10 to the 309th, and −1000 × 1e306 =
    // −1e309. The item shows 0.00 and yfText counts only A's 1000.
    QTest::newRow("exp") << u"exp([A])"_s;
    QTest::newRow("power") << u"10^309"_s;
    QTest::newRow("negative") << u"-[A]*1e306"_s;
}

void TestWageCalc::valueBeyondDoubleIsAnError()
{
    QFETCH(QString, formula);
    Engine e;
    e.calc.setItems({item(u"A"_s, {}, u"1000"_s), item(u"B"_s, formula, u"5"_s)}, {});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E1), u"0.00"_s);
    QCOMPARE(e.calc.yfText(), u"1000.00"_s);
    QCOMPARE(e.calc.problems(), (QList<CalcProblem>{{CalcProblem::Error, u"B"_s, formula,
                                                      u"计算结果超出数值范围，按0计算。"_s}}));
}

void TestWageCalc::evaluationErrorReported()
{
    Engine e;
    // A is 0, so 100/[A] divides by zero and B shows 0.00 in place of its old 5.
    e.calc.setItems({item(u"A"_s, {}, u"0"_s), item(u"B"_s, u"100/[A]"_s, u"5"_s)}, {});
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E1), u"0.00"_s);
    const QList<CalcProblem> once{{CalcProblem::Error, u"B"_s, u"100/[A]"_s, u"除数为零，按0计算。"_s}};
    QCOMPARE(e.calc.problems(), once);
    // The same failure on the next pass is the same problem, listed once.
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.problems(), once);
    // takeProblems returns the list and empties it, as the next line checks.
    QCOMPARE(e.calc.takeProblems(), once);
    QVERIFY(e.calc.problems().isEmpty());
}

void TestWageCalc::conversionFailureStopsThePass()
{
    Engine e;
    // E3's text 1.2.3 is not a number; the pass stops at E3 and returns false.
    e.calc.setItems({item(u"E1"_s, {}, u"100"_s), item(u"E2"_s, u"[E1]*2"_s), item(u"E3"_s, {}, u"1.2.3"_s),
                     item(u"E4"_s, u"[E3]+1"_s, u"old"_s)},
                    {item(u"D1"_s, u"5"_s, u"7"_s)});
    QVERIFY(!e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E1), u"200.00"_s); // written before the failure, kept
    QCOMPARE(e.calc.value(E3), u"old"_s);
    QCOMPARE(e.calc.value(D0), u"7"_s);       // never reached
    // The problem names the item but no formula, since the failure lies in converting the value
    // text.
    QCOMPARE(e.calc.problems(),
             (QList<CalcProblem>{{CalcProblem::Error, u"E3"_s, {}, u"“1.2.3”不是有效的数值！"_s}}));
    QCOMPARE(e.calc.problems().constFirst().text(), u"工资项目[E3]的“1.2.3”不是有效的数值！"_s);
}

void TestWageCalc::totalsUseShownAmounts()
{
    // With whole yuan shown, yf and kk round their sums, 10.4 to 10 and 0.6 to 1, and sf subtracts
    // those shown figures.
    Engine e({}, 5000, false);
    e.calc.setItems({item(u"A"_s, {}, u"10.4"_s), item(u"B"_s, u"[A]"_s)}, {item(u"C"_s, {}, u"0.6"_s)});
    QCOMPARE(e.calc.yfText(), u"10"_s);
    QCOMPARE(e.calc.kkText(), u"1"_s);
    QCOMPARE(e.calc.sfText(), u"9"_s); // 10 - 1, not the rounded 9.8
    QVERIFY(e.calc.recalcFormulas());
    QCOMPARE(e.calc.value(E1), u"10.40"_s); // item fields keep two decimals
    // After the pass B copies A's 10.40, and yf rounds 10.4 + 10.4 = 20.8 to 21 rather than adding
    // the shown 10 and 10.
    QCOMPARE(e.calc.yfText(), u"21"_s);
}

void TestWageCalc::totalsIgnoreFieldsBeingTyped()
{
    Engine e;
    e.calc.setItems({item(u"A"_s, {}, u"12.50"_s)}, {});
    QCOMPARE(e.calc.yfText(), u"12.50"_s);
    // A lone minus sign, as while typing a negative number, is no number: the totals keep the last
    // 12.50 and no problem is raised.
    e.calc.setValue(E0, u"-"_s);
    QCOMPARE(e.calc.yfText(), u"12.50"_s);
    e.calc.setValue(E0, u"-3"_s);
    QCOMPARE(e.calc.yfText(), u"-3.00"_s);
    QCOMPARE(e.calc.sfText(), u"-3.00"_s);
    QVERIFY(e.calc.problems().isEmpty());
}

void TestWageCalc::proRataScalesEarningsOnly()
{
    Engine e;
    e.calc.setItems({item(u"A"_s, {}, u"3000"_s), item(u"B"_s, {}, u"801"_s)}, {item(u"C"_s, {}, u"100"_s)});
    // 11 of 22 halves each earning, 3000 to 1500.00 and 801 to 400.50. The deduction keeps its
    // text 100, and net pay is 1900.50 − 100 = 1800.50.
    QVERIFY(e.calc.scaleEarnings(11, 22));
    QCOMPARE(e.calc.value(E0), u"1500.00"_s);
    QCOMPARE(e.calc.value(E1), u"400.50"_s);
    QCOMPARE(e.calc.value(D0), u"100"_s);
    QCOMPARE(e.calc.sfText(), u"1800.50"_s);
    QVERIFY(e.calc.scaleEarnings(11, 22)); // twice scales twice
    QCOMPARE(e.calc.value(E0), u"750.00"_s);
}

void TestWageCalc::rateTimesTime()
{
    Engine e;
    e.calc.setItems({item(u"计时工资"_s), item(u"加班"_s, u"[计时工资]*0.1"_s)}, {});
    // The first earning gets rate times time, 21.5 × 200 = 4300.00. The formulas then run, so the
    // second earning is 10% of it: 430.00.
    QVERIFY(e.calc.setFirstEarning(u"21.5"_s, u"200"_s));
    QCOMPARE(e.calc.value(E0), u"4300.00"_s);
    QCOMPARE(e.calc.value(E1), u"430.00"_s);
    // An invalid rate returns false with a problem that names neither an item nor a formula.
    QVERIFY(!e.calc.setFirstEarning(u"-"_s, u"200"_s));
    QCOMPARE(e.calc.problems(), (QList<CalcProblem>{{CalcProblem::Error, {}, {}, u"“-”不是有效的数值！"_s}}));

    Engine none;
    none.calc.setItems({}, {item(u"D"_s, u"1+1"_s)});
    QVERIFY(none.calc.setFirstEarning(u"2"_s, u"3"_s)); // no earning item to fill; formulas still run
    QCOMPARE(none.calc.value(D0), u"2.00"_s);
}

void TestWageCalc::signalsMirrorChanges()
{
    Engine e;
    e.calc.setItems({item(u"A"_s, {}, u"1"_s), item(u"B"_s, u"[A]*2"_s)}, {});
    // The spies attach after setItems, so only the pass's own emissions are counted.
    QSignalSpy values(&e.calc, &quor::WageCalculation::valueChanged);
    QSignalSpy totals(&e.calc, &quor::WageCalculation::totalsChanged);
    QVERIFY(e.calc.recalcFormulas());
    // Only B's text changes, from empty to 2.00, so one valueChanged carries B's reference and new
    // text, and the totals change once.
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.first().at(0).value<ItemRef>(), E1);
    QCOMPARE(values.first().at(1).toString(), u"2.00"_s);
    QCOMPARE(totals.count(), 1);
    QVERIFY(e.calc.recalcFormulas()); // same results, nothing changes
    QCOMPARE(values.count(), 1);
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application; the moc include supplies the
// Q_OBJECT code for the class declared in this file.
QTEST_GUILESS_MAIN(TestWageCalc)
#include "tst_wagecalc.moc"

void TestWageCalc::numbersComputeAsTypedTexts_data()
{
    QTest::addColumn<bool>("decimals");
    QTest::addColumn<double>("scale"); // of the random amounts
    // Amounts reach up to 1e4, as cents or as whole yuan. At 1e16 neighbouring doubles are 2
    // apart, so hundredths no longer fit.
    QTest::newRow("amounts in cents") << true << 1e4;
    QTest::newRow("whole yuan shown") << false << 1e4;
    QTest::newRow("beyond what hundredths hold") << true << 1e16;
}

// Values set as numbers for many records in turn compute exactly what the
// same values typed as texts compute: every item's number and text, the
// totals, the problems.
void TestWageCalc::numbersComputeAsTypedTexts()
{
    QFETCH(bool, decimals);
    QFETCH(double, scale);
    // The formulas mix division by 21.75, a percentage of a sum, a ratio to a deduction and
    // taxFormula, so rounding and errors take many paths.
    const QList<WageItem> earnings{item(u"基本"_s),
                                   item(u"绩效"_s),
                                   item(u"加班"_s, u"[基本]/21.75*1.5"_s),
                                   item(u"补贴"_s, u"([基本]+[绩效])*0.0315"_s),
                                   item(u"比例"_s, u"[绩效]/[扣款]"_s)};
    const QList<WageItem> deductions{item(u"扣款"_s), item(u"社保"_s, u"-[基本]*0.105"_s),
                                     item(u"个税"_s, quor::WageCalculation::taxFormula())};
    // A fixed seed makes the sixty records the same on every run; amounts range from −0.2 × scale
    // to scale.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> amount(-0.2 * scale, scale);
    Engine numbers(kOldBrackets, 5000, decimals);
    for (int record = 0; record < 60; ++record) {
        QVarLengthArray<double, 8> earningValues, deductionValues;
        for (qsizetype i = 0; i < earnings.size(); ++i)
            earningValues.append(record % 7 == 0 && i == 1 ? 0.005 : std::round(amount(random) * 1000) / 1000);
        for (qsizetype i = 0; i < deductions.size(); ++i)
            deductionValues.append(record % 5 == 0 && i == 0 ? 0.0 : std::round(amount(random)) / 100);
        // The numbers engine is reused across records and reloads its items only when they differ,
        // so setNumbers also runs over values left from the record before.
        if (!numbers.calc.hasItemsOf(earnings, deductions))
            numbers.calc.setItems(earnings, deductions);
        numbers.calc.setNumbers(earningValues, deductionValues);

        // The text engine is new for each record and gets each value as the shortest decimal text
        // that reads back as the same double.
        Engine texts(kOldBrackets, 5000, decimals);
        // Someone watching the fields: every value is written as text.
        QObject::connect(&texts.calc, &quor::WageCalculation::valueChanged, &texts.calc, [] {});
        QList<WageItem> typedEarnings = earnings, typedDeductions = deductions;
        for (qsizetype i = 0; i < earnings.size(); ++i)
            typedEarnings[i].value = QString::number(earningValues[i], 'f', QLocale::FloatingPointShortest);
        for (qsizetype i = 0; i < deductions.size(); ++i)
            typedDeductions[i].value = QString::number(deductionValues[i], 'f', QLocale::FloatingPointShortest);
        texts.calc.setItems(typedEarnings, typedDeductions);

        // Both passes must agree on success, and every item's number and text must match on each
        // side.
        QCOMPARE(numbers.calc.recalcFormulas(), texts.calc.recalcFormulas());
        for (ItemSide side : quor::kItemSides) {
            for (int i = 0; i < texts.calc.itemCount(side); ++i) {
                QCOMPARE(numbers.calc.number({side, i}), texts.calc.number({side, i}));
                QCOMPARE(numbers.calc.value({side, i}), texts.calc.value({side, i}));
            }
        }
        QCOMPARE(numbers.calc.yfText(), texts.calc.yfText());
        QCOMPARE(numbers.calc.kkText(), texts.calc.kkText());
        QCOMPARE(numbers.calc.sfText(), texts.calc.sfText());
        // The totals are compared as doubles for exact equality and are printed with 17 digits
        // when they differ.
        for (const auto &[a, b] : {std::pair(numbers.calc.totals().yf, texts.calc.totals().yf),
                                   std::pair(numbers.calc.totals().kk, texts.calc.totals().kk),
                                   std::pair(numbers.calc.totals().sf, texts.calc.totals().sf)})
            QVERIFY2(a == b, qPrintable(QString::number(a, 'g', 17) + u" / "_s + QString::number(b, 'g', 17)));
        QCOMPARE(numbers.calc.problems(), texts.calc.problems());
        QCOMPARE(numbers.calc.evaluationErrors(), texts.calc.evaluationErrors());
    }
}
