#include "xlsreader.h"

#include "biffrecords.h"
#include "biffsst.h"
#include "cellformat.h"
#include "olecontainer.h"
#include "sheetpieces.h"
#include "tablebuilder.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace quor {

using namespace biff;

namespace {

constexpr quint16 rtShrFmla = 0x04BC;
constexpr quint16 rtArray = 0x0221;
constexpr quint16 rtTable = 0x0236;
constexpr int maxColumns = 256;

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return u"#NULL!"_s;
    case 0x07: return u"#DIV/0!"_s;
    case 0x0F: return u"#VALUE!"_s;
    case 0x17: return u"#REF!"_s;
    case 0x1D: return u"#NAME?"_s;
    case 0x24: return u"#NUM!"_s;
    case 0x2A: return u"#N/A"_s;
    default: return u"#ERR!"_s;
    }
}

QString boolText(quint8 value)
{
    return value ? u"TRUE"_s : u"FALSE"_s;
}

// The data of a record and of the CONTINUE records right after it; "index" is
// left on the last of them.
QList<QByteArray> withContinues(const QList<Record> &records, qsizetype &index)
{
    QList<QByteArray> segments{records.at(index).data};
    while (index + 1 < records.size() && records.at(index + 1).type == rtContinue)
        segments.append(records.at(++index).data);
    return segments;
}

struct SheetEntry
{
    QString name;
    quint32 offset = 0;
};

struct Globals
{
    NumberFormats formats;
    QList<SheetEntry> sheets;
    QList<SharedString> strings;
};

void setNumber(TableBuilder &out, qsizetype row, qsizetype column, NumberCell cell)
{
    out.set(row, column, std::move(cell.text), cell.number);
}

enum class Walk { SheetEnd, RangeEnd, TooLarge };

// The cells of records [from, to) of a sheet, starting outside embedded
// charts and formulas; up to the sheet's EOF when it comes first. Each record
// walked is taken from "bytes" when given, so that many sheet entries naming
// one sheet cannot make the reader walk it again and again.
Walk readCellRecords(const QList<Record> &records, qsizetype from, qsizetype to, const Globals &g,
                     TableBuilder &out, ReadBudget *bytes)
{
    qsizetype pendingRow = -1;
    qsizetype pendingColumn = -1;
    int depth = 1;
    for (qsizetype i = from; i < to; ++i) {
        const Record &r = records.at(i);
        if (out.overflowed() || (bytes && !bytes->takeBytes(r.data.size() + 4)))
            return Walk::TooLarge;
        if (r.type == rtBof) {
            ++depth; // an embedded chart: its records are not cells
            continue;
        }
        if (r.type == rtEof) {
            if (--depth == 0)
                return Walk::SheetEnd;
            continue;
        }
        if (depth != 1)
            continue;
        const char *d = r.data.constData();
        const qsizetype size = r.data.size();
        if (r.type == rtString) {
            if (pendingRow >= 0) {
                SegmentReader in(withContinues(records, i));
                const QString text = in.unicodeString();
                out.set(pendingRow, pendingColumn, text);
            }
            pendingRow = -1;
            continue;
        }
        if (r.type == rtContinue || r.type == rtShrFmla || r.type == rtArray || r.type == rtTable)
            continue;
        pendingRow = -1;
        if (size < 6)
            continue;
        const quint16 row = u16(d);
        const quint16 col = u16(d + 2);
        switch (r.type) {
        case rtLabelSst:
            if (size >= 10) {
                const quint32 index = u32(d + 6);
                if (index < quint32(g.strings.size()))
                    out.set(row, col, g.strings.at(index).text);
            }
            break;
        case rtLabel:
        case rtRString: {
            qsizetype pos = 6;
            if (const auto text = readString(r.data, pos))
                out.set(row, col, *text);
            break;
        }
        case rtNumber:
            if (size >= 14)
                setNumber(out, row, col, g.formats.cell(f64(d + 6), u16(d + 4)));
            break;
        case rtRk:
            if (size >= 10)
                setNumber(out, row, col, g.formats.cell(rkValue(u32(d + 6)), u16(d + 4)));
            break;
        case rtMulRk: {
            // row, first column, (style, rk) pairs, last column
            const qsizetype pairs = (size - 6) / 6;
            for (qsizetype k = 0; k < pairs; ++k) {
                const char *p = d + 4 + 6 * k;
                setNumber(out, row, col + k, g.formats.cell(rkValue(u32(p + 2)), u16(p)));
            }
            break;
        }
        case rtBoolErr:
            if (size >= 8)
                out.set(row, col, d[7] ? errorText(quint8(d[6])) : boolText(quint8(d[6])));
            break;
        case rtFormula:
            if (size >= 14) {
                const char *result = d + 6;
                if (u16(result + 6) == 0xFFFF) {
                    switch (quint8(result[0])) {
                    case 0: // the text follows in a STRING record
                        pendingRow = row;
                        pendingColumn = col;
                        break;
                    case 1:
                        out.set(row, col, boolText(quint8(result[2])));
                        break;
                    case 2:
                        out.set(row, col, errorText(quint8(result[2])));
                        break;
                    default: // 3: an empty text
                        break;
                    }
                } else {
                    setNumber(out, row, col, g.formats.cell(f64(result), u16(d + 4)));
                }
            }
            break;
        default:
            break;
        }
    }
    return Walk::RangeEnd;
}

