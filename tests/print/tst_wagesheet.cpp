/*
 * Tests wage-sheet printing: WageSheetPrint::prepare picks a template from the days setting and
 * the counts of enabled earning and deduction items, then loads it from a program folder. It fills
 * the item columns and titles and sizes the page from the month's print parameters. initTestCase
 * writes the fixture template under all nine template names, so every choice loads and the layout
 * always starts from the same geometry. Most tests prepare a month built by printfixture and
 * inspect page components through find. pdfOfAMonth and earningsOnlyBillsPacked instead use the
 * templates in the source directory, render a PDF and read its text back. One job may be prepared
 * again and again, and each call lays the month out anew.
 */
#include "printfixture.h"
#include "support/pdftools.h"
#include "support/testfolder.h"

#include "print/ravops.h"
#include "print/wagesheet.h"

#include "common/numtext.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

class TestWageSheet : public QObject
{
    Q_OBJECT

private:
    // A program folder whose nine sheet templates are the fixture template.
    TestFolder m_folder{TestFolder::WithoutDatabase};
    // Looks the component up on the report page of the job's current project; callers dereference
    // the result at once, so every name asked for must exist in the fixture template.
    RavComponent *find(WageSheetPrint &job, const QString &name, RavKind kind)
    {
        return ravPage(job.project())->find(name, kind);
    }

private Q_SLOTS:
    void initTestCase();
    void templateChoice_data();
    void templateChoice();
    void preparedTemplateAndOrientation();
    void compactGeometry_data();
    void compactGeometry();
    void compactWithoutDeductionsLeavesNumberColumn();
    void wideModeBlanksAndFrames();
    void itemOrder();
    void baseItemSet();
    void titles_data();
    void titles();
    void pageFromParameters_data();
    void pageFromParameters();
    void selectedRowsOnly();
    void missingTemplate();
    void pdfOfAMonth();
    void pageShorterThanABill();
    void earningsOnlyBillsPacked();
};

void TestWageSheet::initTestCase()
{
    // Every name the template choice can yield gets identical XML, so a test can check which name
    // was chosen while the layout itself runs on the same components.
    for (const char *name : {"GZBillNoKK", "GZBill", "GZBill20_5", "GZBill10_10", "GZBill20_10",
                             "GZBill30_15", "GZBillWithDay", "GZBillWithDay20_10", "GZBillWithHour"})
        QVERIFY(m_folder.write(u"RPT/"_s + QString::fromLatin1(name) + u".RAV"_s,
                               printfixture::sheetTemplateXml()));
}

