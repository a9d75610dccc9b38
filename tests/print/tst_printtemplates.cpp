/*
 * Checks the print templates installed from rpt/ in the source tree, first by their content and
 * then by printing into them. The contract tests open each .RAV project and require the named
 * components: for example, a title, a value and two frames for each earning and deduction column
 * up to the count that template holds, and 15 item slots on the slip. The capacity tests fill a
 * month with the widest values, let WageSheetPrint or WageSlipPrint prepare it, and assert which
 * template was picked. checkFits then measures every printed text against its box on a 600 dpi PDF
 * device, and each month is finally rendered to PDF. Further tests rasterise a page to check a
 * hidden number column leaves no ink, and check that items a template cannot hold are named in its
 * shortfall.
 */
#include "printfixture.h"

#include "print/ravops.h"
#include "print/wagesheet.h"
#include "print/wageslip.h"
#include "support/pdftools.h"

#include <memory>

#include <QDir>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

// The installed templates of rpt/: the components each one must hold for the
// months it is chosen for, and that a full month prints inside its frames.
// With QUOR_PRINT_OUT set to a folder, the PDFs are kept there to be looked at.
class TestPrintTemplates : public QObject
{
    Q_OBJECT

private:
    // Points at the source tree, so the templates tested are the ones shipped in rpt/.
    static ProgramFolder folder() { return ProgramFolder(QStringLiteral(QUOR_SOURCE_DIR)); }
    static PrintMonth fullMonth(int earnings, int deductions, int records);
    static QString outFile(const QString &name);
    void checkFits(const PrintJob &job);
    // Holds the measuring PDF and every PDF not kept through QUOR_PRINT_OUT. It lives as long as
    // the test object.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void sheetContract_data();
    void sheetContract();
    void slipContract();
    void sheetsFitAtCapacity_data();
    void sheetsFitAtCapacity();
    void slipsFitAtCapacity();
    void hiddenNumberColumnLeavesNoBox_data();
    void hiddenNumberColumnLeavesNoBox();
    void shortfallNamesTheItemsLeftOff_data();
    void shortfallNamesTheItemsLeftOff();
};

PrintMonth TestPrintTemplates::fullMonth(int earnings, int deductions, int records)
{
    // Only the first record is widened below; the other records stay as the fixture builds them.
    PrintMonth m = printfixture::month(earnings, deductions, records);
    // The widest values a small company meets.
    WageRecord &v = m.list.records.first();
    // Every earning and deduction slot is filled with 99999.99 and the pay totals get one digit
    // more, so the widest amounts are measured in every column.
    v.gz.fill(99999.99);
    v.kk.fill(99999.99);
    v.yfTotal = 999999.99;
    v.kkTotal = 99999.99;
    v.gzTotal = 999999.99;
    v.departName = u"人力资源部"_s;
    v.empName = u"欧阳晓东"_s;
    v.empCode = u"E2026001"_s;
    v.workDays = 31.0;
    v.hourCount = 248.5;
    v.oneDayMoney = 9999.99;
    m.state.showXH = 2;
    m.state.nameOnTitle = 1;
    return m;
}

// Returns an empty path when QUOR_PRINT_OUT is unset, and callers then write into m_dir. Otherwise
// it creates the folder and returns the file path inside it.
QString TestPrintTemplates::outFile(const QString &name)
{
    const QString dir = qEnvironmentVariable("QUOR_PRINT_OUT");
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

void TestPrintTemplates::sheetContract_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("earnings");
    QTest::addColumn<int>("deductions");
    QTest::addColumn<bool>("rateTitles");

    // Each row gives the template path, the earning and deduction columns that template must hold,
    // and whether the rate titles Text1 and Text6 exist. Only the day and hour templates have
    // those titles.
    QTest::newRow("GZBillNoKK") << u"RPT\\GZBillNoKK.RAV"_s << 30 << 0 << false;
    QTest::newRow("GZBill") << u"RPT\\GZBill.RAV"_s << 10 << 5 << false;
    QTest::newRow("GZBill20_5") << u"RPT\\GZBill20_5.RAV"_s << 20 << 5 << false;
    QTest::newRow("GZBill10_10") << u"RPT\\GZBill10_10.RAV"_s << 10 << 10 << false;
    QTest::newRow("GZBill20_10") << u"RPT\\GZBill20_10.RAV"_s << 20 << 10 << false;
    QTest::newRow("GZBill30_15") << u"RPT\\GZBill30_15.RAV"_s << 30 << 15 << false;
    QTest::newRow("GZBillWithDay") << u"RPT\\GZBillWithDay.RAV"_s << 10 << 5 << true;
    QTest::newRow("GZBillWithDay20_10") << u"RPT\\GZBillWithDay20_10.RAV"_s << 20 << 10 << true;
    QTest::newRow("GZBillWithHour") << u"RPT\\GZBillWithHour.RAV"_s << 10 << 5 << true;
}

