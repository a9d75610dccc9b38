#pragma once

#include <QString>
#include <QStringList>

namespace quor {

// The document type of a record without one: the resident identity card.
QString residentIdType();

// The document types the tax bureau's withholding client accepts, the
// resident identity card first.
QStringList idDocumentTypes();

// Whether a resident identity card number is well formed: 18 characters, 17
// digits and the check digit of GB 11643 (0-9 or X, either case).
bool isValidResidentId(const QString &number);

// What is wrong with the ID document of a record, for a warning; empty when
// nothing is: a resident identity card whose number is not well formed.
QString idNumberWarning(const QString &type, const QString &number);

// A number as a slip may show it: the first 4 and the last 4 characters, the
// rest as "*"; a number of 8 characters or fewer only as "*".
QString maskedIdNumber(const QString &number);

} // namespace quor