void TestWageSheet::templateChoice_data()
{
    QTest::addColumn<QString>("printDays");
    QTest::addColumn<int>("earnings");
    QTest::addColumn<int>("deductions");
    QTest::addColumn<QString>("file");

    // Days setting 0: with no deductions the choice is GZBillNoKK at any earning count; otherwise
    // it depends on both counts. Row names give deductions first, so "5 and 11" means 11 earnings
    // and 5 deductions, one earning too many for GZBill.
    QTest::newRow("0: no deductions") << u"0"_s << 7 << 0 << u"RPT\\GZBillNoKK.RAV"_s;
    QTest::newRow("0: no deductions, many earnings") << u"0"_s << 25 << 0 << u"RPT\\GZBillNoKK.RAV"_s;
    QTest::newRow("0: 5 and 10") << u"0"_s << 10 << 5 << u"RPT\\GZBill.RAV"_s;
    QTest::newRow("0: 1 and 0") << u"0"_s << 0 << 1 << u"RPT\\GZBill.RAV"_s;
    QTest::newRow("0: 5 and 11") << u"0"_s << 11 << 5 << u"RPT\\GZBill20_5.RAV"_s;
    // Six deductions with ten earnings leave GZBill for GZBill10_10, and twelve earnings push it
    // on to GZBill20_10, which still holds 30 earnings with 10 deductions.
    QTest::newRow("0: 6 and 10") << u"0"_s << 10 << 6 << u"RPT\\GZBill10_10.RAV"_s;
    QTest::newRow("0: 10 and 10") << u"0"_s << 10 << 10 << u"RPT\\GZBill10_10.RAV"_s;
    QTest::newRow("0: 8 and 12") << u"0"_s << 12 << 8 << u"RPT\\GZBill20_10.RAV"_s;
    QTest::newRow("0: 10 and 30") << u"0"_s << 30 << 10 << u"RPT\\GZBill20_10.RAV"_s;
    // More than ten deductions always gives GZBill30_15 here, even with no earnings at all.
    QTest::newRow("0: 11 and 0") << u"0"_s << 0 << 11 << u"RPT\\GZBill30_15.RAV"_s;
    QTest::newRow("0: 12 and 3") << u"0"_s << 3 << 12 << u"RPT\\GZBill30_15.RAV"_s;
    QTest::newRow("empty counts as 0") << u""_s << 3 << 12 << u"RPT\\GZBill30_15.RAV"_s;
    // Setting 1 uses the day templates: up to 10 earnings with 5 deductions fit GZBillWithDay,
    // while 15 earnings or 6 deductions need GZBillWithDay20_10.
    QTest::newRow("1: 3 and 8") << u"1"_s << 8 << 3 << u"RPT\\GZBillWithDay.RAV"_s;
    QTest::newRow("1: no items") << u"1"_s << 0 << 0 << u"RPT\\GZBillWithDay.RAV"_s;
    QTest::newRow("1: 5 and 10") << u"1"_s << 10 << 5 << u"RPT\\GZBillWithDay.RAV"_s;
    QTest::newRow("1: 3 and 15") << u"1"_s << 15 << 3 << u"RPT\\GZBillWithDay20_10.RAV"_s;
    QTest::newRow("1: 6 and 1") << u"1"_s << 1 << 6 << u"RPT\\GZBillWithDay20_10.RAV"_s;
    // Setting 2 gives GZBillWithHour whatever the counts, and setting 3 or an unlisted value such
    // as 7 gives GZBillWithDay, even with 30 earnings and 15 deductions.
    QTest::newRow("2: few") << u"2"_s << 3 << 1 << u"RPT\\GZBillWithHour.RAV"_s;
    QTest::newRow("2: 25 and 12") << u"2"_s << 25 << 12 << u"RPT\\GZBillWithHour.RAV"_s;
    QTest::newRow("3: piece-work") << u"3"_s << 8 << 3 << u"RPT\\GZBillWithDay.RAV"_s;
    QTest::newRow("3: piece-work, many") << u"3"_s << 20 << 10 << u"RPT\\GZBillWithDay.RAV"_s;
    QTest::newRow("other value") << u"7"_s << 30 << 15 << u"RPT\\GZBillWithDay.RAV"_s;
}

void TestWageSheet::templateChoice()
{
    QFETCH(QString, printDays);
    QFETCH(int, earnings);
    QFETCH(int, deductions);
    QFETCH(QString, file);
    // The setting goes in as text, which is why the empty row can exist. Names come back with
    // backslash separators, while initTestCase wrote the files with forward slashes.
    QCOMPARE(sheetTemplateFor(printDays, earnings, deductions), file);
}

void TestWageSheet::preparedTemplateAndOrientation()
{
    // Fifteen earnings with three deductions under setting 1 select GZBillWithDay20_10, as in the
    // table. Orientation 1 asks for landscape, and the third argument gives two records.
    PrintMonth month = printfixture::month(15, 3, 2);
    month.printDaysText = u"1"_s;
    month.state.printOrientation = 1;
    WageSheetPrint job(m_folder.folder());
    QVERIFY2(job.prepare(month), qPrintable(job.errorString()));
    QCOMPARE(job.templateName(), u"RPT\\GZBillWithDay20_10.RAV"_s);
    QCOMPARE(job.project().projectFile(), m_folder.path(u"RPT/GZBillWithDay20_10.RAV"_s));
    QCOMPARE(job.project().orientation(), RavOrientation::Landscape);
    // The wide day template is not laid out in compact mode, unlike the small GZBill cases of
    // compactGeometry.
    QVERIFY(!job.isCompact());

    // Landscape turns the upright A4 paper: its long side runs across.
    const RavComponent *page = ravPage(job.project());
    QVERIFY(page->width > page->height);
    QCOMPARE(job.documentName(), u"工资单_202611"_s);

    // Preparing the same job again with orientation 0 replaces the landscape project with a
    // portrait one.
    month.state.printOrientation = 0;
    QVERIFY(job.prepare(month));
    QCOMPARE(job.project().orientation(), RavOrientation::Portrait);
    page = ravPage(job.project());
    QVERIFY(page->width < page->height);
    // The preview's 横向 lays the same month out anew on turned paper.
    QVERIFY(job.reorient(RavOrientation::Landscape));
    QCOMPARE(job.project().orientation(), RavOrientation::Landscape);
    page = ravPage(job.project());
    QVERIFY(page->width > page->height);
    QCOMPARE(job.recordCount(), 2);
}

