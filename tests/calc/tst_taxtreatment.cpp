/*
 * Checks how an item's TaxStu value affects income tax. It covers items kept out of taxable pay, a
 * year-end bonus taxed on its own table, a private pension capped over the year, and these
 * settings being carried when a month copies the base item set. setItems builds seven items in one
 * month, recomputeMonths computes a single record, and amount reads the stored values back. Other
 * cases call the tax functions directly, or check that StructUpdate restores columns an older
 * database lacks.
 */
#include "calc/cumulativetax.h"
#include "calc/monthrecalc.h"
#include "calc/taxrules.h"
#include "calc/wagecalc.h"

#include "data/monthkey.h"
#include "data/monthops.h"
#include "data/session.h"
#include "data/structupdate.h"
#include "data/wageitems.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kMonth = u"202601"_s;

// Salary, a tax-free allowance and a year-end bonus; insurance, a meal
// deduction, the tax on pay and the tax of the bonus.
void setItems(const TestFolder &tf, const QString &month, const QString &taxFormula, QVariant allowanceTax,
              QVariant mealTax)
{
    removeItems(tf, month);
    addItems(tf, {{month, u"GZ1"_s, u"工资"_s, {}, 1, 0},
                  {month, u"GZ2"_s, u"独生子女费"_s, {}, 2, 0},
                  {month, u"GZ3"_s, u"全年一次性奖金"_s, {}, 3, 0},
                  {month, u"KK1"_s, u"社会保险"_s, {}, 1, 0},
                  {month, u"KK2"_s, u"餐费"_s, {}, 2, 0},
                  {month, u"KK3"_s, u"个人所得税"_s, taxFormula, 3, 0},
                  {month, u"KK4"_s, u"年终奖个税"_s, u"[&年终奖个税]"_s, 4, 0}});
    updateItems(tf, month, {{u"TaxStu"_s, allowanceTax}}, {u"GZ2"_s});
    updateItems(tf, month, {{u"TaxStu"_s, 2}}, {u"GZ3"_s});
    updateItems(tf, month, {{u"TaxStu"_s, 0}}, {u"KK1"_s, u"KK4"_s});
    updateItems(tf, month, {{u"TaxStu"_s, mealTax}}, {u"KK2"_s});
}

// column is pasted into the SQL, while the month is bound; the amount comes back with two
// decimals.
QString amount(quor::TDM &dm, const QString &column)
{
    return dm.GetDataBySQL(u"select printf('%.2f', "_s + column + u") from TGZ where GZMonth=?"_s, {kMonth}).value;
}

} // namespace

class TestTaxTreatment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bonusTable_data();
    void bonusTable();
    void itemsOutsideTax_data();
    void itemsOutsideTax();
    void pensionCappedForTheYear();
    void treatmentCarriedByCopies();
    void olderDatabaseGetsTheColumns();
};

void TestTaxTreatment::bonusTable_data()
{
    QTest::addColumn<double>("bonus");
    QTest::addColumn<double>("tax");
    QTest::newRow("0") << 0.0 << 0.0;
    // The bonus divided by 12 picks a seeded monthly bracket, and that bracket's rate and single
    // quick deduction apply to the whole bonus: 36000 / 12 = 3000, and 3 % gives 1080.
    QTest::newRow("36,000: 3,000 a month, 3 %") << 36000.0 << 1080.0;
    // 36001 / 12 passes 3000, so 3600.1 − 210 = 3390.1.
    QTest::newRow("36,001: just above, 10 %") << 36001.0 << 3390.1;
    // 12000 a month is still in the 10 % bracket: 14400 − 210 = 14190.
    QTest::newRow("144,000: 12,000 a month, 10 %") << 144000.0 << 14190.0;
    // 28800.2 − 1410 = 27390.2.
    QTest::newRow("144,001: just above, 20 %") << 144001.0 << 27390.2;
    // 3 % of 35,999.50 is 1,079.985: the exact product rounds up.
    QTest::newRow("half a cent rounds away from zero") << 35999.5 << 1079.99;
}

void TestTaxTreatment::bonusTable()
{
    QFETCH(double, bonus);
    QFETCH(double, tax);
    // The table a new database is seeded with.
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    bool ok = false;
    const QList<quor::TaxBracket> brackets = quor::loadTaxBrackets(session.dm, &ok, quor::TaxTable::Bonus);
    QVERIFY(ok);
    QCOMPARE(brackets.size(), 7);
    QCOMPARE(quor::bonusTax(brackets, bonus), tax);
}

