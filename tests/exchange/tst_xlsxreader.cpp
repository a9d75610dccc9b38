/*
 * Tests the .xlsx reader against workbooks zipped in memory from hand-written parts, checking the
 * resulting cell texts, sheet list, date systems, error messages and size limits. `package()`
 * builds a complete set of parts that the tests edit one at a time. `zip()` then packs them with
 * libzip into bytes, which go to `readWorkbookData`, `openXlsx` or `WorkbookFile`. Other tests
 * read the same bytes once through the scanner and once through the `QXmlStreamReader` path, and
 * the tables must match. Later tests read in pieces and compare the result with a whole read.
 */
#include "exchange/olecontainer.h"
#include "exchange/spreadsheet.h"
#include "exchange/tablebuilder.h"
#include "exchange/xlsxreader.h"
#include "exchangetest.h"

#include <QDir>
#include <QMap>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;

// .xlsx parts as other writers make them: inline strings, cells without
// references, phonetic runs, absolute relationship targets, the 1904 system;
// the scanner and the QXmlStreamReader path giving the same tables; hostile
// workbooks refused or read within the limits.
class TestXlsxReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cells_data();
    void cells();
    void sheetsInOrderWithoutCharts();
    void date1904();
    void broken_data();
    void broken();
    void scannerAndStreamReaderAgree_data();
    void scannerAndStreamReaderAgree();
    void farColumnKeptSparse();
    void hostileXlsxRefused_data();
    void hostileXlsxRefused();
    void xlsSheetEntriesNamingOneSheet();
    void piecesReadAsOneThread_data();
    void piecesReadAsOneThread();

private:
    // Packs the named parts into a zip through a file in `m_dir`, returning its bytes, or an empty
    // array if libzip cannot open the file.
    QByteArray zip(const QMap<QString, QByteArray> &parts);
    // Returns a complete workbook's parts, with `workbookPr` spliced in before the sheets list so
    // that a test can switch date systems.
    QMap<QString, QByteArray> package(const QByteArray &workbookPr = {});
    // Holds the zip files that `zip()` writes; every file is removed with the directory when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// Covers rows 3 and 4 missing, row 2 cells without references, a row 8 without a number following
// row 7, column AB, an out-of-range shared string index and numbers written in several textual
// forms.
const QByteArray sheet1 = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><r><t>内</t></r><r><t>联</t></r></is></c><c r="D1" t="s"><v>1</v></c></row>
<row r="2"><c t="n"><v>3500</v></c><c><v>4200.5</v></c><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="b"><v>0</v></c></row>
<row r="5"><c r="A5" t="str"><f>A1&amp;"x"</f><v>应发合计x</v></c><c r="B5" s="1"><v>45322</v></c><c r="C5" s="2"><v>45322.75</v></c><c r="D5" s="3"><v>1234.5</v></c><c r="E5" s="4"><v>0.5</v></c></row>
<row r="6"><c r="A6"><v>6222021234567890123</v></c><c r="B6"><v>1.3812345678E10</v></c><c r="C6"><f>1/3</f><v>0.33333333333333331</v></c><c r="D6" t="d"><v>2024-02-29T00:00:00</v></c><c r="E6" t="s"><v>3</v></c></row>
<row r="7"><c r="AB7" t="s"><v>2</v></c></row>
<row><c><v>-0.25</v></c><c r="C8" t="s"><v>99</v></c></row>
<row r="9"><c r="A9"><v>0.000123</v></c><c r="B9"><v>1.10</v></c><c r="C9"><v>00012</v></c><c r="D9"><v>0.10000000000000001</v></c><c r="E9"><v>-0</v></c><c r="F9"><v>123456789.123456789</v></c></row>
</sheetData></worksheet>)";

} // namespace

