#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "exchange/slipwriter.h"
#include "pdfencrypt.h"

#include <optional>

namespace quor {

// One employee's slip among the pages of a document drawn for many.
struct SlipPdfPart
{
    int firstPage = 0; // from 0
    int pages = 1;
    QString title;
    QString password;  // empty: not protected
    // Its encryption entries when made beforehand; else made when it is written.
    std::optional<PdfEncryption> encryption;
    QByteArray digest; // what the slip shows (SlipCheck::digest)
};

// Each part of "drawn" as a document of its own, with the month under the
// document information key "/GZMonth", the digest under "/SlipDigest" and the
// title; encrypted with AES-256 when it has a password (the owner password is
// random, so the employee cannot lift the protection).
QList<SlipFileData> splitSlipPdf(const QByteArray &drawn, const QString &month, const QList<SlipPdfPart> &parts);

// A PDF slip opened as its reader would: with the password (none when empty).
struct PdfSlipContents
{
    QString problem;     // why it cannot be opened; empty when it can
    bool encrypted = false;
    QString month;       // "/GZMonth" of its document information; empty when absent
    int pages = 0;
    // "/SlipDigest" of its document information; of a slip made without one,
    // SHA-256 of the decoded page contents.
    QByteArray digest;
};
PdfSlipContents openSlipPdf(const QByteArray &bytes, const QString &password);

} // namespace quor