void TestWageSheet::compactGeometry_data()
{
    QTest::addColumn<int>("earnings");
    QTest::addColumn<int>("deductions");
    QTest::newRow("10 and 5") << 10 << 5;
    QTest::newRow("7 and 0") << 7 << 0;
    QTest::newRow("1 and 1") << 1 << 1;
    QTest::newRow("3 and 4") << 3 << 4;
}

void TestWageSheet::compactGeometry()
{
    QFETCH(int, earnings);
    QFETCH(int, deductions);
    WageSheetPrint job(m_folder.folder());
    QVERIFY(job.prepare(printfixture::month(earnings, deductions, 1)));
    QVERIFY(job.isCompact());

    // Used columns share the span evenly from 0.7 inch: earnings share 6.0 inches across slots A
    // and B, deductions share 3.0 across C and D. With 10 earnings, w is 0.6, so column 3 starts
    // at 0.7 + 2 × 0.6 = 1.9. Slots past the count, up to the template's 30 or 15, get a
    // single-space text and field and two hidden frames.
    const auto check = [&](const QString &stem, const QString &frames, const QString &frames2,
                           int count, int limit, double span) {
        const double w = span / count;
        for (int i = 1; i <= limit; ++i) {
            const QString n = QString::number(i);
            const RavComponent *text = find(job, u"Text"_s + stem + n, RavKind::Text);
            const RavComponent *data = find(job, u"DataText"_s + stem + n, RavKind::DataText);
            const RavComponent *a = find(job, u"Rectangle"_s + frames + n, RavKind::Rectangle);
            const RavComponent *b = find(job, u"Rectangle"_s + frames2 + n, RavKind::Rectangle);
            if (i <= count) {
                const double left = 0.7 + (i - 1) * w;
                // Name centred in the column, value on its right edge, frames over it.
                QVERIFY(qFuzzyCompare(text->left + 0.2, left + w / 2));
                QVERIFY(qFuzzyCompare(data->left + 0.5, left + w));
                QVERIFY(qFuzzyCompare(a->left, left) && qFuzzyCompare(a->width, w));
                QVERIFY(qFuzzyCompare(b->left, left) && qFuzzyCompare(b->width, w));
                QVERIFY(a->visible && b->visible);
                QVERIFY(text->text != u" "_s);
            } else {
                QCOMPARE(text->text, u" "_s);
                QCOMPARE(data->field, u" "_s);
                QVERIFY2(!a->visible && !b->visible, qPrintable(n));
            }
        }
    };
    check(u"A"_s, u"A"_s, u"B"_s, earnings, 30, 6.0);
    // With no deductions the C and D slots are not checked against this geometry; the next test
    // shows they keep the template's state.
    if (deductions > 0)
        check(u"C"_s, u"C"_s, u"D"_s, deductions, 15, 3.0);

    if (earnings == 10 && deductions == 5) {
        // The columns of the example: 0.6 inch each, TextA3 over 1.9 to 2.5.
        const RavComponent *a3 = find(job, u"RectangleA3"_s, RavKind::Rectangle);
        QVERIFY(qFuzzyCompare(a3->left, 1.9));
        QVERIFY(qFuzzyCompare(a3->left + a3->width, 2.5));
        QVERIFY(qFuzzyCompare(find(job, u"TextA3"_s, RavKind::Text)->left, 2.0));
        // Five deductions over 3.0 inches also give 0.6-inch columns, so C5 starts at 0.7 + 4 ×
        // 0.6 = 3.1, and its value field is KK5.
        QVERIFY(qFuzzyCompare(find(job, u"RectangleC5"_s, RavKind::Rectangle)->left, 3.1));
        QCOMPARE(find(job, u"DataTextC5"_s, RavKind::DataText)->field, u"KK5"_s);
    }
}