QByteArray TestXlsxReader::zip(const QMap<QString, QByteArray> &parts)
{
    // The name mixes a hash of the part names with the address of the map, so that packages with
    // different parts get different files; ZIP_TRUNCATE overwrites any file already there.
    const QString path = m_dir.filePath(u"t%1.xlsx"_s.arg(qHash(parts.keys().join(u',')) ^ quintptr(&parts)));
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return {};
    // The sources are made with freep 0, so libzip does not own the bytes. Each buffer must stay
    // alive until zip_close, and appending to `keep` moves only the `QByteArray` handles, not the
    // data they point at.
    QList<QByteArray> keep; // libzip reads the buffers when it closes
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        keep.append(it.value());
        zip_source_t *src = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        zip_file_add(z, it.key().toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
    }
    // zip_close is the point where the archive is actually written, so the file is read back only
    // after it.
    zip_close(z);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QMap<QString, QByteArray> TestXlsxReader::package(const QByteArray &workbookPr)
{
    QMap<QString, QByteArray> parts;
    // An empty Types element is enough, since the reader is expected to find parts through the
    // relationships.
    parts[u"[Content_Types].xml"_s] = R"(<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)";
    // The workbook lives in a folder of its own name; the relationships say where.
    parts[u"_rels/.rels"_s] = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/wb.xml"/>
</Relationships>)";
    // Uses prefixed element names (`x:`) and a `rel:` prefix for the relationship id, so that the
    // reader must match by namespace rather than by literal tag names.
    parts[u"book/wb.xml"_s] = R"(<?xml version="1.0"?>
<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                              + workbookPr + R"(<x:sheets>
<x:sheet name="人员名单" sheetId="1" rel:id="rId1"/><x:sheet name="图表" sheetId="2" rel:id="rId2"/><x:sheet name="第二页" sheetId="3" rel:id="rId3"/>
</x:sheets></x:workbook>)";
    // rId2 is a chartsheet and must be skipped. rId3 is an absolute target with a `..` step that
    // resolves to `book/sheets/two.xml`, and rId6 is an external hyperlink that is not a part.
    parts[u"book/_rels/wb.xml.rels"_s] = R"(<?xml version="1.0"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/one.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="charts/c.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/book/sheets/../sheets/two.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>
<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId6" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="http://example.com/" TargetMode="External"/>
</Relationships>)";
    // The first string has two runs and a phonetic run that must not appear in the text. The
    // second keeps its spaces through xml:space, and the fourth is empty.
    parts[u"book/strings.xml"_s] = R"(<?xml version="1.0"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><r><rPr><b/></rPr><t>应发</t></r><r><t>合计</t></r><rPh sb="0" eb="2"><t>オウハツ</t></rPh></si>
<si><t xml:space="preserve"> 前后空格 </t></si>
<si><t>末列</t></si>
<si><t/></si>
</sst>)";
    // Style 1 uses built-in format 14 (date), 2 uses the custom format 164 with date and time, 3
    // uses format 4 (a number with separators) and 4 uses format 20 (a time). The reader decides
    // from these which serials become dates.
    parts[u"book/styles.xml"_s] = R"(<?xml version="1.0"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot; h:mm"/></numFmts>
<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>
<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="4"/><xf numFmtId="20"/></cellXfs>
</styleSheet>)";
    parts[u"book/sheets/one.xml"_s] = sheet1;
    // The only cell is serial 0 with date style 1, which shows the date system: 1899-12-31
    // normally, or 1904-01-01 under date1904.
    parts[u"book/sheets/two.xml"_s] = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" s="1"><v>0</v></c></row></sheetData></worksheet>)";
    // Listed in the workbook and its relationships, but this is a chartsheet, not a worksheet.
    parts[u"book/charts/c.xml"_s] = "<chartsheet/>";
    return parts;
}