// Records after which the next one reads on its own: no formula waiting for
// its STRING, no CONTINUE, no embedded chart's BOF or EOF.
bool standsAlone(quint16 type)
{
    switch (type) {
    case rtFormula:
    case rtString:
    case rtContinue:
    case rtShrFmla:
    case rtArray:
    case rtTable:
    case rtBof:
    case rtEof:
        return false;
    default:
        return true;
    }
}

// The bounds of at most "count" pieces of about one size of the records from
// "from" up to the sheet's EOF at "end", each piece starting where no record
// depends on the one before it.
QList<qsizetype> pieceBounds(const QList<Record> &records, qsizetype from, qsizetype end, qint64 bytes, int count)
{
    QList<qsizetype> bounds{from};
    qint64 walked = 0;
    int depth = 1;
    for (qsizetype i = from; i < end && bounds.size() < count; ++i) {
        const Record &r = records.at(i);
        if (i > from && depth == 1 && walked >= bytes * bounds.size() / count && standsAlone(r.type)
            && standsAlone(records.at(i - 1).type))
            bounds.append(i);
        walked += r.data.size() + 4;
        depth += r.type == rtBof ? 1 : r.type == rtEof ? -1 : 0;
    }
    bounds.append(end);
    return bounds;
}

bool readSheetRecords(const QList<Record> &records, qsizetype start, const Globals &g, const QString &name,
                      TableBuilder &out, ReadBudget &budget, QString *error)
{
    switch (readCellRecords(records, start + 1, records.size(), g, out, &budget)) {
    case Walk::SheetEnd:
        return true;
    case Walk::TooLarge:
        if (error)
            *error = workbookTooLargeMessage();
        return false;
    case Walk::RangeEnd:
        break;
    }
    if (error)
        *error = u"工作表“%1”不完整（缺少结束记录）"_s.arg(name);
    return false;
}

// A large sheet read in pieces on several threads; no table when it is small,
// has no end, is past the budget's bytes or a piece cannot be read so.
std::optional<SheetTable> readInPieces(const QList<Record> &records, qsizetype start, const Globals &g,
                                       const QString &name, ReadBudget &budget)
{
    qint64 bytes = 0;
    qsizetype end = -1;
    int depth = 1;
    for (qsizetype i = start + 1; i < records.size() && end < 0; ++i) {
        const Record &r = records.at(i);
        bytes += r.data.size() + 4;
        depth += r.type == rtBof ? 1 : r.type == rtEof ? -1 : 0;
        if (depth == 0)
            end = i;
    }
    const int count = piecesFor(bytes);
    if (end < 0 || count < 2 || bytes > budget.bytes)
        return std::nullopt;
    const QList<qsizetype> bounds = pieceBounds(records, start + 1, end, bytes, count);
    if (bounds.size() < 3)
        return std::nullopt;
    // The pieces stop short of the sheet's EOF, which the budget pays for here.
    ReadBudget rest = budget;
    if (!rest.takeBytes(records.at(end).data.size() + 4))
        return std::nullopt;
    auto table = readPieces(name, maxColumns, int(bounds.size() - 1), rest,
                            [&](int piece, TableBuilder &out, ReadBudget &walked) {
                                // Formats fill caches as they are asked: one copy per thread.
                                const Globals own = g;
                                return readCellRecords(records, bounds.at(piece), bounds.at(piece + 1), own, out,
                                                       &walked) == Walk::RangeEnd;
                            });
    if (table)
        budget = rest;
    return table;
}


} // namespace

