/*
 * Edits the shared-string table of a BIFF .xls workbook in memory and writes the workbook back.
 * openData splits the workbook stream into records, finds the SST and its CONTINUE records in the
 * globals, and parses the strings. keepRow gives the cells of one sheet row their own copies,
 * which the replace methods then skip. The replace methods rewrite string text together with its
 * format runs. saveData serializes the strings again and corrects the stream positions that
 * BOUNDSHEET and INDEX records hold. open or openData must succeed before anything can be saved.
 */
#include "xlseditor.h"

#include "biffrecords.h"
#include "xlsreader.h"

#include <QFile>
#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace quor {

using namespace biff;

namespace {

// The most characters a cell holds; replaced text is cut to this length.
constexpr qsizetype maxCellText = 32767;

struct SstPlace
{
    qsizetype first = -1; // the SST record
    qsizetype last = -1;  // its last CONTINUE record
    qsizetype extSst = -1;
    qsizetype globalsEnd = -1; // the EOF of the workbook globals
};

SstPlace findSst(const QList<Record> &records)
{
    SstPlace place;
    // The scan starts after the workbook's BOF and stops at the first EOF, so only the globals are
    // searched; only the first SST is taken.
    for (qsizetype i = 1; i < records.size(); ++i) {
        const quint16 type = records.at(i).type;
        if (type == rtEof) {
            place.globalsEnd = i;
            break;
        }
        if (type == rtSst && place.first < 0) {
            place.first = place.last = i;
            // The CONTINUE records that follow the SST carry the rest of its strings.
            while (place.last + 1 < records.size() && records.at(place.last + 1).type == rtContinue)
                ++place.last;
            i = place.last;
        } else if (type == rtExtSst) {
            place.extSst = i;
        }
    }
    return place;
}

} // namespace

bool XlsStringEditor::open(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"无法打开文件 %1：%2"_s.arg(path, file.errorString());
        return false;
    }
    return openData(file.readAll(), error);
}