void TestXlsxReader::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    // Rows and columns are zero-based. For example, column AB gives 26 + 1 = 27, and row 8 written
    // without r lands at index 7.
    QTest::newRow("rich shared string without its phonetic run") << 0 << 0 << u"应发合计"_s;
    QTest::newRow("rich inline string") << 0 << 1 << u"内联"_s;
    QTest::newRow("gap before a sparse cell") << 0 << 2 << QString();
    QTest::newRow("spaces kept") << 0 << 3 << u" 前后空格 "_s;
    QTest::newRow("number cell without reference") << 1 << 0 << u"3500"_s;
    QTest::newRow("next cell without reference") << 1 << 1 << u"4200.5"_s;
    QTest::newRow("boolean true") << 1 << 2 << u"TRUE"_s;
    QTest::newRow("error") << 1 << 3 << u"#N/A"_s;
    QTest::newRow("boolean false") << 1 << 4 << u"FALSE"_s;
    QTest::newRow("rows 3 and 4 missing") << 2 << 0 << QString();
    QTest::newRow("cached formula text") << 4 << 0 << u"应发合计x"_s;
    // Serial 45322 with format 14 in the 1900 system gives 2024-01-31. C5 adds .75 of a day,
    // giving 18:00:00, and E5's 0.5 under format 20 gives 12:00:00.
    QTest::newRow("built-in date format") << 4 << 1 << u"2024-01-31"_s;
    QTest::newRow("custom Chinese date and time format") << 4 << 2 << u"2024-01-31 18:00:00"_s;
    QTest::newRow("number format with separators is no date") << 4 << 3 << u"1234.5"_s;
    QTest::newRow("time format") << 4 << 4 << u"12:00:00"_s;
    QTest::newRow("19 digits kept as the file writes them") << 5 << 0 << u"6222021234567890123"_s;
    QTest::newRow("exponent form written out") << 5 << 1 << u"13812345678"_s;
    QTest::newRow("cached formula number at 15 digits") << 5 << 2 << u"0.333333333333333"_s;
    QTest::newRow("ISO date cell") << 5 << 3 << u"2024-02-29"_s;
    QTest::newRow("empty shared string") << 5 << 4 << QString();
    QTest::newRow("column AB") << 6 << 27 << u"末列"_s;
    QTest::newRow("row without number follows row 7") << 7 << 0 << u"-0.25"_s;
    QTest::newRow("shared string index out of range") << 7 << 2 << QString();
    QTest::newRow("small fraction as written") << 8 << 0 << u"0.000123"_s;
    QTest::newRow("trailing zero dropped") << 8 << 1 << u"1.1"_s;
    QTest::newRow("leading zeros dropped") << 8 << 2 << u"12"_s;
    QTest::newRow("17 digits of 0.1 as 0.1") << 8 << 3 << u"0.1"_s;
    QTest::newRow("negative zero") << 8 << 4 << u"0"_s;
    QTest::newRow("fraction past 15 digits rounded") << 8 << 5 << u"123456789.123457"_s;
}

void TestXlsxReader::cells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    // Built once and shared by every data row, since all rows read the same package.
    static const QByteArray file = zip(package());
    QString error;
    const auto book = quor::readWorkbookData(file, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheets.first().cell(row, column), expected);
}

void TestXlsxReader::sheetsInOrderWithoutCharts()
{
    const auto book = quor::readWorkbookData(zip(package()));
    QVERIFY(book);
    // The chartsheet between the two worksheets is dropped, and the others keep their workbook
    // order.
    QCOMPARE(book->sheetNames(), (QStringList{u"人员名单"_s, u"第二页"_s}));
    // Row 9 is the last row, so there are 9 rows. Row index 6 reaches column AB, so that row has
    // 28 cells.
    QCOMPARE(book->sheets.first().rowCount(), 9);
    QCOMPARE(book->sheets.first().rowWidth(6), 28);
    QCOMPARE(book->sheets.at(1).cell(0, 0), u"1899-12-31"_s);
}

void TestXlsxReader::date1904()
{
    const auto book = quor::readWorkbookData(zip(package(R"(<x:workbookPr date1904="1"/>)")));
    QVERIFY(book);
    QCOMPARE(book->sheets.at(1).cell(0, 0), u"1904-01-01"_s);
    // Under the 1904 system, the same serial 45322 lands 1462 days later, on 2028-02-01.
    QCOMPARE(book->sheets.first().cell(4, 1), u"2028-02-01"_s);
}

