#pragma once

#include <QByteArray>

#include <optional>

namespace quor {

// The entries of a PDF's standard security handler for AES-256 (revision 6)
// and the file key they wrap, made for a user password. The owner entries are
// random: no password opens the file as its owner, so the employee cannot lift
// the protection. qpdf would hash a random owner password twice for the same
// effect, which doubles the cost of protecting a slip.
struct PdfEncryption
{
    QByteArray key;   // the file key, 32 bytes
    QByteArray O, U;  // 48 bytes each
    QByteArray OE, UE, Perms;
    int P = 0;        // what a reader may do: print, copy text, read aloud
};
std::optional<PdfEncryption> makePdfEncryption(const QByteArray &userPassword);

// The hash of algorithm 2.B of ISO 32000-2 (revision 6), 32 bytes.
QByteArray pdfPasswordHash(const QByteArray &password, const QByteArray &salt, const QByteArray &userKey = {});

// A PDF without pages holding only the encryption: qpdf opens it with the
// file key and hands its entries to the writer of a slip.
QByteArray pdfEncryptionCarrier(const PdfEncryption &encryption, const QByteArray &fileId);

} // namespace quor
