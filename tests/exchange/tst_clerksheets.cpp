#include "exchange/recordimport.h"
#include "exchangetest.h"
#include "data/programstate.h"
#include "data/session.h"
#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;
using quor::ImportedRow;

// The workbooks clerks keep (title rows, captions of their own, numbers as
// typed, totals rows), written by openpyxl and converted by LibreOffice,
// imported without any mapping by hand.
class TestClerkSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recordsOfEachSheet_data();
    void recordsOfEachSheet();
    void refusals_data();
    void refusals();
    void earlyExcelIsNamed();
    void duplicates_data();
    void duplicates();

private:
    QTemporaryDir m_dir;
};

namespace {

const QList<quor::ImportTarget> kTargets = {
    {u"部门"_s, u"DepartName"_s},          {u"职员编码"_s, u"EmpCode"_s},
    {u"姓名"_s, u"EmpName"_s},             {u"职务"_s, u"ZWName"_s},
    {u"应发工资|基本工资"_s, u"GZ1"_s},     {u"应扣/代扣工资|养老保险"_s, u"KK1"_s},
    {u"签名/备注"_s, u"QM"_s},             {u"手机号"_s, u"MobileCode"_s},
    {u"银行帐号"_s, u"BankNo"_s},          {u"电子邮件地址"_s, u"EMail"_s},
};

const QStringList kShownFields = {u"EmpCode"_s, u"EmpName"_s,    u"DepartName"_s, u"ZWName"_s, u"GZ1"_s,
                                  u"KK1"_s,     u"MobileCode"_s, u"BankNo"_s,     u"EMail"_s,  u"QM"_s};

const QDateTime now(QDate(2026, 11, 30), QTime(9, 0));

// A record as "code|name|department|title|GZ1|KK1|mobile|bank|mail|remark".
QString recordText(const quor::RowValues &values)
{
    QStringList parts;
    for (const QString &field : kShownFields)
        parts.append(values.value(field).toString());
    return parts.join(u'|');
}

struct Converted
{
    QStringList records;
    QStringList leftOut;
    QStringList uncomputed;
};

Converted convert(const QString &path)
{
    Converted c;
    QString error;
    const auto book = quor::WorkbookFile::open(path, &error);
    if (!book) {
        c.leftOut.append(error);
        return c;
    }
    const auto sheet = book->readSheet(0, &error);
    if (!sheet) {
        c.leftOut.append(error);
        return c;
    }
    const quor::SheetCaptions captions = quor::findCaptions(*sheet, kTargets);
    const quor::RecordImport import(kTargets, quor::autoMapColumns(kTargets, captions.names, {}), u"202611"_s, now);
    c.uncomputed = import.uncomputedCells(*sheet);
    for (const ImportedRow &row : import.convertAll(*sheet)) {
        if (row.outcome == ImportedRow::Imported)
            c.records.append(recordText(row.values));
        else if (row.outcome == ImportedRow::Dropped)
            c.leftOut.append(u"第 %1 行：%2"_s.arg(row.sheetRow).arg(row.reason));
        else if (row.outcome == ImportedRow::Skipped)
            c.leftOut.append(u"第 %1 行%2"_s.arg(row.sheetRow).arg(row.reason));
    }
    return c;
}

} // namespace

void TestClerkSheets::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeClerkSheets(m_dir.path(), true));
}