void TestXlsxReader::broken_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("workbook missing") << u"book/wb.xml"_s << QByteArray() << u"缺少"_s;
    QTest::newRow("sheet missing") << u"book/sheets/one.xml"_s << QByteArray() << u"缺少"_s;
    QTest::newRow("sheet not well-formed") << u"book/sheets/one.xml"_s << QByteArray("<worksheet><sheetData><row>") << u"损坏"_s;
    QTest::newRow("shared strings not well-formed") << u"book/strings.xml"_s << QByteArray("<sst><si><t>a</si>") << u"损坏"_s;
}

void TestXlsxReader::broken()
{
    QFETCH(QString, part);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QMap<QString, QByteArray> parts = package();
    // An empty content value means the part is removed rather than replaced.
    if (content.isEmpty())
        parts.remove(part);
    else
        parts[part] = content;
    QString error;
    QVERIFY(!quor::readWorkbookData(zip(parts), &error));
    // Only a fragment of the message is compared, so the wording around it may change.
    QVERIFY2(error.contains(message), qPrintable(error));
}

namespace {

// Every sheet of a workbook through one way of reading its XML.
std::optional<QList<quor::SheetTable>> readThrough(const QByteArray &file, quor::XlsxXmlPath path, QString *error)
{
    // `path` forces one XML reading path, so that the two paths can be compared on the same bytes.
    const auto source = quor::openXlsx(file, error, path);
    if (!source)
        return std::nullopt;
    QList<quor::SheetTable> sheets;
    // A single budget copied from the source is spent across every sheet in turn, so the limits
    // apply to the workbook as a whole rather than per sheet.
    quor::ReadBudget budget = source->left;
    for (qsizetype i = 0; i < source->sheetNames().size(); ++i) {
        auto sheet = source->readSheet(i, budget, error);
        if (!sheet)
            return std::nullopt;
        sheets.append(*sheet);
    }
    return sheets;
}

QByteArray sheetXml(const QByteArray &rows)
{
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows
        + "</sheetData></worksheet>";
}

} // namespace

void TestXlsxReader::scannerAndStreamReaderAgree_data()
{
    QTest::addColumn<QByteArray>("file");
    // Every .xlsx fixture in the folder that holds kinds.xlsx is used, and there must be at least
    // three so that the comparison is not vacuous.
    const QStringList fixtures = QDir(QFileInfo(fixture(u"kinds.xlsx"_s)).absolutePath()).entryList({u"*.xlsx"_s});
    QVERIFY(fixtures.size() >= 3);
    for (const QString &name : fixtures)
        QTest::newRow(qPrintable(name)) << fixtureBytes(name);
    QTest::newRow("other writers' parts") << zip(package());
    QMap<QString, QByteArray> entities = package();
    // Character references, spaces around values, an empty `<c/>`, the last column XFD, an
    // unnumbered row after row 1, and row 4 written before row 3.
    entities[u"book/sheets/one.xml"_s] = sheetXml(
        R"(<row r="1"><c r="A1" t="str"><v>a&amp;b&#x4E2D;&#25991;&#65;&#xE9;&#x1F600;</v></c><c r="B1" t="s"><v> 1 </v></c>)"
        R"(<c r="C1" t="b"><v> 0 </v></c><c r="D1"><v> 12.50 </v></c><c r="XFD1" t="inlineStr"><is><t>远</t></is></c></row>)"
        R"(<row><c t="d"><v>2024-01-31T08:30:00</v></c><c/><c t="e"><v>#DIV/0!</v></c></row>)"
        R"(<row r="4"><c r="B4"><v>1E3</v></c><c><v>-0</v></c></row>)"
        R"(<row r="3"><c r="A3" t="s"><v>2</v></c></row>)");
    QTest::newRow("entities, spaces, rows out of order") << zip(entities);
}

