/*
 * Writes wage-list style sheets to .xls and .xlsx with quor::writeWorkbook, then checks each file
 * in two ways: with quor::readWorkbook, and with outside readers reached through the
 * exchangetest.h helpers readWith, readWithFreexl and readWithLibreOffice. The helpers in the
 * anonymous namespace build the sample sheet and turn a written value into what each reader should
 * report. Every test but failingDisk writes into the shared folder m_dir, under names set per test
 * or per data row. failingDisk uses a folder of its own and arms quor::injectFileFault before the
 * one write it expects to fail.
 */
#include "common/safefile.h"
#include "exchange/biffrecords.h"
#include "exchange/olecontainer.h"
#include "exchange/spreadsheet.h"
#include "exchangetest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;

// What we write, read back by our reader and by independent ones: xlrd and
// libfreexl for .xls, openpyxl for .xlsx.
class TestSpreadsheetWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void freexlReadsWrittenXls_data();
    void freexlReadsWrittenXls();
    void styledLayout_data();
    void styledLayout();
    void xlsRowIndexPointsAtRowBlocks();
    void refused_data();
    void refused();
    void failingDisk_data();
    void failingDisk();
    void libreOfficeOpensWhatWeWrite();
    void awkwardTexts_data();
    void awkwardTexts();
    void sheetNamesMadeValid_data();
    void sheetNamesMadeValid();

private:
    // Lives as long as the test object, so every file written into it stays until then; data rows
    // that reuse a file name overwrite the earlier file.
    QTemporaryDir m_dir;
};

namespace {

// A wage list: captions, then rows of texts, whole and decimal numbers, an
// account number that needs 16 digits, empty cells.
quor::SheetOutput wageList(int rows, bool longText = false)
{
    // Gives rows + 1 rows, or rows + 2 with longText: the captions, one row per i, and the
    // long-text row last.
    quor::SheetOutput sheet;
    sheet.name = u"工资表"_s;
    // Six captions; roundTrip counts exactly six bold cells, all of them on this row.
    sheet.rows.append({u"部门"_s, u"姓名"_s, u"银行账号"_s, u"基本工资"_s, u"应发工资|合计"_s, u"备注"_s});
    for (int i = 0; i < rows; ++i) {
        // The account 6222021234567890 + i stays below 2^53 for every i used here (at most 1500 is
        // added), so a double holds it exactly and the outside readers can compare it as a number;
        // the note column is filled only when i % 4 == 0, leaving null cells in between.
        sheet.rows.append({i % 3 ? u"财务部"_s : u"销售部"_s, u"员工%1"_s.arg(i), QVariant(6222021234567890LL + i),
                           QVariant(3500 + i), QVariant(4200.25 + i), i % 4 ? QVariant() : QVariant(u"工号 007"_s)});
    }
    // 10000 characters cycling through the 5000 code points from U+4E00, far more than one BIFF
    // record holds; "001" must come back as text with its zeros, 0 as a whole number and -0.5 as a
    // decimal.
    if (longText) {
        QString text;
        for (int i = 0; i < 10000; ++i)
            text += QChar(0x4E00 + i % 5000);
        sheet.rows.append({u"长文本"_s, text, u"001"_s, 0, -0.5, u"末行"_s});
    }
    // Five widths for six columns; the 0 for column 3 asks for no width, which roundTrip checks by
    // finding no entry "3" in the widths read back.
    sheet.columnWidths = {10, 12, 22, 0, 14};
    return sheet;
}

// The text our reader gives for a written value.
QString expectedText(const QVariant &v)
{
    // Doubles come back with at most two decimals and no trailing zeros: -0.5 formats as "-0.50"
    // and the pattern strips the last "0", giving "-0.5"; 4200.25 stays as it is, and a whole
    // 3500.0 would lose ".00". Whole numbers, long long included, go through toString and so stay
    // plain digits.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2).remove(QRegularExpression(u"\\.?0+$"_s));
    return v.toString();
}

// Decides whether the outside reader's JSON value matches a written cell: a null or empty cell may
// come back as null or as an empty string, a text must come back as the same string, and anything
// else must be a JSON number equal to the written value as a double.
bool sameValue(const QJsonValue &read, const QVariant &written)
{
    if (written.isNull() || written.toString().isEmpty())
        return read.isNull() || read.toString().isEmpty();
    if (written.typeId() == QMetaType::QString)
        return read.isString() && read.toString() == written.toString();
    return read.isDouble() && read.toDouble() == written.toDouble();
}

} // namespace

