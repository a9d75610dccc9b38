/*
 * Builds a one-sheet Excel 97-2003 workbook as a single BIFF8 stream and wraps it in a compound
 * file under the name "Workbook". The stream holds the workbook globals (fonts, cell formats,
 * sheet entry, country, shared string table), then the worksheet: index, settings, column widths,
 * dimensions, blocks of rows with their cells, window settings and merges. Cells are first
 * gathered per row, with texts collected into the shared string table, so that a second pass can
 * write rows and measure offsets. Positions that are only known later are patched in with putU32
 * afterwards: the sheet's offset in the sheet entry, and the column-width and per-block offsets in
 * the index.
 */
#include "xlswriter.h"

#include "spreadsheet.h"

#include "biffrecords.h"
#include "biffsst.h"
#include "olecontainer.h"

#include <QHash>

#include <functional>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

using namespace biff;

namespace {

// Sheets with more rows than this are refused; the limit also keeps every row number inside a
// quint16.
constexpr int maxRows = 65536;
constexpr int maxColumns = 256;
// Longer texts are cut to this many characters.
constexpr int maxCellText = 32767;
// Row records and their cells are grouped in blocks that start at multiples of this, and each
// block ends with its own DBCELL record.
constexpr int rowsPerBlock = 32;

// Cell styles written after the 16 that every workbook has.
enum Style : quint16 { xfDefault = 15, xfBold = 16, xfStyledBody = 17, xfStyledCaption = 18 };

// Runs the filler on a fresh Writer and returns the bytes it wrote, so every record body can be
// written as a lambda.
QByteArray rec(const std::function<void(Writer &)> &fill)
{
    Writer w;
    fill(w);
    return w.data();
}

// Appends one record of the given type whose body is written by the filler.
void add(QByteArray &s, quint16 type, const std::function<void(Writer &)> &fill)
{
    appendRecord(s, type, rec(fill));
}

void addU16(QByteArray &s, quint16 type, quint16 value)
{
    add(s, type, [&](Writer &w) { w.u16(value); });
}

// Appends a FONT record for the 11-point font, plain or bold.
void font(QByteArray &s, bool bold)
{
    add(s, rtFont, [&](Writer &w) {
        w.u16(220);          // 11 points
        w.u16(bold ? 1 : 0); // the bold bit that older readers use
        w.u16(0x7FFF);       // automatic colour
        w.u16(bold ? 700 : 400);
        w.u16(0);            // no super- or subscript
        w.u8(0);             // no underline
        w.u8(2);             // serif family
        w.u8(0x86);          // GB2312 character set
        w.u8(0);
        w.unicodeString(u"宋体"_s, true);
    });
}

// alignment: bits 0-2 horizontal, bit 3 wrap, bits 4-6 vertical.
void xf(QByteArray &s, quint16 fontIndex, bool styleXf, quint8 alignment, quint8 used, bool borders)
{
    add(s, rtXf, [&](Writer &w) {
        w.u16(fontIndex);
        w.u16(0); // General
        w.u16(styleXf ? 0xFFF5 : 0x0001);
        w.u8(alignment);
        w.u8(0);
        w.u8(0);
        w.u8(used);
        if (borders) {
            // thin lines on all four sides in black (colour index 8)
            w.u32(0x1111u | 8u << 16 | 8u << 23);
            w.u32(8u | 8u << 7);
        } else {
            w.u32(0);
            w.u32(0);
        }
        w.u16(0x20C0); // no fill
    });
}

// Returns the globals that precede the sheet entry. The order of the font and xf calls matters,
// because cells refer to formats by their position in this list.
QByteArray globalsBeforeSheets()
{
    QByteArray s;
    add(s, rtBof, [](Writer &w) {
        w.u16(0x0600); w.u16(0x0005); w.u16(0x0DBB); w.u16(0x07CC); w.u32(0); w.u32(6);
    });
    addU16(s, 0x00E1, 0x04B0);          // INTERFACEHDR
    addU16(s, 0x00C1, 0);               // MMS
    appendRecord(s, 0x00E2, {});        // INTERFACEEND
    add(s, 0x005C, [](Writer &w) {      // WRITEACCESS, blank-padded to 112 bytes
        w.unicodeString(u"QUOR"_s);
        // The blank padding assumes the name encodes to 7 bytes, which brings the body to 112
        // bytes.
        w.bytes(QByteArray(112 - 7, ' '));
    });
    addU16(s, rtCodePage, 0x04B0);      // UTF-16
    addU16(s, 0x0161, 0);               // DSF
    addU16(s, 0x013D, 1);               // TABID
    addU16(s, 0x009C, 0x000E);          // FNGROUPCOUNT
    addU16(s, 0x0019, 0);               // WINDOWPROTECT
    addU16(s, 0x0012, 0);               // PROTECT
    addU16(s, 0x0013, 0);               // PASSWORD
    addU16(s, 0x01AF, 0);               // PROT4REV
    addU16(s, 0x01BC, 0);               // PROT4REVPASS
    addU16(s, 0x0040, 0);               // BACKUP
    addU16(s, 0x008D, 0);               // HIDEOBJ
    add(s, rtWindow1, [](Writer &w) {
        w.u16(0x01E0); w.u16(0x005A); w.u16(0x3FCF); w.u16(0x2A4E);
        w.u16(0x0038); w.u16(0); w.u16(0); w.u16(1); w.u16(0x0258);
    });
    addU16(s, rtDateMode, 0);
    addU16(s, 0x000E, 1);               // PRECISION: as shown
    addU16(s, 0x01B7, 0);               // REFRESHALL
    addU16(s, 0x00DA, 0);               // BOOKBOOL
    for (int i = 0; i < 4; ++i)
        font(s, false);
    font(s, true); // index 5: font index 4 does not exist in BIFF
    // Formats 0-14 are style formats; only the first is written with a used mask of 0.
    for (int i = 0; i < 15; ++i)
        xf(s, 0, true, 0x20, i == 0 ? 0 : 0xF4, false);
    // These four must stay in this order: their positions 15-18 are the values of the Style enum
    // that cells use.
    xf(s, 0, false, 0x20, 0, false);                      // 15: default cells
    xf(s, 5, false, 0x20, 0x08, false);                   // 16: bold captions
    xf(s, 5, false, 0x08 | 0x10, 0x38, true);             // 17: styled values
    xf(s, 5, false, 0x02 | 0x08 | 0x10, 0x38, true);      // 18: styled captions
    add(s, 0x0293, [](Writer &w) { w.u16(0x8000); w.u8(0); w.u8(0xFF); }); // STYLE Normal
    return s;
}

// One cell to be written, kept per row until all rows are known. sst is read only for Text cells
// and number only for Number cells.
struct CellOut
{
    quint16 row;
    quint16 col;
    quint16 style;
    enum { Text, Number, Blank } kind;
    quint32 sst = 0;
    double number = 0;
};

} // namespace

