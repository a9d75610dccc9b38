/*
 * Tests loading, paging and rendering of report templates, together with the row source that feeds
 * data fields. Templates are written into a temporary directory, opened as a RavProject, and
 * either queried for components and page counts or rendered to PDF. Rendered output is checked two
 * ways through the support helpers: pdfText or pdfTextSqueezed for the text layer, and
 * pdfPageImage rasterised at 100 dpi for where ink falls. The data argument to pageCount,
 * renderPdf and render is a pair of row connections, the data rows first and the header parameters
 * second, either of which may be null.
 */
#include "support/pdftools.h"

#include "print/ravdata.h"
#include "print/ravreport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quor;

// Region 5 inches high, a header band of 0.5 and a data band of 2: two records per page.
static const char kReport[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Report1">
  <page name="Page1" width="8.5" height="6">
    <text name="PageNote" left="0.5" top="5.7" width="3" height="0.2">页脚说明</text>
    <region name="Region1" left="0.5" top="0.5" width="7" height="5">
      <headerband name="HeaderBand1" height="0.5">
        <datatext name="DataTextEnt" left="0" top="0" width="4" height="0.4" connection="RvDataSetConnection2" field="EntName"/>
      </headerband>
      <databand name="DataBand1" connection="RvDataSetConnection1" height="2">
        <text name="TextTitle" left="0" top="0" width="7" height="0.4" align="center" size="14" bold="true">工资单</text>
        <datatext name="DataTextName" left="0" top="0.5" width="2" height="0.3" field="EmpName"/>
        <datatext name="DataTextA1" left="2" top="0.5" width="1" height="0.3" field="GZ1" align="right"/>
        <datatext name="DataTextBlank" left="3" top="0.5" width="1" height="0.3" field=" "/>
        <datatext name="DataTextHidden" left="4" top="0.5" width="1" height="0.3" field="EmpCode" visible="false"/>
        <datatext name="DataTextNo" left="5" top="0.5" width="1" height="0.3" field="SortIdx"/>
        <rectangle name="RectangleA1" left="0" top="0.45" width="7" height="0.4" pen="0.5"/>
        <line name="LineCut" left="0" top="1.9" width="7" height="0" style="dash"/>
      </databand>
    </region>
  </page>
</report>
)";

// Each slot opens its own project; the helpers only write files and build row sources.
class TestRavReport : public QObject
{
    Q_OBJECT

private:
    // Writes bytes under the given name in m_dir and returns the full path; only a failed open
    // aborts the run.
    QString write(const QString &name, const QByteArray &bytes);
    // Builds count employee rows whose GZ1 values are 1000.5 × i, shown with two decimals.
    static RavRowsConnection records(int count);
    // A template over the rows as "name".pdf: its path, empty when it could not be made.
    QString renderedPdf(const QString &name, const QByteArray &report, const RavRowsConnection &rows);
    // Shared by all slots; files with the same name overwrite one another.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void lookupIgnoresCase();
    void unreadableTemplate_data();
    void unreadableTemplate();
    void orientationOnlyWhileClosed();
    void pageCount_data();
    void pageCount();
    void pdfHoldsTheBoundData();
    void pageRange();
    void fieldTextFormats();
    void textsKeepToTheirBoxes();
    void framesFollowTheirTexts();
};

QString TestRavReport::write(const QString &name, const QByteArray &bytes)
{
    const QString file = m_dir.filePath(name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file));
    f.write(bytes);
    return file;
}

RavRowsConnection TestRavReport::records(int count)
{
    // The second constructor argument is the decimal count used for numbers, as fieldTextFormats
    // shows.
    RavRowsConnection rows({u"SortIdx"_s, u"EmpName"_s, u"EmpCode"_s, u"GZ1"_s}, 2);
    for (int i = 1; i <= count; ++i)
        rows.addRow(QVariantList{i, u"职员%1"_s.arg(i), u"E%1"_s.arg(i), 1000.5 * i});
    return rows;
}

