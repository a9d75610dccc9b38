/*
 * Tests slip printing: WageSlipPrint loads RPT/GZTiao.RAV, fills its fifteen fixed slots with
 * earnings and then deductions, and writes the sign cell in the first free slot. It also places
 * the two side titles over their items. The sheet's page parameters do not apply to slips.
 * initTestCase writes the fixture template once; the tests inspect the page through find and
 * compare positions with slotLeft.
 */
#include "printfixture.h"
#include "support/pdftools.h"
#include "support/testfolder.h"

#include "print/ravops.h"
#include "print/wageslip.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

class TestWageSlip : public QObject
{
    Q_OBJECT

private:
    TestFolder m_folder{TestFolder::WithoutDatabase};
    static RavComponent *find(WageSlipPrint &job, const QString &name, RavKind kind)
    {
        return ravPage(job.project())->find(name, kind);
    }
    // Slot n of the fixture template starts at 1.0 + n × 0.6.
    static double slotLeft(int n) { return 1.0 + n * 0.6; }

private Q_SLOTS:
    void initTestCase();
    void slotFilling_data();
    void slotFilling();
    void hiddenColumnsAreLeftOut();
    void titleWithoutBar();
    void printParametersDoNotApply();
    void templateWithoutPage();
    void selectedRowsOnly();
    void pdfOfAMonth();
};

void TestWageSlip::initTestCase()
{
    QVERIFY(m_folder.write(u"RPT/GZTiao.RAV"_s, printfixture::slipTemplateXml()));
}

void TestWageSlip::slotFilling_data()
{
    QTest::addColumn<int>("earnings");
    QTest::addColumn<int>("deductions");
    QTest::newRow("8 and 4") << 8 << 4;
    QTest::newRow("no earning") << 0 << 3;
    QTest::newRow("no deduction") << 6 << 0;
    QTest::newRow("12 and 6") << 12 << 6;
    QTest::newRow("nothing") << 0 << 0;
}

void TestWageSlip::slotFilling()
{
    QFETCH(int, earnings);
    QFETCH(int, deductions);
    PrintMonth month = printfixture::month(earnings, deductions, 2);
    WageSlipPrint job(m_folder.folder());
    QVERIFY2(job.prepare(month), qPrintable(job.errorString()));
    // The filled count is always earnings plus deductions; the sign cell is not counted.
    QCOMPARE(job.filledSlots(), earnings + deductions);

    for (int slot = 1; slot <= 15; ++slot) {
        const RavComponent *text = find(job, u"TextA%1"_s.arg(slot), RavKind::Text);
        const RavComponent *data = find(job, u"DataTextA%1"_s.arg(slot), RavKind::DataText);
        QCOMPARE(text->left, slotLeft(slot)); // slots never move
        if (slot <= earnings) {
            QCOMPARE(text->text, printfixture::kEarningNames.at(slot - 1));
            QCOMPARE(data->field, u"GZ%1"_s.arg(slot));
        } else if (slot <= earnings + deductions) {
            QCOMPARE(text->text, printfixture::kDeductionNames.at(slot - earnings - 1));
            QCOMPARE(data->field, u"KK%1"_s.arg(slot - earnings));
        } else {
            // The first free slot is the cell to sign for the slip.
            QCOMPARE(text->text, slot == earnings + deductions + 1 ? u"签收"_s : u" "_s);
            QCOMPARE(data->field, u" "_s);
        }
    }

    // The earnings title sits 0.3 left of the last earning slot, so with 8 earnings it is 1.0 + 8
    // × 0.6 − 0.3 = 5.5. The deductions title sits 0.2 right of the first deduction slot:
    // slotLeft(9) + 0.2 = 6.6. A side without items parks its title at 1.1 or 10.0, hidden.
    const double yf = find(job, u"TextYFTitle"_s, RavKind::Text)->left;
    const double yk = find(job, u"TextYKTitle"_s, RavKind::Text)->left;
    QVERIFY(qFuzzyCompare(yf, earnings > 0 ? slotLeft(std::min(earnings, 15)) - 0.3 : 1.1));
    QVERIFY(qFuzzyCompare(yk, deductions > 0 && earnings < 15 ? slotLeft(earnings + 1) + 0.2 : 10.0));
    // An arrow only over items of its side: none points at the other side's items.
    QCOMPARE(find(job, u"TextYFTitle"_s, RavKind::Text)->visible, earnings > 0);
    QCOMPARE(find(job, u"TextYKTitle"_s, RavKind::Text)->visible, deductions > 0 && earnings < 15);

    const RavComponent *title = find(job, u"TextTitle"_s, RavKind::Text);
    QCOMPARE(title->text, u"华宇精密机械有限公司工资单"_s);
    QCOMPARE(title->font.size, 8.0);
    QCOMPARE(find(job, u"DataTextYFTotal"_s, RavKind::DataText)->field, u"GZTotal"_s);
}