std::optional<QByteArray> writeXls(const SheetOutput &sheet, QString *error)
{
    // The row count is checked before any rows are built, so a sheet that is too large costs no
    // work.
    if (sheet.rowCount() > maxRows) {
        if (error)
            *error = u"Excel 97-2003 工作表最多 65536 行，请改存为 .xlsx"_s;
        return std::nullopt;
    }
    // Rows that the sheet makes on demand are turned into real rows on a copy, which is then
    // written by one recursive call that no longer has rows to make.
    if (sheet.madeRows > 0) {
        // The format's row limit keeps a whole sheet small enough to hold.
        SheetOutput whole = sheet;
        for (qsizetype r = sheet.rows.size(); r < sheet.rowCount(); ++r)
            whole.rows.append(sheet.row(r));
        whole.madeRows = 0;
        whole.makeRow = {};
        return writeXls(whole, error);
    }
    // Cells in row order, texts gathered into the shared string table.
    SharedStrings sst;
    // Maps each distinct text to its position in the table. For the texts "a", "b", "a" the table
    // holds a and b, the cells refer to 0, 1 and 0, and totalReferences ends at 3.
    QHash<QString, quint32> sstIndex;
    QList<QList<CellOut>> rows(sheet.rows.size());
    int lastColumn = -1;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QVariantList &values = sheet.rows.at(r);
        const bool caption = r < sheet.headerRows;
        const quint16 style = sheet.styled ? (caption ? xfStyledCaption : xfStyledBody)
                                           : (caption ? xfBold : xfDefault);
        // Columns past 256 are dropped without an error.
        for (int c = 0; c < std::min<qsizetype>(values.size(), maxColumns); ++c) {
            const QVariant &v = values.at(c);
            CellOut cell{quint16(r), quint16(c), style, CellOut::Blank};
            // NaN and infinity are not written as numbers; they fall through to the text branch.
            if (isNumberValue(v) && std::isfinite(v.toDouble())) {
                cell.kind = CellOut::Number;
                cell.number = v.toDouble();
            } else if (!v.isNull()) {
                // Text that is empty after conversion leaves the cell Blank.
                const QString text = v.toString().left(maxCellText);
                if (!text.isEmpty()) {
                    cell.kind = CellOut::Text;
                    auto it = sstIndex.constFind(text);
                    if (it == sstIndex.cend()) {
                        it = sstIndex.insert(text, quint32(sst.strings.size()));
                        sst.strings.append(SharedString{text, {}, {}});
                    }
                    cell.sst = *it;
                    ++sst.totalReferences;
                }
            }
            // Empty cells are only written to carry the border of the styled sheet.
            if (cell.kind != CellOut::Blank || sheet.styled) {
                rows[r].append(cell);
                // Counts only the cells that are kept, so it sets the last column written to
                // DIMENSIONS.
                lastColumn = std::max(lastColumn, c);
            }
        }
    }
    // The first and last rows that hold any kept cell. Both stay -1 for an empty sheet; then no
    // blocks are made and DIMENSIONS writes rows 0 to 0.
    int firstRow = -1;
    int lastRow = -1;
    for (int r = 0; r < rows.size(); ++r) {
        if (!rows.at(r).isEmpty()) {
            if (firstRow < 0)
                firstRow = r;
            lastRow = r;
        }
    }

    QByteArray stream = globalsBeforeSheets();
    // The +4 steps over the record header, so this points at the body's first field, the sheet
    // offset, which is patched later.
    const qsizetype boundSheetAt = stream.size() + 4;
    add(stream, rtBoundSheet, [&](Writer &w) {
        w.u32(0); // set below, once the sheet's position is known
        w.u8(0);
        w.u8(0);
        w.unicodeString(validSheetName(sheet.name), true);
    });
    add(stream, 0x008C, [](Writer &w) { w.u16(86); w.u16(86); }); // COUNTRY: China
    // The table is given the stream offset at which its own bytes will start.
    stream.append(serializeSharedStrings(sst, stream.size()));
    appendRecord(stream, rtEof, {});

    // The worksheet.
    const qint64 sheetStart = stream.size();
    // The sheet begins right after the globals' EOF record; its absolute offset goes into the
    // sheet entry.
    putU32(stream, boundSheetAt, quint32(sheetStart));
    QList<int> blocks; // first row of each block of 32 rows that holds cells
    // Collects the start of each block that holds a non-empty row. Rows ascend, so each start is
    // added once: rows 0, 5 and 70 give blocks 0 and 64.
    for (int r = firstRow; r >= 0 && r <= lastRow; ++r) {
        if (!rows.at(r).isEmpty() && (blocks.isEmpty() || blocks.last() != r / rowsPerBlock * rowsPerBlock))
            blocks.append(r / rowsPerBlock * rowsPerBlock);
    }
    QByteArray s;
    add(s, rtBof, [](Writer &w) {
        w.u16(0x0600); w.u16(0x0010); w.u16(0x0DBB); w.u16(0x07CC); w.u32(0); w.u32(6);
    });
    // Body offset of the INDEX record: first row at +4, last row + 1 at +8, the DEFCOLWIDTH
    // position at +12, then one DBCELL position per block from +16. All of these positions are
    // absolute in the whole stream, so sheetStart is added to each.
    const qsizetype indexAt = s.size() + 4;
    add(s, rtIndex, [&](Writer &w) {
        w.u32(0);
        w.u32(quint32(std::max(firstRow, 0)));
        w.u32(quint32(lastRow + 1));
        w.u32(0); // DEFCOLWIDTH position, set below
        for (qsizetype b = 0; b < blocks.size(); ++b)
            w.u32(0); // DBCELL positions, set below
    });
    addU16(s, 0x000D, 1);                                   // CALCMODE automatic
    addU16(s, 0x000C, 100);                                 // CALCCOUNT
    addU16(s, 0x000F, 1);                                   // REFMODE A1
    addU16(s, 0x0011, 0);                                   // ITERATION
    add(s, 0x0010, [](Writer &w) { w.f64(0.001); });        // DELTA
    addU16(s, 0x005F, 1);                                   // SAVERECALC
    addU16(s, 0x002A, 0);                                   // PRINTHEADERS
    addU16(s, 0x002B, 0);                                   // PRINTGRIDLINES
    addU16(s, 0x0082, 1);                                   // GRIDSET
    add(s, 0x0080, [](Writer &w) { w.u16(0); w.u16(0); w.u16(0); w.u16(0); }); // GUTS
    add(s, 0x0225, [](Writer &w) { w.u16(0); w.u16(285); }); // DEFAULTROWHEIGHT
    addU16(s, 0x0081, 0x04C1);                              // WSBOOL
    appendRecord(s, 0x0014, {});                            // HEADER
    appendRecord(s, 0x0015, {});                            // FOOTER
    addU16(s, 0x0083, 0);                                   // HCENTER
    addU16(s, 0x0084, 0);                                   // VCENTER
    // Patched just before DEFCOLWIDTH is appended, so the position points at that record's header.
    putU32(s, indexAt + 12, quint32(sheetStart + s.size()));
    addU16(s, 0x0055, 8);                                   // DEFCOLWIDTH
    for (int c = 0; c < std::min<qsizetype>(sheet.columnWidths.size(), maxColumns); ++c) {
        const double width = sheet.columnWidths.at(c);
        // Written this way so that NaN widths are skipped as well as zero and negative ones.
        if (!(width > 0))
            continue;
        add(s, 0x007D, [&](Writer &w) { // COLINFO
            w.u16(quint16(c));
            w.u16(quint16(c));
            // The width is capped at 255 characters and stored in 1/256 units: 12.5 becomes 3200.
            w.u16(quint16(std::min(255.0, width) * 256));
            w.u16(xfDefault);
            w.u16(0);
            w.u16(0);
        });
    }
    add(s, rtDimensions, [&](Writer &w) {
        w.u32(quint32(std::max(firstRow, 0)));
        w.u32(quint32(lastRow + 1));
        w.u16(0);
        w.u16(quint16(lastColumn + 1));
        w.u16(0);
    });
    for (qsizetype b = 0; b < blocks.size(); ++b) {
        // The last block is cut off at the end of the rows.
        const int blockEnd = std::min(blocks.at(b) + rowsPerBlock, int(rows.size()));
        // Where this block's first ROW record starts. DBCELL measures its back offset from here.
        const qsizetype firstRowRecord = s.size();
        for (int r = blocks.at(b); r < blockEnd; ++r) {
            if (rows.at(r).isEmpty())
                continue;
            add(s, rtRow, [&](Writer &w) {
                w.u16(quint16(r));
                // Cells were appended in ascending column order, so the first and last cells give
                // the row's column span.
                w.u16(rows.at(r).first().col);
                w.u16(quint16(rows.at(r).last().col + 1));
                w.u16(285);
                w.u16(0);
                w.u16(0);
                w.u32(0x0100 | quint32(xfDefault) << 16);
            });
        }
        // DBCELL: back to the first ROW record, then from the second ROW
        // record to the first cell of each row in turn.
        QList<quint16> rowOffsets;
        // A ROW record is 20 bytes with its header, so the first offset is measured from the
        // second ROW record. With two rows, whose ROW records sit at 0 and 20 and whose cells
        // start at 40, the first offset is 20. Each later offset runs from the previous row's
        // first cell to this one's.
        qsizetype previous = firstRowRecord + 20;
        for (int r = blocks.at(b); r < blockEnd; ++r) {
            if (rows.at(r).isEmpty())
                continue;
            rowOffsets.append(quint16(s.size() - previous));
            previous = s.size();
            for (const CellOut &cell : rows.at(r)) {
                switch (cell.kind) {
                case CellOut::Text:
                    add(s, rtLabelSst, [&](Writer &w) {
                        w.u16(cell.row); w.u16(cell.col); w.u16(cell.style); w.u32(cell.sst);
                    });
                    break;
                case CellOut::Number:
                    add(s, rtNumber, [&](Writer &w) {
                        w.u16(cell.row); w.u16(cell.col); w.u16(cell.style); w.f64(cell.number);
                    });
                    break;
                case CellOut::Blank:
                    add(s, rtBlank, [&](Writer &w) { w.u16(cell.row); w.u16(cell.col); w.u16(cell.style); });
                    break;
                }
            }
        }
        // The DBCELL that follows is recorded in this block's INDEX slot, in the same order as the
        // slots reserved when the index was written.
        putU32(s, indexAt + 16 + 4 * b, quint32(sheetStart + s.size()));
        const qsizetype dbcellAt = s.size();
        add(s, rtDbCell, [&](Writer &w) {
            // Distance back from this DBCELL to the block's first ROW record.
            w.u32(quint32(dbcellAt - firstRowRecord));
            for (quint16 offset : rowOffsets)
                w.u16(offset);
        });
    }
    add(s, 0x023E, [](Writer &w) { // WINDOW2
        w.u16(0x06B6); w.u16(0); w.u16(0); w.u32(0x40); w.u16(0); w.u16(0); w.u32(0);
    });
    QList<CellRange> merges;
    for (const CellRange &m : sheet.merges) {
        // Drops ranges outside the sheet, inverted ranges and single cells.
        if (m.firstRow >= 0 && m.firstColumn >= 0 && m.lastRow < maxRows && m.lastColumn < maxColumns
            && m.firstRow <= m.lastRow && m.firstColumn <= m.lastColumn
            && (m.firstRow != m.lastRow || m.firstColumn != m.lastColumn))
            merges.append(m);
    }
    // Writes at most 1026 ranges per record: 2500 merges take records of 1026, 1026 and 448.
    for (qsizetype at = 0; at < merges.size(); at += 1026) {
        add(s, rtMergeCells, [&](Writer &w) {
            const qsizetype n = std::min<qsizetype>(1026, merges.size() - at);
            w.u16(quint16(n));
            for (qsizetype k = at; k < at + n; ++k) {
                w.u16(quint16(merges.at(k).firstRow));
                w.u16(quint16(merges.at(k).lastRow));
                w.u16(quint16(merges.at(k).firstColumn));
                w.u16(quint16(merges.at(k).lastColumn));
            }
        });
    }
    appendRecord(s, rtEof, {});
    stream.append(s);

    // The compound file's write produces the final bytes, and it reports any failure through
    // error.
    CompoundFile file;
    file.setStream(u"Workbook"_s, stream);
    return file.write(error);
}

} // namespace quor
