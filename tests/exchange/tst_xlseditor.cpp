/*
 * Opens existing .xls workbooks with quor::XlsStringEditor, replaces texts in their shared strings
 * and saves the result. Each result is checked with quor::readWorkbook, with xlrd and LibreOffice
 * through the exchangetest helpers, and record by record with checkStreamPointers. Inputs are
 * fixture files, workbooks written by quor::writeWorkbook, or small streams built in memory with
 * BiffBook. In these tests the editor is opened with open or openData; keepRow, where used, comes
 * next; then replaceFirst, replacePlaceholders or replaceStrings; and last save or saveData. The
 * save member only warns when saving fails, so a failed save shows up in the reads that follow.
 */
#include "exchange/biffrecords.h"
#include "exchange/olecontainer.h"
#include "exchange/spreadsheet.h"
#include "exchange/xlseditor.h"
#include "exchangetest.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;
using quor::biff::FormatRun;

// Replacing texts in the shared strings of existing workbooks: the result is
// read by our reader and by xlrd, and the records around the strings keep
// pointing where they pointed.
class TestXlsEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeholdersInTemplate();
    void formattingRunsFollowTheText_data();
    void formattingRunsFollowTheText();
    void growthAcrossContinueBoundaries();
    void shrinkingLongString();
    void rowIndexAndSheetPositionsMoved();
    void onlyFirstOccurrencePerString();
    void keptRowSharesNoString();
    void otherStreamsKept();
    void unchangedWorkbookKeepsItsStream();
    void refused_data();
    void refused();
    void libreOfficeOpensEditedWorkbooks();

private:
    QString save(quor::XlsStringEditor &editor, const QString &name);
    // Shared by all tests; the files stay until the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// Reads the file as a compound file and returns its "Workbook" stream; gives an empty array when
// the file cannot be opened, is no compound file or has no such stream.
QByteArray workbookStream(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const auto ole = quor::CompoundFile::read(f.readAll());
    return ole && ole->stream(u"Workbook"_s) ? *ole->stream(u"Workbook"_s) : QByteArray();
}

// Turns (start, font) pairs into FormatRun values, each number cut to 16 bits.
QList<FormatRun> runsOf(std::initializer_list<std::pair<int, int>> list)
{
    QList<FormatRun> runs;
    for (const auto &[start, font] : list)
        runs.append(FormatRun{quint16(start), quint16(font)});
    return runs;
}

// A workbook with one string and its runs, in one SST record.
QByteArray richWorkbook(const QString &text, const QList<FormatRun> &runs)
{
    // SST data: 1 string in all and 1 unique, the character count, option byte 0x09 for two-byte
    // characters with formatting runs, and the run count; then the characters as UTF-16 and, after
    // them, each run as start and font, four bytes a run.
    QByteArray sst = le32(1) + le32(1) + le16(quint16(text.size())) + QByteArray(1, 0x09) + le16(quint16(runs.size()));
    for (QChar c : text)
        sst += le16(c.unicode());
    for (const FormatRun &run : runs)
        sst += le16(run.start) + le16(run.font);
    BiffBook book;
    book.sst = {sst};
    // One sheet whose single top-left label cell shows string 0.
    book.sheets.append({u"Sheet1"_s, {labelSst(0, 0, 0)}});
    return book.file();
}

// Index of the first SST record in the list, or -1 when there is none.
qsizetype sstIndex(const QList<quor::biff::Record> &records)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i).type == quor::biff::rtSst)
            return i;
    }
    return -1;
}

