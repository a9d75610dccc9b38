#pragma once

#include "olecontainer.h"

#include <QString>

#include <optional>

namespace quor {

// User-defined document properties of an Excel 97-2003 workbook (the
// "\005DocumentSummaryInformation" stream, shown by spreadsheet programs as
// the file's custom properties). The sheets are not touched.

// The text of the property; no value when the workbook has no such property
// or its properties cannot be read.
std::optional<QString> documentProperty(const CompoundFile &file, const QString &name);

// Sets a text property, keeping the workbook's other document properties.
bool setDocumentProperty(CompoundFile &file, const QString &name, const QString &value, QString *error = nullptr);

} // namespace quor
