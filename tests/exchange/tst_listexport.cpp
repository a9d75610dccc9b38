/*
 * Tests how list exports become sheet data and files, with no window. exportCellValue converts
 * single values by column. plainExportSheet and styledExportSheet turn an ExportList into
 * SheetOutput rows and merges, dropping hidden columns. In the styled layout, "group|item"
 * captions split over two header rows. writeWorkbook and writeListExport write the files, and
 * readWith has a Python reader parse them back into JSON for checking. exportFileName builds file
 * names from a stem, a month and an extension.
 */
#include "exchange/exportsave.h"
#include "exchange/listexport.h"
#include "data/recordlistmodel.h"
#include "exchangetest.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;

// The cells and layouts of list exports, without a window.
class TestListExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellValues_data();
    void cellValues();
    void plainCaptionsWhole();
    void styledCaptionsAndMerges();
    void styledMergesPastColumnZ();
    void styledGroupWithoutTotalNotMerged();
    void styledReadBackFromXlsx();
    void idDocumentAlwaysExportedAsText_data();
    void idDocumentAlwaysExportedAsText();
    void fileNames_data();
    void fileNames();

private:
    // One folder for the whole run; each test writes files of its own name into it.
    QTemporaryDir m_dir;
};

using quor::ExportColumn;

namespace {

ExportColumn column(const QString &caption, const QString &field, bool visible = true)
{
    // No codes, so exportCellValue converts the value itself and translates nothing.
    return quor::ExportColumn{caption, field, visible, {}};
}

// A record list: department, name, two earning items and their total, one
// deduction and its total, net pay; the job title hidden.
quor::ExportList wageList()
{
    quor::ExportList list;
    list.columns = {column(u"部门"_s, u"DepartName"_s),         column(u"姓名"_s, u"EmpName"_s),
                    column(u"职务"_s, u"ZWName"_s, false),       column(u"应发工资|基本工资"_s, u"GZ1"_s),
                    column(u"应发工资|岗位工资"_s, u"GZ2"_s),    column(u"应发工资|合计"_s, u"YFTotal"_s),
                    column(u"应扣/代扣工资|养老保险"_s, u"KK1"_s), column(u"应扣/代扣工资|合计"_s, u"KKTotal"_s),
                    column(u"实发工资"_s, u"GZTotal"_s)};
    // Values follow all nine columns, the hidden ZWName included. The second record has no job
    // title and no GZ1.
    list.rows = {{u"财务部"_s, u"张三"_s, u"会计"_s, 3500.0, 800, 4300.0, 280.5, 280.5, 4019.5},
                 {u"销售部"_s, u"李四"_s, QVariant(), QVariant(), 500, 500.0, 0, 0, 500.0}};
    return list;
}

} // namespace

void TestListExport::cellValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("coded");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("3500.00 is the number 3500") << QVariant(3500.0) << false << QVariant(3500.0);
    QTest::newRow("whole number") << QVariant(42) << false << QVariant(42.0);
    QTest::newRow("text with leading zeros stays text") << QVariant(u"007"_s) << false << QVariant(u"007"_s);
    QTest::newRow("empty field") << QVariant() << false << QVariant();
    QTest::newRow("entry time as text") << QVariant(QDateTime(QDate(2024, 1, 31), QTime(8, 5, 0))) << false
                                        << QVariant(u"2024-01-31 08:05:00"_s);
    QTest::newRow("code shown as its text") << QVariant(1) << true << QVariant(u"已打印"_s);
    QTest::newRow("code stored as text") << QVariant(u"0"_s) << true << QVariant(u"未打印"_s);
    // 2 has no entry in the codes, so the cell is left empty rather than showing the code.
    QTest::newRow("code without text leaves the cell empty") << QVariant(2) << true << QVariant();
}