void TestWageSheet::compactWithoutDeductionsLeavesNumberColumn()
{
    PrintMonth month = printfixture::month(7, 0, 1);
    // The state asks for no number column and for the hour setting. Yet the template stays
    // GZBillNoKK, and the number and wage-standard titles below stay as the template has them.
    month.state.showXH = 0;
    month.state.printDays = 2;
    WageSheetPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));
    QCOMPARE(job.templateName(), u"RPT\\GZBillNoKK.RAV"_s);
    // Seven earnings over the 6-inch span give columns 6/7 inch wide.
    QVERIFY(qFuzzyCompare(find(job, u"RectangleA7"_s, RavKind::Rectangle)->width, 6.0 / 7));
    QCOMPARE(find(job, u"Text2"_s, RavKind::Text)->text, u"序号"_s);
    QCOMPARE(find(job, u"DataText3"_s, RavKind::DataText)->field, u"SortIdx"_s);
    QCOMPARE(find(job, u"Text6"_s, RavKind::Text)->text, u"工资标准"_s);
    // Without deductions the deduction columns keep the template's state too.
    QCOMPARE(find(job, u"TextC1"_s, RavKind::Text)->text, u"项目"_s);
    QVERIFY(find(job, u"RectangleC1"_s, RavKind::Rectangle)->visible);
}

void TestWageSheet::wideModeBlanksAndFrames()
{
    WageSheetPrint job(m_folder.folder());
    // Twelve earnings with seven deductions choose GZBill20_10, so the layout is wide rather than
    // compact.
    QVERIFY(job.prepare(printfixture::month(12, 7, 1)));
    QCOMPARE(job.templateName(), u"RPT\\GZBill20_10.RAV"_s);
    QVERIFY(!job.isCompact());
    for (int i = 1; i <= 30; ++i) {
        const QString n = QString::number(i);
        const RavComponent *text = find(job, u"TextA"_s + n, RavKind::Text);
        const RavComponent *a = find(job, u"RectangleA"_s + n, RavKind::Rectangle);
        // The template's own positions.
        QVERIFY(qFuzzyCompare(text->left, 0.5 + i * 0.3));
        QVERIFY(qFuzzyCompare(a->left, 0.5 + i * 0.3));
        QCOMPARE(a->width, 0.3);
        if (i <= 12) {
            QCOMPARE(text->text, printfixture::kEarningNames.at(i - 1));
            QCOMPARE(find(job, u"DataTextA"_s + n, RavKind::DataText)->field, u"GZ"_s + n);
            QVERIFY(a->visible);
        } else {
            QCOMPARE(text->text, u" "_s);
            QCOMPARE(find(job, u"DataTextA"_s + n, RavKind::DataText)->field, u" "_s);
            QCOMPARE(a->visible, i != 20); // as the template has it
            QVERIFY(find(job, u"RectangleB"_s + n, RavKind::Rectangle)->visible);
        }
    }
    for (int i = 1; i <= 15; ++i) {
        const QString n = QString::number(i);
        // Deduction frames, unlike the earning frames above, are shown exactly for the seven used
        // items and hidden beyond them.
        QCOMPARE(find(job, u"RectangleC"_s + n, RavKind::Rectangle)->visible, i <= 7);
        QCOMPARE(find(job, u"RectangleD"_s + n, RavKind::Rectangle)->visible, i <= 7);
        QCOMPARE(find(job, u"TextC"_s + n, RavKind::Text)->text,
                 i <= 7 ? printfixture::kDeductionNames.at(i - 1) : u" "_s);
    }
}

