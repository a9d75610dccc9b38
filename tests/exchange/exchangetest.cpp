/*
 * Helpers shared by the exchange tests. They give fixture paths and bytes, run outside readers (a
 * Python script, LibreOffice in headless mode, freexl) on produced workbooks, and build BIFF
 * record streams by hand for the xls reader. `BiffBook::stream` writes the workbook globals, one
 * sheet entry per sheet with an offset filled in later, the shared strings, then each sheet.
 * `readFirstSheet` reads sheet 0 under a chosen piece rule and restores the process-wide rule
 * afterwards. `compareWithWholeRead` uses it to check that a read split into pieces matches a
 * whole read.
 */
#include "exchangetest.h"

#include "exchange/docproperties.h"
#include "exchange/olecontainer.h"
#include "exchange/slipgenerator.h"
#include "exchange/tablebuilder.h"
#include "exchange/xlsreader.h"
#include "exchange/xlsxreader.h"
#include "exchange/xlseditor.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

#include <freexl.h>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace exchangetest {

// Pairs of a column heading (a '|' separates a group title from its item) and the record field it
// fills.
QList<quor::ImportTarget> importTargets()
{
    return {{u"部门"_s, u"DepartName"_s},          {u"职员编码"_s, u"EmpCode"_s},
            {u"姓名"_s, u"EmpName"_s},             {u"职务"_s, u"ZWName"_s},
            {u"出勤天数"_s, u"WorkDays"_s},        {u"应发工资|基本工资"_s, u"GZ1"_s},
            {u"应扣/代扣工资|养老保险"_s, u"KK1"_s}, {u"手机号"_s, u"MobileCode"_s},
            {u"银行帐号"_s, u"BankNo"_s},           {u"EMail"_s, u"EMail"_s}};
}

// `QUOR_EXCHANGE_FIXTURES` is a build-time string macro naming the fixture folder; the name is
// joined with '/'.
QString fixture(const QString &name)
{
    return QStringLiteral(QUOR_EXCHANGE_FIXTURES) + u'/' + name;
}

// Fills the first [Desp] placeholder of slip.xls with `text`. The month property is set only when
// `month` is non-empty. Failing to open the fixture or to set the month aborts the run; a failed
// save returns an empty array.
QByteArray slipWorkbook(const QString &month, const QString &text)
{
    quor::XlsStringEditor slip;
    if (!slip.open(fixture(u"slip.xls"_s)))
        qFatal("cannot open the slip fixture");
    slip.replaceFirst(u"[Desp]"_s, text);
    if (!month.isEmpty() && !quor::setDocumentProperty(slip.container(), quor::slipMonthProperty(), month))
        qFatal("cannot set the month of a slip");
    return slip.saveData().value_or(QByteArray());
}

