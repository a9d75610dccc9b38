#include "clirun.h"

#include "exchangetest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList kWageColumns = {
    u"工号"_s, u"姓名"_s, u"证件类型"_s, u"证件号码"_s, u"本期收入"_s, u"本期免税收入"_s, u"基本养老保险费"_s,
    u"基本医疗保险费"_s, u"失业保险费"_s, u"住房公积金"_s, u"累计子女教育"_s, u"累计继续教育"_s,
    u"累计住房贷款利息"_s, u"累计住房租金"_s, u"累计赡养老人"_s, u"累计3岁以下婴幼儿照护"_s, u"累计个人养老金"_s,
    u"企业(职业)年金"_s, u"商业健康保险"_s, u"税延养老保险"_s, u"其他"_s, u"准予扣除的捐赠额"_s, u"减免税额"_s,
    u"备注"_s};
const QStringList kBonusColumns = {u"工号"_s,     u"姓名"_s, u"证件类型"_s,         u"证件号码"_s, u"全年一次性奖金额"_s,
                                   u"免税收入"_s, u"其他"_s, u"准予扣除的捐赠额"_s, u"减免税额"_s, u"备注"_s};

// A row of a sheet read back, by column title.
QVariantMap rowOf(const QJsonObject &sheet, int row)
{
    const QJsonArray rows = sheet.value(u"rows"_s).toArray();
    const QJsonArray titles = rows.at(0).toArray();
    const QJsonArray values = rows.at(row).toArray();
    QVariantMap result;
    for (qsizetype c = 0; c < titles.size(); ++c)
        result.insert(titles.at(c).toString(), values.at(c).toVariant());
    return result;
}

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
    tf.exec(u"delete from TGZSet"_s);
    // Column by name for insurance and the fund, one chosen in the set-up, one to 其他;
    // the meal is after tax and the taxes are no deductions of the income.
    tf.exec(u"insert into TGZSet (GZMonth, GZField1, GZName, CalcStr, GZType, SortIdx, ShowStu, TaxStu, DeclareCol) "
            "values ('BASE', 'GZ1', '工资', null, 0, 1, 0, 0, null), ('BASE', 'GZ2', '独生子女费', null, 0, 2, 0, 1, null), "
            "('BASE', 'GZ3', '年终奖', null, 0, 3, 0, 2, null), ('BASE', 'KK1', '养老保险', null, 1, 1, 0, null, null), "
            "('BASE', 'KK2', '医疗保险', null, 1, 2, 0, 0, ''), ('BASE', 'KK3', '住房公积金', null, 1, 3, 0, 0, null), "
            "('BASE', 'KK4', '餐费', null, 1, 4, 0, 1, null), ('BASE', 'KK5', '个人所得税', '[&累计个税]', 1, 5, 0, 0, null), "
            "('BASE', 'KK6', '年终奖个税', '[&年终奖个税]', 1, 6, 0, 0, null), "
            "('BASE', 'KK7', '工会会费', null, 1, 7, 0, 0, null), "
            "('BASE', 'KK8', '年金', null, 1, 8, 0, 0, '企业(职业)年金'), "
            "('BASE', 'KK9', '停用的扣款', null, 1, 9, 1, 0, null)"_s);
    tf.exec(u"insert into TGZMonth (GZMonth) values ('202601'), ('202602')"_s);
    const QString insert = u"insert into TGZ (GZMonth, EmpCode, EmpName, IDType, IDNo, GZ1, GZ2, GZ3, KK1, KK2, KK3, KK4, "
                           "KK5, KK6, KK7, KK8, KK9) values (?, ?, ?, ?, ?, ?, ?, ?, 800, 200, 500, 200, 420, ?, ?, 100, 77)"_s;
    tf.exec(insert, {u"202601"_s, u"E001"_s, u"张三"_s, u"居民身份证"_s, u"110101199003070012"_s, 10000, 300, 0, 0, 20});
    // Two records of one employee in the month are added together; the ID of the later one counts.
    tf.exec(insert, {u"202602"_s, u"e001 "_s, u"张三"_s, u"居民身份证"_s, QString(), 10000, 300, 36000, 1080, 20});
    tf.exec(insert, {u"202602"_s, u"E001"_s, u"张三"_s, u"居民身份证"_s, u"110101199003070012"_s, 5000.5, 0, 0, 0, 0});
    tf.exec(insert, {u"202602"_s, u"E002"_s, u"李四"_s, u"护照"_s, QString(), 8000, 0, 0, 0, 0});
    // Special deductions from January: two months by February; the pension within its cap.
    tf.exec(u"insert into TZXKC (EmpCode, GZYear, FromMonth, ZNJY, YEZH, JXJY, ZFDK, ZFZJ, SYLR, GRYL) "
            "values ('E001', 2026, 1, 2000, 0, 0, 0, 1500, 0, 1000)"_s);

    const QString out = tf.path(u"申报.xlsx"_s);
    const Run run = runCli({u"--folder"_s, tf.path(QString()), u"declare"_s, u"--month"_s, u"202602"_s, u"--out"_s, out});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(u"2 employees, 1 annual bonuses"_s), qPrintable(run.out));
    // The employee without an ID is named; the file is written all the same.
    QVERIFY2(run.err.contains(u"E002 李四"_s) && !run.err.contains(u"E001"_s), qPrintable(run.err));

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
    QCOMPARE(wages.value(u"rows"_s).toArray().size(), 3);
    QCOMPARE(bonuses.value(u"rows"_s).toArray().size(), 2);

    const QVariantMap first = rowOf(wages, 1);
    QCOMPARE(first.value(u"工号"_s).toString(), u"e001"_s);
    // The ID as text: a number would have lost its last digits.
    QCOMPARE(first.value(u"证件号码"_s).typeId(), QMetaType::QString);
    QCOMPARE(first.value(u"证件号码"_s).toString(), u"110101199003070012"_s);
    const QList<std::pair<QString, double>> expected = {
        {u"本期收入"_s, 15300.5},       {u"本期免税收入"_s, 300},     {u"基本养老保险费"_s, 1600},
        {u"基本医疗保险费"_s, 400},     {u"失业保险费"_s, 0},         {u"住房公积金"_s, 1000},
        {u"累计子女教育"_s, 4000},      {u"累计住房租金"_s, 3000},    {u"累计个人养老金"_s, 2000},
        {u"累计住房贷款利息"_s, 0},     {u"企业(职业)年金"_s, 200},   {u"其他"_s, 20},
        {u"准予扣除的捐赠额"_s, 0}};
    for (const auto &[column, value] : expected)
        QVERIFY2(qFuzzyCompare(1 + first.value(column).toDouble(), 1 + value),
                 qPrintable(column + u": "_s + first.value(column).toString()));
    const QVariantMap second = rowOf(wages, 2);
    QCOMPARE(second.value(u"姓名"_s).toString(), u"李四"_s);
    QCOMPARE(second.value(u"证件类型"_s).toString(), u"护照"_s);
    QCOMPARE(second.value(u"本期收入"_s).toDouble(), 8000.0);

    const QVariantMap bonus = rowOf(bonuses, 1);
    QCOMPARE(bonus.value(u"姓名"_s).toString(), u"张三"_s);
    QCOMPARE(bonus.value(u"证件号码"_s).toString(), u"110101199003070012"_s);
    QCOMPARE(bonus.value(u"全年一次性奖金额"_s).toDouble(), 36000.0);
}

void TestDeclareCli::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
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
    const Run run = runCli(QStringList{u"--folder"_s, tf.path(QString()), u"declare"_s} + arguments);
    QCOMPARE(run.status, status);
    QVERIFY(!QFile::exists(tf.path(u"a.xlsx"_s)));
}

QTEST_GUILESS_MAIN(TestDeclareCli)
#include "tst_declarecli.moc"
