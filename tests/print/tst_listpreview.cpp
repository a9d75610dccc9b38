/*
 * Checks how the record list turns into a printed table. Item titles set per-column print widths.
 * ReadyData1 copies a GridSnapshot into a TablePreview, splitting header rows at each bar, putting
 * hidden columns at width zero and adding a footer row. headerCells merges those titles into
 * spanning cells, and TablePages breaks the preview into pages and column bands and writes a PDF,
 * whose text is read back through the external pdftotext program. Most cases take their grid from
 * Fixture, a month built in a temporary folder and loaded into a RecordListModel; the others build
 * a GridSnapshot by hand.
 */
#include "print/listpreview.h"
#include "print/tablepreview.h"

#include "data/recordlistmodel.h"
#include "common/headerlayout.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::GridSnapshot;
using quor::RecordListModel;
using quor::TablePreview;

namespace {

// Month 202401 with the base items, GZ6 renamed 奖, GZ7 disabled with a value,
// and "records" employees.
struct Fixture
{
    // The steps run in order: the month exists before its items are copied, and the items are
    // changed before records are added. The model is then prepared for the grid and loaded; if
    // either call returns false, qFatal ends the whole test run.
    explicit Fixture(int records)
    {
        addMonth(tf, u"202401"_s);
        copyBaseItems(tf, u"202401"_s);
        updateItems(tf, u"202401"_s, {{u"GZName"_s, u"奖"_s}}, {u"GZ6"_s});
        for (int i = 1; i <= records; ++i) {
            // mid(1) drops the leading 1 to give a three-digit number: i = 1 gives 001, so
            // employee E001 is named 职员001. Past 999 records the numbers would repeat.
            const QString number = QString::number(1000 + i).mid(1);
            // The seventh item value, 55, fills the disabled GZ7; hiddenColumnSentWithWidthZero
            // expects this value in the data.
            addRecord(tf, {u"202401"_s, u"部门"_s, u"E"_s + number, u"职员"_s + number,
                           {1000, QVariant(), QVariant(), QVariant(), QVariant(), 10, 55}, {}, 1010, {}, 1010, {}});
        }
        if (!model.ReadyGrid(session.dm, u"202401"_s, session.state.printDays)
            || !model.load(session.dm, u"202401"_s, {}))
            qFatal("fixture month did not load");
    }

    // Every column gets the same width, 70 by default, and is hidden exactly where the model hides
    // it, so the width tests start from a uniform value.
    GridSnapshot grid(int width = 70) const
    {
        QList<bool> hidden;
        for (int column = 0; column < model.columnCount(); ++column)
            hidden.append(!model.isColumnVisible(column));
        return quor::snapshotOf(model, QList<int>(model.columnCount(), width), hidden, 20, true);
    }

    TestFolder tf;
    FakeMessages messages;
    quor::Session session{tf.folder(), messages};
    RecordListModel model;
};

// Extracts one page with -layout so the text keeps its line positions. If the process does not
// finish within waitForFinished's default 30 seconds, the empty result makes the callers'
// contains() checks fail.
QString pdfText(const QString &path, int page)
{
    QProcess process;
    process.start(u"pdftotext"_s,
                  {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-layout"_s, path, u"-"_s});
    if (!process.waitForFinished())
        return {};
    // pdftotext writes CJK compatibility forms for some characters (⼯ for 工)
    QString text = QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    // and radical forms for others, which have no compatibility mapping.
    return text.replace(u'\u2EDA', u'页').replace(u'\u2EC7', u'门');
}

} // namespace

class TestListPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detailWidth_data();
    void detailWidth();
    void detailWidthsOfTheList();
    void headerRowsFromTitles_data();
    void headerRowsFromTitles();
    void listHeaderCells();
    void hiddenColumnSentWithWidthZero();
    void footerRowAfterTheData();
    void emptyListGivesHeaderAndFooter();
    void pagesRepeatTheHeader();
    void wideTableInBands();
    void narrowColumnsWidenForTheirTexts();
};

// A four-character last title level gives 52 and a single character is raised to 26. A 合计 keeps
// its current width unless that is below 26, and a one-level title is measured whole.
void TestListPreview::detailWidth_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("width");
    QTest::newRow("four characters") << u"应发工资|基本工资"_s << 70 << 52;
    QTest::newRow("one character raised to 26") << u"应发工资|奖"_s << 70 << 26;
    QTest::newRow("total keeps its width") << u"应发工资|合计"_s << 91 << 91;
    QTest::newRow("narrow total still 26") << u"应扣/代扣工资|合计"_s << 10 << 26;
    QTest::newRow("one-level title") << u"实发工资"_s << 70 << 52;
}

void TestListPreview::detailWidth()
{
    QFETCH(QString, title);
    QFETCH(int, current);
    QFETCH(int, width);
    QCOMPARE(quor::detailPrintWidth(title, current), width);
}

