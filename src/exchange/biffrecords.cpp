/*
 * Splits a BIFF8 stream into records, reads and writes little-endian integers, doubles and RK
 * numbers, and builds records back into a stream. Record data is either copied or made to refer to
 * the stream's own bytes. SegmentReader reads a record and its CONTINUE records as one byte
 * sequence. Once it runs out of bytes it stays failed, and every later read gives 0 or the text
 * read so far. readString reads a string that lies inside a single record and gives no value when
 * the record ends first.
 */
#include "biffrecords.h"

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace quor::biff {

namespace {

// The first loop counts headers, including a last record that overruns the stream, so the list is
// reserved at most one entry too large. For a 10-byte stream holding a 2-byte record, then a
// header announcing 100 bytes, the count is 2 and the split keeps 1.
QList<Record> records(const QByteArray &stream, bool *truncated, bool copies)
{
    QList<Record> records;
    // Counted first: a sheet of 200,000 cells is as many records, grown once.
    qsizetype count = 0;
    for (qsizetype at = 0; at + 4 <= stream.size(); at += 4 + u16(stream.constData() + at + 2))
        ++count;
    records.reserve(count);
    qsizetype pos = 0;
    if (truncated)
        *truncated = false;
    while (pos + 4 <= stream.size()) {
        const quint16 type = u16(stream.constData() + pos);
        const quint16 size = u16(stream.constData() + pos + 2);
        // A record whose declared size overruns the stream ends the split, and the records before
        // it are kept. For example, pos 6, size 100 and a stream of 10 bytes give 110 > 10.
        if (pos + 4 + size > stream.size()) {
            if (truncated)
                *truncated = true;
            break;
        }
        // Without copies, each data array points into "stream" through fromRawData.
        records.append(Record{type, pos,
                              copies ? stream.mid(pos + 4, size)
                                     : QByteArray::fromRawData(stream.constData() + pos + 4, size)});
        pos += 4 + size;
    }
    return records;
}

} // namespace

QList<Record> splitRecords(const QByteArray &stream, bool *truncated)
{
    return records(stream, truncated, true);
}

QList<Record> recordsOf(const QByteArray &stream)
{
    return records(stream, nullptr, false);
}

// The integer is built arithmetically with p[7] as its top byte, so the host's byte order plays no
// part before the bits are reinterpreted.
double f64(const char *p)
{
    quint64 bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | quint8(p[i]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// With bit 1 set, the upper 30 bits are a signed integer, and the arithmetic shift keeps its sign.
// Otherwise they are the top 30 bits of a double whose low 34 bits are zero. Bit 0 divides by 100.
// For example, 150 << 2 | 3 = 0x25B gives 1.5.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

void Writer::u16(quint16 v)
{
    m_data.append(char(v & 0xFF));
    m_data.append(char(v >> 8));
}

void Writer::u32(quint32 v)
{
    u16(quint16(v & 0xFFFF));
    u16(quint16(v >> 16));
}

// The double's bits are written least significant byte first, which is the reverse of biff::f64.
void Writer::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i)
        m_data.append(char(bits >> (8 * i)));
}

// Characters past 255 (short) or 65535 are dropped. The narrow test looks only at the characters
// that are written, so "工资" goes out wide as count 2 with 4 bytes of characters.
void Writer::unicodeString(const QString &text, bool shortLength)
{
    const qsizetype length = std::min<qsizetype>(text.size(), shortLength ? 255 : 65535);
    bool narrow = true;
    for (qsizetype i = 0; i < length && narrow; ++i)
        narrow = text.at(i).unicode() < 0x100;
    if (shortLength)
        u8(quint8(length));
    else
        u16(quint16(length));
    u8(narrow ? 0 : 1);
    for (qsizetype i = 0; i < length; ++i) {
        if (narrow)
            u8(quint8(text.at(i).unicode()));
        else
            u16(text.at(i).unicode());
    }
}

// The size is stored in 16 bits, so data longer than 65535 bytes would get a wrong header.
void appendRecord(QByteArray &stream, quint16 type, const QByteArray &data)
{
    Writer header;
    header.u16(type);
    header.u16(quint16(data.size()));
    stream.append(header.data());
    stream.append(data);
}

// Overwrites four existing bytes at "at", least significant first. "data" must already reach at +
// 4.
void putU32(QByteArray &data, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[at + i] = char(value >> (8 * i));
}

// Moves past used-up and empty segments. Running past the last one sets m_failed for good.
bool SegmentReader::ensure()
{
    if (m_failed)
        return false;
    while (m_segment < m_segments.size() && m_pos >= m_segments.at(m_segment).size()) {
        ++m_segment;
        m_pos = 0;
    }
    if (m_segment >= m_segments.size()) {
        m_failed = true;
        return false;
    }
    return true;
}

// True when neither the current segment nor any later one has unread bytes. Empty segments count
// as nothing.
bool SegmentReader::atEnd() const
{
    for (qsizetype s = m_segment; s < m_segments.size(); ++s) {
        if ((s == m_segment ? m_pos : 0) < m_segments.at(s).size())
            return false;
    }
    return true;
}

quint8 SegmentReader::u8()
{
    if (!ensure())
        return 0;
    return quint8(m_segments.at(m_segment).at(m_pos++));
}

// Built from two u8 reads, so a value may straddle two segments. A missing byte reads as 0.
quint16 SegmentReader::u16()
{
    const quint16 low = u8();
    return quint16(low | u8() << 8);
}

quint32 SegmentReader::u32()
{
    const quint32 low = u16();
    return low | quint32(u16()) << 16;
}

// Crosses segment boundaries. When data runs out it stops, with the reader failed.
void SegmentReader::skip(qint64 count)
{
    while (count > 0) {
        if (!ensure())
            return;
        const qint64 step = std::min<qint64>(count, m_segments.at(m_segment).size() - m_pos);
        m_pos += step;
        count -= step;
    }
}

// The reservation is capped at 8224 so that a corrupt count cannot force a huge allocation.
QString SegmentReader::chars(quint32 count, bool wide)
{
    QString text;
    text.reserve(std::min<quint32>(count, 8224));
    quint32 left = count;
    while (left > 0) {
        if (m_failed)
            return text;
        if (m_segment < m_segments.size() && m_pos >= m_segments.at(m_segment).size()) {
            // The characters go on in the next CONTINUE record, which starts with
            // its own option byte.
            ++m_segment;
            m_pos = 0;
            if (m_segment >= m_segments.size() || m_segments.at(m_segment).isEmpty()) {
                m_failed = true;
                return text;
            }
            wide = m_segments.at(m_segment).at(0) & 1;
            m_pos = 1;
            continue;
        }
        if (m_segment >= m_segments.size()) {
            m_failed = true;
            return text;
        }
        const QByteArray &seg = m_segments.at(m_segment);
        const char *p = seg.constData() + m_pos;
        // Counts whole characters only. A wide string with a single byte left in the segment gives
        // 0, and the reader fails.
        const qsizetype available = (seg.size() - m_pos) / (wide ? 2 : 1);
        if (available == 0) {
            m_failed = true; // half a wide character
            return text;
        }
        const quint32 take = quint32(std::min<qsizetype>(available, left));
        if (wide) {
            for (quint32 i = 0; i < take; ++i)
                text += QChar(biff::u16(p + 2 * i));
        } else {
            // Narrow bytes map straight to the first 256 code points.
            text += QLatin1StringView(p, take);
        }
        m_pos += take * (wide ? 2 : 1);
        left -= take;
    }
    return text;
}

// The formatting runs (4 bytes each) and the phonetic block follow the characters and are skipped.
QString SegmentReader::unicodeString()
{
    const quint16 count = u16();
    const quint8 flags = u8();
    quint16 runs = 0;
    quint32 ext = 0;
    if (flags & 0x08)
        runs = u16();
    if (flags & 0x04)
        ext = u32();
    QString text = chars(count, flags & 1);
    skip(qint64(runs) * 4 + ext);
    return text;
}

std::optional<QString> readString(const QByteArray &data, qsizetype &pos, bool shortLength)
{
    // The header is a count of one byte (short) or two bytes, then the option byte.
    const qsizetype headerSize = shortLength ? 2 : 3;
    if (pos + headerSize > data.size())
        return std::nullopt;
    const char *p = data.constData() + pos;
    const quint16 count = shortLength ? quint8(p[0]) : u16(p);
    const quint8 flags = quint8(p[headerSize - 1]);
    pos += headerSize;
    quint32 runs = 0;
    quint32 ext = 0;
    if (flags & 0x08) {
        if (pos + 2 > data.size())
            return std::nullopt;
        runs = u16(data.constData() + pos);
        pos += 2;
    }
    if (flags & 0x04) {
        if (pos + 4 > data.size())
            return std::nullopt;
        ext = u32(data.constData() + pos);
        pos += 4;
    }
    const bool wide = flags & 1;
    const qsizetype bytes = qsizetype(count) * (wide ? 2 : 1);
    if (pos + bytes > data.size())
        return std::nullopt;
    QString text;
    const char *c = data.constData() + pos;
    if (wide) {
        text.resize(count);
        for (quint16 i = 0; i < count; ++i)
            text[i] = QChar(u16(c + 2 * i));
    } else {
        text = QString::fromLatin1(c, count);
    }
    pos += bytes;
    // Runs and phonetic data are skipped where the record holds them.
    pos = std::min<qsizetype>(data.size(), pos + qsizetype(runs) * 4 + ext);
    return text;
}

} // namespace quor::biff