// Checks every position a record stores against the records actually found in the stream:
// BOUNDSHEET must point at a BOF, INDEX at DEFCOLWIDTH and at DBCELLs, and each EXTSST entry into
// the strings; SST and CONTINUE records must keep within maxRecordData.
void checkStreamPointers(const QByteArray &stream)
{
    const QList<quor::biff::Record> records = quor::biff::splitRecords(stream);
    QHash<qint64, quint16> typeAt;
    for (const auto &r : records)
        typeAt.insert(r.offset, r.type);
    for (const auto &r : records) {
        const char *d = r.data.constData();
        // A BOUNDSHEET's first four bytes are the stream position of its sheet's BOF.
        if (r.type == quor::biff::rtBoundSheet)
            QCOMPARE(typeAt.value(quor::biff::u32(d)), quint16(quor::biff::rtBof));
        if (r.type == quor::biff::rtIndex) {
            QCOMPARE(typeAt.value(quor::biff::u32(d + 12)), quint16(0x0055));
            // Every four-byte entry from offset 16 onwards is a DBCELL position.
            for (qsizetype at = 16; at + 4 <= r.data.size(); at += 4)
                QCOMPARE(typeAt.value(quor::biff::u32(d + at)), quint16(quor::biff::rtDbCell));
        }
        if (r.type == quor::biff::rtSst || r.type == quor::biff::rtContinue)
            QVERIFY(r.data.size() <= quor::biff::maxRecordData);
        if (r.type == quor::biff::rtExtSst) {
            // Each bucket names the stream position of the first byte of every
            // n-th string and its offset in the record that holds it.
            QList<QByteArray> segments;
            // Gathers the SST and the CONTINUE records right after it; the first record of any
            // other type ends the table.
            for (qsizetype i = sstIndex(records); i >= 0 && i < records.size(); ++i) {
                if (!segments.isEmpty() && records.at(i).type != quor::biff::rtContinue)
                    break;
                segments.append(records.at(i).data);
            }
            const auto sst = quor::biff::parseSharedStrings(segments, nullptr);
            QVERIFY(sst);
            // Strings per bucket: entry k describes string k × bucket, so with 8 per bucket,
            // entries 0, 1 and 2 name strings 0, 8 and 16.
            const quint16 bucket = quor::biff::u16(d);
            for (qsizetype at = 2, k = 0; at + 8 <= r.data.size(); at += 8, ++k) {
                const qint64 position = quor::biff::u32(d + at);
                const quint16 offset = quor::biff::u16(d + at + 4);
                // The position less the offset must be where the holding SST or CONTINUE record
                // starts.
                const quint16 type = typeAt.value(position - offset);
                QVERIFY(type == quor::biff::rtSst || type == quor::biff::rtContinue);
                // A string begins with its character count, so the two bytes at the position must
                // equal that string's length.
                QCOMPARE(quor::biff::u16(stream.constData() + position), quint16(sst->strings.at(k * bucket).text.size()));
            }
        }
    }
}

// Rows of xlrd's first sheet; on an xlrd error it only warns, and the array comes back empty.
QJsonArray xlrdRows(const QString &path)
{
    const QJsonObject read = readWith(u"xlrd"_s, path);
    if (read.contains(u"error"_s))
        qWarning("xlrd: %s", qPrintable(read.value(u"error"_s).toString()));
    return read.value(u"sheets"_s).toArray().at(0).toObject().value(u"rows"_s).toArray();
}

} // namespace

QString TestXlsEditor::save(quor::XlsStringEditor &editor, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QString error;
    // A failure is only printed; the caller gets the path either way.
    if (!editor.save(path, &error))
        qWarning("save: %s", qPrintable(error));
    return path;
}

