/*
 * Checks the workbook reader cell by cell. Fixture workbooks in .xls and .xlsx form must give the
 * expected texts, sheet names, header columns and row counts. Records built with the exchangetest
 * helpers cover string, formula, number and date encodings and the inputs that must be refused.
 * The last group reads a sheet in pieces on one thread and compares it with a whole read,
 * including budgets of cells and bytes set just short of what the sheet needs. Fixtures are parsed
 * once and cached, so all rows of a data table share one Workbook.
 */
#include "exchange/olecontainer.h"
#include "exchange/spreadsheet.h"
#include "exchangetest.h"

#include <QFile>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;

// Reading workbooks that LibreOffice wrote, and hand-built BIFF8 records that
// LibreOffice never writes (STRING after FORMULA, LABEL, empty shared strings).
class TestSpreadsheetReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fixtureCells_data();
    void fixtureCells();
    void sheetsAndColumns_data();
    void sheetsAndColumns();
    void miniStreamWorkbook();
    void longStringsOverContinueRecords_data();
    void longStringsOverContinueRecords();
    void handBuiltRecords_data();
    void handBuiltRecords();
    void refused_data();
    void refused();
    void piecesReadAsOneThread_data();
    void piecesReadAsOneThread();
};

namespace {

// Parses each fixture once per run; a file that fails to read is warned about and cached as an
// empty Workbook, so tests using it fail on their comparisons rather than here.
const quor::Workbook &cachedBook(const QString &name)
{
    static QHash<QString, quor::Workbook> books;
    if (!books.contains(name)) {
        QString error;
        auto book = quor::readWorkbook(fixture(name), &error);
        if (!book)
            qWarning("%s: %s", qPrintable(name), qPrintable(error));
        books.insert(name, book.value_or(quor::Workbook()));
    }
    return books[name];
}

// 16 XF records: the cell styles 0-15 all use the number format "format".
QList<Rec> styles(quint16 format)
{
    QList<Rec> records;
    for (int i = 0; i < 16; ++i)
        records.append(Rec{0x00E0, le16(0) + le16(format) + le16(i < 15 ? 0xFFF5 : 0x0001) + QByteArray(14, 0)});
    return records;
}

// Builds a book with one sheet named Sheet1 holding cells, plus optional shared strings and global
// records.
BiffBook oneSheet(const QList<Rec> &cells, const QList<QByteArray> &sst = {}, const QList<Rec> &globals = {})
{
    BiffBook book;
    book.globals = globals;
    book.sst = sst;
    book.sheets.append({u"Sheet1"_s, cells});
    return book;
}

// Builds the eight-byte cached result of a formula: kind at byte 0, value at byte 2, bytes 6 and 7
// set to 0xFF. The rows below read kind 0 as text taken from a following STRING record, 1 as a
// boolean, 2 as an error code and 3 as empty text.
QByteArray result(quint8 kind, quint8 value)
{
    QByteArray r(8, 0);
    r[0] = char(kind);
    r[2] = char(value);
    r[6] = char(0xFF);
    r[7] = char(0xFF);
    return r;
}

} // namespace