void TestSpreadsheetWriter::roundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("longText");
    QTest::addColumn<bool>("made"); // the rows after the captions made one at a time

    // Each format is tried small and large; the "made" rows feed every row after the captions
    // through makeRow instead of rows, with 40 rows for .xls and 1500 plus the long text for
    // .xlsx.
    QTest::newRow("xls small enough for the mini stream") << u"small.xls"_s << 3 << false << false;
    QTest::newRow("xls with the string table over CONTINUE records") << u"large.xls"_s << 1500 << true << false;
    QTest::newRow("xlsx small") << u"small.xlsx"_s << 3 << false << false;
    QTest::newRow("xlsx large") << u"large.xlsx"_s << 1500 << true << false;
    QTest::newRow("xls with rows made as written") << u"made.xls"_s << 40 << false << true;
    QTest::newRow("xlsx with rows made as written") << u"made.xlsx"_s << 1500 << true << true;
}

void TestSpreadsheetWriter::roundTrip()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(bool, longText);
    QFETCH(bool, made);
    // sheet keeps every row for the comparisons below; written is what the writer gets, and may
    // hold only the caption row.
    const quor::SheetOutput sheet = wageList(rows, longText);
    quor::SheetOutput written = sheet;
    if (made) {
        // The lambda holds later by value, so makeRow(r) returns the data row r (0 to madeRows -
        // 1) after the captions, and it stays valid after this block ends.
        const QList<QVariantList> later = sheet.rows.mid(1);
        written.rows = sheet.rows.mid(0, 1);
        written.madeRows = later.size();
        written.makeRow = [later](qsizetype r) { return later.at(r); };
    }
    const QString path = m_dir.filePath(file);
    QString error;
    QVERIFY2(quor::writeWorkbook(path, written, &error), qPrintable(error));

    // Ours: every cell as text, numbers in plain digits.
    const auto book = quor::readWorkbook(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheetNames(), QStringList{u"工资表"_s});
    const quor::SheetTable &table = book->sheets.first();
    // The full row count, so the made rows must all have been written after the captions.
    QCOMPARE(table.rowCount(), sheet.rows.size());
    for (int r = 0; r < sheet.rows.size(); ++r) {
        for (int c = 0; c < sheet.rows.at(r).size(); ++c)
            QCOMPARE(table.cell(r, c), expectedText(sheet.rows.at(r).at(c)));
    }
    // The first data row's account comes back as plain digits, not in an exponent form.
    QCOMPARE(table.cell(1, 2), u"6222021234567890"_s);

    // The independent reader: numbers are numbers, texts are texts, the
    // captions bold, the widths as asked.
    const bool xls = file.endsWith(u".xls"_s);
    // .xls goes to xlrd and .xlsx to openpyxl; the helper's JSON carries an "error" entry when the
    // read fails.
    const QJsonObject read = readWith(xls ? u"xlrd"_s : u"openpyxl"_s, path);
    QVERIFY2(!read.contains(u"error"_s), qPrintable(read.value(u"error"_s).toString()));
    const QJsonObject first = read.value(u"sheets"_s).toArray().at(0).toObject();
    QCOMPARE(first.value(u"name"_s).toString(), u"工资表"_s);
    const QJsonArray readRows = first.value(u"rows"_s).toArray();
    QCOMPARE(readRows.size(), sheet.rows.size());
    for (int r = 0; r < sheet.rows.size(); ++r) {
        for (int c = 0; c < sheet.rows.at(r).size(); ++c) {
            const QJsonValue value = readRows.at(r).toArray().at(c);
            QVERIFY2(sameValue(value, sheet.rows.at(r).at(c)),
                     qPrintable(u"row %1 column %2: %3"_s.arg(r).arg(c).arg(value.toVariant().toString())));
        }
    }
    const QJsonObject widths = first.value(u"widths"_s).toObject();
    // The .xls width read back is exactly the asked 22; the .xlsx one is 22 plus 0.7109375.
    QCOMPARE(widths.value(u"2"_s).toDouble(), 22.0 + (xls ? 0 : 0.7109375));
    QVERIFY(!widths.contains(u"3"_s));
    int boldCaptions = 0;
    // Each style entry is an array whose first item is the row and third the bold flag: every
    // entry on row 0 must be bold, every other one not, and row 0 must have six entries.
    for (const QJsonValue &style : first.value(u"styles"_s).toArray()) {
        const QJsonArray s = style.toArray();
        QCOMPARE(s.at(2).toBool(), s.at(0).toInt() == 0); // bold exactly on the caption row
        boldCaptions += s.at(0).toInt() == 0;
    }
    QCOMPARE(boldCaptions, 6);
}