void TestWageSlip::hiddenColumnsAreLeftOut()
{
    PrintMonth month = printfixture::month(5, 2, 1);
    QList<WageListColumn> &columns = month.list.columns;
    // Hiding GZ2 in the list drops it from the slip: GZ3 moves up to slot 2, and 4 earnings plus 2
    // deductions fill six slots.
    columns[month.list.columnOf(u"GZ2"_s)].visible = false; // hidden in the list
    columns[month.list.columnOf(u"KK1"_s)].caption = u"应扣/代扣工资|社保个人部分"_s; // the name the list shows
    WageSlipPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));
    QCOMPARE(job.filledSlots(), 6);
    QCOMPARE(find(job, u"DataTextA2"_s, RavKind::DataText)->field, u"GZ3"_s);
    // KK1 lands in slot 5, after the four visible earnings, with the text after the bar. Its
    // six-character name prints at 8 points, while slot 4 keeps 9.
    QCOMPARE(find(job, u"TextA5"_s, RavKind::Text)->text, u"社保个人部分"_s);
    QCOMPARE(find(job, u"TextA5"_s, RavKind::Text)->font.size, 8.0);
    QCOMPARE(find(job, u"TextA4"_s, RavKind::Text)->font.size, 9.0);
    QVERIFY(qFuzzyCompare(find(job, u"TextYFTitle"_s, RavKind::Text)->left, slotLeft(4) - 0.3));
}

// The slot takes the text after the first "|" of the title, a title without one whole.
void TestWageSlip::titleWithoutBar()
{
    PrintMonth month = printfixture::month(3, 1, 1);
    QList<WageListColumn> &columns = month.list.columns;
    columns[month.list.columnOf(u"GZ1"_s)].caption = u"补贴"_s;
    columns[month.list.columnOf(u"GZ2"_s)].caption = u"应发工资|a|b"_s;
    WageSlipPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));
    QCOMPARE(find(job, u"TextA1"_s, RavKind::Text)->text, u"补贴"_s);
    QCOMPARE(find(job, u"TextA2"_s, RavKind::Text)->text, u"a|b"_s);
}

void TestWageSlip::printParametersDoNotApply()
{
    PrintMonth month = printfixture::month(5, 2, 1);
    // Every sheet parameter is set away from its default, yet page size, region, band and
    // orientation all stay as the slip template has them.
    month.billHeight = u"100"_s;
    month.paragraph = u"20"_s;
    month.state.pageWidth = 100;
    month.state.printOrientation = 1;
    month.state.topPos = 9;
    month.state.nameOnTitle = 1;
    WageSlipPrint job(m_folder.folder());
    QVERIFY(job.prepare(month));
    const RavComponent *page = ravPage(job.project());
    QCOMPARE(page->width, 11.69);
    QCOMPARE(page->height, 8.27);
    QCOMPARE(page->find(u"Region1"_s, RavKind::Region)->top, 0.3);
    QCOMPARE(page->find(u"DataBand1"_s, RavKind::DataBand)->height, 1.2);
    QCOMPARE(job.project().orientation(), RavOrientation::Portrait);
}

void TestWageSlip::templateWithoutPage()
{
    TestFolder other(TestFolder::WithoutDatabase);
    // The template's page is named Page2, so prepare fails, and the error names the Report1.Page1
    // it needs.
    QVERIFY(other.write(u"RPT/GZTiao.RAV"_s, printfixture::slipTemplateXml(u"Page2"_s)));
    WageSlipPrint job(other.folder());
    QVERIFY(!job.prepare(printfixture::month(5, 2, 1)));
    QVERIFY(job.errorString().contains(u"Report1.Page1"_s));
}

void TestWageSlip::selectedRowsOnly()
{
    PrintMonth month = printfixture::month(5, 2, 8);
    // Row 99 lies beyond the eight records and is dropped; rows 6 and 2 print in list order.
    month.list.selectedRows = {6, 2, 99};
    month.list.currentRow = 0;
    WageSlipPrint job(m_folder.folder());
    QVERIFY(job.prepare(month, PrintRows::Selected));
    QCOMPARE(job.recordCount(), 2);
    // In the list's order, numbered within the selection.
    QCOMPARE(job.data().records->fieldText(0, u"EmpName"_s, {}), month.list.records.at(2).empName);
    QCOMPARE(job.data().records->fieldText(0, u"SortIdx"_s, {}), u"1"_s);
    QCOMPARE(job.data().records->fieldText(1, u"SortIdx"_s, {}), u"2"_s);
}

// Slips of the installed template: only the marked employees, each with the
// item names and their values.
void TestWageSlip::pdfOfAMonth()
{
    PrintMonth month = printfixture::month(6, 3, 8);
    month.list.selectedRows = {1, 5};
    WageSlipPrint job(ProgramFolder(QStringLiteral(QUOR_SOURCE_DIR)));
    QVERIFY2(job.prepare(month, PrintRows::Selected), qPrintable(job.errorString()));
    const QString pdf = m_folder.path(u"slips.pdf"_s);
    QVERIFY2(job.renderPdf(pdf), qPrintable(job.errorString()));
    const QString text = pdfText(pdf);
    QCOMPARE(text.count(u"华宇精密机械有限公司工资单"_s), 2);
    QVERIFY(text.contains(month.list.records.at(1).empName));
    QVERIFY(text.contains(month.list.records.at(5).empName));
    QVERIFY(!text.contains(month.list.records.at(0).empName));
    // Each of the nine used item names appears once per slip, so twice in the two slips.
    for (const QString &name : printfixture::kEarningNames.mid(0, 6) + printfixture::kDeductionNames.mid(0, 3))
        QCOMPARE(text.count(name), 2);
    QVERIFY(text.contains(u"6900.00"_s)); // GZ1 of the second record
    QVERIFY(text.contains(u"31.25"_s));   // KK3 of the second record
}

QTEST_MAIN(TestWageSlip)
#include "tst_wageslip.moc"
