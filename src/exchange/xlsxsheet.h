#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QXmlStreamReader;

namespace quor {

class NumberFormats;
class TableBuilder;

namespace xlsx {

// Worksheet and shared-string XML is read by a fast scanner over the bytes for
// the subset spreadsheet writers produce; when it gives up, QXmlStreamReader
// reads the part again. Both hand each cell to cellText().

// The shared strings, at most "maxCount"; false when the scanner gave up or
// there are more.
bool scanSharedStrings(const QByteArray &bytes, qsizetype maxCount, QStringList &strings);
// The same through QXmlStreamReader; "error" names a damaged part.
bool streamSharedStrings(const QByteArray &bytes, qsizetype maxCount, QStringList &strings, QString *error);

// The cells of a worksheet part; false when the scanner gave up (what it put
// into "out" is to be thrown away then).
bool scanSheet(const QByteArray &bytes, const QStringList &shared, const NumberFormats &formats,
               TableBuilder &out);
// The cells of bytes [from, to) of a worksheet part, read on their own: a
// piece after the first starts at a <row> inside <sheetData>, one before the
// last ends between rows. False when the scanner gave up or the piece does
// not end so.
bool scanSheetPiece(const QByteArray &bytes, qsizetype from, qsizetype to, const QStringList &shared,
                    const NumberFormats &formats, TableBuilder &out);
// Where a worksheet part may be cut into at most "count" pieces of about one
// size: before <row> tags inside <sheetData> that give their row number
// (the rows of a piece need not follow one it has not read). Fewer cuts
// where rows leave their number out; none for parts without <sheetData>.
QList<qsizetype> sheetCuts(const QByteArray &bytes, int count);
// The same through QXmlStreamReader; "error" names a damaged part.
bool streamSheet(const QByteArray &bytes, const QString &partName, const QStringList &shared,
                 const NumberFormats &formats, TableBuilder &out, QString *error);

QString xmlError(const QXmlStreamReader &xml, const QString &part);

} // namespace xlsx
} // namespace quor