void TestSpreadsheetWriter::freexlReadsWrittenXls_data()
{
    // The 60-row sheet keeps its rows in one block; the 1500-row one spreads its string table over
    // CONTINUE records.
    QTest::addColumn<int>("rows");
    // libfreexl opens no workbook held in the mini stream and no string spread
    // over several CONTINUE records; these sheets stay clear of both.
    QTest::newRow("one block of rows") << 60;
    QTest::newRow("string table over CONTINUE records") << 1500;
}

void TestSpreadsheetWriter::freexlReadsWrittenXls()
{
    QFETCH(int, rows);
    // wageList without longText, so the 10000-character text from roundTrip is left out.
    const quor::SheetOutput sheet = wageList(rows);
    const QString path = m_dir.filePath(u"freexl%1.xls"_s.arg(rows));
    QString error;
    QVERIFY2(quor::writeWorkbook(path, sheet, &error), qPrintable(error));
    int status = 0;
    // status receives libfreexl's status code, which the failure message prints when no sheets
    // come back.
    const auto sheets = readWithFreexl(path, &status);
    QVERIFY2(sheets, qPrintable(u"freexl status %1"_s.arg(status)));
    QCOMPARE(sheets->size(), 1);
    QCOMPARE(sheets->first().name, u"工资表"_s);
    QCOMPARE(sheets->first().rows.size(), sheet.rows.size());
    for (int r = 0; r < sheet.rows.size(); ++r) {
        for (int c = 0; c < sheet.rows.at(r).size(); ++c) {
            const QVariant written = sheet.rows.at(r).at(c);
            // value(c) gives a null QVariant past the end of a read row, so trailing empty cells
            // need not be reported to pass the null check.
            const QVariant read = sheets->first().rows.at(r).value(c);
            // Null cells must read as null, texts must compare as strings, and every number, the
            // 16-digit accounts included, as a double.
            if (written.isNull())
                QVERIFY(read.isNull());
            else if (written.typeId() == QMetaType::QString)
                QCOMPARE(read.toString(), written.toString());
            else
                QCOMPARE(read.toDouble(), written.toDouble());
        }
    }
}

void TestSpreadsheetWriter::styledLayout_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << u"styled.xlsx"_s;
    QTest::newRow("xls") << u"styled.xls"_s;
}