void TestTaxTreatment::itemsOutsideTax_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QVariant>("allowanceTax"); // TaxStu of 独生子女费
    QTest::addColumn<QVariant>("mealTax");      // TaxStu of 餐费
    QTest::addColumn<QString>("tax");

    // Each row runs with either the cumulative formula or the monthly one.
    const QString cumulative = quor::cumulativeTaxFormula();
    const QString monthly = quor::WageCalculation::taxFormula();
    // 20,000 − 1,000 − 5,000 = 14,000 × 3 %, as if allowance and meal were absent.
    QTest::newRow("cumulative, tax-free allowance, meal after tax") << cumulative << QVariant(1) << QVariant(1)
                                                                     << u"420.00"_s;
    // (19,000 − 5,000) × 20 % − 1,410.
    QTest::newRow("monthly, tax-free allowance, meal after tax") << monthly << QVariant(1) << QVariant(1)
                                                                  << u"1390.00"_s;
    // Both counted as before: 20,300 − 1,200 − 5,000 = 14,100.
    QTest::newRow("cumulative, every item 0") << cumulative << QVariant(0) << QVariant(0) << u"423.00"_s;
    // NULL counts the same as 0.
    QTest::newRow("cumulative, every item NULL") << cumulative << QVariant() << QVariant() << u"423.00"_s;
    // (20300 − 1200 − 5000) × 20 % − 1410 = 1410.
    QTest::newRow("monthly, every item 0") << monthly << QVariant(0) << QVariant(0) << u"1410.00"_s;
}