void TestXlsEditor::placeholdersInTemplate()
{
    // slip.xls was written by LibreOffice, which splits "[单位名称]" and
    // "[姓名]" into runs of Latin and Chinese fonts inside the brackets.
    quor::XlsStringEditor editor;
    QString error;
    QVERIFY2(editor.open(fixture(u"slip.xls"_s), &error), qPrintable(error));
    // replaceFirst counts changed shared strings, not cells: "[Desp]" below counts 1 for its two
    // cells, and the absent "[EmpCode]" counts 0.
    QCOMPARE(editor.replaceFirst(u"[单位名称]"_s, u"某某科技有限公司"_s), 1);
    QCOMPARE(editor.replaceFirst(u"[姓名]"_s, u"张三"_s), 1);
    QCOMPARE(editor.replaceFirst(u"[YFTotal]"_s, u"5000.00"_s), 1);
    QCOMPARE(editor.replaceFirst(u"[GZMonth]"_s, u"202401"_s), 1);
    QCOMPARE(editor.replaceFirst(u"[Desp]"_s, QString()), 1); // one shared string, two cells
    QCOMPARE(editor.replaceFirst(u"[EmpCode]"_s, u"x"_s), 0);
    const QString path = save(editor, u"slip-filled.xls"_s);

    // "[YFTotal]" and "[GZMonth]" are filled inside one string of row 3, and the 备注 row lists no
    // text after its caption once "[Desp]" is emptied.
    const QList<QStringList> expected{{u"工资条"_s},
                                      {u"单位："_s, u"某某科技有限公司"_s},
                                      {u"姓名"_s, u"张三"_s},
                                      {u"应发"_s, u"合计5000.00元，月份202401"_s},
                                      {u"备注"_s}};
    const auto book = quor::readWorkbook(path, &error);
    QVERIFY2(book, qPrintable(error));
    QCOMPARE(book->sheets.first().toRows(), expected);

    // For each cell of its five rows, xlrd must show the same text as our reader.
    const QJsonArray rows = xlrdRows(path);
    QCOMPARE(rows.size(), 5);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < rows.at(r).toArray().size(); ++c)
            QCOMPARE(rows.at(r).toArray().at(c).toString(), book->sheets.first().cell(r, c));
    }
    // The edit must leave every stored stream position pointing at the right record.
    checkStreamPointers(workbookStream(path));
}

void TestXlsEditor::formattingRunsFollowTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<FormatRun>>("runs");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QList<FormatRun>>("expected");

    // The placeholder covers 3–6 and "张三丰" is one character shorter: the run at 3 stays, the runs
    // at 4 and 6 inside it are dropped, and the run at 7 on "元" moves to 6.
    QTest::newRow("runs inside the placeholder go with it")
        << u"姓名：[姓名]元"_s << runsOf({{0, 5}, {3, 6}, {4, 5}, {6, 6}, {7, 5}}) << u"[姓名]"_s << u"张三丰"_s
        << u"姓名：张三丰元"_s << runsOf({{0, 5}, {3, 6}, {6, 5}});
    // "[YFTotal]" covers 2–10 and "12345.67" is one shorter, so the run at 2 stays and those at 11
    // and 13 move to 10 and 12.
    QTest::newRow("runs after the placeholder move by the growth")
        << u"合计[YFTotal]元，月份"_s << runsOf({{2, 7}, {11, 5}, {13, 6}}) << u"[YFTotal]"_s << u"12345.67"_s
        << u"合计12345.67元，月份"_s << runsOf({{2, 7}, {10, 5}, {12, 6}});
    // With nothing inserted, the run at 0 would cover no character and is dropped; the run on "后"
    // moves from 3 to 0.
    QTest::newRow("empty value: the text after keeps its font")
        << u"[A]后"_s << runsOf({{0, 6}, {3, 5}}) << u"[A]"_s << QString() << u"后"_s << runsOf({{0, 5}});
    // The run at 1 starts the placeholder and stays on "x"; the run at 2 lies inside it and goes.
    QTest::newRow("a run ending with the text is dropped")
        << u"前[A]"_s << runsOf({{0, 5}, {1, 6}, {2, 7}}) << u"[A]"_s << u"x"_s << u"前x"_s << runsOf({{0, 5}, {1, 6}});
    // The runs at 1 and 3 lie inside the placeholder and go; only the run at 0 remains.
    QTest::newRow("the whole text replaced")
        << u"[姓名]"_s << runsOf({{0, 0}, {1, 5}, {3, 0}}) << u"[姓名]"_s << u"李四"_s << u"李四"_s << runsOf({{0, 0}});
}