void TestListExport::cellValues()
{
    QFETCH(QVariant, value);
    QFETCH(bool, coded);
    QFETCH(QVariant, expected);
    ExportColumn c = column(u"x"_s, u"x"_s);
    if (coded)
        c.codes = {{u"0"_s, u"未打印"_s}, {u"1"_s, u"已打印"_s}};
    const QVariant cell = quor::exportCellValue(c, value);
    // Null is compared first; types and values are compared only for expected cells that hold
    // something.
    QCOMPARE(cell.isNull(), expected.isNull());
    if (!expected.isNull()) {
        // Types must match as well: the int 42 must come out as a double, while "007" stays a
        // string.
        QCOMPARE(cell.typeId(), expected.typeId());
        QCOMPARE(cell, expected);
    }
}

void TestListExport::plainCaptionsWhole()
{
    const quor::SheetOutput sheet = quor::plainExportSheet(wageList(), u"工资表"_s);
    QCOMPARE(sheet.title, u"工资表"_s);
    QCOMPARE(sheet.headerRows, 1);
    QVERIFY(!sheet.styled);
    QVERIFY(sheet.merges.isEmpty());
    QCOMPARE(sheet.rowCount(), 3);
    QCOMPARE(sheet.row(0), (QVariantList{u"部门"_s, u"姓名"_s, u"应发工资|基本工资"_s, u"应发工资|岗位工资"_s,
                                             u"应发工资|合计"_s, u"应扣/代扣工资|养老保险"_s, u"应扣/代扣工资|合计"_s,
                                             u"实发工资"_s}));
    // Nine columns less the hidden ZWName leave 8.
    QCOMPARE(sheet.row(1).size(), 8); // the hidden job title left out
    QCOMPARE(sheet.row(1).at(2), QVariant(3500.0));
    // The second record's null GZ1 stays an empty cell, not 0.
    QVERIFY(sheet.row(2).at(2).isNull());

    quor::ExportList empty = wageList();
    empty.rows.clear();
    // An empty list still gives its caption row, one row in the plain layout and two in the styled
    // layout.
    QCOMPARE(quor::plainExportSheet(empty, QString()).rowCount(), 1);
    QCOMPARE(quor::styledExportSheet(empty, QString()).rows.size(), 2);
}

void TestListExport::styledCaptionsAndMerges()
{
    const quor::SheetOutput sheet = quor::styledExportSheet(wageList(), u"部门工资统计"_s);
    QVERIFY(sheet.styled);
    QCOMPARE(sheet.headerRows, 2);
    // Row 1: captions without group and the group captions once per merge.
    QCOMPARE(sheet.rows.at(0), (QVariantList{u"部门"_s, u"姓名"_s, u"应发工资"_s, QVariant(), QVariant(),
                                             u"应扣/代扣工资"_s, QVariant(), u"实发工资"_s}));
    QCOMPARE(sheet.rows.at(1), (QVariantList{QVariant(), QVariant(), u"基本工资"_s, u"岗位工资"_s, u"合计"_s,
                                             u"养老保险"_s, u"合计"_s, QVariant()}));
    QCOMPARE(sheet.rows.at(2).at(7), QVariant(4019.5));
    QList<std::array<int, 4>> merges;
    for (const quor::CellRange &m : sheet.merges)
        merges.append({m.firstRow, m.firstColumn, m.lastRow, m.lastColumn});
    // Ungrouped columns 0, 1 and 7 each merge down over both caption rows. Then each group merges
    // across row 0: columns 2–4 and 5–6.
    QCOMPARE(merges, (QList<std::array<int, 4>>{{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 7, 1, 7}, {0, 2, 0, 4}, {0, 5, 0, 6}}));
}

void TestListExport::styledMergesPastColumnZ()
{
    // 30 columns: the group runs from column 3 to the total in column 29.
    quor::ExportList list;
    list.columns = {column(u"部门"_s, u"DepartName"_s), column(u"姓名"_s, u"EmpName"_s)};
    // Items take columns 2 to 28 and the total column 29, which lies past column Z at index 25, as
    // AD.
    for (int i = 1; i <= 27; ++i)
        list.columns.append(column(u"应发工资|项目%1"_s.arg(i), u"GZ%1"_s.arg(i)));
    list.columns.append(column(u"应发工资|合计"_s, u"YFTotal"_s));
    const quor::SheetOutput sheet = quor::styledExportSheet(list, QString());
    QCOMPARE(sheet.rows.at(0).size(), 30);
    // Two vertical merges for the ungrouped columns, plus the one group merge.
    QCOMPARE(sheet.merges.size(), 3);
    QCOMPARE(sheet.merges.last().firstColumn, 2);
    QCOMPARE(sheet.merges.last().lastColumn, 29);
}