void TestRavReport::lookupIgnoresCase()
{
    RavProject rv;
    rv.setProjectFile(write(u"a.rav"_s, kReport));
    QVERIFY2(rv.open(), qPrintable(rv.errorString()));
    // Page paths are report name dot page name, matched regardless of case.
    RavComponent *page = rv.findPage(u"REPORT1.page1"_s);
    QVERIFY(page);
    // A wrong report name or a wrong page name both fail.
    QVERIFY(!rv.findPage(u"Report2.Page1"_s));
    QVERIFY(!rv.findPage(u"Report1.Page2"_s));

    // Component names match regardless of case, while name() returns the spelling from the file.
    RavComponent *title = page->find(u"texttitle"_s, RavKind::Text);
    QVERIFY(title);
    QCOMPARE(title->name(), u"TextTitle"_s);
    QCOMPARE(title->text, u"工资单"_s);
    QCOMPARE(title->font.size, 14.0);
    QVERIFY(title->font.bold);
    QCOMPARE(title->align, RavAlign::Center);
    // A name is found only as the kind it is.
    QVERIFY(!page->find(u"TextTitle"_s, RavKind::DataText));
    QVERIFY(page->find(u"DATATEXTA1"_s, RavKind::DataText));
    QVERIFY(page->find(u"region1"_s, RavKind::Region));
    QCOMPARE(page->find(u"databand1"_s, RavKind::DataBand)->height, 2.0);
    QCOMPARE(page->find(u"DataTextEnt"_s, RavKind::DataText)->connection, u"RvDataSetConnection2"_s);
    QVERIFY(!page->find(u"DataTextHidden"_s, RavKind::DataText)->visible);
    QCOMPARE(page->find(u"LineCut"_s, RavKind::Line)->penStyle, Qt::DashLine);

    // Closing drops the loaded tree, so lookups fail afterwards.
    rv.close();
    QVERIFY(!rv.isOpen());
    QVERIFY(!rv.findPage(u"Report1.Page1"_s));
}

void TestRavReport::unreadableTemplate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << QByteArray() << u"文件不存在"_s;
    // Each row pairs file content with a fragment the error string must hold; binary bytes fail on
    // the first line.
    QTest::newRow("not XML") << QByteArray("RAV\x01\x02 binary") << u"第 1 行"_s;
    // The first 600 bytes end mid-document, so only the line marker is checked, not its number.
    QTest::newRow("cut short") << QByteArray(kReport).left(600) << u"第 "_s;
    // The style attribute is removed too, so the only error left is the unknown element.
    QTest::newRow("unknown element")
        << QByteArray(kReport).replace("<line ", "<circle ").replace("style=\"dash\"/>", "/>")
        << u"<circle>"_s;
    // Only the data band carries exactly height="2", so only its height becomes non-numeric.
    QTest::newRow("bad number")
        << QByteArray(kReport).replace("height=\"2\"", "height=\"two\"") << u"不是数字"_s;
    QTest::newRow("empty file") << QByteArray("") << u"第 1 行"_s;
}

void TestRavReport::unreadableTemplate()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // The missing-file case points into a subdirectory that is never created instead of writing a
    // file.
    const QString name = QLatin1StringView(QTest::currentDataTag()) == "missing file"_L1
        ? m_dir.filePath(u"RPT/GZNone.RAV"_s)
        : write(u"broken.RAV"_s, content);
    RavProject rv;
    rv.setProjectFile(name);
    QVERIFY(!rv.open());
    QVERIFY(!rv.isOpen());
    // The error must name the file in native separators so a user can find it.
    QVERIFY2(rv.errorString().contains(QDir::toNativeSeparators(name)), qPrintable(rv.errorString()));
    QVERIFY2(rv.errorString().contains(reason), qPrintable(rv.errorString()));
    // A project that failed to open reports no pages even with no data.
    QCOMPARE(rv.pageCount({}), 0);
}

void TestRavReport::orientationOnlyWhileClosed()
{
    RavProject rv;
    rv.setOrientation(RavOrientation::Landscape);
    rv.setProjectFile(write(u"b.rav"_s, kReport));
    QVERIFY(rv.open());
    // Changing orientation while open is ignored; the value set before opening stays.
    rv.setOrientation(RavOrientation::Portrait);
    QCOMPARE(rv.orientation(), RavOrientation::Landscape);
    rv.close();
    rv.setOrientation(RavOrientation::Portrait);
    QCOMPARE(rv.orientation(), RavOrientation::Portrait);
}

