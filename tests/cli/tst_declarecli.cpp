/*
 * Runs the declare command of quor-cli on a test folder and reads the workbook it writes back
 * through openpyxl, so the checks see the cells as another reader finds them. declarationReadBack
 * builds an item set, two months of records and special deductions, declares 202602, then compares
 * both sheets with figures traced from those inputs. refusals runs the command with bad arguments
 * and checks the exit status and that no workbook appears. rowOf and titlesOf both treat the first
 * row of a sheet as read back as its column titles.
 */
#include "clirun.h"

#include "exchangetest.h"

#include "data/monthkey.h"
#include "support/builders.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The titles the wage sheet must carry, compared in this order against its first row.
const QStringList kWageColumns = {
    u"工号"_s, u"姓名"_s, u"证件类型"_s, u"证件号码"_s, u"本期收入"_s, u"本期免税收入"_s, u"基本养老保险费"_s,
    u"基本医疗保险费"_s, u"失业保险费"_s, u"住房公积金"_s, u"累计子女教育"_s, u"累计继续教育"_s,
    u"累计住房贷款利息"_s, u"累计住房租金"_s, u"累计赡养老人"_s, u"累计3岁以下婴幼儿照护"_s, u"累计个人养老金"_s,
    u"企业(职业)年金"_s, u"商业健康保险"_s, u"税延养老保险"_s, u"其他"_s, u"准予扣除的捐赠额"_s, u"减免税额"_s,
    u"备注"_s};
// The titles of the bonus sheet, in order.
const QStringList kBonusColumns = {u"工号"_s,     u"姓名"_s, u"证件类型"_s,         u"证件号码"_s, u"全年一次性奖金额"_s,
                                   u"免税收入"_s, u"其他"_s, u"准予扣除的捐赠额"_s, u"减免税额"_s, u"备注"_s};

// A row of a sheet read back, by column title.
QVariantMap rowOf(const QJsonObject &sheet, int row)
{
    // Row 0 holds the titles; a value missing from a shorter row comes back from QJsonArray::at as
    // undefined and so maps to an invalid QVariant.
    const QJsonArray rows = sheet.value(u"rows"_s).toArray();
    const QJsonArray titles = rows.at(0).toArray();
    const QJsonArray values = rows.at(row).toArray();
    QVariantMap result;
    for (qsizetype c = 0; c < titles.size(); ++c)
        result.insert(titles.at(c).toString(), values.at(c).toVariant());
    return result;
}

// The first row of a sheet as read back, as strings in column order.
QStringList titlesOf(const QJsonObject &sheet)
{
    QStringList titles;
    for (const QJsonValue &title : sheet.value(u"rows"_s).toArray().at(0).toArray())
        titles.append(title.toString());
    return titles;
}

} // namespace

class TestDeclareCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void declarationReadBack();
    void refusals_data();
    void refusals();
};