void TestWageSheet::itemOrder()
{
    // Earnings follow SortIdx, deductions the order of their ID; disabled
    // items are left out.
    PrintMonth month = printfixture::month(3, 3, 1);
    QList<ItemDefinition> rows = printfixture::items(3, 3);
    // GZ1 gets sort index 9 and so follows GZ2 and GZ3, landing in A3 while GZ2 takes A1. KK1 gets
    // the highest id and moves to C3.
    for (ItemDefinition &item : rows) {
        if (item.gzField1 == "GZ1"_L1)
            item.sortIdx = 9;
        if (item.gzField1 == "KK1"_L1)
            item.id = 999;
    }
    // This extra deduction row is left out of the sheet: the deduction count below stays 3.
    ItemDefinition disabled;
    disabled.id = 1000;
    disabled.gzField1 = u"KK9"_s;
    disabled.gzName = u"停用扣款"_s;
    disabled.gzType = 1;
    disabled.showStu = 1;
    rows.append(disabled);
    // Sorting by id before setItems makes the id order the one the job sees, so only sortIdx can
    // reorder the earnings.
    std::sort(rows.begin(), rows.end(), [](const ItemDefinition &a, const ItemDefinition &b) { return a.id < b.id; });
    printfixture::setItems(month, rows);
    WageSheetPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));
    QCOMPARE(job.earnings(), 3);
    QCOMPARE(job.deductions(), 3);
    QCOMPARE(find(job, u"DataTextA1"_s, RavKind::DataText)->field, u"GZ2"_s);
    QCOMPARE(find(job, u"DataTextA3"_s, RavKind::DataText)->field, u"GZ1"_s);
    QCOMPARE(find(job, u"TextC1"_s, RavKind::Text)->text, u"医疗保险"_s);
    QCOMPARE(find(job, u"DataTextC3"_s, RavKind::DataText)->field, u"KK1"_s);
}

// A month without item rows of its own prints with the names and the enabled
// items of the base set; a month with rows of its own ignores the base set,
// even for a side whose items it has all disabled.
void TestWageSheet::baseItemSet()
{
    PrintMonth month = printfixture::month(8, 3, 1);
    QList<ItemDefinition> base = printfixture::items(4, 2);
    for (ItemDefinition &item : base) {
        item.gzMonth = u"BASE"_s;
        item.gzName = u"基准"_s + item.gzField1;
    }
    // The month's own row list is empty here, so the job takes the base rows: four earnings and
    // two deductions, with the base names.
    month.items = ItemSet(month.list.month, {}, base);
    WageSheetPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));
    QCOMPARE(job.earnings(), 4);
    QCOMPARE(job.deductions(), 2);
    QCOMPARE(find(job, u"TextA1"_s, RavKind::Text)->text, u"基准GZ1"_s);
    QCOMPARE(find(job, u"TextC2"_s, RavKind::Text)->text, u"基准KK2"_s);
    // The base set has only four earnings, so the fifth slot is blank.
    QCOMPARE(find(job, u"TextA5"_s, RavKind::Text)->text, u" "_s);

    // Five own earnings and no own deductions: the base deductions are ignored entirely, so the
    // count is 0 and the no-deduction template is chosen.
    month.items = ItemSet(month.list.month, printfixture::items(5, 0), base);
    QVERIFY(job.prepare(month));
    QCOMPARE(job.earnings(), 5);
    QCOMPARE(job.deductions(), 0);
    QCOMPARE(job.templateName(), u"RPT\\GZBillNoKK.RAV"_s);
}

void TestWageSheet::titles_data()
{
    QTest::addColumn<int>("nameOnTitle");
    QTest::addColumn<int>("showXH");
    QTest::addColumn<int>("printDays");
    QTest::addColumn<QString>("text61");
    QTest::addColumn<QString>("department"); // field of DataText91
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("number");     // field of DataText3
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text6");
    QTest::addColumn<double>("text6Size");

    // Name on title 1 puts "-" in Text61 and the department field in DataText91; 0 blanks both.
    // Number column 1 gives 序号 with SortIdx, 0 blanks it, and 2 gives the employee code. Days 2
    // retitles the rate 工资/小时 at 8 points, and 3 switches to piece-work titles.
    QTest::newRow("name on title, sequence number")
        << 1 << 1 << 0 << u"-"_s << u"DepartName"_s << u"序号"_s << u"SortIdx"_s << u"出勤天数"_s
        << u"工资标准"_s << 10.0;
    QTest::newRow("no name, no number column")
        << 0 << 0 << 0 << u" "_s << u" "_s << u" "_s << u" "_s << u"出勤天数"_s << u"工资标准"_s
        << 10.0;
    QTest::newRow("employee code, day rate")
        << 0 << 2 << 1 << u" "_s << u" "_s << u"职员编码"_s << u"EmpCode"_s << u"出勤天数"_s
        << u"工资标准"_s << 10.0;
    QTest::newRow("hour rate at 8 points")
        << 1 << 1 << 2 << u"-"_s << u"DepartName"_s << u"序号"_s << u"SortIdx"_s << u"出勤天数"_s
        << u"工资/小时"_s << 8.0;
    QTest::newRow("piece-work")
        << 1 << 1 << 3 << u"-"_s << u"DepartName"_s << u"序号"_s << u"SortIdx"_s << u"完工件数"_s
        << u"工资/件"_s << 10.0;
}