void TestSpreadsheetWriter::styledLayout()
{
    // Two caption rows: "部门" merged over both, a group caption merged over
    // its columns; every cell bordered, bold "宋体", wrapped; captions centred.
    QFETCH(QString, file);
    quor::SheetOutput sheet;
    sheet.name = u"统计"_s;
    sheet.title = u"部门工资统计"_s;
    sheet.styled = true;
    // The first two rows are captions, the third is data.
    sheet.headerRows = 2;
    // The QVariant() cells lie under merges: (0, 2) inside the group caption and (1, 0) under
    // "部门".
    sheet.rows = {{u"部门"_s, u"应发工资"_s, QVariant()}, {QVariant(), u"基本工资"_s, u"合计"_s}, {u"财务部"_s, 3500, 3500.5}};
    // Each merge reads as first row, first column, last row, last column: {0, 0, 1, 0} covers rows
    // 0 and 1 of column 0, and {0, 1, 0, 2} covers columns 1 and 2 of row 0.
    sheet.merges = {{0, 0, 1, 0}, {0, 1, 0, 2}};
    const QString path = m_dir.filePath(file);
    QString error;
    QVERIFY2(quor::writeWorkbook(path, sheet, &error), qPrintable(error));

    const bool xls = file.endsWith(u".xls"_s);
    const QJsonObject read = readWith(xls ? u"xlrd"_s : u"openpyxl"_s, path);
    QVERIFY2(!read.contains(u"error"_s), qPrintable(read.value(u"error"_s).toString()));
    // Only the .xlsx reading carries a title entry to check.
    if (!xls)
        QCOMPARE(read.value(u"title"_s).toString(), u"部门工资统计"_s);
    const QJsonObject first = read.value(u"sheets"_s).toArray().at(0).toObject();
    QJsonArray merged = first.value(u"merged"_s).toArray();
    QCOMPARE(merged.size(), 2);
    QVERIFY(merged.contains(QJsonArray{0, 0, 1, 0}));
    QVERIFY(merged.contains(QJsonArray{0, 1, 0, 2}));
    const QJsonArray rows = first.value(u"rows"_s).toArray();
    QCOMPARE(rows.at(0).toArray().at(0).toString(), u"部门"_s);
    QCOMPARE(rows.at(0).toArray().at(1).toString(), u"应发工资"_s);
    QCOMPARE(rows.at(1).toArray().at(2).toString(), u"合计"_s);
    QCOMPARE(rows.at(2).toArray().at(2).toDouble(), 3500.5);
    int styled = 0;
    // Each style entry holds row, column, bold, font name, border, wrap, then horizontal and
    // vertical alignment; only cells of the three-by-three sheet are counted.
    for (const QJsonValue &v : first.value(u"styles"_s).toArray()) {
        const QJsonArray s = v.toArray();
        const int row = s.at(0).toInt();
        if (row > 2 || s.at(1).toInt() > 2)
            continue;
        // openpyxl puts cells of its own in place of the covered cells of a
        // merge and does not report their style (the file has it).
        if (!xls && ((row == 1 && s.at(1).toInt() == 0) || (row == 0 && s.at(1).toInt() == 2)))
            continue;
        ++styled;
        const QByteArray where = QJsonDocument(s).toJson(QJsonDocument::Compact);
        QVERIFY2(s.at(2).toBool(), where.constData()); // bold
        QCOMPARE(s.at(3).toString(), u"宋体"_s);    // font
        // xlrd gives codes where openpyxl gives names: 1 for the thin border here, and 2 and 1 for
        // centred below.
        QCOMPARE(s.at(4).toVariant().toString(), xls ? u"1"_s : u"thin"_s);
        QVERIFY(s.at(5).toBool());                  // wrapped
        // Horizontal centring is required on the two caption rows only; vertical centring on every
        // counted cell.
        if (row < 2)
            QCOMPARE(s.at(6).toVariant().toString(), xls ? u"2"_s : u"center"_s);
        QCOMPARE(s.at(7).toVariant().toString(), xls ? u"1"_s : u"center"_s);
    }
    // For .xls all 3 × 3 = 9 cells count; for .xlsx the two skipped covered cells leave 7.
    QCOMPARE(styled, xls ? 9 : 7); // every cell of the three rows, the merged ones included
}