void TestClerkSheets::recordsOfEachSheet_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("leftOut");
    QTest::addColumn<QStringList>("uncomputed");

    const QStringList title{u"001|张三|生产部|车工|5200|||6222021234567890123||正常"_s,
                            u"002|李四|生产部| |4800.5|||622202000000000001||"_s};
    const QStringList titleLeft{u"第 6 行是合计行，未导入"_s};
    QTest::newRow("title row above the captions, merged; synonyms; totals row (openpyxl)")
        << u"title.xlsx"_s << title << titleLeft << QStringList();
    QTest::newRow("title row above the captions, merged; synonyms; totals row (LibreOffice)")
        << u"title.xls"_s << title << titleLeft << QStringList();

    const QStringList synonyms{u"A7|王五|财务部|会计|3000|240|13800000000||ww@example.com|已核"_s};
    QTest::newRow("synonyms, blanks, full-width letters, colon (openpyxl)")
        << u"synonyms.xlsx"_s << synonyms << QStringList() << QStringList();
    QTest::newRow("synonyms, blanks, full-width letters, colon (LibreOffice)")
        << u"synonyms.xls"_s << synonyms << QStringList() << QStringList();

    const QStringList numbers{u"|甲|| |5200|1000.5||||"_s, u"|乙|| |5200|300||||"_s, u"|丙|| |5200|300||||"_s,
                              u"|丁|| |1234.5|200||||"_s};
    const QStringList numbersLeft{u"第 6 行：“基本工资”列的“五千”不是数字"_s,
                                  u"第 7 行：“基本工资”列的“52,00”不是数字"_s};
    QTest::newRow("separators, full-width digits, currency, 元, blanks (openpyxl)")
        << u"numbers.xlsx"_s << numbers << numbersLeft << QStringList();
    QTest::newRow("separators, full-width digits, currency, 元, blanks (LibreOffice)")
        << u"numbers.xls"_s << numbers << numbersLeft << QStringList();

    const QStringList totals{u"|张三|财务部| |100|||||"_s};
    const QStringList totalsLeft{u"第 3 行是合计行，未导入"_s, u"第 4 行是合计行，未导入"_s,
                                 u"第 5 行没有姓名和职员编码，未导入"_s, u"第 6 行是合计行，未导入"_s};
    QTest::newRow("subtotal, total and nameless rows (openpyxl)")
        << u"totals.xlsx"_s << totals << totalsLeft << QStringList();
    QTest::newRow("subtotal, total and nameless rows (LibreOffice)")
        << u"totals.xls"_s << totals << totalsLeft << QStringList();

    // openpyxl writes the number 6222021234567890123 as 6.22202123456789e+18:
    // the digits the file holds, no more.
    QTest::newRow("leading zeros as text and as format, 19-digit account (openpyxl)")
        << u"zeros.xlsx"_s
        << QStringList{u"00123|赵六|| |1000||0571888|6222021234567890000||"_s,
                       u"00045|钱七|| |1000|||6222021234567890123||"_s}
        << QStringList() << QStringList();
    // Excel 97-2003 holds a number cell as a double: the account typed as a
    // number keeps the digits the double holds, the one typed as text all of them.
    QTest::newRow("leading zeros as text and as format, 19-digit account (LibreOffice)")
        << u"zeros.xls"_s
        << QStringList{u"00123|赵六|| |1000||0571888|6222021234567889920||"_s,
                       u"00045|钱七|| |1000|||6222021234567890123||"_s}
        << QStringList() << QStringList();

    QTest::newRow("formula without a stored value (openpyxl)")
        << u"formulas.xlsx"_s << QStringList{u"|甲|| |5000|||||"_s, u"|乙|| |4000|320||||"_s} << QStringList()
        << QStringList{u"第 2 行 C 列（养老保险）"_s};
    QTest::newRow("formula computed by LibreOffice")
        << u"formulas.xls"_s << QStringList{u"|甲|| |5000|400||||"_s, u"|乙|| |4000|320||||"_s} << QStringList()
        << QStringList();

    const QStringList styled{u"|张三|财务部| |3500|280||||"_s};
    QTest::newRow("two caption rows of the styled export (openpyxl)")
        << u"styled.xlsx"_s << styled << QStringList() << QStringList();
    QTest::newRow("two caption rows of the styled export (LibreOffice)")
        << u"styled.xls"_s << styled << QStringList() << QStringList();
}

void TestClerkSheets::recordsOfEachSheet()
{
    QFETCH(QString, file);
    QFETCH(QStringList, records);
    QFETCH(QStringList, leftOut);
    QFETCH(QStringList, uncomputed);
    const Converted c = convert(QDir(m_dir.path()).filePath(file));
    QCOMPARE(c.leftOut, leftOut);
    QCOMPARE(c.records, records);
    QCOMPARE(c.uncomputed, uncomputed);
}

void TestClerkSheets::refusals_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QStringList>("refusals");
    QTest::newRow("no name column")
        << QList<QStringList>{{u"工号"_s, u"基本工资"_s}, {u"001"_s, u"100"_s}}
        << QStringList{u"没有为“姓名”指定对应的Excel列。"_s};
    QTest::newRow("no amount column")
        << QList<QStringList>{{u"姓名"_s, u"工号"_s}, {u"张三"_s, u"001"_s}}
        << QStringList{u"没有为任何工资项目（应发工资或应扣/代扣工资）指定对应的Excel列。"_s};
    QTest::newRow("neither")
        << QList<QStringList>{{u"序号"_s, u"说明"_s}, {u"1"_s, u"x"_s}}
        << QStringList{u"没有为“姓名”指定对应的Excel列。"_s,
                       u"没有为任何工资项目（应发工资或应扣/代扣工资）指定对应的Excel列。"_s};
    QTest::newRow("name and an item") << QList<QStringList>{{u"姓名"_s, u"养老保险"_s}, {u"张三"_s, u"100"_s}}
                                      << QStringList();
}