void TestWageSheet::titles()
{
    QFETCH(int, nameOnTitle);
    QFETCH(int, showXH);
    QFETCH(int, printDays);
    PrintMonth month = printfixture::month(8, 3, 1);
    month.state.nameOnTitle = nameOnTitle;
    month.state.showXH = showXH;
    month.state.printDays = printDays;
    // The template choice reads the days setting as text, so the text is kept in step with the
    // state value.
    month.printDaysText = QString::number(printDays);
    WageSheetPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));

    const RavComponent *title = find(job, u"TextTitle"_s, RavKind::Text);
    QCOMPARE(title->text, u"华宇精密机械有限公司工资单"_s);
    // The title font is 8 points in every row.
    QCOMPARE(title->font.size, 8.0);
    QTEST(find(job, u"Text61"_s, RavKind::Text)->text, "text61");
    QTEST(find(job, u"DataText91"_s, RavKind::DataText)->field, "department");
    QCOMPARE(find(job, u"DataText92"_s, RavKind::DataText)->field,
             nameOnTitle == 1 ? u"EmpName"_s : u" "_s);
    QTEST(find(job, u"Text2"_s, RavKind::Text)->text, "text2");
    QTEST(find(job, u"DataText3"_s, RavKind::DataText)->field, "number");
    QTEST(find(job, u"Text1"_s, RavKind::Text)->text, "text1");
    QTEST(find(job, u"Text6"_s, RavKind::Text)->text, "text6");
    QTEST(find(job, u"Text6"_s, RavKind::Text)->font.size, "text6Size");
}

void TestWageSheet::pageFromParameters_data()
{
    QTest::addColumn<QString>("billHeight");
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<double>("pageWidth");
    QTest::addColumn<int>("topPos");
    QTest::addColumn<double>("pageHeightIn");
    QTest::addColumn<double>("pageWidthIn");
    QTest::addColumn<double>("bandHeight");

    // Heights are millimetres times 0.0394 inch; an empty height falls back to 296.78 mm. Widths
    // are millimetres over 25.4, and a width of 0 falls back to 210 mm. A spacing of 10 adds 10 ×
    // 0.0394 to the 2.0-inch band, giving 2.394.
    QTest::newRow("A4 with defaults") << u""_s << u""_s << 210.0 << 2 << 296.78 * 0.0394
                                      << 210 / 25.4 << 2.0;
    QTest::newRow("short form, spacing") << u"93.5"_s << u"10"_s << 241.0 << 5 << 93.5 * 0.0394
                                         << 241 / 25.4 << 2.394;
    QTest::newRow("width never saved") << u"296.78"_s << u"0"_s << 0.0 << 2 << 296.78 * 0.0394
                                       << 210 / 25.4 << 2.0;
}

void TestWageSheet::pageFromParameters()
{
    QFETCH(QString, billHeight);
    QFETCH(QString, paragraph);
    QFETCH(double, pageWidth);
    QFETCH(int, topPos);
    PrintMonth month = printfixture::month(8, 3, 1);
    month.billHeight = billHeight;
    month.paragraph = paragraph;
    month.state.pageWidth = pageWidth;
    month.state.topPos = topPos;
    WageSheetPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));
    const RavComponent *page = ravPage(job.project());
    const RavComponent *region = page->find(u"Region1"_s, RavKind::Region);
    QTEST(page->height, "pageHeightIn");
    QTEST(page->width, "pageWidthIn");
    // topPos counts tenths of an inch. The region starts there, fills the rest of the page height
    // and centres a 7-inch width: for 241 mm, (9.488 − 7) / 2 ≈ 1.244.
    QVERIFY(qFuzzyCompare(region->top, topPos * 0.1));
    QVERIFY(qFuzzyCompare(region->height, page->height - topPos * 0.1));
    QVERIFY(qFuzzyCompare(region->left, (page->width - 7) / 2));
    QFETCH(double, bandHeight);
    QVERIFY(qFuzzyCompare(page->find(u"DataBand1"_s, RavKind::DataBand)->height, bandHeight));
}

