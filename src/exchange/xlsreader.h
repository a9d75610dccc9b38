#pragma once

#include "spreadsheet.h"

#include <memory>

namespace quor {

class CompoundFile;
class WorkbookSource;

// An Excel 97-2003 file (BIFF8 in an OLE2 compound file) with its globals
// read: the sheet names from the BOUNDSHEET records, the shared strings and
// formats; null when it cannot be read.
std::shared_ptr<const WorkbookSource> openXls(const QByteArray &file, QString *error);

// The same from the bytes of the "Workbook" stream.
std::shared_ptr<const WorkbookSource> openBiffWorkbook(const QByteArray &stream, QString *error);

namespace biff {
struct Record;
}

// The "Workbook" stream of a compound file, or why there is none usable.
std::optional<QByteArray> workbookStream(const CompoundFile &file, QString *error);

// Why the records of a workbook stream cannot be read or edited (not BIFF8,
// encrypted); empty when they can.
QString biffRefusal(const QList<biff::Record> &records);

} // namespace quor
