/*
 * Splits one PDF drawn for many employees into one PDF per slip, and opens a finished slip the way
 * its reader would. splitSlipPdf parses the drawn bytes once. For each part it then rewrites the
 * page tree and document information of that same parsed document and passes it to writeSlip.
 * writeSlip serializes the objects the new tree reaches and, when the part has a password, copies
 * in the security handler entries from a carrier document. openSlipPdf parses a slip with its
 * password and reports its encryption, month, page count and digest. Errors thrown as
 * std::exception come back as text in the results.
 */
#include "pdfprotect.h"

#include "pdfencrypt.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Custom document information keys: openSlipPdf reads back the same names that splitSlipPdf
// writes.
const char *const kMonthKey = "/GZMonth";
const char *const kDigestKey = "/SlipDigest";

// Sixteen bytes from the system random generator, used as the file identifier of the carrier
// document.
QByteArray randomId()
{
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

// The document as it is, encrypted when there is a password. The encryption
// entries are made here and handed over through a document qpdf opens with
// the file key: qpdf would hash twice as much.
QByteArray writeSlip(QPDF &pdf, const SlipPdfPart &part)
{
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // The streams as drawn, still compressed: not inflated and deflated again.
    writer.setDecodeLevel(qpdf_dl_none);
    // The carrier document is declared outside the branch, so it stays alive until write() has
    // run.
    QPDF keyed;
    if (!part.password.isEmpty()) {
        const std::optional<PdfEncryption> encryption =
            part.encryption ? part.encryption : makePdfEncryption(part.password.toUtf8());
        if (!encryption)
            throw std::runtime_error("cannot make the encryption key");
        const QByteArray carrier = pdfEncryptionCarrier(*encryption, randomId());
        keyed.setSuppressWarnings(true);
        // With the hex-key flag, the password given to processMemoryFile is the file key as hex,
        // so qpdf opens the carrier without hashing any password.
        keyed.setPasswordIsHexKey(true);
        keyed.processMemoryFile("key.pdf", carrier.constData(), size_t(carrier.size()),
                                encryption->key.toHex().constData());
        writer.copyEncryptionParameters(keyed);
    }
    writer.write();
    const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
    // The bytes are copied out of qpdf's buffer into the returned array.
    return QByteArray(reinterpret_cast<const char *>(written->getBuffer()), qsizetype(written->getSize()));
}

} // namespace

QList<SlipFileData> splitSlipPdf(const QByteArray &drawn, const QString &month, const QList<SlipPdfPart> &parts)
{
    QList<SlipFileData> files;
    try {
        QPDF source;
        source.setSuppressWarnings(true);
        source.processMemoryFile("slips.pdf", drawn.constData(), size_t(drawn.size()));
        QPDFPageDocumentHelper sourcePages(source);
        // Inherited attributes are pushed onto each page because every part replaces /Kids of the
        // root tree, which cuts out any intermediate node the pages inherited from.
        sourcePages.pushInheritedAttributesToPage();
        const std::vector<QPDFPageObjectHelper> pages = sourcePages.getAllPages();
        // Each slip is the drawn document with its own pages in the page tree:
        // the writer takes only what they reach, and nothing is copied.
        QPDFObjectHandle root = source.getRoot();
        root.removeKey("/Metadata"); // it names the whole batch
        QPDFObjectHandle tree = root.getKey("/Pages");
        QPDFObjectHandle trailer = source.getTrailer();
        QPDFObjectHandle drawnInfo = trailer.getKey("/Info");
        // The same parsed document is reused for every part: each pass overwrites the /Kids,
        // /Count and /Info left by the previous one.
        for (const SlipPdfPart &part : parts) {
            SlipFileData file;
            try {
                QPDFObjectHandle kids = QPDFObjectHandle::newArray();
                // A range outside the drawn pages makes pages.at throw std::out_of_range, which
                // becomes the error of this part only.
                for (int n = part.firstPage; n < part.firstPage + part.pages; ++n) {
                    QPDFObjectHandle page = pages.at(size_t(n)).getObjectHandle();
                    // Each page points back at the root tree, which is now its only parent node.
                    page.replaceKey("/Parent", tree);
                    kids.appendItem(page);
                }
                tree.replaceKey("/Kids", kids);
                tree.replaceKey("/Count", QPDFObjectHandle::newInteger(part.pages));
                // The creator and the time of the drawing, then the slip's own entries.
                QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
                if (drawnInfo.isDictionary()) {
                    for (const std::string &key : drawnInfo.getKeys())
                        info.replaceKey(key, drawnInfo.getKey(key));
                }
                info.replaceKey(kMonthKey, QPDFObjectHandle::newUnicodeString(month.toStdString()));
                info.replaceKey(kDigestKey, QPDFObjectHandle::newString(part.digest.toHex().toStdString()));
                info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(part.title.toStdString()));
                // A fresh indirect dictionary is made for each part, so drawnInfo is never changed
                // and every part starts from the drawing's original entries.
                trailer.replaceKey("/Info", source.makeIndirectObject(info));
                // The page cache is rebuilt from the replaced /Kids before writing.
                source.updateAllPagesCache();
                file.bytes = writeSlip(source, part);
            } catch (const std::exception &e) {
                file.error = QString::fromLocal8Bit(e.what());
            }
            files.append(std::move(file));
        }
    } catch (const std::exception &e) {
        files.clear();
        for (qsizetype i = 0; i < parts.size(); ++i)
            files.append({std::nullopt, QString::fromLocal8Bit(e.what())});
    }
    return files;
}

PdfSlipContents openSlipPdf(const QByteArray &bytes, const QString &password)
{
    PdfSlipContents contents;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.setAttemptRecovery(false); // a damaged slip is refused, not patched up
        const QByteArray pass = password.toUtf8();
        pdf.processMemoryFile("slip.pdf", bytes.constData(), size_t(bytes.size()), pass.constData());
        contents.encrypted = pdf.isEncrypted();
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        if (info.isDictionary() && info.getKey(kMonthKey).isString())
            contents.month = QString::fromStdString(info.getKey(kMonthKey).getUTF8Value());
        if (info.isDictionary() && info.getKey(kDigestKey).isString())
            contents.digest = QByteArray::fromHex(QByteArray::fromStdString(info.getKey(kDigestKey).getStringValue()));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Page content streams are decoded before hashing; this hash is used only when the file
        // has no /SlipDigest.
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            ++contents.pages;
            for (QPDFObjectHandle &stream : page.getObjectHandle().getPageContents()) {
                const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
                hash.addData(QByteArrayView(reinterpret_cast<const char *>(data->getBuffer()),
                                            qsizetype(data->getSize())));
            }
        }
        // A file with no pages is reported as a problem, but its other fields are still filled in.
        if (contents.pages == 0)
            contents.problem = u"没有页面"_s;
        if (contents.digest.isEmpty())
            contents.digest = hash.result();
    } catch (const std::exception &e) {
        contents.problem = QString::fromLocal8Bit(e.what());
    }
    return contents;
}

} // namespace quor
