/*
 * Tests the template adjustment functions by opening a small template, applying one or more Set*
 * calls or PackBand, and reading back component fields through ravPage and find. Each test writes
 * its own copy of the template into the temporary directory, so no test sees another test's
 * changes. The expected numbers are chosen so the arithmetic can be traced by hand. Many of them
 * fit a column start of 0.7 + (column − 1) × width. A length of a unit of 0.0394 inches per
 * millimetre is applied on page height and band spacing. Lookups that miss leave the template
 * untouched.
 */
#include "print/ravops.h"
#include "print/ravreport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

// A small wage-sheet-like template: a region with one data band holding the named
// components the adjustments address, at sizes that make the arithmetic visible.
static const char kFixture[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Report1">
  <page name="Page1" width="8.27" height="11.69">
    <region name="Region1" left="0.5" top="0.3" width="7.2" height="11">
      <databand name="DataBand1" height="1.5">
        <text name="TextTitle" left="1" top="0" width="3" height="0.3" size="14">工资单</text>
        <text name="TextA3" left="1" top="0.4" width="0.5" height="0.2" size="10">项目</text>
        <datatext name="DataTextA3" left="1" top="0.6" width="0.8" height="0.2" field="GZ1"/>
        <rectangle name="RectangleA3" left="1.1" top="0.4" width="0.9" height="0.2"/>
      </databand>
    </region>
  </page>
</report>
)";

// The private helpers share m_dir, so every fixture file of a run lands in one temporary directory
// that goes away with the test object.
class TestRavOps : public QObject
{
    Q_OBJECT

private:
    // Writes the given XML to one fixed file name, overwriting the previous test's copy, and opens
    // it as a project; any failure aborts the whole run with qFatal because no test can proceed
    // without a template.
    RavProject openFixture(const QByteArray &xml = kFixture);
    // Dereferences ravPage directly, so callers rely on the template holding the page ravPage
    // looks for; templateWithoutPage uses findPage instead for that reason.
    RavComponent *find(const RavProject &rv, const QString &name, RavKind kind)
    {
        return ravPage(rv)->find(name, kind);
    }
    // Created with the test object; its files are removed when the object is destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void fontRule_data();
    void fontRule();
    void centredText();
    void alignedDataText();
    void dataTextWithoutAlignKeepsPlace();
    void hiddenRectangleKeepsGeometry();
    void movedRectangleCoversColumn();
    void pageHeight();
    void pageWidthCentresRegion();
    void bandSpacing_data();
    void bandSpacing();
    void packedBand_data();
    void packedBand();
    void missingNamesAreSilent();
    void templateWithoutPage();
};

RavProject TestRavOps::openFixture(const QByteArray &xml)
{
    const QString file = m_dir.filePath(u"fixture.rav"_s);
    QFile f(file);
    // A short write counts as failure too, so a truncated fixture never reaches the parser.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
        qFatal("cannot write the fixture");
    f.close();
    RavProject rv;
    rv.setProjectFile(file);
    // The project's own error string is passed on so a parse failure names its cause.
    if (!rv.open())
        qFatal("%s", qPrintable(rv.errorString()));
    return rv;
}

// Each row gives a component, a new text, whether the text-only setter is used, and the font size
// expected afterwards.
void TestRavOps::fontRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("textOnly");
    QTest::addColumn<double>("size");

    // The first two rows mark the size threshold as their tags name it: at 8 bytes the template's
    // 10 points stay, at 9 bytes the size falls to 8.
    QTest::newRow("8 bytes keep the template size") << u"TextA3"_s << u"职员编码"_s << false << 10.0;
    QTest::newRow("9 bytes drop to 8 points") << u"TextA3"_s << u"工资/小时"_s << false << 8.0;
    QTest::newRow("five characters drop") << u"TextA3"_s << u"岗位津贴费"_s << false << 8.0;
    // The same threshold is expected from SetRavTextOnly with plain ASCII, where bytes and
    // characters coincide.
    QTest::newRow("text only, 8 bytes") << u"TextA3"_s << u"ABCDEFGH"_s << true << 10.0;
    QTest::newRow("text only, 9 bytes") << u"TextA3"_s << u"ABCDEFGHI"_s << true << 8.0;
    // The threshold also applies to the 14-point title: a longer title drops to 8, the
    // three-character one keeps 14.
    QTest::newRow("company title") << u"TextTitle"_s << u"华宇工资单"_s << true << 8.0;
    QTest::newRow("title without company") << u"TextTitle"_s << u"工资单"_s << true << 14.0;
}