void TestListExport::styledGroupWithoutTotalNotMerged()
{
    quor::ExportList list = wageList();
    // Without its total, the earning group gets no row-0 merge starting at column 2.
    list.columns[5].visible = false; // "应发工资|合计"
    const quor::SheetOutput sheet = quor::styledExportSheet(list, QString());
    for (const quor::CellRange &m : sheet.merges)
        QVERIFY(!(m.firstRow == 0 && m.lastRow == 0 && m.firstColumn == 2));
    QCOMPARE(sheet.rows.at(0).at(2), QVariant(u"应发工资"_s));
    QCOMPARE(sheet.rows.at(0).at(3), QVariant(u"应发工资"_s)); // each column keeps its group caption
}

void TestListExport::styledReadBackFromXlsx()
{
    const QString path = m_dir.filePath(u"部门工资统计.xlsx"_s);
    QString error;
    QVERIFY2(quor::writeWorkbook(path, quor::styledExportSheet(wageList(), u"部门工资统计"_s), &error),
             qPrintable(error));
    const QJsonObject read = readWith(u"openpyxl"_s, path);
    QVERIFY2(!read.contains(u"error"_s), qPrintable(read.value(u"error"_s).toString()));
    QCOMPARE(read.value(u"title"_s).toString(), u"部门工资统计"_s);
    const QJsonObject sheet = read.value(u"sheets"_s).toArray().at(0).toObject();
    const QJsonArray merged = sheet.value(u"merged"_s).toArray();
    QCOMPARE(merged.size(), 5);
    QVERIFY(merged.contains(QJsonArray{0, 0, 1, 0}));  // A1:A2 "部门"
    QVERIFY(merged.contains(QJsonArray{0, 2, 0, 4}));  // C1:E1 "应发工资" up to its total
    QVERIFY(merged.contains(QJsonArray{0, 5, 0, 6}));  // F1:G1 "应扣/代扣工资"
    const QJsonArray rows = sheet.value(u"rows"_s).toArray();
    QCOMPARE(rows.at(0).toArray().at(0).toString(), u"部门"_s);
    QCOMPARE(rows.at(0).toArray().at(2).toString(), u"应发工资"_s);
    QCOMPARE(rows.at(1).toArray().at(4).toString(), u"合计"_s);
    QCOMPARE(rows.at(2).toArray().at(2).toDouble(), 3500.0);
    QCOMPARE(rows.at(3).toArray().at(1).toString(), u"李四"_s);

    // Printed from the spreadsheet program: the table on pages one wide, both caption rows on every page.
    const QJsonObject page = sheet.value(u"page"_s).toObject();
    QCOMPARE(page.value(u"paper"_s).toVariant().toInt(), 9); // A4
    QVERIFY(page.value(u"fitToPage"_s).toBool());
    QCOMPARE(page.value(u"fitToWidth"_s).toVariant().toInt(), 0); // not written: the format's default, one page
    QCOMPARE(page.value(u"fitToHeight"_s).toVariant().toInt(), 0);
    // Both caption rows repeat at the top of every printed page.
    QCOMPARE(page.value(u"titleRows"_s).toString(), u"$1:$2"_s);
    // Freezing at A3 keeps the two caption rows in view while scrolling.
    QCOMPARE(page.value(u"frozen"_s).toString(), u"A3"_s);
}

// Lets QTest use the enum as a data column type.
Q_DECLARE_METATYPE(quor::ListExportKind)

void TestListExport::idDocumentAlwaysExportedAsText_data()
{
    QTest::addColumn<quor::ListExportKind>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<int>("headerRows");
    // headerRows is 1 for the quick and plain layouts and 2 for the styled layout; it locates the
    // first record row in what is read back.
    QTest::newRow("quick export, .xls") << quor::ListExportKind::Quick << u"quick.xls"_s << u"xlrd"_s << 1;
    QTest::newRow("plain export, .xlsx") << quor::ListExportKind::Plain << u"plain.xlsx"_s << u"openpyxl"_s << 1;
    QTest::newRow("styled export, .xlsx") << quor::ListExportKind::Styled << u"styled.xlsx"_s << u"openpyxl"_s << 2;
    QTest::newRow("styled export, .xls") << quor::ListExportKind::Styled << u"styled.xls"_s << u"xlrd"_s << 2;
}