// Over the whole list, only some columns are resized. 实发工资 alone would give 52, yet GZTotal stays
// 70, as do EmpName and every column from KK3 on, while KK2, the 33rd column, is still resized.
void TestListPreview::detailWidthsOfTheList()
{
    Fixture f(3);
    GridSnapshot grid = f.grid(70);
    quor::applyDetailPrintWidths(grid, f.model.listView());
    const auto width = [&](int column) { return grid.columns.at(column).width; };
    QCOMPARE(width(RecordListModel::ColGZ1), 52);      // 基本工资
    QCOMPARE(width(RecordListModel::ColGZ1 + 5), 26);  // 奖
    QCOMPARE(width(RecordListModel::ColGZ1 + 6), 52);  // a disabled 工资项目 too
    QCOMPARE(width(RecordListModel::ColYFTotal), 70);  // 合计
    QCOMPARE(width(RecordListModel::ColKK1), 52);      // 养老保险
    QCOMPARE(width(RecordListModel::ColKK1 + 1), 52);  // 医疗保险, the 33rd column
    QCOMPARE(width(RecordListModel::ColKK1 + 2), 70);  // KK3 on keep theirs
    QCOMPARE(width(RecordListModel::ColKKTotal), 70);
    QCOMPARE(width(RecordListModel::ColEmpName), 70);
    QCOMPARE(width(RecordListModel::ColGZTotal), 70);
}

// Each expected row list runs from the top level down. A title with fewer levels repeats its last
// part downward, and the level count is that of the deepest title.
void TestListPreview::headerRowsFromTitles_data()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("levels");
    QTest::addColumn<QList<QStringList>>("rows"); // per column
    QTest::newRow("one level") << QStringList{u"序号"_s, u"姓名"_s} << 1
                               << QList<QStringList>{{u"序号"_s}, {u"姓名"_s}};
    QTest::newRow("one and two levels")
        << QStringList{u"实发工资"_s, u"应发工资|基本工资"_s} << 2
        << QList<QStringList>{{u"实发工资"_s, u"实发工资"_s}, {u"应发工资"_s, u"基本工资"_s}};
    QTest::newRow("three levels")
        << QStringList{u"A|B|C"_s, u"应发工资|基本工资"_s, u"序号"_s} << 3
        << QList<QStringList>{{u"A"_s, u"B"_s, u"C"_s},
                              {u"应发工资"_s, u"基本工资"_s, u"基本工资"_s},
                              {u"序号"_s, u"序号"_s, u"序号"_s}};
}

// Every column is 60 wide. Besides the header rows, this checks that ReadyData1 passes the caption
// through, sets print type 1 and leaves pShowCount false.
void TestListPreview::headerRowsFromTitles()
{
    QFETCH(QStringList, titles);
    QFETCH(int, levels);
    QFETCH(QList<QStringList>, rows);
    GridSnapshot grid;
    for (const QString &title : titles)
        grid.columns.append({title, 60, 0, true, {}});
    TablePreview preview;
    quor::ReadyData1(preview, u"标题"_s, grid);
    QCOMPARE(preview.pHeaderRowCount(), levels);
    QCOMPARE(preview.pCaption(), u"标题"_s);
    QCOMPARE(preview.pPrintType(), 1);
    QCOMPARE(preview.pShowCount(), false);
    for (int column = 0; column < titles.size(); ++column) {
        QStringList got;
        for (int row = 0; row < levels; ++row)
            got.append(preview.titleCell(column, row));
        QCOMPARE(got, rows.at(column));
    }
}

// Titles and visibility are read back from the preview, with a column counted as shown when its
// width is above zero. They are then merged by headerCells as the printed header would be.
void TestListPreview::listHeaderCells()
{
    Fixture f(1);
    TablePreview preview;
    quor::ReadyData1(preview, {}, f.grid());
    QCOMPARE(preview.pHeaderRowCount(), 2);
    QList<QStringList> levels;
    QList<bool> shown;
    for (int column = 0; column < preview.pColCount(); ++column) {
        levels.append({preview.titleCell(column, 0), preview.titleCell(column, 1)});
        shown.append(preview.colWidth(column) > 0);
    }
    const QList<quor::HeaderCell> cells = quor::headerCells(levels, shown);
    // A missing cell comes back as the fallback value, and the row −1 check on 实发工资 at level 1
    // relies on that.
    const auto cellOf = [&](const QString &text, int row) -> quor::HeaderCell {
        for (const quor::HeaderCell &cell : cells) {
            if (cell.text == text && cell.row == row)
                return cell;
        }
        return {-1, 0, -1, -1, {}};
    };
    // The group title spans its shown items and total, hidden items between them included.
    const quor::HeaderCell earnings = cellOf(u"应发工资"_s, 0);
    QCOMPARE(earnings.firstColumn, int(RecordListModel::ColGZ1));
    QCOMPARE(earnings.lastColumn, int(RecordListModel::ColYFTotal));
    QCOMPARE(earnings.rowSpan, 1);
    // A one-level title stands over both rows.
    QCOMPARE(cellOf(u"实发工资"_s, 0).rowSpan, 2);
    QCOMPARE(cellOf(u"实发工资"_s, 1).row, -1);
    // The two 合计 stay apart, each under its own group.
    QCOMPARE(cellOf(u"合计"_s, 1).firstColumn, int(RecordListModel::ColYFTotal));
    // Counting exact 合计 texts proves the earning and deduction totals were not merged, although
    // their titles are equal.
    int totals = 0;
    for (const quor::HeaderCell &cell : cells)
        totals += cell.text == u"合计"_s ? 1 : 0;
    QCOMPARE(totals, 2);
    // Hidden columns (ID, disabled items) get no cell.
    for (const quor::HeaderCell &cell : cells)
        QVERIFY(cell.text != u"工资项目"_s && cell.text != u"ID"_s);
}