void TestXlsEditor::formattingRunsFollowTheText()
{
    QFETCH(QString, text);
    QFETCH(QList<FormatRun>, runs);
    QFETCH(QString, placeholder);
    QFETCH(QString, value);
    QFETCH(QString, result);
    QFETCH(QList<FormatRun>, expected);
    quor::XlsStringEditor editor;
    QString error;
    // openData parses the in-memory file; runs(0) must first give back the runs just built.
    QVERIFY2(editor.openData(richWorkbook(text, runs), &error), qPrintable(error));
    QCOMPARE(editor.runs(0), runs);
    QCOMPARE(editor.replaceFirst(placeholder, value), 1);
    QCOMPARE(editor.string(0), result);
    QCOMPARE(editor.runs(0), expected);

    // xlrd sees the same runs in the saved file.
    const QString path = save(editor, u"runs.xls"_s);
    const QJsonObject read = readWith(u"xlrd"_s, path);
    QVERIFY2(!read.contains(u"error"_s), qPrintable(read.value(u"error"_s).toString()));
    // Each xlrd "runs" entry holds its list of [start, font] pairs as the third item.
    const QJsonArray cells = read.value(u"sheets"_s).toArray().at(0).toObject().value(u"runs"_s).toArray();
    QJsonArray want;
    for (const FormatRun &run : expected)
        want.append(QJsonArray{run.start, run.font});
    QCOMPARE(cells.at(0).toArray().at(2).toArray(), want);
    QCOMPARE(read.value(u"sheets"_s).toArray().at(0).toObject().value(u"rows"_s).toArray().at(0).toArray().at(0).toString(),
             result);
}

void TestXlsEditor::growthAcrossContinueBoundaries()
{
    // long.xls keeps its 1500 strings in an SST and some 20 CONTINUE records.
    // Every seventh string grows by 300 wide characters, so strings move over
    // record boundaries and are split again with the repeated option byte.
    quor::XlsStringEditor editor;
    QString error;
    QVERIFY2(editor.open(fixture(u"long.xls"_s), &error), qPrintable(error));
    // 300 copies of U+8D44, a character beyond Latin-1 that is stored as two bytes, so each grown
    // string gains 600 bytes.
    const QString tail = QString(300, QChar(0x8D44));
    int index = 0;
    // index counts the callback's calls, so every seventh string seen (the 4th, 11th, ...) grows;
    // with 1500 strings that makes 214, and replaceStrings returns how many changed.
    const int changed = editor.replaceStrings([&](const QString &s) { return index++ % 7 == 3 ? s + tail : s; });
    QVERIFY(changed > 200);
    const QString path = save(editor, u"long-grown.xls"_s);
    const QByteArray stream = workbookStream(path);
    // At least the 600 bytes of each of over 200 grown strings must show in the stream size.
    QVERIFY(stream.size() > workbookStream(fixture(u"long.xls"_s)).size() + 200 * 600);
    checkStreamPointers(stream);

    const auto before = quor::readWorkbook(fixture(u"long.xls"_s));
    const auto after = quor::readWorkbook(path, &error);
    QVERIFY2(after, qPrintable(error));
    QCOMPARE(after->sheets.first().rowCount(), before->sheets.first().rowCount());
    index = 0;
    QStringList expectedStrings;
    for (qsizetype i = 0; i < editor.stringCount(); ++i)
        expectedStrings.append(editor.string(i));
    const QJsonArray rows = xlrdRows(path);
    QCOMPARE(rows.size(), before->sheets.first().rowCount());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString ours = after->sheets.first().cell(r, 1);
        QCOMPARE(rows.at(r).toArray().at(1).toVariant().toString(), ours);
        // Each row's second cell is either the old text or the old text plus the tail.
        QVERIFY(ours == before->sheets.first().cell(r, 1) || ours == before->sheets.first().cell(r, 1) + tail);
    }
    // Row 1's long string appears in the editor's strings either grown or as it was.
    QVERIFY(expectedStrings.contains(before->sheets.first().cell(1, 1) + tail)
            || expectedStrings.contains(before->sheets.first().cell(1, 1)));
}