void TestSpreadsheetReader::fixtureCells_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    // kinds.fods, written by LibreOffice as .xls and as .xlsx; sheet "工资表".
    for (const QString &file : {u"kinds.xls"_s, u"kinds.xlsx"_s}) {
        // Each row is tagged "file: name", so the same case appears once per format.
        const auto row = [&](const char *name, int r, int c, const QString &text) {
            QTest::addRow("%s: %s", qPrintable(file), name) << file << r << c << text;
        };
        row("shared string", 1, 0, u"财务部"_s);
        row("whole number (RK)", 1, 2, u"3500"_s);
        row("16-digit account number keeps every digit", 1, 3, u"6222021234567890"_s);
        row("11-digit mobile number", 1, 4, u"13812345678"_s);
        row("date as text", 1, 5, u"2024-01-31"_s);
        row("decimal kept as written", 2, 2, u"4200.5"_s);
        row("decimal not an RK", 2, 3, u"1234.567"_s);
        row("formula with cached number", 2, 4, u"8401"_s);
        row("integers side by side (MULRK)", 3, 1, u"2"_s);
        row("last of a MULRK run", 3, 2, u"3"_s);
        row("time as text", 3, 4, u"08:30:15"_s);
        row("date and time as text", 3, 5, u"2023-12-01 17:45:00"_s);
        row("rich text reads as its characters", 4, 0, u"应发合计"_s);
        // Formatted blanks and whole empty rows read as empty text, the same as cells that were
        // never written.
        row("formatted blank cells are empty (MULBLANK)", 4, 2, QString());
        row("number after blank cells", 4, 4, u"-42.25"_s);
        row("empty row in the middle", 5, 0, QString());
        row("sparse cell far right", 6, 5, u"末列"_s);
        row("formula with cached boolean", 7, 0, u"TRUE"_s);
        row("formula with cached empty text", 7, 1, QString());
        row("formula with cached error", 7, 2, u"#DIV/0!"_s);
        // 0.1 reads as written, without the extra digits the double's binary value carries.
        row("0.1 without binary noise", 7, 3, u"0.1"_s);
        row("small number without exponent", 7, 4, u"0.0000001"_s);
        row("12-digit number", 7, 5, u"123456789012"_s);
    }
    // LibreOffice keeps the text result of a formula in .xlsx but writes the
    // number 0 as its cached value in .xls; each is read as the file holds it.
    QTest::newRow("kinds.xlsx: formula with cached text") << u"kinds.xlsx"_s << 2 << 5 << u"李四先生"_s;
    QTest::newRow("kinds.xls: formula text result that LibreOffice stores as 0") << u"kinds.xls"_s << 2 << 5 << u"0"_s;
}

void TestSpreadsheetReader::fixtureCells()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    const quor::Workbook &book = cachedBook(file);
    QVERIFY(!book.sheets.isEmpty());
    QCOMPARE(book.sheets.first().cell(row, column), expected);
}

void TestSpreadsheetReader::sheetsAndColumns_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<int>("dataRows");

    const QStringList kindsColumns{u"部门"_s, u"姓名"_s, u"基本工资"_s, u"银行账号"_s, u"手机"_s, u"入职日期"_s};
    QTest::newRow("xls with a Chinese sheet name first") << u"kinds.xls"_s << QStringList{u"工资表"_s, u"Second"_s}
                                                       << kindsColumns << 7;
    QTest::newRow("xlsx with a Chinese sheet name first") << u"kinds.xlsx"_s << QStringList{u"工资表"_s, u"Second"_s}
                                                        << kindsColumns << 7;
    // dataRowCount leaves out the header row, so 1499 data rows sit under one header line.
    QTest::newRow("xls from CSV") << u"long.xls"_s << QStringList{u"long"_s} << QStringList{u"序号"_s, u"文本"_s} << 1499;
    QTest::newRow("xlsx from CSV") << u"long.xlsx"_s << QStringList{u"long"_s} << QStringList{u"序号"_s, u"文本"_s} << 1499;
}

void TestSpreadsheetReader::sheetsAndColumns()
{
    QFETCH(QString, file);
    QFETCH(QStringList, sheets);
    QFETCH(QStringList, columns);
    QFETCH(int, dataRows);
    const quor::Workbook &book = cachedBook(file);
    QCOMPARE(book.sheetNames(), sheets);
    QCOMPARE(book.sheets.first().columnNames(), columns);
    QCOMPARE(book.sheets.first().dataRowCount(), dataRows);
    // Sheet lookup ignores case: the upper-cased last name still finds its sheet, while an unknown
    // name gives nullptr.
    QVERIFY(book.sheet(sheets.last().toUpper()) != nullptr);
    QCOMPARE(book.sheet(u"no such sheet"_s), nullptr);
}

void TestSpreadsheetReader::miniStreamWorkbook()
{
    // The fixture only proves something while its Workbook stream is small
    // enough for the container's mini stream (under 4096 bytes).
    const auto ole = quor::CompoundFile::read(fixtureBytes(u"tiny.xls"_s));
    QVERIFY(ole);
    QVERIFY(ole->stream(u"Workbook"_s));
    QVERIFY(ole->stream(u"Workbook"_s)->size() < 4096);

    const quor::Workbook &book = cachedBook(u"tiny.xls"_s);
    QCOMPARE(book.sheetNames(), QStringList{u"tiny"_s});
    // toRows returns every row, the header included.
    QCOMPARE(book.sheets.first().toRows(),
             (QList<QStringList>{{u"姓名"_s, u"金额"_s}, {u"王五"_s, u"88"_s}}));
}