// A hidden column keeps its data and its title; only its width is 0. Amount columns align right
// and text columns align left.
void TestListPreview::hiddenColumnSentWithWidthZero()
{
    Fixture f(2);
    TablePreview preview;
    quor::ReadyData1(preview, {}, f.grid());
    const int hidden = RecordListModel::ColGZ1 + 6; // disabled GZ7
    QCOMPARE(preview.pColCount(), int(RecordListModel::ColumnCount));
    QCOMPARE(preview.colWidth(hidden), 0);
    QCOMPARE(preview.dataCell(hidden, 0), u"55"_s);
    QCOMPARE(preview.titleCell(hidden, 1), u"工资项目"_s);
    QCOMPARE(preview.colWidth(RecordListModel::ColGZ1), 70);
    QCOMPARE(preview.colAlign(RecordListModel::ColGZ1), int(TablePreview::AlignRight));
    QCOMPARE(preview.colAlign(RecordListModel::ColEmpName), int(TablePreview::AlignLeft));
}

// 25 data rows plus one footer make 26 rows. The footer at index 25 carries the count, the 合计
// label and the model's own footer sums; the last data row, index 24, shows serial 25.
void TestListPreview::footerRowAfterTheData()
{
    Fixture f(25);
    TablePreview preview;
    quor::ReadyData1(preview, {}, f.grid());
    QCOMPARE(preview.pDataRowCount(), 25);
    QCOMPARE(preview.rowCount(), 26);
    QCOMPARE(preview.dataCell(RecordListModel::ColEmpName, 25), u"25条"_s);
    QCOMPARE(preview.dataCell(RecordListModel::ColSortIdx, 25), u"合计"_s);
    QCOMPARE(preview.dataCell(RecordListModel::ColGZ1, 25), f.model.footerText(RecordListModel::ColGZ1));
    QCOMPARE(preview.dataCell(RecordListModel::ColSortIdx, 24), u"25"_s);
}

// Even with no records the footer row remains, so the table has one row and prints one page with
// the caption, the header and the zero count.
void TestListPreview::emptyListGivesHeaderAndFooter()
{
    Fixture f(0);
    TablePreview preview;
    quor::ReadyData1(preview, u"空表"_s, f.grid());
    QCOMPARE(preview.pDataRowCount(), 0);
    QCOMPARE(preview.rowCount(), 1);
    QCOMPARE(preview.dataCell(RecordListModel::ColEmpName, 0), u"0条"_s);

    const quor::TablePages pages(preview);
    QCOMPARE(pages.pageCount(), 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"empty.pdf"_s);
    QVERIFY(pages.writePdf(path));
    const QString text = pdfText(path, 1);
    for (const QString &expected : {u"空表"_s, u"应发工资"_s, u"实发工资"_s, u"0条"_s, u"合计"_s})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

void TestListPreview::pagesRepeatTheHeader()
{
    // Forty-pixel columns with 60 records force at least two pages, and each page must repeat the
    // caption and the header titles.
    Fixture f(60);
    TablePreview preview;
    quor::ReadyData1(preview, u"多页明细表"_s, f.grid(40));
    const quor::TablePages pages(preview);
    QVERIFY(pages.pageCount() >= 2);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"pages.pdf"_s);
    QVERIFY(pages.writePdf(path));
    int rows = 0;
    for (int page = 1; page <= pages.pageCount(); ++page) {
        const QString text = pdfText(path, page);
        for (const QString &header : {u"多页明细表"_s, u"应发工资"_s, u"基本工资"_s, u"实发工资"_s, u"序号"_s})
            QVERIFY2(text.contains(header), qPrintable(u"page %1: %2 in\n%3"_s.arg(page).arg(header, text.left(1500))));
        // Spaces are removed first because -layout pads the text. The page line must then read
        // 第n页共m页 with the real page count.
        QVERIFY(QString(text).remove(u' ').contains(u"第%1页共%2页"_s.arg(page).arg(pages.pageCount())));
        QCOMPARE(text.contains(u"60条"_s), page == pages.pageCount());
        // Every fixture name up to 职员099 contains 职员0, so the sum over all pages reaches 60 only
        // if no record is dropped or printed twice.
        rows += int(text.count(u"职员0"_s));
    }
    QCOMPARE(rows, 60); // each record once
}

