/*
 * Tests the slip placeholder layer: slipReplacements turns one salary record, its item list, a
 * unit name, month and decimals flag, and a sort index into an ordered list of placeholder and
 * value pairs. replaceFirstPlaceholder writes one pair into a cell's text, and loadSlipItems picks
 * the item list of a month. Each record is written into a temporary folder with the builders and
 * read back through a Session query, so the values tested pass through the same database path that
 * slips use. Amounts are checked both with decimals and as whole numbers.
 */
#include "exchange/slipmailer.h"
#include "exchange/slipplaceholders.h"

#include "data/monthkey.h"
#include "data/session.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QSqlQuery>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestSlipPlaceholders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacements_data();
    void replacements();
    void replacementOrder();
    void replaceFirst_data();
    void replaceFirst();
    void itemsOfMonthOrBase();

private:
    // Inserts one record under month key 202611, pairing the comma-separated columns with values
    // by position, then reads it back in slip order; values needs at least as many entries as
    // there are columns.
    QSqlRecord record(TestFolder &tf, const QString &columns, const QVariantList &values);
};

namespace {

// Returns the placeholder's value, or the text "<absent>" when the list has no such entry, so a
// missing placeholder is told apart from one whose value is empty.
QString valueOf(const QList<quor::SlipReplacement> &list, const QString &placeholder)
{
    for (const quor::SlipReplacement &r : list) {
        if (r.placeholder == placeholder)
            return r.value;
    }
    return u"<absent>"_s;
}

} // namespace

QSqlRecord TestSlipPlaceholders::record(TestFolder &tf, const QString &columns, const QVariantList &values)
{
    NewRecord r;
    r.month = u"202611"_s;
    // Names are trimmed, so "A, B" and "A,B" insert the same fields.
    const QStringList names = columns.split(u',');
    for (int i = 0; i < names.size(); ++i)
        r.fields.insert(names.at(i).trimmed(), values.at(i));
    addRecord(tf, r);
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QSqlQuery query(session.dm.ADOLocal());
    // slipRecordOrder is appended so the row comes back in the order slips are read; qFatal ends
    // the whole run when no row is found.
    if (!quor::runQuery(query, u"Select * from TGZ where GZMonth=?"_s + quor::slipRecordOrder(), {u"202611"_s})
        || !query.next())
        qFatal("no record");
    return query.record();
}

void TestSlipPlaceholders::replacements_data()
{
    QTest::addColumn<bool>("showFloat");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("value");
    // [Desp] expects the text of the QM column, [SortIdx] the index passed to slipReplacements,
    // and the null EmpCode and HourCount give empty text. Hidden GZ2 gives "-" for both its name
    // and its amount, and GZ7 has no item, so neither of its placeholders exists.
    const QStringList cases{
        u"[单位名称]|岚舟科技有限公司"_s, u"[EmpName]|张三"_s, u"[EmpCode]|"_s, u"[Desp]|已核对"_s,
        u"[GZMonth]|202611"_s, u"[WorkDays]|21.5"_s, u"[HourCount]|"_s, u"[OneDayMOney]|37"_s,
        u"[SortIdx]|12"_s, u"[工资项目12]|绩效奖金"_s, u"[工资项目1]|基本工资"_s, u"[工资项目2]|-"_s,
        u"[GZ2]|-"_s, u"[扣款项目3]|个人所得税"_s, u"[工资项目7]|<absent>"_s, u"[GZ7]|<absent>"_s};
    // Each case is "placeholder|expected", split at the first bar; all of these rows use decimals.
    for (const QString &c : cases)
        QTest::newRow(qPrintable(c)) << true << c.section(u'|', 0, 0) << c.section(u'|', 1);
    // 5000.5 prints as 5000.50 with decimals and rounds to 5001 without them.
    QTest::newRow("amount with decimals") << true << u"[GZ1]"_s << u"5000.50"_s;
    QTest::newRow("amount whole") << false << u"[GZ1]"_s << u"5001"_s;
    QTest::newRow("visible item worth 0") << true << u"[GZ12]"_s << u"0.00"_s;
    QTest::newRow("visible item worth 0 whole") << false << u"[GZ12]"_s << u"0"_s;
    // KK3 has an item but no column in the record, and still yields 0.00.
    QTest::newRow("empty amount counts as 0") << true << u"[KK3]"_s << u"0.00"_s;
    // OneDayMOney holds 36.6 and is shown as 37 even with decimals on.
    QTest::newRow("one day money whole whatever the format") << true << u"[OneDayMOney]"_s << u"37"_s;
    // 4800.255 gives 4800.26, and -2.5 gives -3 rather than -2.
    QTest::newRow("totals") << true << u"[GZTotal]"_s << u"4800.26"_s;
    QTest::newRow("totals whole, half away from zero") << false << u"[KKTotal]"_s << u"-3"_s;
}