void TestRavOps::fontRule()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, textOnly);
    QFETCH(double, size);
    RavProject rv = openFixture();
    // Both setters must apply the same font rule, so the data table exercises each.
    if (textOnly)
        SetRavTextOnly(rv, name, text);
    else
        SetRavText(rv, name, text, 1, 1.0, false);
    const RavComponent *c = find(rv, name, RavKind::Text);
    QCOMPARE(c->text, text);
    QCOMPARE(c->font.size, size);
}

void TestRavOps::centredText()
{
    RavProject rv = openFixture();
    // The lowercase name checks that lookup ignores case; column 3 of width 1.5 starts at 0.7 + (3
    // − 1) × 1.5 = 3.7, and centring the 0.5-wide box adds (1.5 − 0.5) / 2 = 0.5.
    SetRavText(rv, u"texta3"_s, u"基本工资"_s, 3, 1.5, true);
    const RavComponent *c = find(rv, u"TextA3"_s, RavKind::Text);
    QCOMPARE(c->left, 4.2); // 0.7 + 3.0 + (1.5 - 0.5) / 2
    QCOMPARE(c->width, 0.5);

    // With alignment off the text changes but the position set by the previous call is kept, so
    // left stays 4.2.
    SetRavText(rv, u"TextA3"_s, u"奖金"_s, 3, 1.5, false);
    QCOMPARE(c->left, 4.2);
}

void TestRavOps::alignedDataText()
{
    RavProject rv = openFixture();
    // Aligned data text is right-aligned in its column: the column's right edge is 0.7 + 3 × 1.5 =
    // 5.2, minus the 0.8-wide box gives 4.4.
    SetRavDataText(rv, u"DataTextA3"_s, u"GZ3"_s, 3, 1.5, true);
    const RavComponent *c = find(rv, u"DataTextA3"_s, RavKind::DataText);
    QCOMPARE(c->field, u"GZ3"_s);
    QVERIFY(qFuzzyCompare(c->left, 4.4)); // 0.7 + 4.5 - 0.8
    // The fixture gives DataTextA3 no size, so 9.0 is what loading set and the setter leaves it.
    QCOMPARE(c->font.size, 9.0);          // no font rule for data fields
}

void TestRavOps::dataTextWithoutAlignKeepsPlace()
{
    RavProject rv = openFixture();
    // A field of a single space is stored as given; without alignment the box stays at its
    // template left of 1.0.
    SetRavDataText(rv, u"DataTextA3"_s, u" "_s, 3, 1.5, false);
    const RavComponent *c = find(rv, u"DataTextA3"_s, RavKind::DataText);
    QCOMPARE(c->field, u" "_s);
    QCOMPARE(c->left, 1.0);
}

void TestRavOps::hiddenRectangleKeepsGeometry()
{
    RavProject rv = openFixture();
    // Arguments after the width are visibility then whether to move; hiding without moving leaves
    // left and width as loaded.
    SetRavRectangle(rv, u"RectangleA3"_s, 3, 1.5, false, false);
    const RavComponent *c = find(rv, u"RectangleA3"_s, RavKind::Rectangle);
    QVERIFY(!c->visible);
    QCOMPARE(c->left, 1.1);
    QCOMPARE(c->width, 0.9);
}

void TestRavOps::movedRectangleCoversColumn()
{
    RavProject rv = openFixture();
    // Column 3 of width 0.6 starts at 0.7 + 2 × 0.6 = 1.9, and the frame takes the column's width.
    SetRavRectangle(rv, u"RectangleA3"_s, 3, 0.6, true, true);
    const RavComponent *c = find(rv, u"RectangleA3"_s, RavKind::Rectangle);
    QVERIFY(c->visible);
    QVERIFY(qFuzzyCompare(c->left, 1.9));
    QCOMPARE(c->width, 0.6);
}

