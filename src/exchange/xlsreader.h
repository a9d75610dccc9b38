#pragma once

#include "spreadsheet.h"

namespace quor {

class CompoundFile;

// The worksheets of an Excel 97-2003 file (BIFF8 in an OLE2 compound file).
std::optional<Workbook> readXls(const QByteArray &file, QString *error);

// The same from the bytes of the "Workbook" stream.
std::optional<Workbook> readBiffWorkbook(const QByteArray &stream, QString *error);

namespace biff {
struct Record;
}

// The "Workbook" stream of a compound file, or why there is none usable.
std::optional<QByteArray> workbookStream(const CompoundFile &file, QString *error);

// Why the records of a workbook stream cannot be read or edited (not BIFF8,
// encrypted); empty when they can.
QString biffRefusal(const QList<biff::Record> &records);

} // namespace quor