void TestSlipPlaceholders::replacements()
{
    QFETCH(bool, showFloat);
    QFETCH(QString, placeholder);
    QFETCH(QString, value);
    TestFolder tf;
    const QSqlRecord r = record(tf, u"EmpName,EmpCode,QM,WorkDays,HourCount,OneDayMOney,GZ1,GZ2,GZ12,GZTotal,KKTotal"_s,
                                {u"张三"_s, QVariant(), u"已核对"_s, 21.5, QVariant(), 36.6, 5000.5, 300, 0,
                                 4800.255, -2.5});
    // XX1 is neither a GZ nor a KK field and gets no placeholders; GZ2 is hidden.
    const QList<quor::SlipItem> items{
        {u"GZ12"_s, u"绩效奖金"_s, true}, {u"GZ1"_s, u"基本工资"_s, true}, {u"GZ2"_s, u"岗位工资"_s, false},
        {u"KK3"_s, u"个人所得税"_s, true}, {u"XX1"_s, u"其他"_s, true}};
    // The 12 passed last is what [SortIdx] shows.
    const auto list = quor::slipReplacements(r, items, {u"岚舟科技有限公司"_s, u"202611"_s, showFloat}, 12);
    QCOMPARE(valueOf(list, placeholder), value);
}

void TestSlipPlaceholders::replacementOrder()
{
    TestFolder tf;
    // IDNo has eighteen characters; once masked, the first four and the last four stay and the ten
    // between become asterisks.
    const QSqlRecord r = record(tf, u"EmpName,IDNo"_s, {u"李四"_s, u"11010519491231002X"_s});
    const QList<quor::SlipItem> items{{u"GZ3"_s, u"a"_s, true}, {u"XX1"_s, u"x"_s, true}, {u"KK1"_s, u"b"_s, false}};
    QStringList order;
    // The expected order is the fixed fields, the two year-to-date tax fields and the masked ID,
    // then a name placeholder and an amount placeholder for each GZ or KK item in item order.
    // Hidden KK1 is included and XX1 is left out.
    for (const quor::SlipReplacement &rep : quor::slipReplacements(r, items, {}, 1))
        order.append(rep.placeholder);
    QCOMPARE(order, (QStringList{u"[单位名称]"_s, u"[EmpName]"_s, u"[EmpCode]"_s, u"[Desp]"_s, u"[GZMonth]"_s,
                                 u"[WorkDays]"_s, u"[HourCount]"_s, u"[OneDayMOney]"_s, u"[SortIdx]"_s,
                                 u"[YFTotal]"_s, u"[KKTotal]"_s, u"[GZTotal]"_s, u"[累计应纳税所得额]"_s,
                                 u"[累计已扣税额]"_s, u"[IDNoMasked]"_s, u"[工资项目3]"_s, u"[GZ3]"_s,
                                 u"[扣款项目1]"_s, u"[KK1]"_s}));

    // The year so far of the cumulative income tax, to cents whatever the amount format; "-" without it.
    const auto list = quor::slipReplacements(r, items, {u""_s, u"202603"_s, false}, 1,
                                             quor::SlipYearToDate{42000, 1680.5});
    const auto value = [&list](const QString &placeholder) {
        for (const quor::SlipReplacement &rep : list) {
            if (rep.placeholder == placeholder)
                return rep.value;
        }
        return QString();
    };
    QCOMPARE(value(u"[累计应纳税所得额]"_s), u"42000.00"_s);
    QCOMPARE(value(u"[累计已扣税额]"_s), u"1680.50"_s);
    // A mailed slip never carries the whole ID number.
    QCOMPARE(value(u"[IDNoMasked]"_s), u"1101**********002X"_s);
    // Index 12 of the order above is [累计应纳税所得额]; without year-to-date data it reads "-".
    const auto without = quor::slipReplacements(r, items, {}, 1);
    QCOMPARE(without.at(12).value, u"-"_s);
}