void TestRavOps::pageHeight()
{
    RavProject rv = openFixture();
    // The height is given in millimetres: 296.78 × 0.0394 = 11.693 inches.
    SetPageHeight(rv, 296.78, 2);
    const RavComponent *page = ravPage(rv);
    const RavComponent *region = page->find(u"Region1"_s, RavKind::Region);
    // Rounding to thousandths pins the 0.0394 factor; dividing by 25.4 would give 11.684 and fail.
    QCOMPARE(qRound(page->height * 1000), 11693);
    // The second argument moves the region to top 0.2, and its height fills the rest of the page:
    // 11.693 − 0.2 = 11.493.
    QVERIFY(qFuzzyCompare(region->top, 0.2));
    QCOMPARE(qRound(region->height * 1000), 11493);
    QVERIFY(qFuzzyCompare(region->height, 296.78 * 0.0394 - 0.2));
}

void TestRavOps::pageWidthCentresRegion()
{
    RavProject rv = openFixture();
    // Unlike SetPageHeight this takes inches: 210 / 25.4 ≈ 8.268.
    SetPageWidth(rv, 210 / 25.4);
    const RavComponent *page = ravPage(rv);
    const RavComponent *region = page->find(u"Region1"_s, RavKind::Region);
    QVERIFY(qFuzzyCompare(page->width, 210 / 25.4));
    // The 7.2-wide region is centred: (8.268 − 7.2) / 2 ≈ 0.534.
    QVERIFY(qFuzzyCompare(region->left, (210 / 25.4 - 7.2) / 2));
}

void TestRavOps::bandSpacing_data()
{
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("height");
    QTest::newRow("none") << 0.0 << 1.5;
    // Spacing is in millimetres added to the band: 1.5 + 10 × 0.0394 = 1.894.
    QTest::newRow("10 mm") << 10.0 << 1.894;
}

void TestRavOps::bandSpacing()
{
    QFETCH(double, spacing);
    QFETCH(double, height);
    RavProject rv = openFixture();
    SetBandHeight(rv, spacing);
    QVERIFY(qFuzzyCompare(find(rv, u"DataBand1"_s, RavKind::DataBand)->height, height));
}

// Two rows of item slots under a header, a cut line 0.1 below them and 0.1 of
// the template's own space under the line.
static const char kRowsFixture[] = R"(<report name="Report1"><page name="Page1" width="8.27" height="11.69">
<region name="Region1" left="0.5" top="0.3" width="7.2" height="11"><databand name="DataBand1" height="1.2">
<text name="TextTitle" left="1" top="0" width="3" height="0.3">工资单</text>
<rectangle name="RectangleA1" left="0.7" top="0.3" width="0.6" height="0.3" follows="TextA1"/>
<text name="TextA1" left="0.7" top="0.3" width="0.6" height="0.3">基本工资</text>
<datatext name="DataTextA1" left="0.7" top="0.6" width="0.6" height="0.2" field="GZ1"/>
<rectangle name="RectangleA2" left="0.7" top="0.8" width="0.6" height="0.2" follows="TextA2"/>
<text name="TextA2" left="0.7" top="0.8" width="0.6" height="0.2">奖金</text>
<rectangle name="RectangleB2" left="0.7" top="0.8" width="0.6" height="0.2"/>
<line left="-0.3" top="1.1" width="7.3" height="0"/>
</databand></region></page></report>)";

void TestRavOps::packedBand_data()
{
    QTest::addColumn<QString>("text2");
    QTest::addColumn<bool>("frameB2");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("lineTop");

    // With every row printing nothing is removed: the band stays 1.2 and the cut line at 1.1.
    QTest::newRow("every row prints") << u"奖金"_s << true << 0.0 << 1.2 << 1.1;
    // Row 2 spans 0.8 to 1.0; once its name is blank and RectangleB2 is hidden that 0.2 goes, so
    // the band becomes 1.0 and the line moves to 0.9.
    QTest::newRow("blank last row, its frames hidden") << u" "_s << false << 0.0 << 1.0 << 0.9;
    // A frame following a blank name draws nothing; a frame of its own still prints.
    QTest::newRow("blank name, frame of its own shown") << u" "_s << true << 0.0 << 1.2 << 1.1;
    // The 10 mm spacing set before packing survives it: 1.0 + 0.394 = 1.394, while the line still
    // moves to 0.9.
    QTest::newRow("spacing between bills stays") << u" "_s << false << 10.0 << 1.394 << 0.9;
}