void TestWageSheet::selectedRowsOnly()
{
    PrintMonth month = printfixture::month(8, 3, 6);
    // The selection is given out of order and is printed in list order, row 1 before row 4.
    month.list.selectedRows = {4, 1};
    month.list.currentRow = 0;
    WageSheetPrint job(m_folder.folder());
    QVERIFY(job.prepare(month, PrintRows::Selected));
    QCOMPARE(job.recordCount(), 2);
    const RavDataConnection *records = job.data().records;
    // In the list's order, numbered within the selection.
    QCOMPARE(records->fieldText(0, u"SortIdx"_s, {}), u"1"_s);
    QCOMPARE(records->fieldText(1, u"SortIdx"_s, {}), u"2"_s);
    QCOMPARE(records->fieldText(1, u"EmpName"_s, {}), month.list.records.at(4).empName);
    // The marks stay in the job: the list handed in keeps none.
    QVERIFY(month.list.markedRecords().isEmpty());

    QVERIFY(job.prepare(month, PrintRows::All));
    QCOMPARE(job.recordCount(), 6);

    // Nothing selected: the current row alone.
    month.list.selectedRows.clear();
    month.list.currentRow = 3;
    QVERIFY(job.prepare(month, PrintRows::Selected));
    QCOMPARE(job.recordCount(), 1);
    QCOMPARE(job.data().records->fieldText(0, u"EmpName"_s, {}), month.list.records.at(3).empName);
    QCOMPARE(job.data().records->fieldText(0, u"SortIdx"_s, {}), u"1"_s);
    // An empty list marks nothing and still prints, without bills.
    month.list.records.clear();
    month.list.currentRow = -1;
    QVERIFY(job.prepare(month, PrintRows::Selected));
    QCOMPARE(job.recordCount(), 0);
    // Even with no records the job still yields one page.
    QCOMPARE(job.pageCount(), 1);
}

void TestWageSheet::missingTemplate()
{
    // A fresh folder has no RPT files; eight earnings with three deductions choose GZBill.RAV, so
    // prepare fails and the error names that file.
    TestFolder empty(TestFolder::WithoutDatabase);
    WageSheetPrint job(empty.folder());
    QVERIFY(!job.prepare(printfixture::month(8, 3, 1)));
    QVERIFY2(job.errorString().contains(u"GZBill.RAV"_s), qPrintable(job.errorString()));
}

// The real templates over a small month: the text of the PDF reads as a wage sheet.
void TestWageSheet::pdfOfAMonth()
{
    PrintMonth month = printfixture::month(6, 3, 3);
    // The templates come from the source directory set at build time, not from the fixture folder.
    const ProgramFolder installed(QStringLiteral(QUOR_SOURCE_DIR));
    WageSheetPrint job(installed);
    QVERIFY2(job.prepare(month), qPrintable(job.errorString()));
    const QString pdf = m_folder.path(u"sheet.pdf"_s);
    QVERIFY2(job.renderPdf(pdf), qPrintable(job.errorString()));
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
    // One title per bill: three records give three titles.
    QCOMPARE(text.count(u"华宇精密机械有限公司工资单"_s), 3);

    // Each bill: the item names in order, then the values under them in order.
    const QStringList bills = text.split(u"华宇精密机械有限公司工资单"_s).mid(1);
    QCOMPARE(bills.size(), 3);
    for (int b = 0; b < 3; ++b) {
        const QString &bill = bills.at(b);
        const WageRecord &values = month.list.records.at(b);
        QVERIFY(bill.contains(values.empName));
        // "at" tracks the position of the last match; each name or value must be found after it.
        // The first name alone may sit at position 0.
        qsizetype at = 0;
        for (int n = 1; n <= 6; ++n) {
            const qsizetype next = bill.indexOf(printfixture::kEarningNames.at(n - 1), at);
            QVERIFY2(next > at || (n == 1 && next >= 0), qPrintable(printfixture::kEarningNames.at(n - 1)));
            at = next;
        }
        for (int n = 1; n <= 6; ++n) {
            // Values are matched with two decimals, as the sheet prints them.
            const QString value = formatFixed(values.gz[n - 1], 2);
            const qsizetype next = bill.indexOf(value, at);
            QVERIFY2(next > at, qPrintable(value));
            at = next;
        }
        for (int n = 1; n <= 3; ++n) {
            const qsizetype next = bill.indexOf(printfixture::kDeductionNames.at(n - 1), at);
            QVERIFY2(next > at, qPrintable(printfixture::kDeductionNames.at(n - 1)));
            at = next;
        }
        for (int n = 1; n <= 3; ++n) {
            const QString value = formatFixed(values.kk[n - 1], 2);
            const qsizetype next = bill.indexOf(value, at);
            QVERIFY2(next > at, qPrintable(value));
            at = next;
        }
        QVERIFY(bill.contains(formatFixed(values.gzTotal, 2)));
        QVERIFY(!bill.contains(printfixture::kEarningNames.at(6))); // disabled item 7
    }
}