void TestSpreadsheetReader::longStringsOverContinueRecords_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xls: shared strings over many CONTINUE records") << u"long.xls"_s;
    QTest::newRow("xlsx") << u"long.xlsx"_s;
}

void TestSpreadsheetReader::longStringsOverContinueRecords()
{
    QFETCH(QString, file);
    QFile csv(fixture(u"long.csv"_s));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // Empty lines are dropped, so a trailing newline adds no row to compare.
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const quor::SheetTable &sheet = cachedBook(file).sheets.value(0);
    QCOMPARE(sheet.rowCount(), lines.size());
    // Row 1 holds 9000 wide characters, row 2 20000 narrow ones: each spans
    // several CONTINUE records, with an option byte at every boundary.
    QCOMPARE(sheet.cell(1, 1).size(), 9000);
    QCOMPARE(sheet.cell(2, 1).size(), 20000);
    // Each sheet row joined with commas must equal its CSV line, the header row included.
    for (qsizetype r = 0; r < lines.size(); ++r)
        QCOMPARE(sheet.row(r).join(u','), lines.at(r));
}

void TestSpreadsheetReader::handBuiltRecords_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");

    const auto add = [](const char *name, const BiffBook &book, const QString &expected) {
        QTest::newRow(name) << book.file() << expected;
    };
    // A BIFF8 stream is still read under the name Book; refused_data shows that a BIFF5 one is
    // not.
    QTest::newRow("BIFF8 records in a stream named Book")
        << oneSheet({label(0, 0, u"旧名"_s)}).file(u"Book"_s) << u"旧名"_s;
    add("LABEL with wide characters", oneSheet({label(0, 0, u"张三丰"_s)}), u"张三丰"_s);
    add("LABEL with narrow characters", oneSheet({label(0, 0, u"Zhang"_s)}), u"Zhang"_s);
    // result(0, 0) marks a text result, whose characters come from the STRING record after it.
    add("FORMULA text result in the STRING record after it",
        oneSheet({formula(0, 0, result(0, 0)), Rec{0x0207, xlString(u"结果"_s, true)}}), u"结果"_s);
    {
        // The STRING record's characters go on in a CONTINUE record that
        // starts with its own option byte, here switching to one-byte characters.
        QByteArray first = le16(6) + QByteArray(1, 1) + le16(u'合') + le16(u'计');
        // first announces 6 characters, sets option byte 1 for two-byte characters and holds two
        // of them; rest starts with option byte 0 and adds the other four as single bytes: 2 + 4 =
        // 6.
        QByteArray rest = QByteArray(1, 0) + "abcd";
        add("STRING record continued with a new option byte",
            oneSheet({formula(0, 0, result(0, 0)), Rec{0x0207, first}, Rec{0x003C, rest}}), u"合计abcd"_s);
    }
    add("FORMULA boolean result", oneSheet({formula(0, 0, result(1, 0))}), u"FALSE"_s);
    add("FORMULA error result", oneSheet({formula(0, 0, result(2, 0x2A))}), u"#N/A"_s);
    add("FORMULA empty text result", oneSheet({formula(0, 0, result(3, 0))}), QString());
    add("FORMULA number result", oneSheet({formula(0, 0, le64(2.5))}), u"2.5"_s);
    add("BOOLERR true", oneSheet({boolErr(0, 0, 1, false)}), u"TRUE"_s);
    add("BOOLERR error", oneSheet({boolErr(0, 0, 0x07, true)}), u"#DIV/0!"_s);
    // The low two bits of an RK value are flags: 2 marks a 30-bit integer in the upper bits and 3
    // the same integer divided by 100, so 12345 stored with 3 reads as 123.45.
    add("RK integer", oneSheet({rk(0, 0, (12345u << 2) | 2)}), u"12345"_s);
    add("RK integer divided by 100", oneSheet({rk(0, 0, (12345u << 2) | 3)}), u"123.45"_s);
    // Shifting -7 keeps its sign bits, so the upper 30 bits must be read as signed.
    add("RK negative integer", oneSheet({rk(0, 0, quint32(-7 << 2) | 2)}), u"-7"_s);
    // With both flag bits clear, the 30 bits are the top of a double whose low 34 bits are zero,
    // and 0x3FF80000 followed by zeros is 1.5.
    add("RK high bits of a double", oneSheet({rk(0, 0, 0x3FF80000u)}), u"1.5"_s);
    // The double nearest 12345678901234567 is 12345678901234568, and every one of its digits is
    // printed with no exponent.
    add("NUMBER beyond 15 digits keeps the digits the double holds",
        oneSheet({number(0, 0, 12345678901234567.0)}), u"12345678901234568"_s);
    add("NUMBER 19-digit account", oneSheet({number(0, 0, 6222021234567890123.0)}), u"6222021234567889920"_s);
    add("NUMBER negative decimal", oneSheet({number(0, 0, -0.125)}), u"-0.125"_s);
    add("NUMBER 1e20 written out", oneSheet({number(0, 0, 1e20)}), u"100000000000000000000"_s);
    // Index 0 is the empty string, which must read as empty text even though the table holds
    // another entry.
    add("empty shared string", oneSheet({labelSst(0, 0, 0), labelSst(0, 1, 1)}, {sstData({QString(), u"x"_s})}),
        QString());
    {
        // A string with two formatting runs and a phonetic block: flags 0x0D.
        QByteArray d = le32(1) + le32(1) + le16(2) + QByteArray(1, 0x0D) + le16(2) + le32(6)
                       + le16(u'工') + le16(u'资') + le16(0) + le16(5) + le16(1) + le16(6)
                       + QByteArray("\x01\x00\x02\x00\x00\x00", 6);
        add("shared string with runs and phonetic block", oneSheet({labelSst(0, 0, 0)}, {d}), u"工资"_s);
    }
    {
        // The runs of the first string start in a CONTINUE record without
        // an option byte; the second string follows them.
        QByteArray a = le32(2) + le32(2) + le16(3) + QByteArray(1, 0x08) + le16(2) + "abc" + le16(0);
        QByteArray b = le16(5) + le16(1) + le16(6) + xlString(u"二"_s, true);
        add("formatting runs split over a CONTINUE record",
            oneSheet({labelSst(0, 0, 1)}, {a, b}), u"二"_s);
    }
    {
        // Four characters are announced: two narrow ones in the first record, the other two wide
        // after option byte 1 in the continuation.
        QByteArray a = le32(1) + le32(1) + le16(4) + QByteArray(1, 0) + "ab";
        QByteArray b = QByteArray(1, 1) + le16(u'工') + le16(u'资');
        add("characters continued wide after narrow", oneSheet({labelSst(0, 0, 0)}, {a, b}), u"ab工资"_s);
    }
    // Index 5 with only one string stored gives empty text rather than a failure.
    add("index past the shared strings reads empty", oneSheet({labelSst(0, 0, 5)}, {sstData({u"a"_s})}), QString());
    // Serial 0 is the first day of the 1904 system; styles(14) gives every cell style number
    // format 14, which the reader shows as a date.
    add("date in the 1904 system",
        oneSheet({number(0, 0, 0)}, {}, QList<Rec>{Rec{0x0022, le16(1)}} + styles(14)), u"1904-01-01"_s);
    // Serial 60 is the leap day the 1900 system counts although that year had none, so 61 must
    // fall on the first of March.
    add("leap day the 1900 system counts", oneSheet({number(0, 0, 60)}, {}, styles(14)), u"1900-02-29"_s);
    add("day after it", oneSheet({number(0, 0, 61)}, {}, styles(14)), u"1900-03-01"_s);
    // Format 180 quotes its literal text around y, m and d and still counts as a date, so serial
    // 45322 prints in ISO form.
    add("custom Chinese date format",
        oneSheet({number(0, 0, 45322)}, {},
                 QList<Rec>{Rec{0x041E, le16(180) + xlString(u"yyyy\"年\"m\"月\"d\"日\""_s, true)}} + styles(180)),
        u"2024-01-31"_s);
    // Format 181 holds quoted text, a colour and escaped brackets but no date letters, so the
    // value stays a number.
    add("custom number format with quoted text is no date",
        oneSheet({number(0, 0, 45322)}, {},
                 QList<Rec>{Rec{0x041E, le16(181) + xlString(u"0\"元\"_);[Red]\\(0\\)"_s, true)}} + styles(181)),
        u"45322"_s);
    {
        // A chart inside the sheet has its own BOF..EOF; its records are no cells.
        BiffBook book = oneSheet({Rec{0x0809, le16(0x0600) + le16(0x0020) + QByteArray(12, 0)},
                                  number(0, 0, 99), Rec{0x000A, {}}, number(0, 1, 7)});
        // Both rows share one file; cell (0, 0) is empty because the only value written there lies
        // inside the chart, and handBuiltRecords checks (0, 1) only for the second tag.
        QTest::newRow("embedded chart records skipped") << book.file() << QString();
        QTest::newRow("cell after an embedded chart") << book.file() << QString();
    }
}