void TestRavReport::pageCount_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<double>("bandHeight");
    QTest::addColumn<int>("pages");
    QTest::newRow("no records still one page") << 0 << 2.0 << 1;
    // Header 0.5 plus two bands of 2 is 4.5, within the region's 5; a third would need 6.5 and
    // breaks.
    QTest::newRow("two fit exactly") << 2 << 2.0 << 1;   // 0.5 + 2 + 2 = 4.5 of 5
    QTest::newRow("third breaks") << 3 << 2.0 << 2;
    // Five records at two per page fill pages of 2, 2 and 1.
    QTest::newRow("five") << 5 << 2.0 << 3;
    // A band of 4.5 exactly fills the space left after the header, so each record takes its own
    // page.
    QTest::newRow("band fills region") << 3 << 4.5 << 3;
    // A band taller than the region still places one record per page rather than failing.
    QTest::newRow("band taller than region") << 3 << 7.0 << 3;
}

void TestRavReport::pageCount()
{
    QFETCH(int, records);
    QFETCH(double, bandHeight);
    QFETCH(int, pages);
    RavProject rv;
    rv.setProjectFile(write(u"c.rav"_s, kReport));
    QVERIFY(rv.open());
    // The height is changed on the loaded tree before counting; paging reads it from there.
    rv.findPage(u"Report1.Page1"_s)->find(u"DataBand1"_s, RavKind::DataBand)->height = bandHeight;
    const RavRowsConnection rows = TestRavReport::records(records);
    QCOMPARE(rv.pageCount({&rows, nullptr}), pages);
}

QString TestRavReport::renderedPdf(const QString &name, const QByteArray &report, const RavRowsConnection &rows)
{
    RavProject rv;
    rv.setProjectFile(write(name + u".rav"_s, report));
    const QString pdf = m_dir.filePath(name + u".pdf"_s);
    // Open and render failures both log the project's error and give an empty path.
    if (!rv.open() || !rv.renderPdf(pdf, {&rows, nullptr})) {
        qWarning() << rv.errorString();
        return {};
    }
    return pdf;
}

void TestRavReport::pdfHoldsTheBoundData()
{
    RavProject rv;
    rv.setProjectFile(write(u"d.rav"_s, kReport));
    QVERIFY(rv.open());
    const RavRowsConnection rows = records(3);
    // The header data text takes EntName from this second connection.
    RavRowsConnection para({u"EntName"_s});
    para.addRow(QVariantList{u"华宇商贸有限公司"_s});
    const QString pdf = m_dir.filePath(u"d.pdf"_s);
    QVERIFY2(rv.renderPdf(pdf, {&rows, &para}), qPrintable(rv.errorString()));

    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
    // pdftotext separates pages with form feeds; skipping empty parts drops the trailing one.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 2);
    // The header band and the loose page text repeat on every page.
    for (const QString &page : pages) {
        QVERIFY(page.contains(u"华宇商贸有限公司"_s));
        QVERIFY(page.contains(u"页脚说明"_s));
    }
    // Two records fit on page 1, so its title repeats twice; the third record alone is on page 2.
    QCOMPARE(pages.at(0).count(u"工资单"_s), 2);
    QCOMPARE(pages.at(1).count(u"工资单"_s), 1);
    QVERIFY(pages.at(0).indexOf(u"职员1"_s) < pages.at(0).indexOf(u"职员2"_s));
    QVERIFY(pages.at(0).contains(u"1000.50"_s));
    QVERIFY(pages.at(0).contains(u"2001.00"_s));
    QVERIFY(pages.at(1).contains(u"职员3"_s));
    QVERIFY(pages.at(1).contains(u"3001.50"_s));
    // Hidden components and a blank field print nothing.
    QVERIFY(!text.contains(u"E1"_s));
}