// An unreadable file also gives an empty array, so callers cannot tell it from an empty file.
QByteArray fixtureBytes(const QString &name)
{
    QFile file(fixture(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Runs python3 on the readers script with the reader name and path; the script must print one JSON
// object. A timeout after 60 s, a crash, a non-zero exit or output that is not an object all come
// back as an object whose only key is "error".
QJsonObject readWith(const QString &reader, const QString &path)
{
    QProcess process;
    process.start(u"/usr/bin/python3"_s, {QStringLiteral(QUOR_EXCHANGE_READERS), reader, path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        const QString why = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return QJsonObject{{u"error"_s, why}};
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
    if (!doc.isObject())
        return QJsonObject{{u"error"_s, parseError.errorString()}};
    return doc.object();
}

namespace {

// Splits CSV text into rows of cells. A quote outside a cell's quoting starts quoting, and a
// doubled quote inside it stands for one quote. Commas end a cell and '\n' ends a row; a row is
// appended only at '\n'. For example `a,"b""c"` followed by '\n' gives one row {a, b"c}.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n') {
            row.append(cell);
            rows.append(row);
            row.clear();
            cell.clear();
        } else if (c != u'\r') {
            cell += c;
        }
    }
    return rows;
}

} // namespace

QHash<QString, QList<QStringList>> readWithLibreOffice(const QStringList &paths)
{
    QTemporaryDir dir;
    QProcess process;
    // A new profile in a temporary folder keeps LibreOffice from using or changing the user's own
    // profile.
    QStringList arguments{u"-env:UserInstallation=file://"_s + dir.filePath(u"profile"_s), u"--headless"_s,
                          u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76"_s, u"--outdir"_s,
                          dir.path()};
    process.start(u"soffice"_s, arguments + paths);
    // The exit status is not checked; a file whose CSV was not produced is simply absent from the
    // result.
    process.waitForFinished(180000);
    QHash<QString, QList<QStringList>> result;
    for (const QString &path : paths) {
        // LibreOffice names each output after the input's base name, e.g. book.xlsx becomes
        // book.csv in the temporary folder.
        QFile csv(dir.filePath(QFileInfo(path).completeBaseName() + u".csv"_s));
        if (csv.open(QIODevice::ReadOnly))
            result.insert(path, parseCsv(QString::fromUtf8(csv.readAll())));
    }
    return result;
}

// Runs the clerk-sheets script on `folder`; on failure it logs the script's stderr and returns
// false. With `xlsCopies` it converts every .xlsx in the folder to .xls alongside it. It then
// succeeds only if every copy exists.
bool writeClerkSheets(const QString &folder, bool xlsCopies)
{
    QProcess python;
    python.start(u"/usr/bin/python3"_s, {QStringLiteral(QUOR_CLERK_SHEETS), folder});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        qWarning("%s", python.readAllStandardError().constData());
        return false;
    }
    if (!xlsCopies)
        return true;
    QTemporaryDir profile;
    QStringList books;
    for (const QString &name : QDir(folder).entryList({u"*.xlsx"_s}))
        books.append(QDir(folder).filePath(name));
    QProcess office;
    office.start(u"soffice"_s, QStringList{u"-env:UserInstallation=file://"_s + profile.filePath(u"profile"_s),
                                           u"--headless"_s, u"--convert-to"_s, u"xls"_s, u"--outdir"_s, folder}
                                   + books);
    if (!office.waitForFinished(180000))
        return false;
    return std::all_of(books.cbegin(), books.cend(), [](const QString &book) {
        // `chopped(1)` turns "pay.xlsx" into "pay.xls", the name LibreOffice gives the copy.
        return QFile::exists(book.chopped(1));
    });
}

// Reads every sheet cell by cell with freexl. `status` first gets the open result, then each cell
// read's result, so after a failure it holds the failing code. Any failure closes the handle and
// returns no value.
std::optional<QList<FreexlSheet>> readWithFreexl(const QString &path, int *status)
{
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (status)
        *status = opened;
    if (opened != FREEXL_OK || !handle) {
        if (handle)
            freexl_close(handle);
        return std::nullopt;
    }
    QList<FreexlSheet> sheets;
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    bool ok = true;
    // `ok` is part of each loop condition, so the first failed sheet or cell stops all reading.
    for (unsigned short s = 0; s < count && ok; ++s) {
        FreexlSheet sheet;
        const char *name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        sheet.name = QString::fromUtf8(name);
        unsigned int rows = 0;
        unsigned short columns = 0;
        ok = freexl_select_active_worksheet(handle, s) == FREEXL_OK
             && freexl_worksheet_dimensions(handle, &rows, &columns) == FREEXL_OK;
        for (unsigned int r = 0; r < rows && ok; ++r) {
            QVariantList row;
            for (unsigned short c = 0; c < columns && ok; ++c) {
                FreeXL_CellValue cell;
                const int got = freexl_get_cell_value(handle, r, c, &cell);
                if (status)
                    *status = got;
                ok = got == FREEXL_OK;
                if (!ok)
                    break;
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    // Integer cells become doubles so they compare equal with the same value
                    // stored as a double.
                    row.append(double(cell.value.int_value));
                    break;
                case FREEXL_CELL_DOUBLE:
                    row.append(cell.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    row.append(QString::fromUtf8(cell.value.text_value));
                    break;
                // Any other cell type, such as a blank cell, becomes a null QVariant.
                default:
                    row.append(QVariant());
                }
            }
            sheet.rows.append(row);
        }
        sheets.append(sheet);
    }
    freexl_close(handle);
    if (!ok)
        return std::nullopt;
    return sheets;
}

// Little-endian: 0x1234 gives the bytes 34 12.
QByteArray le16(quint16 v)
{
    QByteArray b(2, 0);
    b[0] = char(v & 0xFF);
    b[1] = char(v >> 8);
    return b;
}

QByteArray le32(quint32 v)
{
    // Low half first: 0x00010002 gives 02 00 01 00.
    return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16));
}

QByteArray le64(double v)
{
    // Copies the double's bytes as the host stores them.
    QByteArray b(8, 0);
    std::memcpy(b.data(), &v, 8);
    return b;
}