void TestPrintTemplates::sheetContract()
{
    QFETCH(QString, file);
    QFETCH(int, earnings);
    QFETCH(int, deductions);
    QFETCH(bool, rateTitles);
    RavProject rv;
    rv.setProjectFile(folder().path(file));
    QVERIFY2(rv.open(), qPrintable(rv.errorString()));
    const RavComponent *page = ravPage(rv);
    QVERIFY(page);
    QVERIFY(page->find(u"Region1"_s, RavKind::Region));
    QVERIFY(page->find(u"DataBand1"_s, RavKind::DataBand));
    for (const char *text : {"TextTitle", "Text61", "Text2"})
        QVERIFY2(page->find(QString::fromLatin1(text), RavKind::Text), text);
    for (const char *data : {"DataText91", "DataText92", "DataText3"})
        QVERIFY2(page->find(QString::fromLatin1(data), RavKind::DataText), data);
    QCOMPARE(bool(page->find(u"Text1"_s, RavKind::Text)), rateTitles);
    QCOMPARE(bool(page->find(u"Text6"_s, RavKind::Text)), rateTitles);

    // For i from 1 to limit, checks that the title Text<stem>i, the value DataText<stem>i and the
    // two frames Rectangle<frames>i and Rectangle<frames2>i all exist exactly when i <= count. It
    // returns the first column that breaks this, so the failure names it, or empty text when all
    // agree. For GZBill with 10 earnings, TextA1..TextA10 must exist and TextA11..TextA30 must
    // not.
    const auto columns = [page](const QString &stem, const QString &frames, const QString &frames2,
                                int count, int limit) -> QString {
        for (int i = 1; i <= limit; ++i) {
            const QString n = QString::number(i);
            const bool present = i <= count;
            if (bool(page->find(u"Text"_s + stem + n, RavKind::Text)) != present
                || bool(page->find(u"DataText"_s + stem + n, RavKind::DataText)) != present
                || bool(page->find(u"Rectangle"_s + frames + n, RavKind::Rectangle)) != present
                || bool(page->find(u"Rectangle"_s + frames2 + n, RavKind::Rectangle)) != present)
                return u"column "_s + stem + n;
        }
        return QString();
    };
    // Earnings use stem A with frames A and B up to 30, and deductions use stem C with frames C
    // and D up to 15. These limits are the counts of GZBill30_15.
    QCOMPARE(columns(u"A"_s, u"A"_s, u"B"_s, earnings, 30), QString());
    QCOMPARE(columns(u"C"_s, u"C"_s, u"D"_s, deductions, 15), QString());
}

void TestPrintTemplates::slipContract()
{
    RavProject rv;
    rv.setProjectFile(folder().path(u"RPT\\GZTiao.RAV"_s));
    QVERIFY2(rv.open(), qPrintable(rv.errorString()));
    const RavComponent *page = ravPage(rv);
    QVERIFY(page);
    // The slip holds exactly 15 item slots: 1 to 15 present and 16 absent.
    for (int n = 1; n <= 15; ++n) {
        QVERIFY(page->find(u"TextA%1"_s.arg(n), RavKind::Text));
        QVERIFY(page->find(u"DataTextA%1"_s.arg(n), RavKind::DataText));
    }
    QVERIFY(!page->find(u"TextA16"_s, RavKind::Text));
    QVERIFY(page->find(u"TextTitle"_s, RavKind::Text));
    QVERIFY(page->find(u"TextYFTitle"_s, RavKind::Text));
    QVERIFY(page->find(u"TextYKTitle"_s, RavKind::Text));
    QVERIFY(page->find(u"DataTextYFTotal"_s, RavKind::DataText));
}