void TestSpreadsheetReader::handBuiltRecords()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    QString error;
    const auto book = quor::readWorkbookData(file, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheets.size(), 1);
    QCOMPARE(book->sheets.first().cell(0, 0), expected);
    if (QByteArray(QTest::currentDataTag()) == "cell after an embedded chart")
        QCOMPARE(book->sheets.first().cell(0, 1), u"7"_s);
}

void TestSpreadsheetReader::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    BiffBook encrypted = oneSheet({number(0, 0, 1)});
    // Appending this record to the globals makes the workbook count as encrypted; the error must
    // contain the expected text.
    encrypted.globals.append(Rec{0x002F, le16(1) + QByteArray(52, 0)});
    QTest::newRow("encrypted (FILEPASS)") << encrypted.file() << u"加密"_s;

    BiffBook biff5 = oneSheet({number(0, 0, 1)});
    // Version 0x0500 makes the records BIFF5, refused whether the stream is named Book or
    // Workbook.
    biff5.version = 0x0500;
    QTest::newRow("Excel 95 stream named Book") << biff5.file(u"Book"_s) << u"97-2003"_s;
    QTest::newRow("Excel 95 records in a Workbook stream") << biff5.file() << u"97-2003"_s;

    quor::CompoundFile other;
    other.setStream(u"WordDocument"_s, QByteArray(100, 'x'));
    QTest::newRow("compound file without a workbook") << other.write().value_or(QByteArray()) << u"没有"_s;

    QByteArray noEnd = oneSheet({number(0, 0, 1)}).stream();
    // chop(4) removes the last four bytes of the stream, a record header with no body, so the
    // sheet has no end.
    noEnd.chop(4);
    quor::CompoundFile cut;
    cut.setStream(u"Workbook"_s, noEnd);
    QTest::newRow("sheet without its EOF") << cut.write().value_or(QByteArray()) << u"不完整"_s;

    BiffBook misplaced = oneSheet({number(0, 0, 1)});
    QByteArray stream = misplaced.stream();
    // The first match of these two bytes is taken as that record's header; the four bytes after
    // it, the start of its body, become the position 3.
    const qsizetype at = stream.indexOf(QByteArray("\x85\x00", 2));
    stream.replace(at + 4, 4, le32(3));
    quor::CompoundFile wrong;
    wrong.setStream(u"Workbook"_s, stream);
    QTest::newRow("sheet position pointing nowhere") << wrong.write().value_or(QByteArray()) << u"位置"_s;

    // Text and empty input are recognised as no workbook at all.
    QTest::newRow("plain text") << QByteArray("部门,姓名\n") << u"不是"_s;
    QTest::newRow("empty file") << QByteArray() << u"不是"_s;
}