// BIFF string: a one-byte or two-byte length counting UTF-16 units, a flag byte (1 for UTF-16LE
// characters, 0 for one byte each), then the characters. Non-wide keeps only each character's low
// byte, so callers pick wide when any character is above 0xFF. Example: "Ab" with a two-byte
// length gives 02 00 00 41 62.
QByteArray xlString(const QString &text, bool wide, bool shortLength)
{
    QByteArray b = shortLength ? QByteArray(1, char(text.size())) : le16(quint16(text.size()));
    b.append(char(wide ? 1 : 0));
    for (QChar c : text) {
        if (wide)
            b.append(le16(c.unicode()));
        else
            b.append(char(c.unicode()));
    }
    return b;
}

Rec labelSst(quint16 row, quint16 col, quint32 index)
{
    // Cell record pointing at entry `index` of the shared string table, with format index 15.
    return Rec{0x00FD, le16(row) + le16(col) + le16(15) + le32(index)};
}

Rec number(quint16 row, quint16 col, double value, quint16 xf)
{
    return Rec{0x0203, le16(row) + le16(col) + le16(xf) + le64(value)};
}

Rec rk(quint16 row, quint16 col, quint32 rkValue, quint16 xf)
{
    return Rec{0x027E, le16(row) + le16(col) + le16(xf) + le32(rkValue)};
}

// Uses the wide form as soon as any character is above 0xFF, so Chinese text is stored as UTF-16.
Rec label(quint16 row, quint16 col, const QString &text)
{
    bool wide = false;
    for (QChar c : text)
        wide = wide || c.unicode() > 0xFF;
    return Rec{0x0204, le16(row) + le16(col) + le16(15) + xlString(text, wide)};
}

// The flag byte tells a readers whether `value` is an error code (1) or a boolean (0).
Rec boolErr(quint16 row, quint16 col, quint8 value, bool error)
{
    QByteArray d = le16(row) + le16(col) + le16(15);
    d.append(char(value));
    d.append(char(error ? 1 : 0));
    return Rec{0x0205, d};
}

Rec formula(quint16 row, quint16 col, const QByteArray &result)
{
    // result, flags, chn, then a formula of one token: ptgInt 1
    return Rec{0x0006, le16(row) + le16(col) + le16(15) + result + le16(0) + le32(0) + le16(3)
                           + QByteArray("\x1E\x01\x00", 3)};
}

namespace {

void put(QByteArray &s, quint16 type, const QByteArray &data)
{
    // Record header: the type, then the data length as 16 bits.
    s += le16(type) + le16(quint16(data.size())) + data;
}

QByteArray bof(quint16 version, quint16 kind)
{
    return le16(version) + le16(kind) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(6);
}

} // namespace

// The globals BOF and records come first, then one sheet entry per sheet with a zero offset. The
// shared strings follow, the first chunk as record 0x00FC and later chunks as 0x003C, then an EOF.
// Each sheet is then written with its own BOF and EOF. Before each sheet starts, its current
// position is written into that sheet's entry.
QByteArray BiffBook::stream() const
{
    QByteArray s;
    put(s, 0x0809, bof(version, 0x0005));
    for (const Rec &r : globals)
        put(s, r.type, r.data);
    QList<qsizetype> positions;
    for (const Sheet &sheet : sheets) {
        // +4 skips the record header, so the position is that of the entry's 4-byte offset field.
        positions.append(s.size() + 4);
        put(s, 0x0085, le32(0) + QByteArray(2, 0) + xlString(sheet.name, true, true));
    }
    for (qsizetype i = 0; i < sst.size(); ++i)
        put(s, i == 0 ? 0x00FC : 0x003C, sst.at(i));
    put(s, 0x000A, {});
    for (qsizetype k = 0; k < sheets.size(); ++k) {
        // The size before the sheet's BOF is written is where that BOF begins; replacing 4 bytes
        // with 4 keeps earlier positions valid.
        const QByteArray at = le32(quint32(s.size()));
        s.replace(positions.at(k), 4, at);
        put(s, 0x0809, bof(version, 0x0010));
        for (const Rec &r : sheets.at(k).records)
            put(s, r.type, r.data);
        put(s, 0x000A, {});
    }
    return s;
}

// Wraps the stream into a compound file under `streamName`; an empty array if writing fails.
QByteArray BiffBook::file(const QString &streamName) const
{
    quor::CompoundFile ole;
    ole.setStream(streamName, stream());
    return ole.write().value_or(QByteArray());
}

QByteArray sstData(const QStringList &strings)
{
    // The total count and the unique count are both the number of strings, which are written as
    // given, duplicates included.
    QByteArray d = le32(quint32(strings.size())) + le32(quint32(strings.size()));
    for (const QString &s : strings) {
        bool wide = false;
        for (QChar c : s)
            wide = wide || c.unicode() > 0xFF;
        d += xlString(s, wide);
    }
    return d;
}