void TestRavReport::pageRange()
{
    RavProject rv;
    rv.setProjectFile(write(u"e.rav"_s, kReport));
    QVERIFY(rv.open());
    const RavRowsConnection rows = records(5);
    const QString pdf = m_dir.filePath(u"e.pdf"_s);
    // Rendering to a caller's writer allows a page range; 2 to 2 yields only the second page.
    QPdfWriter writer(pdf);
    QVERIFY(rv.render(writer, {&rows, nullptr}, 2, 2));
    const QStringList pages = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), 1);
    // Page 2 holds records 3 and 4; record 5 belongs to page 3.
    QVERIFY(pages.at(0).contains(u"职员3"_s));
    QVERIFY(pages.at(0).contains(u"职员4"_s));
    QVERIFY(!pages.at(0).contains(u"职员5"_s));
}

void TestRavReport::fieldTextFormats()
{
    // A decimal count of 0 rounds numbers to whole values unless a format is given.
    RavRowsConnection rows({u"GZ1"_s, u"WorkDays"_s, u"EmpName"_s, u"SortIdx"_s}, 0);
    rows.addRow(QVariantList{2.5, 21.0, u"王五"_s, 7});
    // A row may also be given as a hash; keys match field names regardless of case and need not be
    // declared columns.
    rows.addRow(QVariantHash{{u"gz1"_s, -0.4}, {u"QM"_s, u"已签"_s}});
    QCOMPARE(rows.fieldText(0, u"gz1"_s, {}), u"3"_s);          // halves away from zero
    QCOMPARE(rows.fieldText(0, u"WorkDays"_s, u"0.0"_s), u"21.0"_s);
    QCOMPARE(rows.fieldText(0, u"EMPNAME"_s, {}), u"王五"_s);
    QCOMPARE(rows.fieldText(0, u"SortIdx"_s, {}), u"7"_s);
    // Unknown fields give a null string, not an error.
    QCOMPARE(rows.fieldText(0, u"NoSuchField"_s, {}), QString());
    QCOMPARE(rows.fieldText(1, u"GZ1"_s, {}), u"0"_s);          // no "-0"
    QCOMPARE(rows.fieldText(1, u"qm"_s, {}), u"已签"_s);
    // QM exists only in the hash row, so row 0 has no value for it.
    QCOMPARE(rows.fieldText(0, u"QM"_s, {}), QString());
    // Changing decimals afterwards applies to later lookups of existing rows.
    rows.setDecimals(2);
    QCOMPARE(rows.fieldText(0, u"GZ1"_s, {}), u"2.50"_s);
}

// The frames of an unused slip slot go with its blanked name: a rectangle that
// follows a text is drawn only while the text (or a data text's field) is not blank.
void TestRavReport::framesFollowTheirTexts()
{
    static const char report[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Report1">
  <page name="Page1" width="8" height="2">
    <region name="Region1" left="0.5" top="0.5" width="7" height="1">
      <databand name="DataBand1" connection="RvDataSetConnection1" height="1">
        <rectangle left="0.5" top="0.1" width="1" height="0.4" follows="TextA1"/>
        <rectangle left="2" top="0.1" width="1" height="0.4" follows="textA2"/>
        <rectangle left="3.5" top="0.1" width="1" height="0.4" follows="DataTextA3"/>
        <rectangle left="5" top="0.1" width="1" height="0.4" follows="NoSuchText"/>
        <text name="TextA1" left="0.5" top="0.6" width="1" height="0.3"> </text>
        <text name="TextA2" left="2" top="0.6" width="1" height="0.3">奖金</text>
        <datatext name="DataTextA3" left="3.5" top="0.6" width="1" height="0.3" field=" "/>
      </databand>
    </region>
  </page>
</report>
)";
    // The template uses no field of this row; it only gives the band one record to print.
    RavRowsConnection rows({u"EmpName"_s}, 2);
    rows.addRow(QVariantList{u"张三"_s});
    const QString pdf = renderedPdf(u"frames"_s, report, rows);
    QVERIFY(!pdf.isEmpty());
    // At 100 dpi one pixel is a hundredth of an inch, so page inches convert by multiplying.
    const int dpi = 100;
    const QImage page = pdfPageImage(pdf, 1, dpi);
    QVERIFY(!page.isNull());
    // Ink in the frame areas (page inches: region 0.5 + left, 0.6 .. 1.0 down).
    const auto inked = [&](double left) {
        int count = 0;
        // Dark means gray below 128, so antialiased edges do not count.
        for (int y = int(0.55 * dpi); y <= int(1.05 * dpi); ++y) {
            for (int x = int((0.45 + left) * dpi); x <= int((1.55 + left) * dpi); ++x)
                count += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
        }
        return count;
    };
    QCOMPARE(inked(0.5), 0);     // follows a blank text
    QVERIFY(inked(2) > 100);     // follows a text with a name
    QCOMPARE(inked(3.5), 0);     // follows a data text without a field
    // A frame whose followed name is absent is drawn as usual.
    QVERIFY(inked(5) > 100);     // follows a name the template lacks: drawn
}

