#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The record layer of BIFF8, the stream format inside an Excel 97-2003 workbook.
namespace quor::biff {

enum RecordType : quint16 {
    rtFormula = 0x0006,
    rtEof = 0x000A,
    rtFilePass = 0x002F,
    rtDateMode = 0x0022,
    rtContinue = 0x003C,
    rtWindow1 = 0x003D,
    rtCodePage = 0x0042,
    rtBoundSheet = 0x0085,
    rtMulRk = 0x00BD,
    rtMulBlank = 0x00BE,
    rtRString = 0x00D6,
    rtDbCell = 0x00D7,
    rtXf = 0x00E0,
    rtMergeCells = 0x00E5,
    rtSst = 0x00FC,
    rtLabelSst = 0x00FD,
    rtExtSst = 0x00FF,
    rtDimensions = 0x0200,
    rtBlank = 0x0201,
    rtNumber = 0x0203,
    rtLabel = 0x0204,
    rtBoolErr = 0x0205,
    rtString = 0x0207,
    rtRow = 0x0208,
    rtIndex = 0x020B,
    rtRk = 0x027E,
    rtFont = 0x0031,
    rtFormat = 0x041E,
    rtBof = 0x0809,
};

// The largest data part of one record; longer data goes on in CONTINUE records.
constexpr int maxRecordData = 8224;

struct Record
{
    quint16 type = 0;
    qint64 offset = 0; // stream position of the record's header
    QByteArray data;
};

} // namespace quor::biff

Q_DECLARE_TYPEINFO(quor::biff::Record, Q_RELOCATABLE_TYPE);

namespace quor::biff {

// The records of a stream in order, up to a record that runs past the end of
// the stream ("truncated" says whether there was one; bytes too short for a
// header at the very end do not count).
QList<Record> splitRecords(const QByteArray &stream, bool *truncated = nullptr);
// The same without a copy of each record's data: it refers to the bytes of
// "stream", which must outlive the records unchanged.
QList<Record> recordsOf(const QByteArray &stream);

inline quint16 u16(const char *p)
{
    return quint16(quint8(p[0]) | quint8(p[1]) << 8);
}
inline quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}
double f64(const char *p);
// An RK number: a 30-bit integer or the high bits of a double, possibly /100.
double rkValue(quint32 rk);

// Little-endian record building.
class Writer
{
public:
    void u8(quint8 v) { m_data.append(char(v)); }
    void u16(quint16 v);
    void u32(quint32 v);
    void f64(double v);
    void bytes(const QByteArray &b) { m_data.append(b); }
    // An XLUnicodeString: a 16-bit (or 8-bit when "shortLength") count, an
    // option byte, the characters in one byte each when all fit, else UTF-16.
    void unicodeString(const QString &text, bool shortLength = false);
    QByteArray &data() { return m_data; }

private:
    QByteArray m_data;
};

// Appends one record (header and data) to a stream.
void appendRecord(QByteArray &stream, quint16 type, const QByteArray &data);
void putU32(QByteArray &data, qsizetype at, quint32 value);

// Reads a record and the CONTINUE records after it as one piece of data:
// wherever characters of a string go on in the next record, that record starts
// with a new option byte saying whether they are one or two bytes wide.
class SegmentReader
{
public:
    explicit SegmentReader(QList<QByteArray> segments) : m_segments(std::move(segments)) {}

    bool atEnd() const;
    bool failed() const { return m_failed; }
    quint8 u8();
    quint16 u16();
    quint32 u32();
    void skip(qint64 count);
    // "count" characters starting "wide" (the option byte read by the caller).
    QString chars(quint32 count, bool wide);
    // An XLUnicodeString with a 16-bit count.
    QString unicodeString();

private:
    bool ensure();
    QList<QByteArray> m_segments;
    qsizetype m_segment = 0;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

// An XLUnicodeString inside one record, at "pos", moved past it; no value when
// the record ends first.
std::optional<QString> readString(const QByteArray &data, qsizetype &pos, bool shortLength = false);

} // namespace quor::biff