// The list hides 证件类型 and 证件号码 by default; the export carries them all
// the same, an all-digit number as text (a number cell would show 4.40524E+17
// and lose the last digits).
void TestListExport::idDocumentAlwaysExportedAsText()
{
    QFETCH(quor::ListExportKind, kind);
    QFETCH(QString, file);
    QFETCH(QString, reader);
    QFETCH(int, headerRows);
    // The default list view, before any column is shown or hidden by hand.
    quor::WageListView view = quor::RecordListModel().listView();
    QVERIFY(!view.columns.at(view.columnOf(u"IDNo"_s)).visible);
    QVERIFY(!view.columns.at(view.columnOf(u"IDType"_s)).visible);
    quor::WageRecord resident;
    resident.empName = u"张三"_s;
    resident.idType = u"居民身份证"_s;
    // 18 digits, more than a double keeps exactly.
    resident.idNo = u"440524188001010014"_s;
    quor::WageRecord passport;
    passport.empName = u"John"_s;
    passport.idType = u"外国护照"_s;
    passport.idNo = u"0012345678"_s;
    view.records = {resident, passport};

    const QString path = m_dir.filePath(file);
    QString error;
    QVERIFY2(quor::writeListExport(quor::wageExportList(view), kind, u"工资明细"_s, path, &error), qPrintable(error));
    const QJsonObject read = readWith(reader, path);
    QVERIFY2(!read.contains(u"error"_s), qPrintable(read.value(u"error"_s).toString()));
    const QJsonArray rows = read.value(u"sheets"_s).toArray().at(0).toObject().value(u"rows"_s).toArray();
    const QJsonArray captions = rows.at(0).toArray();
    int type = -1;
    int number = -1;
    for (int c = 0; c < captions.size(); ++c) {
        // Keeps the last column whose caption matches each name.
        type = captions.at(c).toString() == u"证件类型"_s ? c : type;
        number = captions.at(c).toString() == u"证件号码"_s ? c : number;
    }
    // The number must sit in the column right after the type.
    QVERIFY(type >= 0 && number == type + 1);
    // The caption rows and two records, with nothing more.
    QCOMPARE(rows.size(), headerRows + 2);
    const QJsonArray first = rows.at(headerRows).toArray();
    const QJsonArray second = rows.at(headerRows + 1).toArray();
    QCOMPARE(first.at(type).toString(), u"居民身份证"_s);
    // Must be read back as a string, not a number.
    QVERIFY(first.at(number).isString());
    QCOMPARE(first.at(number).toString(), u"440524188001010014"_s);
    QCOMPARE(second.at(type).toString(), u"外国护照"_s);
    QCOMPARE(second.at(number).toString(), u"0012345678"_s); // the leading zeros kept
}

void TestListExport::fileNames_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("month") << u"工资明细"_s << u"202611"_s << u"xlsx"_s << u"工资明细_202611.xlsx"_s;
    QTest::newRow("quick export") << u"工资明细"_s << u"202611"_s << u"xls"_s << u"工资明细_202611.xls"_s;
    // Without a month, no "_" and month are added to the stem.
    QTest::newRow("no month") << u"个税税率表"_s << QString() << u"xlsx"_s << u"个税税率表.xlsx"_s;
    // "/" and ":" in the month are each replaced by "_".
    QTest::newRow("characters names may not hold") << u"工资统计"_s << u"2024/01:02"_s << u"xlsx"_s
                                                   << u"工资统计_2024_01_02.xlsx"_s;
}

void TestListExport::fileNames()
{
    QFETCH(QString, stem);
    QFETCH(QString, month);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(quor::exportFileName(stem, month, extension), expected);
}

QTEST_GUILESS_MAIN(TestListExport)
#include "tst_listexport.moc"
