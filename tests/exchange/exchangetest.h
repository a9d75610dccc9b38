#pragma once

#include "exchange/recordimport.h"
#include "exchange/sheetpieces.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

// Helpers of the spreadsheet tests: fixtures, the independent readers and
// hand-built BIFF8 workbooks for records no fixture writer produces.
namespace exchangetest {

QString fixture(const QString &name);

// A slip workbook as the slip generation writes it: the slip fixture with
// "[Desp]" replaced by the text and the month recorded in its document
// properties (none when "month" is empty).
QByteArray slipWorkbook(const QString &month, const QString &text);

// The import targets of a record list with the captions of the import fixture
// (the e-mail column's caption matches no heading).
QList<quor::ImportTarget> importTargets();
QByteArray fixtureBytes(const QString &name);

// What readers.py prints for "reader" (xlrd or openpyxl); an empty object with
// the reader's error in "error" when it fails.
QJsonObject readWith(const QString &reader, const QString &path);

// What LibreOffice shows of the first sheet of each file (converted to CSV
// with a private profile); files need different base names. A file that
// LibreOffice could not open has no entry.
QHash<QString, QList<QStringList>> readWithLibreOffice(const QStringList &paths);

// Writes the clerks' workbooks of clerk_sheets.py (openpyxl) into "folder",
// and with "xlsCopies" each of them also as .xls converted by LibreOffice.
// False when a writer failed.
bool writeClerkSheets(const QString &folder, bool xlsCopies);

// libfreexl's cells of every sheet (null, double or text); no value when it
// refuses the file.
struct FreexlSheet
{
    QString name;
    QList<QVariantList> rows;
};
std::optional<QList<FreexlSheet>> readWithFreexl(const QString &path, int *status = nullptr);

// One record as it goes into a stream.
struct Rec
{
    quint16 type;
    QByteArray data;
};

// Little-endian pieces of record data.
QByteArray le16(quint16 v);
QByteArray le32(quint32 v);
QByteArray le64(double v);
// A BIFF8 string: count (16 or 8 bits), option byte, characters.
QByteArray xlString(const QString &text, bool wide, bool shortLength = false);

Rec labelSst(quint16 row, quint16 col, quint32 index);
Rec number(quint16 row, quint16 col, double value, quint16 xf = 15);
Rec rk(quint16 row, quint16 col, quint32 rkValue, quint16 xf = 15);
Rec label(quint16 row, quint16 col, const QString &text);
Rec boolErr(quint16 row, quint16 col, quint8 value, bool error);
// A FORMULA record with the 8 result bytes given.
Rec formula(quint16 row, quint16 col, const QByteArray &result);

// Workbook globals, a shared string table given as raw SST and CONTINUE data,
// and sheets; BOF, BOUNDSHEET positions and EOF records are added.
struct BiffBook
{
    quint16 version = 0x0600;
    QList<Rec> globals; // after BOF, e.g. DATEMODE, FORMAT, XF, FILEPASS
    QList<QByteArray> sst; // the SST data and each CONTINUE's data; empty = no SST
    struct Sheet
    {
        QString name;
        QList<Rec> records;
    };
    QList<Sheet> sheets;

    QByteArray stream() const;
    // The stream in an OLE2 compound file, as "streamName".
    QByteArray file(const QString &streamName = QStringLiteral("Workbook")) const;
};

// The data of SST records for the given strings, all in one record (narrow
// strings when every character fits in a byte).
QByteArray sstData(const QStringList &strings);

// An .xls whose "entries" sheet entries (S, S, …) all point at one sheet that
// holds a number in each of the first "rows" rows of column A.
QByteArray xlsWithSheetEntries(int entries, int rows);

// The first sheet of an .xls or .xlsx read under a rule for pieces, with a
// budget of "cells" cells (the workbook's own when negative): the table or
// the error, what the budget has left, and whether pieces were read.
struct SheetRead
{
    std::optional<quor::SheetTable> table;
    QString error;
    qint64 cellsLeft = 0;
    qint64 bytesLeft = 0;
    qint64 bytesTaken = 0;
    bool inPieces = false;
};
SheetRead readFirstSheet(const QByteArray &file, quor::PieceRule rule, qint64 cells = -1, qint64 bytes = -1);
// The rules that read every sheet whole, and in three pieces whatever its size.
constexpr quor::PieceRule wholeSheets{std::numeric_limits<qint64>::max(), 1};
constexpr quor::PieceRule threePieces{0, 3};
// Reads the first sheet whole and in three pieces within the same budget and
// compares: the same table (cells, formulas without a value) or the same
// error, the same budget left; "inPieces" whether the pieces were read, not
// given up for the whole sheet. "error" is part of the error expected; empty
// when a table is.
void compareWithWholeRead(const QByteArray &file, qint64 cells, qint64 bytes, bool inPieces, const QString &error);

} // namespace exchangetest