void TestRavOps::packedBand()
{
    QFETCH(QString, text2);
    QFETCH(bool, frameB2);
    QFETCH(double, spacing);
    RavProject rv = openFixture(kRowsFixture);
    // Order matters: spacing is applied first, then the row is blanked, and PackBand last sees
    // both.
    SetBandHeight(rv, spacing);
    SetRavTextOnly(rv, u"TextA2"_s, text2);
    // RectangleB2 has no follows attribute, so its own visibility decides whether row 2 still
    // prints.
    SetRavRectangle(rv, u"RectangleB2"_s, 1, 0.6, frameB2, false);
    PackBand(rv);
    QTEST(find(rv, u"DataBand1"_s, RavKind::DataBand)->height, "height");
    const RavComponent *page = ravPage(rv);
    const RavComponent *line = nullptr;
    // The line has no name, so it is found by kind; the fixture has exactly one.
    for (const auto &child : page->find(u"DataBand1"_s, RavKind::DataBand)->children())
        if (child->kind() == RavKind::Line)
            line = child.get();
    QVERIFY(line);
    QTEST(line->top, "lineTop");
    // Nothing that prints moved; what is left below the foot prints nothing and is hidden.
    QCOMPARE(find(rv, u"DataTextA1"_s, RavKind::DataText)->top, 0.6);
    // TextA2 stays visible whenever its row still prints, and is hidden only when the row was cut
    // off.
    QCOMPARE(find(rv, u"TextA2"_s, RavKind::Text)->visible, text2 != u" "_s || frameB2);
}

void TestRavOps::missingNamesAreSilent()
{
    // Renaming the region and the band makes every page, band and region lookup by their usual
    // names miss.
    RavProject rv = openFixture(QByteArray(kFixture).replace("name=\"Region1\"", "name=\"Other\"")
                                    .replace("name=\"DataBand1\"", "name=\"Band9\""));
    // Each of these names is absent from the template, so each call must return without effect.
    SetRavText(rv, u"TextA30"_s, u"x"_s, 1, 1, true);
    SetRavTextOnly(rv, u"Text61"_s, u"-"_s);
    SetRavDataText(rv, u"DataText91"_s, u" "_s, 1, 1, true);
    SetRavRectangle(rv, u"RectangleD15"_s, 1, 1, false, true);
    // Names of another kind are not found either.
    SetRavText(rv, u"DataTextA3"_s, u"x"_s, 1, 1, true);
    SetRavRectangle(rv, u"TextA3"_s, 1, 1, false, true);
    // The page itself is still found, so height and width apply to it while the renamed region
    // stays as loaded.
    SetPageHeight(rv, 100, 2);
    SetPageWidth(rv, 5);
    SetBandHeight(rv, 10);

    const RavComponent *page = ravPage(rv);
    QCOMPARE(page->width, 5.0);
    // 100 × 0.0394 = 3.94 inches.
    QVERIFY(qFuzzyCompare(page->height, 3.94));
    const RavComponent *region = page->find(u"Other"_s, RavKind::Region);
    QCOMPARE(region->left, 0.5);
    // The region keeps its template height of 11 because it was not found under its usual name.
    QCOMPARE(region->height, 11.0);
    QCOMPARE(page->find(u"Band9"_s, RavKind::DataBand)->height, 1.5);
    QCOMPARE(page->find(u"DataTextA3"_s, RavKind::DataText)->left, 1.0);
    QVERIFY(page->find(u"TextA3"_s, RavKind::Text)->visible);
}

void TestRavOps::templateWithoutPage()
{
    // With the page renamed ravPage finds nothing, and every setter below must return quietly.
    RavProject rv = openFixture(QByteArray(kFixture).replace("name=\"Page1\"", "name=\"Page2\""));
    QVERIFY(!ravPage(rv));
    SetRavText(rv, u"TextA3"_s, u"基本工资"_s, 3, 1.5, true);
    SetPageHeight(rv, 296.78, 2);
    SetBandHeight(rv, 10);
    // The renamed page is reached through its full path to confirm nothing inside it changed.
    const RavComponent *page = rv.findPage(u"Report1.Page2"_s);
    QCOMPARE(page->find(u"TextA3"_s, RavKind::Text)->text, u"项目"_s);
    QCOMPARE(page->height, 11.69);
}

QTEST_GUILESS_MAIN(TestRavOps)
#include "tst_ravops.moc"