// Every printed text of the band stays inside its box and every box inside the
// band and the region; a wrapped item name keeps to its cell's height.
void TestPrintTemplates::checkFits(const PrintJob &job)
{
    // A 600 dpi PDF device gives font metrics as they will print. Template lengths multiplied by
    // dpi give device pixels, so lengths are measured in inches.
    QPdfWriter device(m_dir.filePath(u"measure.pdf"_s));
    device.setResolution(600);
    const double dpi = device.logicalDpiX();
    const RavComponent *page = ravPage(job.project());
    const RavComponent *region = page->find(u"Region1"_s, RavKind::Region);
    const RavComponent *band = page->find(u"DataBand1"_s, RavKind::DataBand);
    const RavData data = job.data();
    // The 1e-6 slack absorbs rounding in the positions the job computed.
    QVERIFY(region->left >= -1e-6);
    QVERIFY(region->left + region->width <= page->width + 1e-6);
    QVERIFY(band->height <= region->height);
    for (const auto &child : band->children()) {
        const RavComponent &c = *child;
        // Invisible parts do not print, and lines have no text or box to overflow.
        if (!c.visible || c.kind() == RavKind::Line)
            continue;
        // Unnamed components are reported by their position instead.
        const QString where = c.name().isEmpty() ? u"%1,%2"_s.arg(c.left).arg(c.top) : c.name();
        QVERIFY2(c.left >= -1e-6 && c.left + c.width <= region->width + 1e-6, qPrintable(where));
        QVERIFY2(c.top >= -1e-6 && c.top + c.height <= band->height + 1e-6, qPrintable(where));
        QStringList texts;
        // A static text contributes its own text. A data text with a field contributes its
        // formatted value for every record, so each row's value is measured and not just the
        // first.
        if (c.kind() == RavKind::Text)
            texts << c.text;
        else if (c.kind() == RavKind::DataText && !c.field.trimmed().isEmpty())
            for (int r = 0; r < data.records->recordCount(); ++r)
                texts << data.byName(c.connection)->fieldText(r, c.field, c.format);
        QFont font(c.font.family);
        font.setPointSizeF(c.font.size);
        font.setBold(c.font.bold);
        const QFontMetricsF metrics(font, &device);
        // Padding is taken off both sides and capped at half the width, so the space never goes
        // negative. For example, width 1.0 and padding 0.05 at 600 dpi give 0.9 × 600 = 540
        // pixels.
        const double available = (c.width - 2 * std::min(c.padding, c.width / 2)) * dpi;
        for (const QString &text : std::as_const(texts)) {
            if (text.trimmed().isEmpty())
                continue;
            // Wrapped text is laid out, breaking anywhere within that width, and its height must
            // fit the box. Unwrapped text must fit on one line. Both checks allow one pixel of
            // slack.
            if (c.wrap) {
                const QRectF box = metrics.boundingRect(QRectF(0, 0, available, 1e6),
                                                        Qt::TextWrapAnywhere, text);
                QVERIFY2(box.height() <= c.height * dpi + 1, qPrintable(where + u": "_s + text));
            } else {
                QVERIFY2(metrics.horizontalAdvance(text) <= available + 1,
                         qPrintable(where + u": "_s + text));
            }
        }
    }
}

void TestPrintTemplates::sheetsFitAtCapacity_data()
{
    QTest::addColumn<QString>("printDays");
    QTest::addColumn<int>("earnings");
    QTest::addColumn<int>("deductions");
    QTest::addColumn<QString>("file");

    // The printDays text goes both into printDaysText and, as a number, into the state. The file
    // is the template prepare must pick, and the compact and few-items rows check small counts on
    // the same templates.
    QTest::newRow("GZBillNoKK") << u"0"_s << 30 << 0 << u"RPT\\GZBillNoKK.RAV"_s;
    QTest::newRow("GZBillNoKK compact") << u"0"_s << 8 << 0 << u"RPT\\GZBillNoKK.RAV"_s;
    QTest::newRow("GZBill") << u"0"_s << 10 << 5 << u"RPT\\GZBill.RAV"_s;
    QTest::newRow("GZBill few items") << u"0"_s << 4 << 2 << u"RPT\\GZBill.RAV"_s;
    QTest::newRow("GZBill20_5") << u"0"_s << 20 << 5 << u"RPT\\GZBill20_5.RAV"_s;
    QTest::newRow("GZBill10_10") << u"0"_s << 10 << 10 << u"RPT\\GZBill10_10.RAV"_s;
    QTest::newRow("GZBill20_10") << u"0"_s << 20 << 10 << u"RPT\\GZBill20_10.RAV"_s;
    QTest::newRow("GZBill30_15") << u"0"_s << 30 << 15 << u"RPT\\GZBill30_15.RAV"_s;
    QTest::newRow("GZBillWithDay") << u"1"_s << 10 << 5 << u"RPT\\GZBillWithDay.RAV"_s;
    QTest::newRow("GZBillWithDay piece-work") << u"3"_s << 10 << 5 << u"RPT\\GZBillWithDay.RAV"_s;
    QTest::newRow("GZBillWithDay20_10") << u"1"_s << 20 << 10 << u"RPT\\GZBillWithDay20_10.RAV"_s;
    QTest::newRow("GZBillWithHour") << u"2"_s << 10 << 5 << u"RPT\\GZBillWithHour.RAV"_s;
}