void TestListPreview::wideTableInBands()
{
    // 40 columns of 100 pixels: far wider than a landscape page at half size.
    GridSnapshot grid;
    grid.rowHeight = 20;
    grid.columns.append({u"序号"_s, 100, 2, true, {}});
    for (int column = 1; column < 40; ++column)
        grid.columns.append({u"分组|列%1"_s.arg(column), 100, 2, true, {}});
    // Column 7 is hidden, so no band may include it.
    grid.columns[7].visible = false;
    for (int row = 0; row < 50; ++row) {
        QStringList cells{QString::number(row + 1)};
        for (int column = 1; column < 40; ++column)
            cells.append(u"R%1C%2"_s.arg(row + 1).arg(column));
        grid.rows.append(cells);
    }
    TablePreview preview;
    quor::ReadyData1(preview, u"宽表"_s, grid);
    const quor::TablePages pages(preview);
    // The scale may not drop below kMinScale; the rest of the test checks how the table is split
    // into bands.
    QVERIFY(pages.fitScale() >= quor::TablePages::kMinScale);

    // Every page leads with the first column; each shown column is in exactly
    // one band; each band shows every row once.
    QList<int> seen;
    QMap<QList<int>, int> rowsOfBand;
    for (int page = 0; page < pages.pageCount(); ++page) {
        const QList<int> columns = pages.pageColumns(page);
        QCOMPARE(columns.first(), 0);
        QVERIFY(!columns.contains(7));
        const auto [first, last] = pages.pageRows(page);
        // Only a band's page that starts at row 0 adds its columns, so a band spread over several
        // pages is counted once. mid(1) leaves out column 0, which every page repeats.
        if (first == 0)
            seen += columns.mid(1);
        // Pages with the same column set form one band. Adding last − first for each page must
        // reach 50, so every band prints each row exactly once, with pageRows read as a half-open
        // range.
        rowsOfBand[columns] += last - first;
    }
    std::sort(seen.begin(), seen.end());
    QList<int> expected;
    for (int column = 1; column < 40; ++column) {
        if (column != 7)
            expected.append(column);
    }
    QCOMPARE(seen, expected);
    // At least two distinct column sets show that the table was split across the page width.
    QVERIFY(rowsOfBand.size() >= 2);
    for (int rows : std::as_const(rowsOfBand))
        QCOMPARE(rows, 50);

    // The group title and the caption stand on every page.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"wide.pdf"_s);
    QVERIFY(pages.writePdf(path));
    for (int page = 1; page <= pages.pageCount(); ++page) {
        const QString text = pdfText(path, page);
        QVERIFY(text.contains(u"宽表"_s));
        QVERIFY(text.contains(u"分组"_s));
        QVERIFY(text.contains(u"序号"_s));
    }
}

// A 26-pixel item column ("奖") holding 10700.00 would print its amounts squeezed
// past reading: it widens for them; columns wide enough, and hidden ones, stay.
void TestListPreview::narrowColumnsWidenForTheirTexts()
{
    GridSnapshot grid;
    grid.rowHeight = 20;
    grid.columns.append({u"应发工资|奖"_s, 26, 2, true, {}});
    grid.columns.append({u"应发工资|补"_s, 26, 2, true, {}});
    grid.columns.append({u"签名/备注"_s, 200, 0, true, {}});
    grid.columns.append({u"应发工资|停用"_s, 52, 2, false, {}});
    // The hidden column holds the widest value, so its zero width shows hidden columns are not
    // widened for their text. The value 5 fits in 26 pixels, so that column keeps its width.
    grid.rows.append({u"10700.00"_s, u"5"_s, u"好"_s, u"99999999.99"_s});
    TablePreview preview;
    quor::ReadyData1(preview, u"窄列"_s, grid);
    const quor::TablePages pages(preview);
    QVERIFY2(pages.columnWidth(0) > 40, qPrintable(QString::number(pages.columnWidth(0))));
    QCOMPARE(pages.columnWidth(1), 26);
    QCOMPARE(pages.columnWidth(2), 200);
    QCOMPARE(pages.columnWidth(3), 0);
}

// QTEST_MAIN supplies a main() that runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestListPreview)
#include "tst_listpreview.moc"
