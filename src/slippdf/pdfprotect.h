#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quor {

// A PDF rewritten with the month under the document information key
// "/GZMonth" and "title" as its title, encrypted with AES-256 when "password"
// is not empty (the owner password is random, so the employee cannot lift the
// protection). No value, with "error", on failure.
std::optional<QByteArray> finishSlipPdf(const QByteArray &drawn, const QString &month, const QString &title,
                                        const QString &password, QString *error);

// A PDF slip opened as its reader would: with the password (none when empty).
struct PdfSlipContents
{
    QString problem;     // why it cannot be opened; empty when it can
    bool encrypted = false;
    QString month;       // "/GZMonth" of its document information; empty when absent
    int pages = 0;
    QByteArray digest;   // SHA-256 of the decoded page contents
};
PdfSlipContents openSlipPdf(const QByteArray &bytes, const QString &password);

} // namespace quor