void TestPrintTemplates::sheetsFitAtCapacity()
{
    QFETCH(QString, printDays);
    QFETCH(int, earnings);
    QFETCH(int, deductions);
    QFETCH(QString, file);
    PrintMonth month = fullMonth(earnings, deductions, 9);
    month.printDaysText = printDays;
    month.state.printDays = printDays.toInt();
    WageSheetPrint job(folder());
    QVERIFY2(job.prepare(month), qPrintable(job.errorString()));
    QCOMPARE(job.templateName(), file);
    checkFits(job);
    // A failed QVERIFY inside checkFits only returns from checkFits, so the test must stop here
    // itself before rendering.
    if (QTest::currentTestFailed())
        return;

    // The data tag, with spaces turned into dashes, names the kept file, such as
    // sheet-GZBill-few-items.pdf.
    QString pdf = outFile(u"sheet-%1.pdf"_s.arg(QString::fromLatin1(QTest::currentDataTag())
                                                    .replace(u' ', u'-')));
    if (pdf.isEmpty())
        pdf = m_dir.filePath(u"sheet.pdf"_s);
    QVERIFY2(job.renderPdf(pdf), qPrintable(job.errorString()));
    // More than 1000 bytes shows pages were drawn, not just an empty document.
    QVERIFY(QFileInfo(pdf).size() > 1000);
}

void TestPrintTemplates::slipsFitAtCapacity()
{
    // 12 earnings and 3 deductions make 15 items, exactly the slip's 15 slots.
    PrintMonth month = fullMonth(12, 3, 14);
    WageSlipPrint job(folder());
    QVERIFY2(job.prepare(month), qPrintable(job.errorString()));
    QCOMPARE(job.filledSlots(), 15);
    checkFits(job);
    if (QTest::currentTestFailed())
        return;
    QString pdf = outFile(u"slip.pdf"_s);
    if (pdf.isEmpty())
        pdf = m_dir.filePath(u"slip.pdf"_s);
    QVERIFY2(job.renderPdf(pdf), qPrintable(job.errorString()));
}

void TestPrintTemplates::hiddenNumberColumnLeavesNoBox_data()
{
    QTest::addColumn<int>("showXH");
    QTest::addColumn<bool>("inked");
    QTest::newRow("number column hidden") << 0 << false;
    QTest::newRow("number column shown") << 1 << true;
}

// Without the number column its frames go too: no empty shaded box.
void TestPrintTemplates::hiddenNumberColumnLeavesNoBox()
{
    QFETCH(int, showXH);
    QFETCH(bool, inked);
    PrintMonth month = fullMonth(8, 3, 1);
    month.state.showXH = showXH;
    WageSheetPrint job(folder());
    // Only the showXH value differs between the two rows.
    QVERIFY2(job.prepare(month, PrintRows::All), qPrintable(job.errorString()));
    const RavComponent *page = ravPage(job.project());
    const RavComponent *region = page->find(u"Region1"_s, RavKind::Region);
    const RavComponent *title = page->find(u"Text2"_s, RavKind::Text);
    const RavComponent *value = page->find(u"DataText3"_s, RavKind::DataText);
    QVERIFY(region && title && value);
    const QString pdf = m_dir.filePath(u"number.pdf"_s);
    QVERIFY2(job.renderPdf(pdf), qPrintable(job.errorString()));
    // Positions in inches times 100 dpi give pixel coordinates. The scan covers the number column
    // from its title's top to the bottom of its value box, with small offsets at each edge, and
    // pixels with gray below 200 count as ink.
    const int dpi = 100;
    const QImage image = pdfPageImage(pdf, 1, dpi);
    QVERIFY(!image.isNull());
    const double left = region->left + title->left;
    const double top = region->top + title->top;
    const double bottom = region->top + value->top + value->height;
    int dark = 0;
    for (int y = int((top + 0.02) * dpi); y < int((bottom - 0.02) * dpi); ++y)
        for (int x = int((left - 0.01) * dpi); x < int((left + title->width - 0.03) * dpi); ++x)
            dark += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    // A hidden column must leave no ink at all; a shown one must leave some.
    QCOMPARE(dark > 0, inked);
}