QByteArray xlsWithSheetEntries(int entries, int rows)
{
    BiffBook book;
    BiffBook::Sheet sheet{u"S"_s, {}};
    for (int r = 0; r < rows; ++r)
        sheet.records.append(number(quint16(r), 0, r));
    book.sheets.append(sheet);
    QByteArray stream = book.stream();
    // The BOUNDSHEET record follows the BOF: copies of it go right after it,
    // and every copy is then pointed at the sheet's BOF, moved by the copies.
    const qsizetype first = 4 + qFromLittleEndian<quint16>(stream.constData() + 2);
    // Example: with BOF data of length B the entry starts at `first` = 4 + B. Its total length
    // `length` is 4 plus the data length read from its header.
    const qsizetype length = 4 + qFromLittleEndian<quint16>(stream.constData() + first + 2);
    stream.insert(first + length, stream.mid(first, length).repeated(entries - 1));
    // Inserting (`entries` − 1) × `length` bytes moves the sheet's BOF by that much: with 3
    // entries of length L and offset O, every copy gets O + 2L.
    const quint32 sheetAt = qFromLittleEndian<quint32>(stream.constData() + first + 4) + quint32((entries - 1) * length);
    for (int i = 0; i < entries; ++i)
        qToLittleEndian(sheetAt, stream.data() + first + i * length + 4);
    quor::CompoundFile ole;
    ole.setStream(u"Workbook"_s, stream);
    return ole.write().value_or(QByteArray());
}

// The format is taken from the first 8 bytes, and anything not detected as xls is opened as xlsx.
// If opening fails, the result has no table and carries the error. The budget starts from what the
// source allows, and a negative `cells` or `bytes` keeps that value.
SheetRead readFirstSheet(const QByteArray &file, quor::PieceRule rule, qint64 cells, qint64 bytes)
{
    SheetRead read;
    const auto format = quor::detectSpreadsheetFormat(file.left(8));
    const auto source = format == quor::SpreadsheetFormat::Xls ? quor::openXls(file, &read.error)
                                                                : quor::openXlsx(file, &read.error);
    if (!source)
        return read;
    quor::ReadBudget budget = source->left;
    if (cells >= 0)
        budget.cells = cells;
    if (bytes >= 0)
        budget.bytes = bytes;
    const quor::PieceRule before = quor::pieceRule();
    // The piece rule is process-wide, so it is set only around this read and the previous rule is
    // put back below.
    quor::setPieceRule(rule);
    const qint64 pieced = quor::sheetsReadInPieces();
    const qint64 bytesBefore = budget.bytes;
    read.table = source->readSheet(0, budget, &read.error);
    // The read went in pieces exactly when the global count of sheets read that way grew during
    // it.
    read.inPieces = quor::sheetsReadInPieces() > pieced;
    quor::setPieceRule(before);
    read.cellsLeft = budget.cells;
    read.bytesLeft = budget.bytes;
    read.bytesTaken = bytesBefore - budget.bytes;
    return read;
}

// Reads the file whole and in three pieces under the same limits. The whole read must not go in
// pieces, and the split read must do so only as `inPieces` says. Both must give the same table or
// the same error. When the whole read fails, `error` must be part of its message; when it
// succeeds, `error` must be empty. Equal budgets left show splitting costs the same.
void compareWithWholeRead(const QByteArray &file, qint64 cells, qint64 bytes, bool inPieces, const QString &error)
{
    const SheetRead whole = readFirstSheet(file, wholeSheets, cells, bytes);
    const SheetRead split = readFirstSheet(file, threePieces, cells, bytes);
    QVERIFY(!whole.inPieces);
    QCOMPARE(split.inPieces, inPieces);
    QCOMPARE(split.table.has_value(), whole.table.has_value());
    if (whole.table) {
        QVERIFY(!whole.table->cells().isEmpty());
        QCOMPARE(split.table->cells(), whole.table->cells());
        QCOMPARE(split.table->uncomputedFormulas, whole.table->uncomputedFormulas);
        QCOMPARE(*split.table, *whole.table);
        QVERIFY(error.isEmpty());
    } else {
        QVERIFY2(whole.error.contains(error), qPrintable(whole.error));
    }
    QCOMPARE(split.error, whole.error);
    QCOMPARE(split.cellsLeft, whole.cellsLeft);
    QCOMPARE(split.bytesLeft, whole.bytesLeft);
}

} // namespace exchangetest