bool XlsStringEditor::openData(const QByteArray &data, QString *error)
{
    // State is reset first, so a failed open leaves the editor unopened with no strings.
    m_opened = false;
    m_changed = false;
    m_sst = {};
    m_kept.clear();
    auto file = CompoundFile::read(data, error);
    if (!file)
        return false;
    const auto stream = workbookStream(*file, error);
    if (!stream)
        return false;
    bool truncated = false;
    const QList<Record> records = splitRecords(*stream, &truncated);
    QString refusal = biffRefusal(records);
    const SstPlace place = findSst(records);
    // A split that ran short, or globals with no EOF, is reported as a damaged file unless
    // biffRefusal already gave a reason.
    if (refusal.isEmpty() && (truncated || place.globalsEnd < 0))
        refusal = u"工作簿数据不完整，文件已损坏"_s;
    if (!refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    // A workbook with no SST opens with an empty string table.
    if (place.first >= 0) {
        QList<QByteArray> segments;
        for (qsizetype i = place.first; i <= place.last; ++i)
            segments.append(records.at(i).data);
        auto sst = parseSharedStrings(segments, error);
        if (!sst)
            return false;
        m_sst = std::move(*sst);
    }
    // The file and stream are kept only after every check has passed.
    m_file = std::move(*file);
    m_stream = *stream;
    m_opened = true;
    return true;
}

void XlsStringEditor::replaceRange(SharedString &s, qsizetype pos, qsizetype length, const QString &value)
{
    const QString text = QString(s.text.left(pos) + value + s.text.mid(pos + length)).left(maxCellText);
    const qsizetype end = pos + length;
    const qsizetype newEnd = pos + value.size();
    // The font in effect just after the replaced text, which the rest keeps.
    int fontAfter = -1;
    bool droppedInside = false;
    QList<FormatRun> runs;
    for (const FormatRun &run : std::as_const(s.runs)) {
        // fontAfter ends as the font of the last run starting at or before the end of the replaced
        // text.
        if (run.start <= end)
            fontAfter = run.font;
        if (run.start <= pos) {
            runs.append(run);
        } else if (run.start < end) {
            droppedInside = true; // a run inside the old text goes with it
        } else {
            // Runs after the replaced text shift by the change in length: replacing 5 characters
            // with 2 moves a run at 10 to 7.
            runs.append(FormatRun{quint16(run.start + value.size() - length), run.font});
        }
    }
    // When the text was deleted or a run inside it was dropped, a run at the new end restores the
    // font the following text had.
    if ((droppedInside || value.isEmpty()) && fontAfter >= 0) {
        // The text after the change starts with the font it had.
        qsizetype at = 0;
        while (at < runs.size() && runs.at(at).start < newEnd)
            ++at;
        if (at < runs.size() && runs.at(at).start == newEnd)
            runs[at].font = quint16(fontAfter);
        else
            runs.insert(at, FormatRun{quint16(newEnd), quint16(fontAfter)});
    }
    // Runs start inside the text, in order, and each changes the font.
    QList<FormatRun> clean;
    for (const FormatRun &run : std::as_const(runs)) {
        // Runs from the end of the possibly shortened text on are dropped.
        if (run.start >= text.size())
            break;
        // Of two runs at the same start, the later one wins.
        if (!clean.isEmpty() && clean.last().start == run.start)
            clean.removeLast();
        // A run that repeats the previous font changes nothing and is left out.
        if (!clean.isEmpty() && clean.last().font == run.font)
            continue;
        clean.append(run);
    }
    s.text = text;
    s.runs = clean;
    s.phonetic.clear(); // its positions belong to the old text
    m_changed = true;
}

bool XlsStringEditor::keepRow(const QString &sheetName, int row)
{
    // BOUNDSHEET records in the globals give each sheet's stream position; the name starts at byte
    // 6, after the 4-byte position and 2 bytes of sheet state and type.
    const QList<Record> records = splitRecords(m_stream);
    qint64 sheetStart = -1;
    for (const Record &r : records) {
        if (r.type == rtEof)
            break;
        qsizetype pos = 6;
        if (r.type == rtBoundSheet && r.data.size() >= 8) {
            const auto name = readString(r.data, pos, true);
            if (name && name->compare(sheetName, Qt::CaseInsensitive) == 0)
                sheetStart = u32(r.data.constData());
        }
    }
    qsizetype i = 0;
    while (i < records.size() && records.at(i).offset != sheetStart)
        ++i;
    // Fails when the sheet is not found or its position does not land on a BOF record.
    if (sheetStart < 0 || i == records.size() || records.at(i).type != rtBof)
        return false;
    // depth follows nested BOF/EOF pairs, so only records at depth 1, the sheet's own, are
    // changed; the loop ends at the sheet's matching EOF.
    int depth = 0;
    for (; i < records.size(); ++i) {
        const Record &r = records.at(i);
        if (r.type == rtBof)
            ++depth;
        else if (r.type == rtEof && --depth == 0)
            break;
        // A LABELSST record holds its row in bytes 0–1 and its SST index in bytes 6–9.
        if (depth != 1 || r.type != rtLabelSst || r.data.size() < 10 || u16(r.data.constData()) != row)
            continue;
        const quint32 index = u32(r.data.constData() + 6);
        // An invalid index is skipped, and so is a kept copy, so a cell is never copied twice.
        if (index >= quint32(m_sst.strings.size()) || m_kept.contains(index))
            continue;
        // The cell refers to a copy of its string; the record keeps its size.
        m_sst.strings.append(m_sst.strings.at(index));
        m_kept.insert(m_sst.strings.size() - 1);
        // The new index is written over the old one in the stream: 4 header bytes plus 6 into the
        // data, so the record's size does not change.
        putU32(m_stream, r.offset + 4 + 6, quint32(m_sst.strings.size() - 1));
        m_changed = true;
    }
    return true;
}

int XlsStringEditor::replaceFirst(const QString &placeholder, const QString &value)
{
    // An empty placeholder changes nothing.
    if (placeholder.isEmpty())
        return 0;
    int changed = 0;
    // In each string not kept, only the first occurrence is replaced; the result counts changed
    // strings, not replacements.
    for (qsizetype i = 0; i < m_sst.strings.size(); ++i) {
        SharedString &s = m_sst.strings[i];
        const qsizetype pos = m_kept.contains(i) ? -1 : s.text.indexOf(placeholder);
        if (pos < 0)
            continue;
        replaceRange(s, pos, placeholder.size(), value);
        ++changed;
    }
    return changed;
}

int XlsStringEditor::replacePlaceholders(const QList<QPair<QString, QString>> &placeholders)
{
    int changed = 0;
    for (const auto &[placeholder, value] : placeholders)
        changed += replaceFirst(placeholder, value);
    return changed;
}

int XlsStringEditor::replaceStrings(const std::function<QString(const QString &)> &replace)
{
    int changed = 0;
    for (qsizetype i = 0; i < m_sst.strings.size(); ++i) {
        SharedString &s = m_sst.strings[i];
        if (m_kept.contains(i))
            continue;
        const QString next = replace(s.text);
        if (next == s.text)
            continue;
        // The change is what lies between the common beginning and end.
        qsizetype prefix = 0;
        const qsizetype shorter = std::min(next.size(), s.text.size());
        while (prefix < shorter && next.at(prefix) == s.text.at(prefix))
            ++prefix;
        qsizetype suffix = 0;
        // The suffix is limited to what the prefix leaves, so the two never overlap: "ab{x}cd" to
        // "abYcd" gives prefix 2, suffix 2, and 3 characters replaced by "Y".
        while (suffix < shorter - prefix
               && next.at(next.size() - 1 - suffix) == s.text.at(s.text.size() - 1 - suffix))
            ++suffix;
        replaceRange(s, prefix, s.text.size() - prefix - suffix, next.mid(prefix, next.size() - prefix - suffix));
        ++changed;
    }
    return changed;
}

std::optional<QByteArray> XlsStringEditor::saveData(QString *error) const
{
    if (!m_opened) {
        if (error)
            *error = u"没有打开工作簿"_s;
        return std::nullopt;
    }
    // With nothing changed, the compound file is written as it was read.
    if (!m_changed)
        return m_file.write(error);
    const QList<Record> records = splitRecords(m_stream);
    const SstPlace place = findSst(records);
    QByteArray out;
    QHash<qint64, qint64> moved; // old stream position of a record -> new
    QList<qsizetype> pointers;   // records that hold stream positions
    qint64 end = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Record &r = records.at(i);
        // end tracks where the last whole record ends, so the bytes after it can be copied
        // afterwards.
        end = r.offset + 4 + r.data.size();
        if (i == place.first) {
            moved.insert(r.offset, out.size());
            // The SST and its CONTINUE records are replaced by one newly serialized block; its old
            // position maps to the block's start.
            out.append(serializeSharedStrings(m_sst, out.size()));
            i = place.last;
            end = records.at(i).offset + 4 + records.at(i).data.size();
            continue;
        }
        if (i == place.extSst)
            continue; // rebuilt after the strings
        moved.insert(r.offset, out.size());
        // BOUNDSHEET and INDEX records hold stream positions, which can only be corrected once
        // every record has its new place.
        if (r.type == rtBoundSheet || r.type == rtIndex)
            pointers.append(i);
        appendRecord(out, r.type, r.data);
    }
    out.append(m_stream.mid(end)); // bytes after the last whole record, as they were
    // A position is changed only when it was the start of a record; any other value is left as it
    // was.
    const auto patch = [&](qint64 at) {
        const quint32 old = u32(out.constData() + at);
        const auto it = moved.constFind(old);
        if (it != moved.cend())
            putU32(out, at, quint32(*it));
    };
    for (qsizetype i : std::as_const(pointers)) {
        const Record &r = records.at(i);
        // The new position of the record plus 4 header bytes gives where its data begins in the
        // output.
        const qint64 data = moved.value(r.offset) + 4;
        if (r.type == rtBoundSheet && r.data.size() >= 4) {
            patch(data);
        } else if (r.type == rtIndex && r.data.size() >= 16) {
            patch(data + 12); // DEFCOLWIDTH
            for (qsizetype at = 16; at + 4 <= r.data.size(); at += 4)
                patch(data + at); // DBCELL of each block of rows
        }
    }
    CompoundFile file = m_file;
    // The stream is written back under the name the file already uses: "Workbook" if present,
    // otherwise "Book".
    file.setStream(m_file.stream(u"Workbook"_s) ? u"Workbook"_s : u"Book"_s, out);
    return file.write(error);
}

bool XlsStringEditor::save(const QString &path, QString *error) const
{
    const auto bytes = saveData(error);
    return bytes && saveFileBytes(path, *bytes, error);
}

} // namespace quor