// A form shorter than one bill would cut every bill: the print commands warn of it.
void TestWageSheet::pageShorterThanABill()
{
    PrintMonth month = printfixture::month(8, 3, 2);
    WageSheetPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));
    QVERIFY(!job.billTallerThanPage());
    // 20 mm is about 0.79 inch, well under the 2.0-inch band height seen with the default
    // parameters, so the flag turns on.
    month.billHeight = u"20"_s;
    QVERIFY(job.prepare(month));
    QVERIFY(job.billTallerThanPage());
}

// An earnings-only month of up to ten items fills one of the three item rows
// of its template: its bills take only that row, so a page holds more of them
// than of bills with deductions, each whole with its cut line below it.
void TestWageSheet::earningsOnlyBillsPacked()
{
    const ProgramFolder installed(QStringLiteral(QUOR_SOURCE_DIR));
    const int records = 20;
    QList<int> perPage; // bills on the first page: earnings only, then with deductions
    // The same twenty records print twice: six earnings alone, then six earnings with three
    // deductions.
    for (const auto &[earnings, deductions] : {std::pair{6, 0}, {6, 3}}) {
        WageSheetPrint job(installed);
        QVERIFY2(job.prepare(printfixture::month(earnings, deductions, records)), qPrintable(job.errorString()));
        // The cut line sits below everything that prints, inside the bill.
        const RavComponent *band = find(job, u"DataBand1"_s, RavKind::DataBand);
        double lowest = 0;
        double line = -1;
        // lowest is the bottom of anything visible that prints; blank texts and fields don't
        // count. The cut line must sit at or below it and still inside the band.
        for (const auto &c : band->children()) {
            if (c->kind() == RavKind::Line)
                line = c->top;
            else if (c->visible && (c->kind() != RavKind::Text || !c->text.trimmed().isEmpty())
                     && (c->kind() != RavKind::DataText || !c->field.trimmed().isEmpty()))
                lowest = std::max(lowest, c->top + c->height);
        }
        QVERIFY(line >= lowest);
        QVERIFY(line < band->height);

        const QString pdf = m_folder.path(u"packed.pdf"_s);
        QVERIFY2(job.renderPdf(pdf), qPrintable(job.errorString()));
        // pdftotext ends each page with a form feed; SkipEmptyParts drops the empty part after the
        // last one.
        const QStringList pages = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
        QCOMPARE(pages.size(), job.pageCount());
        // Every bill whole on one page: its title, name and net pay together.
        int bills = 0;
        for (const QString &page : pages) {
            const int titles = int(page.count(u"华宇精密机械有限公司工资单"_s));
            // Every title has its net-pay label on the same page, so no bill is split across
            // pages.
            QCOMPARE(int(page.count(u"实发工资"_s)), titles);
            bills += titles;
        }
        QCOMPARE(bills, records);
        perPage.append(int(pages.first().count(u"华宇精密机械有限公司工资单"_s)));
    }
    QVERIFY2(perPage.at(0) > perPage.at(1), qPrintable(u"%1 / %2"_s.arg(perPage.at(0)).arg(perPage.at(1))));
}

QTEST_MAIN(TestWageSheet)
#include "tst_wagesheet.moc"
