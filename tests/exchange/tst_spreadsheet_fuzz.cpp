/*
 * Drives the spreadsheet readers and the XLS string editor with generated damage: random bytes,
 * mutated whole .xls files, mutated Workbook streams rewrapped in a sound container, rewritten
 * record headers, and .xlsx archives with one XML part damaged. Every input goes through check,
 * which reads it whole, reads it again under a three-piece rule, and for XLS input runs an
 * edit-and-save round trip. init reseeds the generator before each test function, and every later
 * draw comes from it, so a case number names the same input on every run.
 */
#include "exchange/olecontainer.h"
#include "exchange/spreadsheet.h"
#include "exchange/xlseditor.h"
#include "exchangetest.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace Qt::Literals::StringLiterals;
using namespace exchangetest;

// Corrupt, truncated and random input against the readers and the editor:
// each gives a workbook or an error, never a crash or a hang, and the same
// one when sheets are read in pieces. Seeds are fixed
// so a failure repeats; the case number is printed.
class TestSpreadsheetFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void randomBytes();
    void damagedContainers();
    void damagedWorkbookStreams();
    void damagedRecordLengths();
    void damagedXlsxParts();

private:
    void mutate(QByteArray &data, int changes);
    void check(const QByteArray &file, int caseNumber);
    // Shared by mutate and the test functions; since init reseeds it per function, each case
    // depends on the draws made by the cases before it.
    QRandomGenerator m_random;
};

namespace {

const QStringList xlsFixtures{u"kinds.xls"_s, u"slip.xls"_s, u"tiny.xls"_s};

// Returns a fixture's Workbook stream, or an empty array when the container or the stream can't be
// read.
QByteArray streamOf(const QString &fixtureName)
{
    const auto ole = quor::CompoundFile::read(fixtureBytes(fixtureName));
    return ole && ole->stream(u"Workbook"_s) ? *ole->stream(u"Workbook"_s) : QByteArray();
}

// Puts the stream into a new compound file as its Workbook stream; an empty array results if
// writing fails, and check takes that like any other input.
QByteArray wrap(const QByteArray &stream)
{
    quor::CompoundFile file;
    file.setStream(u"Workbook"_s, stream);
    return file.write().value_or(QByteArray());
}

} // namespace

void TestSpreadsheetFuzz::init()
{
    // The seed mixes a fixed number with a hash of the test function's name, so each function has
    // its own sequence and adding a function shifts no other function's cases.
    m_random.seed(20261211u + quint32(qHash(QByteArray(QTest::currentTestFunction()))));
}

void TestSpreadsheetFuzz::mutate(QByteArray &data, int changes)
{
    // Up to changes edits; the loop stops once truncation has emptied the data, since bounded
    // needs a positive size.
    for (int i = 0; i < changes && !data.isEmpty(); ++i) {
        const qsizetype at = m_random.bounded(data.size());
        // Four kinds of damage with equal chance: a random byte, one flipped bit, 0xFF, or
        // truncation at the drawn position, which also narrows the range of later draws.
        switch (m_random.bounded(4)) {
        case 0:
            data[at] = char(m_random.bounded(256));
            break;
        case 1:
            data[at] = char(data.at(at) ^ (1 << m_random.bounded(8)));
            break;
        case 2: // a length or count turned large
            data[at] = char(0xFF);
            break;
        default:
            data.truncate(at);
            break;
        }
    }
}

void TestSpreadsheetFuzz::check(const QByteArray &file, int caseNumber)
{
    QString error;
    const auto book = quor::readWorkbookData(file, &error);
    // A failed read must always say why.
    if (!book && error.isEmpty())
        QFAIL(qPrintable(u"case %1: failure without a message"_s.arg(caseNumber)));
    // Read in pieces on several threads: the same sheets or the same error.
    const quor::PieceRule rule = quor::pieceRule();
    // The previous rule is put back before any check can return early, so later cases start with
    // it.
    quor::setPieceRule(threePieces);
    QString piecesError;
    const auto inPieces = quor::readWorkbookData(file, &piecesError);
    quor::setPieceRule(rule);
    // Both reads must agree on success, on the exact error text, and on the sheets when they
    // succeed.
    QVERIFY2(inPieces.has_value() == book.has_value() && piecesError == error
                 && (!book || inPieces->sheets == book->sheets),
             qPrintable(u"case %1: read in pieces: %2"_s.arg(caseNumber).arg(piecesError)));
    // Only inputs whose first eight bytes are detected as XLS reach the editor.
    if (quor::detectSpreadsheetFormat(file.left(8)) == quor::SpreadsheetFormat::Xls) {
        quor::XlsStringEditor editor;
        // error is reused from here on, so it now holds the editor's message instead of the
        // reader's.
        if (editor.openData(file, &error)) {
            // Every non-empty string changes length, and empty ones stay as they are.
            editor.replaceStrings([](const QString &s) { return s.isEmpty() ? s : s + u"[改]"_s; });
            const auto saved = editor.saveData(&error);
            // What the editor saves from a workbook it opened reads again.
            if (saved && book)
                QVERIFY2(quor::readWorkbookData(*saved, &error), qPrintable(u"case %1: %2"_s.arg(caseNumber).arg(error)));
        } else if (error.isEmpty()) {
            QFAIL(qPrintable(u"case %1: editor failure without a message"_s.arg(caseNumber)));
        }
    }
}