void TestPrintTemplates::shortfallNamesTheItemsLeftOff_data()
{
    QTest::addColumn<bool>("slips");
    QTest::addColumn<QString>("printDays");
    QTest::addColumn<int>("earnings");
    QTest::addColumn<int>("deductions");
    QTest::addColumn<QStringList>("earningsLeftOff");
    QTest::addColumn<QStringList>("deductionsLeftOff");
    QTest::addColumn<QString>("larger");
    const QStringList none;
    // The hour template holds 10 earnings, so with 30 the names from the 11th on (mid(10)) are
    // left off and GZBill30_15 is offered.
    QTest::newRow("hourly pay with 30 earnings") << false << u"2"_s << 30 << 5
                                                 << printfixture::kEarningNames.mid(10) << none
                                                 << u"RPT\\GZBill30_15.RAV"_s;
    // With 7 deductions against a capacity of 5, the 6th and 7th are left off and GZBill10_10 is
    // the one offered.
    QTest::newRow("hourly pay with 7 deductions") << false << u"2"_s << 8 << 7 << none
                                                  << printfixture::kDeductionNames.mid(5, 2)
                                                  << u"RPT\\GZBill10_10.RAV"_s;
    QTest::newRow("12 + 6 on its own template") << false << u"0"_s << 12 << 6 << none << none << QString();
    QTest::newRow("30 + 15 on its own template") << false << u"0"_s << 30 << 15 << none << none << QString();
    // The slip's 15 slots take all 12 earnings and then 3 deductions, so deductions 4 to 6 (mid(3,
    // 3)) are left off. There is no larger slip to offer.
    QTest::newRow("slip of 12 + 6") << true << u"0"_s << 12 << 6 << none << printfixture::kDeductionNames.mid(3, 3)
                                    << QString();
    QTest::newRow("slip of 10 + 5") << true << u"0"_s << 10 << 5 << none << none << QString();
}

// No template leaves an item off without saying so: the items it cannot hold
// are named, with a template that holds them where there is one.
void TestPrintTemplates::shortfallNamesTheItemsLeftOff()
{
    QFETCH(bool, slips);
    QFETCH(QString, printDays);
    QFETCH(int, earnings);
    QFETCH(int, deductions);
    QFETCH(QStringList, earningsLeftOff);
    QFETCH(QStringList, deductionsLeftOff);
    QFETCH(QString, larger);
    PrintMonth month = printfixture::month(earnings, deductions, 1);
    month.printDaysText = printDays;
    std::unique_ptr<PrintJob> job;
    if (slips)
        job = std::make_unique<WageSlipPrint>(folder());
    else
        job = std::make_unique<WageSheetPrint>(folder());
    QVERIFY2(job->prepare(month, PrintRows::All), qPrintable(job->errorString()));
    const ItemShortfall &shortfall = job->shortfall();
    QCOMPARE(shortfall.earnings, earningsLeftOff);
    QCOMPARE(shortfall.deductions, deductionsLeftOff);
    QCOMPARE(shortfall.largerTemplate, larger);
    if (!shortfall.isEmpty()) {
        const QString text = shortfall.lines().join(u'\n');
        // A slip names its 15 slots; a sheet's count depends on the template, so only the common
        // start is matched. The last name left off must appear too.
        QVERIFY2(text.contains(slips ? u"模板只能容纳 15 个项目"_s : u"模板只能容纳 "_s), qPrintable(text));
        QVERIFY(text.contains((earningsLeftOff + deductionsLeftOff).last()));
    }
    if (!larger.isEmpty()) {
        // The template offered prints every item.
        auto *sheet = dynamic_cast<WageSheetPrint *>(job.get());
        sheet->setTemplate(larger);
        QVERIFY(sheet->prepare(month));
        QVERIFY(sheet->shortfall().isEmpty());
    }
}

QTEST_MAIN(TestPrintTemplates)
#include "tst_printtemplates.moc"