void TestXlsxReader::scannerAndStreamReaderAgree()
{
    QFETCH(QByteArray, file);
    QString error;
    const auto scanned = readThrough(file, quor::XlsxXmlPath::ScannerOnly, &error);
    QVERIFY2(scanned, qPrintable(error));
    const auto streamed = readThrough(file, quor::XlsxXmlPath::StreamReaderOnly, &error);
    QVERIFY2(streamed, qPrintable(error));
    QCOMPARE(scanned->size(), streamed->size());
    for (qsizetype i = 0; i < scanned->size(); ++i) {
        // Comparing the rows first gives a readable difference when the tables disagree. The
        // second comparison then also covers whatever else the tables compare equal on.
        QCOMPARE(scanned->at(i).toRows(), streamed->at(i).toRows());
        QCOMPARE(scanned->at(i), streamed->at(i));
    }
    // Guards against both paths agreeing only because they read nothing.
    QVERIFY(!scanned->isEmpty() && !scanned->first().cells().isEmpty());
}

void TestXlsxReader::farColumnKeptSparse()
{
    // 20,000 rows with one cell in column XFD: once 7.6 GB of padding.
    QByteArray rows;
    // Row r holds the value r in XFD, the 16,384th column, so the last cell is (19999, 16383) with
    // value 20000.
    for (int r = 1; r <= 20000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r) + "\"><v>" +
                QByteArray::number(r) + "</v></c></row>";
    QMap<QString, QByteArray> parts = package();
    parts[u"book/sheets/one.xml"_s] = sheetXml(rows);
    const QByteArray file = zip(parts);
    // `<<` binds tighter than `<`, so the cap is 10 MiB; the repetitive XML compresses far below
    // it.
    QVERIFY(file.size() < 10 << 20);
    for (const auto path : {quor::XlsxXmlPath::ScannerOnly, quor::XlsxXmlPath::StreamReaderOnly}) {
        QString error;
        const auto sheets = readThrough(file, path, &error);
        QVERIFY2(sheets, qPrintable(error));
        const quor::SheetTable &sheet = sheets->first();
        // One stored cell per row shows that no padding was made for the columns before XFD.
        QCOMPARE(sheet.cells().size(), 20000);
        QCOMPARE(sheet.rowCount(), 20000);
        QCOMPARE(sheet.columnCount(), 16384);
        QCOMPARE(sheet.cell(19999, 16383), u"20000"_s);
        QCOMPARE(sheet.row(5).size(), 16384); // only a row asked for is spread out
    }
    // Only the sheet asked for is read.
    const auto book = quor::WorkbookFile::fromData(file);
    QVERIFY(book);
    QCOMPARE(book->readSheet(1)->cell(0, 0), u"1899-12-31"_s);
}

void TestXlsxReader::hostileXlsxRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString tooLarge = quor::workbookTooLargeMessage();
    // Each case must fail while the zip stays under 10 MiB, so the size comes from unpacking, not
    // from the bytes handed in.
    QTest::newRow("one part past the cap") << u"part"_s << tooLarge;
    QTest::newRow("parts together past the cap") << u"parts"_s << tooLarge;
    QTest::newRow("more shared strings than cells allowed") << u"strings"_s << tooLarge;
    QTest::newRow("a part unpacking past its declared size") << u"lying"_s << u"无法解压"_s;
}

