#include "pdfprotect.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const char *const kMonthKey = "/GZMonth";

QString randomPassword()
{
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace

std::optional<QByteArray> finishSlipPdf(const QByteArray &drawn, const QString &month, const QString &title,
                                        const QString &password, QString *error)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("slip.pdf", drawn.constData(), size_t(drawn.size()));
        QPDFObjectHandle trailer = pdf.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        if (!info.isDictionary()) {
            info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey(kMonthKey, QPDFObjectHandle::newUnicodeString(month.toStdString()));
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        if (!password.isEmpty()) {
            const QByteArray user = password.toUtf8();
            const QByteArray owner = randomPassword().toUtf8();
            writer.setR6EncryptionParameters(user.constData(), owner.constData(), true, true, false, false, false,
                                             false, qpdf_r3p_full, true);
        }
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(written->getBuffer()), qsizetype(written->getSize()));
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return std::nullopt;
    }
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
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            ++contents.pages;
            for (QPDFObjectHandle &stream : page.getObjectHandle().getPageContents()) {
                const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
                hash.addData(QByteArrayView(reinterpret_cast<const char *>(data->getBuffer()),
                                            qsizetype(data->getSize())));
            }
        }
        if (contents.pages == 0)
            contents.problem = u"没有页面"_s;
        contents.digest = hash.result();
    } catch (const std::exception &e) {
        contents.problem = QString::fromLocal8Bit(e.what());
    }
    return contents;
}

} // namespace quor