void TestSpreadsheetWriter::xlsRowIndexPointsAtRowBlocks()
{
    // INDEX holds the stream position of DEFCOLWIDTH and of the DBCELL of each
    // block of 32 rows; each DBCELL points back at its block's first ROW.
    const QString path = m_dir.filePath(u"index.xls"_s);
    // 100 data rows plus the caption make 101 rows, which fall into 4 blocks of 32: rows 0–31,
    // 32–63, 64–95 and 96–100.
    QVERIFY(quor::writeWorkbook(path, wageList(100)));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const auto ole = quor::CompoundFile::read(f.readAll());
    QVERIFY(ole && ole->stream(u"Workbook"_s));
    const QList<quor::biff::Record> records = quor::biff::splitRecords(*ole->stream(u"Workbook"_s));
    // Maps each record's stream offset to its type, so a stored position is checked by looking up
    // what starts there.
    QHash<qint64, quint16> typeAt;
    for (const auto &r : records)
        typeAt.insert(r.offset, r.type);
    int indexes = 0;
    for (const auto &r : records) {
        if (r.type != quor::biff::rtIndex)
            continue;
        ++indexes;
        const char *d = r.data.constData();
        // Offset 12 of INDEX's data holds the position of DEFCOLWIDTH (type 0x0055); the DBCELL
        // positions follow from offset 16, four bytes each.
        QCOMPARE(typeAt.value(quor::biff::u32(d + 12)), quint16(0x0055));
        // (size - 16) / 4 entries; four blocks need 32 bytes of data.
        const int blocks = int(r.data.size() - 16) / 4;
        QCOMPARE(blocks, 4); // 101 rows
        for (int b = 0; b < blocks; ++b) {
            const qint64 dbcell = quor::biff::u32(d + 16 + 4 * b);
            QCOMPARE(typeAt.value(dbcell), quint16(quor::biff::rtDbCell));
            const auto it = std::find_if(records.cbegin(), records.cend(),
                                         [&](const auto &x) { return x.offset == dbcell; });
            // A DBCELL's first four bytes give the distance back from it to its block's first ROW,
            // so dbcell minus that distance must land on a ROW record.
            QCOMPARE(typeAt.value(dbcell - quor::biff::u32(it->data.constData())), quint16(quor::biff::rtRow));
        }
    }
    // One sheet, so exactly one INDEX.
    QCOMPARE(indexes, 1);
}

void TestSpreadsheetWriter::refused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    // The last column is a fragment the error text must contain, not the whole message.
    QTest::newRow("unknown extension") << u"list.csv"_s << 1 << u".xlsx"_s;
    QTest::newRow("missing folder, xls") << u"no/such/folder/list.xls"_s << 1 << u"无法"_s;
    QTest::newRow("missing folder, xlsx") << u"no/such/folder/list.xlsx"_s << 1 << u"无法"_s;
    // 65537 rows is one more than the 65536 an .xls sheet holds; the write must be refused, not
    // cut short.
    QTest::newRow("more rows than xls holds") << u"huge.xls"_s << 65537 << u".xlsx"_s;
}

void TestSpreadsheetWriter::refused()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(QString, message);
    quor::SheetOutput sheet;
    // Every row holds the single number 1; only the row count and the path matter here.
    sheet.rows.resize(rows, QVariantList{1});
    QString error;
    QVERIFY(!quor::writeWorkbook(m_dir.filePath(file), sheet, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // A refused write leaves no file behind, not even an empty one.
    QVERIFY(!QFile::exists(m_dir.filePath(file)));
}

// A disk that fails at any step of the writing: the workbook is not
// published, the earlier file stays and the error names the file and why.
void TestSpreadsheetWriter::failingDisk_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<quor::FileFault>("fault");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("reason");
    // Each row names the failing step, the errno it fails with and the reason text the message
    // must end with for that errno.
    QTest::newRow("xls, disk full") << u"list.xls"_s << quor::FileFault::Write << ENOSPC << u"磁盘空间不足"_s;
    QTest::newRow("xls, flush") << u"list.xls"_s << quor::FileFault::Sync << EIO << u"磁盘读写错误"_s;
    QTest::newRow("xlsx, flush") << u"list.xlsx"_s << quor::FileFault::Sync << EIO << u"磁盘读写错误"_s;
    QTest::newRow("xlsx, close") << u"list.xlsx"_s << quor::FileFault::Close << EDQUOT << u"超出磁盘配额"_s;
    QTest::newRow("xlsx, rename") << u"list.xlsx"_s << quor::FileFault::Rename << EROFS << u"磁盘只读，不能写入"_s;
}