void TestSpreadsheetFuzz::randomBytes()
{
    // The heads cycle through none and two fixed signatures, so random bodies also get past format
    // detection into each reader.
    const QByteArray heads[] = {QByteArray(), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"), QByteArray("PK\x03\x04")};
    for (int i = 0; i < 1000; ++i) {
        QByteArray data = heads[i % 3];
        // The first 500 cases are under 600 bytes, the rest under 5000.
        const int size = m_random.bounded(i < 500 ? 600 : 5000);
        for (int k = 0; k < size; ++k)
            data.append(char(m_random.bounded(256)));
        check(data, i);
    }
}

void TestSpreadsheetFuzz::damagedContainers()
{
    QList<QByteArray> files;
    for (const QString &name : xlsFixtures)
        files.append(fixtureBytes(name));
    for (int i = 0; i < 1000; ++i) {
        // Cycles through the three fixtures; each case makes 1 to 8 mutations anywhere in the
        // file, container structures included.
        QByteArray data = files.at(i % files.size());
        mutate(data, 1 + m_random.bounded(8));
        check(data, i);
    }
}

void TestSpreadsheetFuzz::damagedWorkbookStreams()
{
    // Damage inside the BIFF8 records, in an intact container.
    QList<QByteArray> streams;
    for (const QString &name : xlsFixtures)
        streams.append(streamOf(name));
    for (int i = 0; i < 1500; ++i) {
        // Each case makes 1 to 6 mutations inside the stream only, and wrap then gives it a fresh
        // container.
        QByteArray stream = streams.at(i % streams.size());
        mutate(stream, 1 + m_random.bounded(6));
        check(wrap(stream), i);
    }
}

void TestSpreadsheetFuzz::damagedRecordLengths()
{
    // Record headers changed: lengths that cut records in two or swallow the
    // next ones, types swapped for CONTINUE, SST, STRING or BOF.
    const QByteArray original = streamOf(u"kinds.xls"_s);
    QList<qsizetype> headers;
    // Each record has a 4-byte header whose bytes 2 and 3 hold the little-endian body length;
    // length bytes 0x10 and 0x01 give 16 + 256 = 272, so the next header is 276 bytes on. The walk
    // stops when fewer than 4 bytes remain.
    for (qsizetype pos = 0; pos + 4 <= original.size();) {
        headers.append(pos);
        pos += 4 + quint8(original[pos + 2]) + 256 * quint8(original[pos + 3]);
    }
    const quint16 types[] = {0x003C, 0x00FC, 0x0207, 0x0809, 0x000A, 0x00FF, 0x0085, 0x00BD, 0x00FD};
    for (int i = 0; i < 1000; ++i) {
        QByteArray stream = original;
        const qsizetype at = headers.at(m_random.bounded(headers.size()));
        // Odd cases overwrite a header's type with one from the table, even cases its length.
        if (i % 2) {
            const quint16 type = types[m_random.bounded(int(std::size(types)))];
            stream[at] = char(type & 0xFF);
            stream[at + 1] = char(type >> 8);
        } else {
            // When i is divisible by 4, lengths go up to 8999 and can swallow the following
            // records; the other even cases stay under 40 and mostly cut records short.
            const quint16 length = quint16(m_random.bounded(i % 4 ? 40 : 9000));
            stream[at + 2] = char(length & 0xFF);
            stream[at + 3] = char(length >> 8);
        }
        check(wrap(stream), i);
    }
}

void TestSpreadsheetFuzz::damagedXlsxParts()
{
    // The zip checks its own data, so the damage goes into the XML parts,
    // which are then packed again.
    QTemporaryDir dir;
    const QString source = fixture(u"kinds.xlsx"_s);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(source).constData(), ZIP_RDONLY, &err);
    QVERIFY(z);
    QList<QPair<QByteArray, QByteArray>> parts;
    // Every entry is read into memory with its name, in the archive's order.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        QByteArray content;
        char buffer[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            content.append(buffer, qsizetype(n));
        zip_fclose(f);
        parts.append({QByteArray(zip_get_name(z, zip_uint64_t(i), 0)), content});
    }
    zip_discard(z);
    for (int i = 0; i < 300; ++i) {
        const QString path = dir.filePath(u"f%1.xlsx"_s.arg(i));
        zip_t *out = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        QVERIFY(out);
        QList<QByteArray> keep;
        // One part is damaged in each case; all the others are packed unchanged.
        const qsizetype victim = m_random.bounded(parts.size());
        for (qsizetype p = 0; p < parts.size(); ++p) {
            QByteArray content = parts.at(p).second;
            if (p == victim)
                mutate(content, 1 + m_random.bounded(5));
            // keep holds each part's bytes until zip_close, because the buffer source refers to
            // them instead of owning a copy.
            keep.append(content);
            zip_file_add(out, parts.at(p).first.constData(),
                         zip_source_buffer(out, keep.last().constData(), zip_uint64_t(keep.last().size()), 0), 0);
        }
        // zip_close writes the archive; only a result of 0 means the damaged archive exists to be
        // read.
        QCOMPARE(zip_close(out), 0);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        check(f.readAll(), i);
    }
}

QTEST_GUILESS_MAIN(TestSpreadsheetFuzz)
#include "tst_spreadsheet_fuzz.moc"