void TestSlipPlaceholders::replaceFirst_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("whole cell") << u"[EmpName]"_s << u"[EmpName]"_s << u"张三"_s << u"张三"_s << true;
    QTest::newRow("inside text") << u"姓名：[EmpName]。"_s << u"[EmpName]"_s << u"张三"_s << u"姓名：张三。"_s << true;
    // Only the first occurrence is replaced, and the return value still reports true.
    QTest::newRow("twice in a cell keeps the second") << u"[GZ1]/[GZ1]"_s << u"[GZ1]"_s << u"10.00"_s
                                                      << u"10.00/[GZ1]"_s << true;
    // An empty or whitespace-only value writes "-" in the placeholder's place; any other value
    // goes in untrimmed.
    QTest::newRow("empty value") << u"[EmpCode]"_s << u"[EmpCode]"_s << QString() << u"-"_s << true;
    QTest::newRow("blank value") << u"[Desp]"_s << u"[Desp]"_s << u"  "_s << u"-"_s << true;
    QTest::newRow("value used untrimmed") << u"[Desp]"_s << u"[Desp]"_s << u" 已核对 "_s << u" 已核对 "_s << true;
    // Matching is case-sensitive and needs the exact bracketed text; on a miss the cell is
    // unchanged and false is returned.
    QTest::newRow("case matters") << u"[empname]"_s << u"[EmpName]"_s << u"张三"_s << u"[empname]"_s << false;
    QTest::newRow("a longer field is another placeholder") << u"[GZ12]"_s << u"[GZ1]"_s << u"1"_s << u"[GZ12]"_s
                                                           << false;
    QTest::newRow("unknown bracket stays") << u"[备注]"_s << u"[EmpName]"_s << u"张三"_s << u"[备注]"_s << false;
}

void TestSlipPlaceholders::replaceFirst()
{
    QFETCH(QString, cell);
    QFETCH(QString, placeholder);
    QFETCH(QString, value);
    QFETCH(QString, result);
    QFETCH(bool, replaced);
    // The cell is edited in place, and the return value says whether a replacement happened.
    QCOMPARE(quor::replaceFirstPlaceholder(cell, placeholder, value), replaced);
    QCOMPARE(cell, result);
}

void TestSlipPlaceholders::itemsOfMonthOrBase()
{
    TestFolder tf;
    const QString baseKey = quor::baseMonthKey();
    // The base month's existing items are cleared first, so only the four rows added below exist.
    removeItems(tf, baseKey);
    addItems(tf, {{baseKey, u"KK1"_s, u"养老保险"_s, {}, 1, 0},
                  {baseKey, u"GZ2"_s, u"岗位工资"_s, {}, 2, 1},
                  {baseKey, u"GZ1"_s, u"基本工资"_s, {}, 1, 0},
                  {u"202611"_s, u"GZ5"_s, u"加班费"_s, {}, 1, 0}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);

    // names dereferences the optional without a check, so each call follows the QVERIFY on that
    // result; hidden items are marked.
    auto names = [](const std::optional<QList<quor::SlipItem>> &items) {
        QStringList list;
        for (const quor::SlipItem &item : *items)
            list.append(item.field + u':' + item.name + (item.visible ? u""_s : u" (hidden)"_s));
        return list;
    };
    // This month has no items of its own, so the base items come back, and in an order other than
    // the one they were added in (KK1 was added first).
    const auto base = quor::loadSlipItems(session.dm, u"202610"_s);
    QVERIFY(base);
    QCOMPARE(names(base), (QStringList{u"GZ1:基本工资"_s, u"GZ2:岗位工资 (hidden)"_s, u"KK1:养老保险"_s}));
    // A month with items of its own gets only those, none of the base ones.
    const auto own = quor::loadSlipItems(session.dm, u"202611"_s);
    QVERIFY(own);
    QCOMPARE(names(own), QStringList{u"GZ5:加班费"_s});
}

QTEST_GUILESS_MAIN(TestSlipPlaceholders)
#include "tst_slipplaceholders.moc"