void TestSpreadsheetWriter::failingDisk()
{
    QFETCH(QString, file);
    QFETCH(quor::FileFault, fault);
    QFETCH(int, errorNumber);
    QFETCH(QString, reason);
    // A folder of its own, so the listing at the end sees only this test's files.
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    QFile earlier(path);
    // The earlier file holds seven bytes that must survive the failed write.
    QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
    earlier.close();
    quor::SheetOutput sheet;
    sheet.rows = {{u"姓名"_s, u"实发工资"_s}, {u"张三"_s, 5180.25}};

    // The fault is armed before the write; writeWorkbook must then fail at the named step, for
    // .xls and .xlsx alike.
    quor::injectFileFault(fault, errorNumber);
    QString error;
    QVERIFY(!quor::writeWorkbook(path, sheet, &error));
    // The message names the full path and the reason, in exactly this form.
    QCOMPARE(error, u"无法写入文件 %1：%2"_s.arg(path, reason));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier"));
    // Hidden files are listed too, so a temporary file left beside the target would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{file});
}

void TestSpreadsheetWriter::libreOfficeOpensWhatWeWrite()
{
    // Plain and styled, .xls and .xlsx: LibreOffice shows the cells as our
    // reader does (numbers compared as numbers).
    QStringList paths;
    // Four files, each format plain and styled, all built from the same 40-row wage list.
    for (const QString &name : {u"lo-plain.xls"_s, u"lo-plain.xlsx"_s, u"lo-styled.xls"_s, u"lo-styled.xlsx"_s}) {
        quor::SheetOutput sheet = wageList(40);
        for (QVariantList &row : sheet.rows)
            row[2] = row.at(2).toString(); // accounts as text: LibreOffice shows big numbers in exponent form
        if (name.contains(u"styled"_s)) {
            sheet.styled = true;
            // After the prepend the old caption row is rows[1]; overwriting it gives a second
            // caption row with the group's two sub-captions, so the old captions are gone.
            sheet.rows.prepend({u"部门"_s, u"姓名"_s, u"银行账号"_s, u"应发工资"_s, QVariant(), u"备注"_s});
            sheet.rows[1] = QVariantList{QVariant(), QVariant(), QVariant(), u"基本工资"_s, u"合计"_s, QVariant()};
            sheet.headerRows = 2;
            // Columns 0, 1, 2 and 5 merge over both header rows, and columns 3 and 4 over the
            // first one.
            sheet.merges = {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 2, 1, 2}, {0, 3, 0, 4}, {0, 5, 1, 5}};
        }
        paths.append(m_dir.filePath(name));
        QVERIFY(quor::writeWorkbook(paths.last(), sheet));
    }
    // One call for all the paths; the result maps each path to the rows LibreOffice shows, as
    // texts.
    const auto shown = readWithLibreOffice(paths);
    for (const QString &path : std::as_const(paths)) {
        QVERIFY2(shown.contains(path), qPrintable(path));
        const auto book = quor::readWorkbook(path);
        QVERIFY(book);
        const QList<QStringList> &rows = shown.value(path);
        const quor::SheetTable &ours = book->sheets.first();
        QCOMPARE(rows.size(), ours.rowCount());
        for (int r = 0; r < rows.size(); ++r) {
            // Runs to the wider of the two rows; value(c) gives empty text past the end of
            // LibreOffice's row.
            for (int c = 0; c < std::max(rows.at(r).size(), ours.rowWidth(r)); ++c) {
                const QString lo = rows.at(r).value(c);
                const QString we = ours.cell(r, c);
                bool loNumber = false;
                bool weNumber = false;
                // When both texts parse as numbers they compare as doubles, so "4200.25" matches
                // "4200.250"; otherwise the texts must be equal.
                const double a = lo.toDouble(&loNumber);
                const double b = we.toDouble(&weNumber);
                QVERIFY2(loNumber && weNumber ? a == b : lo == we,
                         qPrintable(u"%1 row %2 column %3: %4 / %5"_s.arg(path).arg(r).arg(c).arg(lo, we)));
            }
        }
    }
}