QString biffRefusal(const QList<Record> &records)
{
    if (records.isEmpty() || records.first().type != rtBof || records.first().data.size() < 4)
        return u"工作簿数据流不是 Excel 工作簿"_s;
    const quint16 version = u16(records.first().data.constData());
    if (version != 0x0600)
        return u"只能读取 Excel 97-2003（BIFF8）格式的 .xls 工作簿，请在 Excel 中另存为该格式或 .xlsx"_s;
    for (const Record &r : records) {
        if (r.type == rtFilePass)
            return u"工作簿设有打开密码（已加密），请先在 Excel 或 WPS 中取消密码再使用"_s;
        if (r.type == rtEof)
            break;
    }
    return QString();
}

std::optional<QByteArray> workbookStream(const CompoundFile &file, QString *error)
{
    if (const QByteArray *stream = file.stream(u"Workbook"_s))
        return *stream;
    // Excel 5.0/95 names the stream "Book"; a few writers use that name for
    // BIFF8 too, so the records' version decides.
    if (const QByteArray *stream = file.stream(u"Book"_s))
        return *stream;
    if (error)
        *error = u"文件中没有 Excel 工作簿数据"_s;
    return std::nullopt;
}

namespace {

class XlsSource final : public WorkbookSource
{
public:
    QByteArray stream; // the bytes the records refer to
    QList<Record> records;
    Globals globals;
    QHash<qint64, qsizetype> bofAt; // record index by stream offset

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const SheetEntry &sheet : globals.sheets)
            names.append(sheet.name);
        return names;
    }

    std::optional<SheetTable> readSheet(qsizetype index, ReadBudget &budget, QString *error) const override
    {
        const SheetEntry &sheet = globals.sheets.at(index);
        const qsizetype start = bofAt.value(sheet.offset, -1);
        if (start < 0) {
            if (error)
                *error = u"工作表“%1”的位置不正确，文件已损坏"_s.arg(sheet.name);
            return std::nullopt;
        }
        if (auto table = readInPieces(records, start, globals, sheet.name, budget))
            return table;
        TableBuilder table(sheet.name, maxColumns, budget);
        if (!readSheetRecords(records, start, globals, sheet.name, table, budget, error))
            return std::nullopt;
        if (table.overflowed()) {
            if (error)
                *error = workbookTooLargeMessage();
            return std::nullopt;
        }
        return table.take();
    }
};

} // namespace

std::shared_ptr<const WorkbookSource> openBiffWorkbook(const QByteArray &stream, QString *error)
{
    auto source = std::make_shared<XlsSource>();
    source->stream = stream;
    source->records = recordsOf(source->stream);
    const QList<Record> &records = source->records;
    if (const QString refusal = biffRefusal(records); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return nullptr;
    }
    Globals &g = source->globals;
    bool ended = false;
    for (qsizetype i = 1; i < records.size() && !ended; ++i) {
        const Record &r = records.at(i);
        const char *d = r.data.constData();
        switch (r.type) {
        case rtDateMode:
            if (r.data.size() >= 2)
                g.formats.setDate1904(u16(d) == 1);
            break;
        case rtFormat:
            if (r.data.size() >= 2) {
                qsizetype pos = 2;
                if (const auto code = readString(r.data, pos))
                    g.formats.addFormat(u16(d), *code);
            }
            break;
        case rtXf:
            if (r.data.size() >= 4)
                g.formats.addStyle(u16(d + 2));
            break;
        case rtBoundSheet:
            if (r.data.size() >= 8) {
                qsizetype pos = 6;
                const auto name = readString(r.data, pos, true);
                if (name && quint8(d[5]) == 0) // a worksheet, not a chart or macro sheet
                    g.sheets.append(SheetEntry{*name, u32(d)});
            }
            break;
        case rtSst: {
            auto sst = parseSharedStrings(withContinues(records, i), error);
            if (!sst)
                return nullptr;
            g.strings = std::move(sst->strings);
            // Shared strings count as cells: the table itself can be large.
            if (!source->left.takeCells(g.strings.size())) {
                if (error)
                    *error = workbookTooLargeMessage();
                return nullptr;
            }
            break;
        }
        case rtEof:
            ended = true;
            break;
        default:
            break;
        }
    }
    if (!ended) {
        if (error)
            *error = u"工作簿数据不完整"_s;
        return nullptr;
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i).type == rtBof)
            source->bofAt.insert(records.at(i).offset, i);
    }
    return source;
}

std::shared_ptr<const WorkbookSource> openXls(const QByteArray &file, QString *error)
{
    const auto ole = CompoundFile::read(file, error);
    if (!ole)
        return nullptr;
    const auto stream = workbookStream(*ole, error);
    if (!stream)
        return nullptr;
    return openBiffWorkbook(*stream, error);
}

} // namespace quor