void TestTaxTreatment::itemsOutsideTax()
{
    QFETCH(QString, formula);
    QFETCH(QVariant, allowanceTax);
    QFETCH(QVariant, mealTax);
    QFETCH(QString, tax);

    TestFolder tf;
    addMonth(tf, kMonth);
    setItems(tf, kMonth, formula, allowanceTax, mealTax);
    // Salary 20000, allowance 300, bonus 36000; insurance 1000, meal 200.
    addRecord(tf, {.month = kMonth, .code = u"E001"_s, .name = u"张三"_s, .gz = {20000, 300, 36000}, .kk = {1000, 200}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::loadParameters(session.dm, session.state);
    // Only this month is recomputed, and outcome.error explains any failure.
    const quor::RecalcOutcome outcome = quor::recomputeMonths(session, {kMonth});
    QVERIFY2(outcome.stored(), qPrintable(outcome.error));
    QCOMPARE(amount(session.dm, u"KK3"_s), tax);
    // The bonus is taxed apart, and neither it nor its tax changes the tax on pay.
    QCOMPARE(amount(session.dm, u"KK4"_s), u"1080.00"_s);
    // Every item is still paid or deducted.
    QCOMPARE(amount(session.dm, u"YFTotal"_s), u"56300.00"_s);
    // Net pay is 56300 minus the two deductions and both taxes.
    QCOMPARE(amount(session.dm, u"GZTotal"_s),
             QString::number(56300 - 1000 - 200 - 1080 - tax.toDouble(), 'f', 2));
}

void TestTaxTreatment::pensionCappedForTheYear()
{
    // 1,500 a month of private pension from March: 12,000 reached in October.
    QList<quor::SpecialDeduction> rows(1);
    // Deductions run from March: 7 months up to September and 10 up to December, before any cap.
    rows[0].fromMonth = 3;
    rows[0].amounts[quor::SpecialDeduction::ChildEducation] = 2000;
    rows[0].amounts[quor::SpecialDeduction::Pension] = 1500;
    // 7 × 1500 = 10500, which is under the cap.
    QCOMPARE(quor::cumulativeSpecialDeductions(rows, 1, 9)[quor::SpecialDeduction::Pension], 10500.0);
    // 10 × 1500 = 15000 is held to 12000. Child education, 10 × 2000, is not capped.
    QCOMPARE(quor::cumulativeSpecialDeductions(rows, 1, 12)[quor::SpecialDeduction::Pension], 12000.0);
    QCOMPARE(quor::cumulativeSpecialDeductions(rows, 1, 12)[quor::SpecialDeduction::ChildEducation], 20000.0);

    // December's cumulative tax deducts the capped pension: 12 × 14,000 − 60,000 − 20,000 − 12,000.
    quor::YearToDate earlier;
    // Eleven earlier months of 14000 plus December's 14000 give 168000 before deductions.
    earlier.months = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    earlier.taxablePay = 11 * 14000;
    earlier.deductions = rows;
    const QList<quor::TaxBracket> annual = {{0, 1, 36000, 3, 0}, {0, 2, 144000, 10, 2520}};
    QCOMPARE(quor::cumulativeTax(earlier, 12, 14000, annual).taxable, 76000.0);

    // Both housing kinds in one row are named; either alone is not.
    QVERIFY(quor::excludedCombination(rows[0]).isEmpty());
    rows[0].amounts[quor::SpecialDeduction::HousingLoan] = 1000;
    QVERIFY(quor::excludedCombination(rows[0]).isEmpty());
    rows[0].amounts[quor::SpecialDeduction::HousingRent] = 1500;
    QCOMPARE(quor::excludedCombination(rows[0]), u"住房贷款利息和住房租金不能同时扣除"_s);
}

void TestTaxTreatment::treatmentCarriedByCopies()
{
    TestFolder tf;
    // The base set carries the treatments, and neither month has items of its own yet.
    setItems(tf, quor::baseMonthKey(), quor::cumulativeTaxFormula(), 1, 1);
    updateItems(tf, quor::baseMonthKey(), {{u"DeclareCol"_s, u"企业(职业)年金"_s}}, {u"KK1"_s});
    addMonths(tf, {kMonth, u"202602"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // A month without items of its own reads the base set's; a copy takes them along.
    const std::optional<quor::ItemSet> fallback = quor::loadItemSet(session.dm, kMonth);
    QVERIFY(fallback);
    // Earning row 1 is 独生子女费, which setItems set to 1.
    QCOMPARE(fallback->enabledRows(quor::ItemSide::Earning).at(1).taxStu, 1);
    // Copying the base set gives 202602 rows of its own.
    QVERIFY(quor::AddBaseGZSet(session.dm, u"202602"_s, quor::baseMonthKey()));
    const std::optional<quor::ItemSet> copied = quor::loadItemSet(session.dm, u"202602"_s);
    QVERIFY(copied && copied->hasOwnRows());
    QList<int> taxStu;
    for (quor::ItemSide side : quor::kItemSides) {
        for (const quor::ItemDefinition &row : copied->enabledRows(side))
            taxStu.append(row.taxStu);
    }
    // Earnings come first, then deductions, each in item order: GZ1 to GZ3, then KK1 to KK4. Items
    // setItems left unset read as 0.
    QCOMPARE(taxStu, (QList<int>{0, 1, 2, 0, 1, 0, 0}));
    // The declaration column is copied too.
    QCOMPARE(copied->enabledRows(quor::ItemSide::Deduction).at(0).declareColumn, u"企业(职业)年金"_s);
}

void TestTaxTreatment::olderDatabaseGetsTheColumns()
{
    TestFolder tf;
    // Returns a new folder to an older layout by dropping five columns and the TGSModelJJ table.
    for (const QString &drop : {u"ALTER TABLE TGZSet DROP COLUMN TaxStu"_s, u"ALTER TABLE TGZSet DROP COLUMN DeclareCol"_s,
                                u"ALTER TABLE TGZ DROP COLUMN IDType"_s, u"ALTER TABLE TGZ DROP COLUMN IDNo"_s,
                                u"ALTER TABLE TZXKC DROP COLUMN GRYL"_s, u"DROP TABLE TGSModelJJ"_s})
        tf.exec(drop);
    // The record exists before the update, so the IDType default can be seen on it.
    addRecord(tf, {.month = kMonth, .name = u"张三"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::StructUpdate(session.dm);
    // Twice changes nothing more.
    quor::StructUpdate(session.dm);
    // IDType is checked below by its value rather than in this loop.
    for (const auto &[table, column] : {std::pair{u"TGZSet"_s, u"TaxStu"_s}, std::pair{u"TGZSet"_s, u"DeclareCol"_s},
                                       std::pair{u"TGZ"_s, u"IDNo"_s}, std::pair{u"TZXKC"_s, u"GRYL"_s}}) {
        QCOMPARE(session.dm.GetDataBySQL(u"select count(*) from pragma_table_info(?) where name=?"_s, {table, column})
                     .value,
                 u"1"_s);
    }
    // Existing records are resident ID cards until told otherwise.
    QCOMPARE(session.dm.GetDataBySQL(u"select IDType from TGZ"_s).value, u"居民身份证"_s);
    bool ok = false;
    // The update seeds the bonus brackets again, with seven rows.
    QCOMPARE(quor::loadTaxBrackets(session.dm, &ok, quor::TaxTable::Bonus).size(), 7);
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TestTaxTreatment)
#include "tst_taxtreatment.moc"