void TestSpreadsheetWriter::awkwardTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    for (const QString &file : {u"awkward.xls"_s, u"awkward.xlsx"_s}) {
        // Adds each case once per format, named by the file and the case.
        const auto add = [&](const char *name, const QString &text, const QString &expected) {
            QTest::addRow("%s: %s", qPrintable(file), name) << file << text << expected;
        };
        add("XML specials", u"<a & b> \"c\""_s, u"<a & b> \"c\""_s);
        add("looks like a formula", u"=SUM(A1:A2)"_s, u"=SUM(A1:A2)"_s);
        add("line break and tab", u"第一行\n第二行\t末"_s, u"第一行\n第二行\t末"_s);
        add("blanks at both ends", u"  张三  "_s, u"  张三  "_s);
        // U+2000B is one character but two UTF-16 units, a surrogate pair the writers must keep
        // together.
        add("character outside the basic plane", u"𠀋工资"_s, u"𠀋工资"_s);
        // 40000 characters come back cut to 32767, the most a cell holds; both readers must see
        // the cut text.
        add("longer than a cell holds", QString(40000, u'长'), QString(32767, u'长'));
    }
}

void TestSpreadsheetWriter::awkwardTexts()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    quor::SheetOutput sheet;
    // A caption row, then the text alone at (1, 0).
    sheet.rows = {{u"文本"_s}, {text}};
    const QString path = m_dir.filePath(file);
    QString error;
    QVERIFY2(quor::writeWorkbook(path, sheet, &error), qPrintable(error));
    const auto book = quor::readWorkbook(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheets.first().cell(1, 0), expected);
    const QJsonObject read = readWith(file.endsWith(u".xls"_s) ? u"xlrd"_s : u"openpyxl"_s, path);
    QVERIFY2(!read.contains(u"error"_s), qPrintable(read.value(u"error"_s).toString()));
    // The outside reader's text of row 1, column 0 of the first sheet.
    QCOMPARE(read.value(u"sheets"_s).toArray().at(0).toObject().value(u"rows"_s).toArray().at(1).toArray().at(0).toString(),
             expected);
}

void TestSpreadsheetWriter::sheetNamesMadeValid_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    for (const QString &file : {u"names.xls"_s, u"names.xlsx"_s}) {
        // ':' and '/' each become '_'.
        QTest::addRow("%s: characters a sheet name may not hold", qPrintable(file)) << file << u"工资:2024/01"_s << u"工资_2024_01"_s;
        // 40 characters are cut to the first 31.
        QTest::addRow("%s: longer than 31", qPrintable(file)) << file << QString(40, u'表') << QString(31, u'表');
        // An empty name becomes "Sheet1".
        QTest::addRow("%s: empty", qPrintable(file)) << file << QString() << u"Sheet1"_s;
    }
}

void TestSpreadsheetWriter::sheetNamesMadeValid()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    quor::SheetOutput sheet;
    sheet.name = name;
    sheet.rows = {{u"a"_s}};
    const QString path = m_dir.filePath(file);
    QString error;
    QVERIFY2(quor::writeWorkbook(path, sheet, &error), qPrintable(error));
    const auto book = quor::readWorkbook(path);
    QVERIFY(book);
    // Only our reader checks the name here.
    QCOMPARE(book->sheetNames(), QStringList{expected});
}

QTEST_GUILESS_MAIN(TestSpreadsheetWriter)
#include "tst_spreadsheetwriter.moc"