void TestClerkSheets::refusals()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QStringList, refusals);
    const quor::SheetTable sheet(u"表"_s, rows);
    const quor::SheetCaptions captions = quor::findCaptions(sheet, kTargets);
    const quor::RecordImport import(kTargets, quor::autoMapColumns(kTargets, captions.names, {}), u"202611"_s, now);
    QCOMPARE(import.refusals(), refusals);
}

void TestClerkSheets::earlyExcelIsNamed()
{
    // A BIFF4 worksheet as Excel 4.0 saved it: BOF, a number, EOF.
    const QByteArray biff4 = QByteArray::fromHex("09040600000010000000") + QByteArray::fromHex("0302") +
                             le16(14) + le16(0) + le16(0) + le16(0) + le64(5200) + QByteArray::fromHex("0a000000");
    QString error;
    QVERIFY(!quor::WorkbookFile::fromData(biff4, &error));
    QCOMPARE(error, u"这是 Excel 2.1–4.0 格式的工作簿，无法读取，请在 Excel 中另存为 .xls 或 .xlsx"_s);
    QVERIFY(!quor::WorkbookFile::fromData("姓名,基本工资\n张三,100\n", &error));
    QCOMPARE(error, u"不是 Excel 工作簿文件（.xls 或 .xlsx）"_s);
}

void TestClerkSheets::duplicates_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("imported");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("summary");
    // The month has 001 张三 and 李四 without a code; the sheet brings 001,
    // 李四 without a code, and 003 王五.
    QTest::newRow("skipped") << int(quor::DuplicatePolicy::Skip) << 1
                             << QStringList{u"001 张三 1"_s, u" 李四 2"_s, u"003 王五 30"_s}
                             << u"跳过 2 行"_s;
    QTest::newRow("replaced") << int(quor::DuplicatePolicy::Replace) << 3
                              << QStringList{u"001 张三新 10"_s, u" 李四 20"_s, u"003 王五 30"_s}
                              << u"替换了本月原有的 2 条记录"_s;
    QTest::newRow("added") << int(quor::DuplicatePolicy::Add) << 3
                           << QStringList{u"001 张三 1"_s, u" 李四 2"_s, u"001 张三新 10"_s, u" 李四 20"_s,
                                          u"003 王五 30"_s}
                           << u"其中 2 条记录的职员本月已有记录"_s;
}

void TestClerkSheets::duplicates()
{
    QFETCH(int, policy);
    QFETCH(int, imported);
    QFETCH(QStringList, records);
    QFETCH(QString, summary);
    TestFolder tf;
    addMonth(tf, u"202611"_s);
    addRecords(tf, {{.month = u"202611"_s, .code = u"001"_s, .name = u"张三"_s, .gz = {1}},
                    {.month = u"202611"_s, .code = u""_s, .name = u"李四"_s, .gz = {2}},
                    {.month = u"202610"_s, .code = u"003"_s, .name = u"王五"_s, .gz = {3}}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    const quor::SheetTable sheet(u"表"_s, {{u"工号"_s, u"姓名"_s, u"基本工资"_s},
                                           {u"001"_s, u"张三新"_s, u"10"_s},
                                           {QString(), u"李四"_s, u"20"_s},
                                           {u"003"_s, u"王五"_s, u"30"_s}});
    const quor::RecordImport import(kTargets, quor::autoMapColumns(kTargets, quor::findCaptions(sheet, kTargets).names, {}),
                                    u"202611"_s, now);
    const QList<ImportedRow> rows = import.convertAll(sheet);
    const auto found = quor::findDuplicates(session.dm, u"202611"_s, rows);
    QVERIFY(found);
    QCOMPARE(found->size(), 2);
    QCOMPARE(found->at(0).employee, u"职员编码 001"_s);
    QCOMPARE(found->at(1).employee, u"姓名 李四"_s);
    const quor::ImportOutcome outcome =
        quor::storeImportedRows(session, rows, u"202611"_s, {}, {}, quor::DuplicatePolicy(policy));
    QVERIFY(outcome.stored);
    QCOMPARE(outcome.imported, imported);
    QVERIFY2(quor::importSummary(outcome).contains(summary), qPrintable(quor::importSummary(outcome)));
    QSqlQuery query(session.dm.ADOLocal());
    QVERIFY(query.exec(u"select EmpCode||' '||EmpName||' '||cast(GZ1 as integer) from TGZ where GZMonth='202611' order by ID"_s));
    QStringList stored;
    while (query.next())
        stored.append(query.value(0).toString());
    QCOMPARE(stored, records);
}

QTEST_GUILESS_MAIN(TestClerkSheets)
#include "tst_clerksheets.moc"
