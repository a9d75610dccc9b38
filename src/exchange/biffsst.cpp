/*
 * Reads the shared string table from its SST and CONTINUE segments through SegmentReader, and
 * writes it back as SST, CONTINUE and EXTSST stream bytes. Parsing keeps each string's text,
 * formatting runs and phonetic bytes. Writing stages bytes in SstBuilder, which closes a record
 * when it is full: its first record is SST and every later one CONTINUE. It also tracks stream
 * positions so that every bucketSize-th string gets an EXTSST entry.
 */
#include "biffsst.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::biff {

std::optional<SharedStrings> parseSharedStrings(const QList<QByteArray> &segments, QString *error)
{
    SegmentReader in(segments);
    SharedStrings sst;
    // The header holds two 32-bit counts: cell references, then unique strings.
    sst.totalReferences = in.u32();
    const quint32 unique = in.u32();
    if (in.failed()) {
        if (error)
            *error = u"共享字符串表已损坏"_s;
        return std::nullopt;
    }
    // Running out of data between strings ends the table quietly, even when fewer than "unique"
    // were read.
    for (quint32 i = 0; i < unique && !in.atEnd(); ++i) {
        SharedString s;
        const quint16 count = in.u16();
        const quint8 flags = in.u8();
        quint16 runCount = 0;
        quint32 extSize = 0;
        if (flags & 0x08)
            runCount = in.u16();
        if (flags & 0x04)
            extSize = in.u32();
        s.text = in.chars(count, flags & 1);
        s.runs.reserve(runCount);
        for (quint16 r = 0; r < runCount && !in.failed(); ++r) {
            FormatRun run;
            run.start = in.u16();
            run.font = in.u16();
            s.runs.append(run);
        }
        if (extSize > 0) {
            // Phonetic blocks over 0x1000000 bytes are rejected before the reservation, so that a
            // corrupt size cannot allocate without limit.
            if (extSize > 0x1000000) {
                if (error)
                    *error = u"共享字符串表已损坏（第 %1 个字符串）"_s.arg(i + 1);
                return std::nullopt;
            }
            s.phonetic.reserve(qsizetype(extSize));
            for (quint32 b = 0; b < extSize && !in.failed(); ++b)
                s.phonetic.append(char(in.u8()));
        }
        // Any read past the data sets failed. The error names the string by its 1-based number.
        if (in.failed()) {
            if (error)
                *error = u"共享字符串表不完整（第 %1 个字符串被截断）"_s.arg(i + 1);
            return std::nullopt;
        }
        sst.strings.append(std::move(s));
    }
    return sst;
}

namespace {

// Builds SST and CONTINUE records, starting a new record where one is full.
class SstBuilder
{
public:
    // m_out holds finished records, m_data the record being filled, and m_w staged bytes. put()
    // moves staged bytes into m_data without checking room, so callers check room or call need()
    // first.
    explicit SstBuilder(qint64 offset) : m_offset(offset) {}

    int room() const { return maxRecordData - int(m_data.size()); }
    void flush()
    {
        // The first record written is SST, and every later one is CONTINUE.
        appendRecord(m_out, m_out.isEmpty() ? rtSst : rtContinue, m_data);
        m_data.clear();
    }
    // Starts a new record unless "bytes" still fit.
    void need(int bytes)
    {
        if (room() < bytes)
            flush();
    }
    // Stream position and offset within the current record of the next byte.
    qint64 position() const { return m_offset + m_out.size() + 4 + m_data.size(); }
    // The offset counts the record's 4 header bytes, as EXTSST entries do.
    int offsetInRecord() const { return 4 + int(m_data.size()); }

    Writer &w() { return m_w; }
    void put()
    {
        m_data.append(m_w.data());
        m_w.data().clear();
    }
    QByteArray &data() { return m_data; }
    QByteArray &out() { return m_out; }

private:
    qint64 m_offset;
    QByteArray m_out;
    QByteArray m_data;
    Writer m_w;
};

} // namespace

QByteArray serializeSharedStrings(const SharedStrings &sst, qint64 streamOffset)
{
    const int count = int(sst.strings.size());
    // Excel's own bucket size: at least 8 strings, at most 128 buckets.
    const int bucketSize = std::max(8, (count + 127) / 128);
    Writer ext;
    ext.u16(quint16(bucketSize));

    SstBuilder b(streamOffset);
    b.w().u32(sst.totalReferences);
    b.w().u32(quint32(count));
    b.put();
    for (int i = 0; i < count; ++i) {
        const SharedString &s = sst.strings.at(i);
        const qsizetype length = std::min<qsizetype>(s.text.size(), 65535);
        const qsizetype runCount = std::min<qsizetype>(s.runs.size(), 65535);
        bool wide = false;
        for (qsizetype c = 0; c < length && !wide; ++c)
            wide = s.text.at(c).unicode() >= 0x100;
        const int charSize = wide ? 2 : 1;
        const int header = 3 + (runCount ? 2 : 0) + (s.phonetic.isEmpty() ? 0 : 4);
        // The header and the first character must fit together, so a header is never split and is
        // never the last thing in a record.
        b.need(header + (length > 0 ? charSize : 0));
        // Each EXTSST entry gives the stream position of the string's header, its offset in the
        // record and a reserved zero.
        if (i % bucketSize == 0) {
            ext.u32(quint32(b.position()));
            ext.u16(quint16(b.offsetInRecord()));
            ext.u16(0);
        }
        b.w().u16(quint16(length));
        b.w().u8(quint8((wide ? 0x01 : 0) | (runCount ? 0x08 : 0) | (s.phonetic.isEmpty() ? 0 : 0x04)));
        if (runCount)
            b.w().u16(quint16(runCount));
        if (!s.phonetic.isEmpty())
            b.w().u32(quint32(s.phonetic.size()));
        b.put();
        qsizetype c = 0;
        while (c < length) {
            int fit = b.room() / charSize;
            // The record is full, or has one byte left for a wide character. The rest continues in
            // a CONTINUE record after an option byte.
            if (fit == 0) {
                b.flush();
                b.w().u8(wide ? 1 : 0); // the option byte repeated for the rest
                b.put();
                continue;
            }
            for (; fit > 0 && c < length; --fit, ++c) {
                if (wide)
                    b.w().u16(s.text.at(c).unicode());
                else
                    b.w().u8(quint8(s.text.at(c).unicode()));
            }
            b.put();
        }
        // Each run is 4 bytes and is only moved whole into the next record.
        for (qsizetype r = 0; r < runCount; ++r) {
            b.need(4);
            b.w().u16(s.runs.at(r).start);
            b.w().u16(s.runs.at(r).font);
            b.put();
        }
        qsizetype p = 0;
        // Phonetic bytes go straight into the record data and may be split at any byte.
        while (p < s.phonetic.size()) {
            if (b.room() == 0)
                b.flush();
            const qsizetype take = std::min<qsizetype>(b.room(), s.phonetic.size() - p);
            b.data().append(s.phonetic.constData() + p, take);
            p += take;
        }
    }
    // The last record is always written, since it holds at least the 8-byte header of an empty
    // table.
    b.flush();
    QByteArray out = b.out();
    appendRecord(out, rtExtSst, ext.data());
    return out;
}

} // namespace quor::biff