void TestXlsEditor::shrinkingLongString()
{
    // The 9000-character string spanning three records shrinks to two characters:
    // everything after it moves back, the sheet's position with it.
    quor::XlsStringEditor editor;
    QVERIFY(editor.open(fixture(u"long.xls"_s)));
    const auto before = quor::readWorkbook(fixture(u"long.xls"_s));
    // The long text sits at (1, 1) of the fixture; exactly one shared string equals it.
    const QString longText = before->sheets.first().cell(1, 1);
    QCOMPARE(editor.replaceStrings([&](const QString &s) { return s == longText ? u"短文"_s : s; }), 1);
    const QString path = save(editor, u"long-shrunk.xls"_s);
    QVERIFY(workbookStream(path).size() < workbookStream(fixture(u"long.xls"_s)).size() - 17000);
    checkStreamPointers(workbookStream(path));
    const auto after = quor::readWorkbook(path);
    QVERIFY(after);
    QCOMPARE(after->sheets.first().cell(1, 1), u"短文"_s);
    // The last row lies after the shrunk string and must still show the same text.
    QCOMPARE(after->sheets.first().cell(1499, 1), before->sheets.first().cell(1499, 1));
    QCOMPARE(xlrdRows(path).at(1).toArray().at(1).toString(), u"短文"_s);
}

void TestXlsEditor::rowIndexAndSheetPositionsMoved()
{
    // Our writer's files carry INDEX and DBCELL records; a string growing by
    // 5000 characters moves the sheet and every position INDEX holds.
    const QString original = m_dir.filePath(u"indexed.xls"_s);
    quor::SheetOutput sheet;
    sheet.rows.append({u"姓名"_s, u"备注"_s});
    for (int i = 0; i < 200; ++i)
        sheet.rows.append({u"员工%1"_s.arg(i), i % 2 ? QVariant(i) : QVariant(u"[备注]"_s)});
    QVERIFY(quor::writeWorkbook(original, sheet));
    quor::XlsStringEditor editor;
    QVERIFY(editor.open(original));
    // One shared string changes, so all 100 cells that show it get the 5000 characters.
    QCOMPARE(editor.replaceFirst(u"[备注]"_s, QString(5000, u'注')), 1);
    const QString path = save(editor, u"indexed-edited.xls"_s);
    const QByteArray stream = workbookStream(path);
    // 5000 two-byte characters replace four, adding 10000 - 8 = 9992 bytes, hence the 9000 bound.
    QVERIFY(stream.size() > workbookStream(original).size() + 9000);
    checkStreamPointers(stream);
    int indexes = 0;
    for (const auto &r : quor::biff::splitRecords(stream))
        indexes += r.type == quor::biff::rtIndex;
    // Still exactly one INDEX: its positions are moved, no new one is added.
    QCOMPARE(indexes, 1);
    const auto book = quor::readWorkbook(path);
    QVERIFY(book);
    QCOMPARE(book->sheets.first().cell(1, 1), QString(5000, u'注'));
    // Row 200 is the last one, i = 199.
    QCOMPARE(book->sheets.first().cell(200, 0), u"员工199"_s);
    const QJsonArray rows = xlrdRows(path);
    QCOMPARE(rows.size(), 201);
    QCOMPARE(rows.at(1).toArray().at(1).toString(), QString(5000, u'注'));
}

void TestXlsEditor::onlyFirstOccurrencePerString()
{
    quor::XlsStringEditor editor;
    // One string holds the placeholder twice; replaceFirst changes only the first one and counts
    // 1.
    QVERIFY(editor.openData(richWorkbook(u"[A]和[A]"_s, {})));
    QCOMPARE(editor.replaceFirst(u"[A]"_s, u"甲"_s), 1);
    QCOMPARE(editor.string(0), u"甲和[A]"_s);
    // In turn: the second pair sees what the first one left.
    QCOMPARE(editor.replacePlaceholders({{u"[A]"_s, u"[B]"_s}, {u"[B]"_s, u"乙"_s}}), 2);
    QCOMPARE(editor.string(0), u"甲和乙"_s);
    QCOMPARE(editor.replaceFirst(u"[a]"_s, u"乙"_s), 0); // case counts

    // A BIFF8 stream named "Book" is saved under its own name.
    BiffBook book;
    // An in-memory workbook whose BIFF8 stream is named "Book" instead of "Workbook".
    book.sst = {sstData({u"[A]"_s})};
    book.sheets.append({u"Sheet1"_s, {labelSst(0, 0, 0)}});
    QVERIFY(editor.openData(book.file(u"Book"_s)));
    editor.replaceFirst(u"[A]"_s, u"丙"_s);
    // saveData returns the bytes of the compound file, or nothing on failure.
    const auto saved = editor.saveData();
    QVERIFY(saved);
    const auto ole = quor::CompoundFile::read(*saved);
    // The saved file keeps "Book" and gains no "Workbook" stream.
    QVERIFY(ole && ole->stream(u"Book"_s) && !ole->stream(u"Workbook"_s));
    QCOMPARE(quor::readWorkbookData(*saved)->sheets.first().cell(0, 0), u"丙"_s);
}