void TestSpreadsheetReader::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!quor::readWorkbookData(file, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

namespace {

// The records of rows 0..count-1, each made by "row" from its number.
QList<Rec> rows(int count, const std::function<QList<Rec>(quint16)> &row)
{
    QList<Rec> records;
    for (int r = 0; r < count; ++r)
        records += row(quint16(r));
    return records;
}

Rec stringRecord(const QString &text)
{
    return Rec{0x0207, xlString(text, true)};
}

} // namespace

void TestSpreadsheetReader::piecesReadAsOneThread_data()
{
    QTest::addColumn<QByteArray>("file");
    // The budget: the cells and bytes the sheet needs less these; the workbook's own when 0.
    QTest::addColumn<qint64>("cellsShort");
    QTest::addColumn<qint64>("bytesShort");
    QTest::addColumn<bool>("inPieces");
    QTest::addColumn<QString>("error");

    // Style 16 shows dates.
    const QList<Rec> globals = styles(0) + QList<Rec>{Rec{0x00E0, le16(0) + le16(14) + le16(1) + QByteArray(14, 0)}};
    const QList<QByteArray> sst{sstData({u"甲"_s, u"乙"_s, u"丙"_s})};
    const auto book = [&](const QList<Rec> &records) { return oneSheet(records, sst, globals); };
    const auto add = [](const char *name, const BiffBook &b, qint64 cellsShort, qint64 bytesShort, bool inPieces,
                        const QString &error = {}) {
        QTest::newRow(name) << b.file() << cellsShort << bytesShort << inPieces << error;
    };
    // Each of the 90 rows holds six kinds of cells: a shared string cycling through the three
    // stored ones, a number, a number in date style 16, an RK integer, a label and a boolean.
    const QList<Rec> mixed = rows(90, [](quint16 r) {
        return QList<Rec>{labelSst(r, 0, r % 3), number(r, 1, r * 100.5), number(r, 2, 45000 + r, 16),
                          rk(r, 3, quint32(r) << 2 | 2), label(r, 4, u"名%1"_s.arg(r)), boolErr(r, 5, 1, false)};
    });
    add("shared strings, labels, numbers and dates", book(mixed), 0, 0, true);
    // Text results of formulas wait for the STRING record after them, past
    // SHRFMLA and CONTINUE records.
    add("FORMULA and STRING pairs throughout", book(rows(90, [](quint16 r) {
            // Rows with r % 3 == 1 put a 10-byte record between FORMULA and STRING; rows with r %
            // 3 == 2 continue the string, so row 5 gives two wide characters and then "0005".
            QList<Rec> row{formula(r, 0, result(0, 0))};
            if (r % 3 == 1)
                row.append(Rec{0x04BC, QByteArray(10, 0)});
            if (r % 3 == 2)
                row += {Rec{0x0207, le16(6) + QByteArray(1, 1) + le16(u'合') + le16(u'计')},
                        Rec{0x003C, QByteArray(1, 0) + QByteArray::number(r % 100).rightJustified(4, '0')}};
            else
                row.append(stringRecord(u"结果%1"_s.arg(r)));
            return row + QList<Rec>{number(r, 1, r), number(r, 2, -r), formula(r, 3, le64(r / 4.0))};
        })), 0, 0, true);
    // Every row is a FORMULA directly followed by its STRING; the expected outcome is a read that
    // does not split into pieces.
    add("nowhere to cut between FORMULA and STRING",
        book(rows(90, [](quint16 r) { return QList<Rec>{formula(r, 0, result(0, 0)), stringRecord(u"仅%1"_s.arg(r))}; })),
        0, 0, false);
    // A chart inside the sheet: its records are no cells.
    add("embedded charts", book(rows(90, [](quint16 r) {
            QList<Rec> row{number(r, 0, r), number(r, 1, r)};
            // Every seventh row (0, 7, 14 and on) carries a chart whose values in columns 5 and 6
            // must not appear as cells.
            if (r % 7 == 0)
                row += {Rec{0x0809, le16(0x0600) + le16(0x0020) + QByteArray(12, 0)}, number(r, 5, 99), number(r, 6, 98),
                        Rec{0x000A, {}}};
            return row;
        })), 0, 0, true);
    const QString tooLarge = quor::workbookTooLargeMessage();
    // A cell budget three short of the sheet's needs must end in the too-large message and not
    // split.
    add("cells running out in the last piece", book(mixed), 3, 0, false, tooLarge);
    add("bytes running out at the end", book(mixed), 0, 1, false, tooLarge);
    QList<Rec> lastOutOfOrder = mixed;
    lastOutOfOrder.append(number(0, 0, 7)); // written again at the end: this one counts
    add("rows out of order", book(lastOutOfOrder), 0, 0, true);
}

void TestSpreadsheetReader::piecesReadAsOneThread()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, cellsShort);
    QFETCH(qint64, bytesShort);
    QFETCH(bool, inPieces);
    QFETCH(QString, error);
    qint64 cells = -1;
    qint64 bytes = -1;
    // Only budget rows measure: a whole read gives the cell count and bytesTaken, and the budget
    // is those less the shortfall, so a sheet whose whole read finds 540 cells gets 537. All other
    // rows pass -1 for both.
    if (cellsShort > 0 || bytesShort > 0) {
        const SheetRead all = readFirstSheet(file, wholeSheets);
        QVERIFY2(all.table, qPrintable(all.error));
        cells = all.table->cells().size() - cellsShort;
        bytes = all.bytesTaken - bytesShort;
    }
    // inPieces and error are the expected outcome, handed with the budgets to
    // compareWithWholeRead.
    compareWithWholeRead(file, cells, bytes, inPieces, error);
}

QTEST_GUILESS_MAIN(TestSpreadsheetReader)
#include "tst_spreadsheetreader.moc"