// QTEST_MAIN creates a GUI application, which the font and painting work of rendering uses.
QTEST_MAIN(TestRavReport)
#include "tst_ravreport.moc"

// Long department names and item names on a printed form: broken onto a second
// line of their box, then set smaller; never cut, never drawn over the neighbours.
void TestRavReport::textsKeepToTheirBoxes()
{
    // Three 0.7-wide boxes hold texts too long for one line: two data fields and one wrapping
    // text.
    static const char report[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Report1">
  <page name="Page1" width="8" height="3">
    <region name="Region1" left="0.5" top="0.5" width="7" height="2">
      <databand name="DataBand1" connection="RvDataSetConnection1" height="1">
        <datatext name="Fits" left="1" top="0.2" width="0.7" height="0.3" field="DepartName" size="9"/>
        <datatext name="Long" left="3" top="0.2" width="0.7" height="0.3" field="EmpName" size="9"/>
        <text name="Wraps" left="5" top="0.2" width="0.7" height="0.3" size="9" wrap="true">高温防暑降温费用补贴款项</text>
      </databand>
    </region>
  </page>
</report>
)";
    // Decimals do not matter here; both fields are strings.
    RavRowsConnection rows({u"DepartName"_s, u"EmpName"_s}, 2);
    rows.addRow(QVariantList{u"财务管理中心主任"_s, u"精密零部件加工事业部第一车间"_s});
    const QString pdf = renderedPdf(u"boxes"_s, report, rows);
    QVERIFY(!pdf.isEmpty());

    // Every character of each text is drawn and in the text layer.
    const QString text = pdfTextSqueezed(pdf);
    // Each whole string must survive, so no character may be cut to fit the box.
    for (const QString &whole : {u"财务管理中心主任"_s, u"精密零部件加工事业部第一车间"_s, u"高温防暑降温费用补贴款项"_s})
        QVERIFY2(text.contains(whole), qPrintable(text));

    const int dpi = 100;
    const QImage page = pdfPageImage(pdf, 1, dpi);
    QVERIFY(!page.isNull());
    // Ink only inside the three boxes (page inches, with a hair of tolerance), and some in each.
    const QList<QRectF> boxes = {{1.5, 0.7, 0.7, 0.3}, {3.5, 0.7, 0.7, 0.3}, {5.5, 0.7, 0.7, 0.3}};
    QList<int> inked(boxes.size(), 0);
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            // Only dark pixels are checked; light antialiasing outside a box is allowed.
            if (qGray(page.pixel(x, y)) > 128)
                continue;
            const QPointF at(x / double(dpi), y / double(dpi));
            qsizetype box = -1;
            for (qsizetype i = 0; i < boxes.size(); ++i) {
                // Boxes are widened by 0.03 inch, three pixels at this resolution, to allow for
                // glyph edges.
                if (boxes.at(i).adjusted(-0.03, -0.03, 0.03, 0.03).contains(at))
                    box = i;
            }
            // Any dark pixel outside every box means text spilled over its neighbours or the page.
            QVERIFY2(box >= 0, qPrintable(u"ink outside the boxes at %1, %2 in"_s.arg(at.x()).arg(at.y())));
            ++inked[box];
        }
    }
    // More than 20 dark pixels in each box shows every text was actually drawn, not dropped to
    // stay inside.
    for (int count : std::as_const(inked))
        QVERIFY(count > 20);
}