void TestXlsxReader::hostileXlsxRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QMap<QString, QByteArray> parts = package();
    QByteArray file;
    if (kind == "part"_L1) {
        // Spaces inside sheetData fill two.xml to more than `kMaxWorkbookBytes` on their own.
        parts[u"book/sheets/two.xml"_s] = sheetXml(QByteArray(quor::kMaxWorkbookBytes, ' '));
    } else if (kind == "parts"_L1) {
        // Each half stays below the cap, but the two parts together pass it by about 2,000 bytes,
        // so only a running total can catch them.
        const QByteArray half(quor::kMaxWorkbookBytes / 2 + 1000, ' ');
        parts[u"book/strings.xml"_s] = "<sst>" + half + "<si><t>x</t></si></sst>";
        parts[u"book/sheets/one.xml"_s] = sheetXml(half);
    } else if (kind == "strings"_L1) {
        // One more shared string than the cell limit allows; each string is tiny, so only a count
        // catches this case.
        parts[u"book/strings.xml"_s] = "<sst>" + QByteArray("<si><t>x</t></si>").repeated(quor::kMaxWorkbookCells + 1)
            + "</sst>";
    }
    file = zip(parts);
    if (kind == "lying"_L1) {
        // The sheet "two.xml" says it unpacks to 10 bytes.
        const qsizetype name = file.indexOf("book/sheets/two.xml");
        // The name first appears in the part's local header, and the nearest local signature
        // before it starts that header.
        const qsizetype local = file.lastIndexOf("PK\x03\x04", name);
        // The name's second appearance is in the central directory, and the central signature just
        // before it starts that entry.
        const qsizetype central = file.lastIndexOf("PK\x01\x02", file.indexOf("book/sheets/two.xml", name + 1));
        QVERIFY(local >= 0 && central > local);
        // By the ZIP layout, the uncompressed size sits at offset 22 in a local header and at
        // offset 24 in a central entry. Both are set to 10, so the two headers agree and only the
        // unpacked data contradicts them.
        qToLittleEndian(quint32(10), file.data() + local + 22);
        qToLittleEndian(quint32(10), file.data() + central + 24);
    }
    QVERIFY(file.size() < 10 << 20);
    QString error;
    QVERIFY(!quor::readWorkbookData(file, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestXlsxReader::xlsSheetEntriesNamingOneSheet()
{
    // 40,000 sheet entries that all point at one sheet of 2,000 cells.
    constexpr int extra = 39999;
    // The `xlsWithSheetEntries` helper builds the file; the count passed covers the extra entries
    // plus the first.
    const QByteArray file = xlsWithSheetEntries(extra + 1, 2000);
    QVERIFY(!file.isEmpty() && file.size() < 10 << 20);

    QString error;
    const auto opened = quor::WorkbookFile::fromData(file, &error);
    QVERIFY2(opened, qPrintable(error));
    QCOMPARE(opened->sheetNames().size(), extra + 1);
    // Reading one entry is within the limits, since it holds only the one sheet of 2,000 cells.
    const auto last = opened->readSheet(extra, &error);
    QVERIFY2(last, qPrintable(error));
    QCOMPARE(last->cells().size(), 2000);
    // Reading all entries would come to 40,000 × 2,000 = 80,000,000 cells, and the test expects
    // that to be refused as too large.
    QVERIFY(!opened->readAll(&error));
    QCOMPARE(error, quor::workbookTooLargeMessage());
}

namespace {

// Rows 1..count of a sheet, each made by "row" from its number.
QByteArray rows(int count, const std::function<QByteArray(int)> &row)
{
    QByteArray xml;
    for (int r = 1; r <= count; ++r)
        xml += row(r);
    return xml;
}

// A row of five cells: a shared string, an inline string, a number, a date
// and a boolean; "numbered" rows and cells give their places.
QByteArray mixedRow(int r, bool numbered = true)
{
    const QByteArray n = QByteArray::number(r);
    // Gives an r attribute such as ` r="C80"` for row 80, or nothing when the row is unnumbered.
    const auto at = [&](const char *column) { return numbered ? " r=\"" + QByteArray(column) + n + "\"" : QByteArray(); };
    // The shared string index r % 3 stays within the package's four strings. C holds r × 100.5, so
    // row 80 gives 8040, and D is serial 45000 + r in the date style.
    return (numbered ? "<row r=\"" + n + "\">" : QByteArray("<row>")) + "<c" + at("A") + " t=\"s\"><v>" +
           QByteArray::number(r % 3) + "</v></c><c" + at("B") + " t=\"inlineStr\"><is><t>名" + n + "</t></is></c><c" +
           at("C") + "><v>" + QByteArray::number(r * 100.5) + "</v></c><c" + at("D") + " s=\"1\"><v>" +
           QByteArray::number(45000 + r) + "</v></c><c" + at("E") + " t=\"b\"><v>1</v></c></row>\n";
}

} // namespace

void TestXlsxReader::piecesReadAsOneThread_data()
{
    QTest::addColumn<QByteArray>("file");
    // The budget: the cells the sheet needs less these; the workbook's own when 0.
    QTest::addColumn<qint64>("cellsShort");
    QTest::addColumn<bool>("inPieces");
    QTest::addColumn<QString>("error");

    // Each case keeps the rest of the package and replaces only the first sheet's rows.
    const auto add = [this](const char *name, const QByteArray &sheetRows, qint64 cellsShort, bool inPieces,
                            const QString &error = {}) {
        QMap<QString, QByteArray> parts = package();
        parts[u"book/sheets/one.xml"_s] = sheetXml(sheetRows);
        QTest::newRow(name) << zip(parts) << cellsShort << inPieces << error;
    };
    const QByteArray mixed = rows(90, [](int r) { return mixedRow(r); });
    add("shared and inline strings, numbers and dates", mixed, 0, true);
    // Only rows 1, 11, 21, … give their numbers and cell places; the rows between them must follow
    // on from those.
    add("rows without r attributes", rows(90, [](int r) { return mixedRow(r, r % 10 == 1); }), 0, true);
    // With no row numbered, the expected `inPieces` is false.
    add("no row gives its number", rows(90, [](int r) { return mixedRow(r, false); }), 0, false);
    // Each row starts with a formula cell that has no cached value, followed by a plain number.
    add("uncomputed formulas at every row start",
        rows(90, [](int r) -> QByteArray { return "<row r=\"" + QByteArray::number(r) + "\"><c><f>B1*2</f></c><c><v>1</v></c></row>"; }), 0,
        true);
    add("rows out of order, a place written twice",
        rows(90, [](int r) { return mixedRow(91 - r); }) + R"(<row r="1"><c r="A1"><v>7</v></c></row>)", 0, true);
    const QString tooLarge = quor::workbookTooLargeMessage();
    // A budget three cells short of the sheet's needs must fail with the too-large message, even
    // though the shortfall only shows in the final piece.
    add("budget running out in the last piece", mixed, 3, false, tooLarge);
    // Cells past the budget that are formulas without a value are left out, not refused.
    add("budget spent with only formulas left",
        mixed + rows(10, [](int r) -> QByteArray { return "<row r=\"" + QByteArray::number(100 + r) + "\"><c><f>1</f></c></row>"; }), 8,
        false);
    QByteArray damaged = mixed;
    // Dropping the `</v>` in row 80 breaks the XML only late in the sheet, so the failure must
    // still surface as an error.
    damaged.replace(R"(<c r="C80"><v>8040</v></c>)", R"(<c r="C80"><v>8040</c>)");
    add("damaged XML in a later piece", damaged, 0, false, u"损坏"_s);
    QByteArray comment = mixed;
    // A comment before row 80 must not change the cells read.
    comment.replace(R"(<row r="80">)", R"(<!-- 注释 --><row r="80">)");
    add("a comment in a later piece", comment, 0, false);
    // Not well-formed, yet the scanner reads it: the pieces must not start inside a tag.
    add("row tags inside attributes",
        rows(90, [](int r) { return mixedRow(r).replace("<c r=", "<c x=\"<row r='5'>\" r="); }), 0, false);
}

void TestXlsxReader::piecesReadAsOneThread()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, cellsShort);
    QFETCH(bool, inPieces);
    QFETCH(QString, error);
    // -1 leaves the workbook's own budget in place; otherwise the budget is derived from a whole
    // read of the first sheet.
    qint64 cells = -1;
    if (cellsShort > 0) {
        const SheetRead all = readFirstSheet(file, wholeSheets);
        QVERIFY2(all.table, qPrintable(all.error));
        // Counts valued cells and uncomputed formulas together, then takes away the shortfall so
        // that the read runs out just that many cells early.
        cells = all.table->cells().size() + all.table->uncomputedFormulas.size() - cellsShort;
    }
    // Hands `compareWithWholeRead` the budget, the expected `inPieces` flag and the expected error
    // fragment; an empty fragment means the read must succeed.
    compareWithWholeRead(file, cells, -1, inPieces, error);
}

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
