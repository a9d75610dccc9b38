#pragma once

#include <QByteArray>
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
// The same through QXmlStreamReader; "error" names a damaged part.
bool streamSheet(const QByteArray &bytes, const QString &partName, const QStringList &shared,
                 const NumberFormats &formats, TableBuilder &out, QString *error);

QString xmlError(const QXmlStreamReader &xml, const QString &part);

} // namespace xlsx
} // namespace quor