void TestXlsEditor::keptRowSharesNoString()
{
    // Our writer stores "[EmpName]" once for the caption and the two cells
    // below; the caption row stays as it is.
    const QString original = m_dir.filePath(u"captions.xls"_s);
    quor::SheetOutput sheet;
    // Four distinct texts over six cells, with "[EmpName]" at (0, 0), (1, 0) and (2, 1).
    sheet.rows = {{u"[EmpName]"_s, u"姓名"_s}, {u"[EmpName]"_s, u"[GZ1]"_s}, {u"备注"_s, u"[EmpName]"_s}};
    QVERIFY(quor::writeWorkbook(original, sheet));
    quor::XlsStringEditor editor;
    QVERIFY(editor.open(original));
    // Four shared strings: [EmpName], 姓名, [GZ1] and 备注.
    QCOMPARE(editor.stringCount(), 4);
    // keepRow fails for a sheet the workbook lacks, and matches "Sheet1" regardless of case.
    QVERIFY(!editor.keepRow(u"Sheet2"_s, 0));
    QVERIFY(editor.keepRow(u"sheet1"_s, 0));
    // Keeping row 0 gives its two cells strings of their own, two more: 4 + 2 = 6.
    QCOMPARE(editor.stringCount(), 6);
    QCOMPARE(editor.replaceFirst(u"[EmpName]"_s, u"张三"_s), 1);
    // The count is not checked; the expected rows show the caption still reading 姓名.
    editor.replaceFirst(u"姓名"_s, u"x"_s); // only the caption had it
    const QString path = save(editor, u"captions-filled.xls"_s);
    const auto book = quor::readWorkbook(path);
    QVERIFY(book);
    // Only rows 1 and 2 take "张三"; row 0 keeps its placeholder.
    const QList<QStringList> expected{{u"[EmpName]"_s, u"姓名"_s}, {u"张三"_s, u"[GZ1]"_s}, {u"备注"_s, u"张三"_s}};
    QCOMPARE(book->sheets.first().toRows(), expected);
    const QJsonArray rows = xlrdRows(path);
    QCOMPARE(rows.at(0).toArray().at(0).toString(), u"[EmpName]"_s);
    QCOMPARE(rows.at(2).toArray().at(1).toString(), u"张三"_s);
    checkStreamPointers(workbookStream(path));
}

void TestXlsEditor::otherStreamsKept()
{
    // LibreOffice's file also holds CompObj, Ole and the two property streams.
    quor::XlsStringEditor editor;
    QVERIFY(editor.open(fixture(u"slip.xls"_s)));
    editor.replaceFirst(u"[姓名]"_s, u"王五"_s);
    const QString path = save(editor, u"streams.xls"_s);
    QFile a(fixture(u"slip.xls"_s));
    QFile b(path);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const auto before = quor::CompoundFile::read(a.readAll());
    const auto after = quor::CompoundFile::read(b.readAll());
    QVERIFY(before && after);
    // Same number of entries, at least four; each stream is present and, Workbook aside, byte for
    // byte the same.
    QCOMPARE(after->entries().size(), before->entries().size());
    QVERIFY(before->entries().size() >= 4);
    for (const auto &entry : before->entries()) {
        QVERIFY2(after->stream(entry.name), qPrintable(entry.name));
        if (entry.name != "Workbook"_L1)
            QCOMPARE(*after->stream(entry.name), entry.data);
    }
}