void TestDeclareCli::declarationReadBack()
{
    TestFolder tf;
    // The base item set is emptied first, so the twelve items below are the ones the declaration
    // works from.
    removeItems(tf, quor::baseMonthKey());
    // Column by name for insurance and the fund, one chosen in the set-up, one to 其他;
    // the meal is after tax and the taxes are no deductions of the income.
    const QString base = quor::baseMonthKey();
    // Field, name, formula, enabled, TaxStu, DeclareCol.
    const std::tuple<QString, QString, QVariant, bool, QVariant, QVariant> items[] = {
        {u"GZ1"_s, u"工资"_s, {}, true, 0, {}},
        {u"GZ2"_s, u"独生子女费"_s, {}, true, 1, {}},
        {u"GZ3"_s, u"年终奖"_s, {}, true, 2, {}},
        {u"KK1"_s, u"养老保险"_s, {}, true, {}, {}},
        {u"KK2"_s, u"医疗保险"_s, {}, true, 0, u""_s},
        {u"KK3"_s, u"住房公积金"_s, {}, true, 0, {}},
        {u"KK4"_s, u"餐费"_s, {}, true, 1, {}},
        {u"KK5"_s, u"个人所得税"_s, u"[&累计个税]"_s, true, 0, {}},
        {u"KK6"_s, u"年终奖个税"_s, u"[&年终奖个税]"_s, true, 0, {}},
        {u"KK7"_s, u"工会会费"_s, {}, true, 0, {}},
        {u"KK8"_s, u"年金"_s, {}, true, 0, u"企业(职业)年金"_s},
        {u"KK9"_s, u"停用的扣款"_s, {}, false, 0, {}},
    };
    for (const auto &[field, name, formula, enabled, taxStu, declareCol] : items) {
        // The item's number is what follows the two-letter prefix, so KK9 gets 9; the last value
        // is 0 for an enabled item and 1 for the disabled KK9.
        addItems(tf, {{base, field, name, formula, field.mid(2).toInt(), enabled ? 0 : 1}});
        updateItems(tf, base, {{u"TaxStu"_s, taxStu}, {u"DeclareCol"_s, declareCol}}, {field});
    }
    addMonths(tf, {u"202601"_s, u"202602"_s});
    const auto insert = [&tf](const QString &month, const QString &code, const QString &name, const QString &idType,
                              const QString &idNo, double gz1, double gz2, double gz3, double kk6, double kk7) {
        // Every record carries the same deductions KK1 to KK9: 800, 200, 500, 200, 420, the bonus
        // tax, the dues, 100 and 77, so two records of one employee double each fixed one.
        NewRecord r{.month = month, .code = code, .name = name, .gz = {gz1, gz2, gz3},
                    .kk = {800, 200, 500, 200, 420, kk6, kk7, 100, 77}};
        // A null idNo becomes an invalid QVariant rather than an empty string.
        r.fields = {{u"IDType"_s, idType}, {u"IDNo"_s, idNo.isNull() ? QVariant() : QVariant(idNo)}};
        addRecord(tf, r);
    };
    insert(u"202601"_s, u"E001"_s, u"张三"_s, u"居民身份证"_s, u"110101199003070012"_s, 10000, 300, 0, 0, 20);
    // Two records of one employee in the month are added together; the ID of the later one counts.
    insert(u"202602"_s, u"e001 "_s, u"张三"_s, u"居民身份证"_s, QString(), 10000, 300, 36000, 1080, 20);
    insert(u"202602"_s, u"E001"_s, u"张三"_s, u"居民身份证"_s, u"110101199003070012"_s, 5000.5, 0, 0, 0, 0);
    // E002 has a passport but no number, which makes it the employee the command names on standard
    // error.
    insert(u"202602"_s, u"E002"_s, u"李四"_s, u"护照"_s, QString(), 8000, 0, 0, 0, 0);
    // Special deductions from January: two months by February; the pension within its cap.
    addSpecialDeductions(tf, {{u"E001"_s, 2026, 1,
                               {{u"ZNJY"_s, 2000}, {u"YEZH"_s, 0}, {u"JXJY"_s, 0}, {u"ZFDK"_s, 0}, {u"ZFZJ"_s, 1500},
                                {u"SYLR"_s, 0}, {u"GRYL"_s, 1000}}}});

    const QString out = tf.path(u"申报.xlsx"_s);
    // The folder is passed by hand here, and the output path lies inside it.
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"declare"_s, u"--month"_s, u"202602"_s, u"--out"_s, out});
    QCOMPARE(run.status, 0);
    // Two employees, since e001 and E001 end up as one row, and one bonus from the 36000 of GZ3.
    QVERIFY2(run.out.contains(u"2 employees, 1 annual bonuses"_s), qPrintable(run.out));
    // The employee without an ID is named; the file is written all the same.
    QVERIFY2(run.err.contains(u"E002 李四"_s) && !run.err.contains(u"E001"_s), qPrintable(run.err));

    // readWith gives the sheets as JSON, each with a name and rows, or an error key when reading
    // fails.
    const QJsonObject book = exchangetest::readWith(u"openpyxl"_s, out);
    QVERIFY2(!book.contains(u"error"_s), qPrintable(book.value(u"error"_s).toString()));
    const QJsonArray sheets = book.value(u"sheets"_s).toArray();
    QCOMPARE(sheets.size(), 2);
    const QJsonObject wages = sheets.at(0).toObject();
    const QJsonObject bonuses = sheets.at(1).toObject();
    QCOMPARE(wages.value(u"name"_s).toString(), u"正常工资薪金所得"_s);
    QCOMPARE(bonuses.value(u"name"_s).toString(), u"全年一次性奖金收入"_s);
    QCOMPARE(titlesOf(wages), kWageColumns);
    QCOMPARE(titlesOf(bonuses), kBonusColumns);
    // Each count includes the title row: two employees on the wage sheet, one on the bonus sheet.
    QCOMPARE(wages.value(u"rows"_s).toArray().size(), 3);
    QCOMPARE(bonuses.value(u"rows"_s).toArray().size(), 2);

    const QVariantMap first = rowOf(wages, 1);
    // The code cell reads e001: the trailing space is gone and the lower case stays.
    QCOMPARE(first.value(u"工号"_s).toString(), u"e001"_s);
    // The ID as text: a number would have lost its last digits.
    QCOMPARE(first.value(u"证件号码"_s).typeId(), QMetaType::QString);
    QCOMPARE(first.value(u"证件号码"_s).toString(), u"110101199003070012"_s);
    // Traced from the inputs: income 10000+300+5000.5 = 15300.5, the 36000 of GZ3 going to the
    // bonus sheet; tax-free 300 from GZ2; pension 2×800, medical 2×200, fund 2×500 and annuity
    // 2×100 over the two records; 其他 is the 20 of KK7; the meal, both taxes and the disabled KK9
    // appear nowhere; the cumulative deductions are 2000, 1500 and 1000 a month over two months.
    const QList<std::pair<QString, double>> expected = {
        {u"本期收入"_s, 15300.5},       {u"本期免税收入"_s, 300},     {u"基本养老保险费"_s, 1600},
        {u"基本医疗保险费"_s, 400},     {u"失业保险费"_s, 0},         {u"住房公积金"_s, 1000},
        {u"累计子女教育"_s, 4000},      {u"累计住房租金"_s, 3000},    {u"累计个人养老金"_s, 2000},
        {u"累计住房贷款利息"_s, 0},     {u"企业(职业)年金"_s, 200},   {u"其他"_s, 20},
        {u"准予扣除的捐赠额"_s, 0}};
    // qFuzzyCompare does not work against zero, so one is added to both sides to let the zero
    // columns compare.
    for (const auto &[column, value] : expected)
        QVERIFY2(qFuzzyCompare(1 + first.value(column).toDouble(), 1 + value),
                 qPrintable(column + u": "_s + first.value(column).toString()));
    const QVariantMap second = rowOf(wages, 2);
    QCOMPARE(second.value(u"姓名"_s).toString(), u"李四"_s);
    QCOMPARE(second.value(u"证件类型"_s).toString(), u"护照"_s);
    QCOMPARE(second.value(u"本期收入"_s).toDouble(), 8000.0);

    // The bonus row takes its ID number from the later E001 record, since the record holding the
    // bonus has none.
    const QVariantMap bonus = rowOf(bonuses, 1);
    QCOMPARE(bonus.value(u"姓名"_s).toString(), u"张三"_s);
    QCOMPARE(bonus.value(u"证件号码"_s).toString(), u"110101199003070012"_s);
    QCOMPARE(bonus.value(u"全年一次性奖金额"_s).toDouble(), 36000.0);
}

void TestDeclareCli::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Argument errors end with status 64, a month absent from the data with 1.
    QTest::newRow("no month") << QStringList{u"--out"_s, u"a.xlsx"_s} << 64;
    QTest::newRow("not .xlsx") << QStringList{u"--month"_s, u"202602"_s, u"--out"_s, u"a.xls"_s} << 64;
    QTest::newRow("a month that does not exist") << QStringList{u"--month"_s, u"209901"_s, u"--out"_s, u"a.xlsx"_s}
                                                 << 1;
}

void TestDeclareCli::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    TestFolder tf;
    // Each row's arguments follow the declare command in a fresh folder.
    const Run run = runCli(QStringList{u"--folder"_s, tf.path(QString()), u"declare"_s} + arguments);
    QCOMPARE(run.status, status);
    // No case leaves a workbook behind in the test folder.
    QVERIFY(!QFile::exists(tf.path(u"a.xlsx"_s)));
}

QTEST_GUILESS_MAIN(TestDeclareCli)
#include "tst_declarecli.moc"