void TestXlsEditor::unchangedWorkbookKeepsItsStream()
{
    quor::XlsStringEditor editor;
    QVERIFY(editor.open(fixture(u"kinds.xls"_s)));
    QCOMPARE(editor.replaceFirst(u"[没有]"_s, u"x"_s), 0);
    const QString path = save(editor, u"same.xls"_s);
    // With nothing replaced, saving writes the Workbook stream back byte for byte.
    QCOMPARE(workbookStream(path), workbookStream(fixture(u"kinds.xls"_s)));
}

void TestXlsEditor::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    BiffBook encrypted;
    // A 0x002F record with 54 bytes of data among the globals; opening must refuse it with a
    // message naming encryption (加密).
    encrypted.globals.append(Rec{0x002F, le16(1) + QByteArray(52, 0)});
    encrypted.sst = {sstData({u"[姓名]"_s})};
    encrypted.sheets.append({u"Sheet1"_s, {labelSst(0, 0, 0)}});
    QTest::newRow("encrypted") << encrypted.file() << u"加密"_s;

    QByteArray cut = encrypted.stream();
    // Removes that record, its 4-byte header plus 54 data bytes, then cuts 10 bytes off the end;
    // wrapped in a compound file, the stream must be refused as damaged (损坏).
    cut.remove(cut.indexOf(QByteArray("\x2F\x00", 2)), 4 + 54);
    cut.chop(10);
    quor::CompoundFile truncated;
    truncated.setStream(u"Workbook"_s, cut);
    QTest::newRow("truncated stream") << truncated.write().value_or(QByteArray()) << u"损坏"_s;

    QFile xlsx(fixture(u"kinds.xlsx"_s));
    xlsx.open(QIODevice::ReadOnly);
    // An .xlsx file is no compound file; the message must point to the 97-2003 format.
    QTest::newRow("xlsx") << xlsx.readAll() << u"97-2003"_s;
}

void TestXlsEditor::refused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    quor::XlsStringEditor editor;
    QString error;
    // After a refused open the editor holds no workbook, and save must fail too.
    QVERIFY(!editor.openData(file, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(!editor.save(m_dir.filePath(u"refused.xls"_s), &error));
}

void TestXlsEditor::libreOfficeOpensEditedWorkbooks()
{
    QStringList paths;
    {
        quor::XlsStringEditor editor;
        QVERIFY(editor.open(fixture(u"slip.xls"_s)));
        editor.replaceFirst(u"[姓名]"_s, u"欧阳娜娜"_s);
        editor.replaceFirst(u"[YFTotal]"_s, u"12000.00"_s);
        editor.replaceFirst(u"[Desp]"_s, QString());
        paths.append(save(editor, u"lo-slip.xls"_s));
    }
    {
        quor::XlsStringEditor editor;
        QVERIFY(editor.open(fixture(u"long.xls"_s)));
        int index = 0;
        // Every fifth string seen (calls 1, 6, 11, ...) grows by 700 characters, and every other
        // one is cut to its first three characters, so most strings change size.
        editor.replaceStrings([&](const QString &s) { return index++ % 5 == 1 ? s + QString(700, u'长') : s.left(3); });
        paths.append(save(editor, u"lo-long.xls"_s));
    }
    const auto shown = readWithLibreOffice(paths);
    for (const QString &path : std::as_const(paths)) {
        QVERIFY2(shown.contains(path), qPrintable(path));
        const auto book = quor::readWorkbook(path);
        QVERIFY(book);
        const QList<QStringList> &rows = shown.value(path);
        QCOMPARE(rows.size(), book->sheets.first().rowCount());
        for (int r = 0; r < rows.size(); ++r) {
            QStringList ours = book->sheets.first().row(r);
            QStringList lo = rows.at(r);
            // LibreOffice may list empty cells at a row's end; they are dropped before the
            // comparison with our row.
            while (!lo.isEmpty() && lo.last().isEmpty())
                lo.removeLast();
            QCOMPARE(lo, ours);
        }
    }
}

QTEST_GUILESS_MAIN(TestXlsEditor)
#include "tst_xlseditor.moc"
