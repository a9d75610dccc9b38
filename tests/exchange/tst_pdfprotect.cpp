/*
 * Tests PDF slips end to end. sheet() builds one employee's record, render() draws a batch through
 * the PDF slip writer, and the cases open the output with openSlipPdf, a text-extraction helper
 * and qpdf. One case checks that each file holds only its own slip, needs its password when it has
 * one, and has a digest that depends on the slip alone. The other compares the encryption
 * dictionary from makePdfEncryption with the one qpdf writes for the same R6 settings.
 */
#include "slippdf/pdfencrypt.h"
#include "slippdf/pdfprotect.h"
#include "slippdf/pdfslipwriter.h"

#include "support/pdftools.h"

#include <QFile>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

const quor::SlipContext kContext{u"示例科技有限公司"_s, u"202401"_s, true};
const QList<quor::SlipItem> kItems{{u"GZ1"_s, u"基本工资"_s, true}, {u"KK1"_s, u"社保"_s, true}};

// Each field's type comes from its value, so pay stays a double and the names stay strings.
// GZTotal is pay minus the fixed deduction of 100. The sheet has no optional part and keeps the
// given password, where empty means none.
quor::SlipSheet sheet(int number, const QString &name, double pay, const QString &password)
{
    QSqlRecord record;
    const QList<std::pair<QString, QVariant>> fields{
        {u"EmpName"_s, name},        {u"EmpCode"_s, u"CW%1"_s.arg(number)}, {u"DepartName"_s, u"财务部"_s},
        {u"GZ1"_s, pay},             {u"KK1"_s, 100.0},                     {u"YFTotal"_s, pay},
        {u"KKTotal"_s, 100.0},       {u"GZTotal"_s, pay - 100}};
    for (const auto &[field, value] : fields) {
        QSqlField f(field, value.metaType());
        f.setValue(value);
        record.append(f);
    }
    return {record, number, std::nullopt, password};
}

QList<quor::SlipFileData> render(const QList<quor::SlipSheet> &sheets)
{
    // prepare is called with the shared month context and the two items before render draws the
    // whole batch.
    std::unique_ptr<quor::SlipWriter> writer = quor::makePdfSlipWriter();
    writer->prepare({}, kContext, kItems);
    return writer->render(sheets);
}

// Writes the bytes to a temporary file because the helper reads from a path. Gives nullopt when
// writing fails or, as the cases expect, when the password does not open the file.
std::optional<QString> textOf(const QByteArray &pdf, const QString &password)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"slip.pdf"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return std::nullopt;
    file.close();
    return pdfTextWithPassword(file.fileName(), password);
}

// The /Encrypt entries of a PDF that say what it allows and how it is encrypted.
QStringList encryptionEntries(const QByteArray &pdf, const QByteArray &password)
{
    QPDF qpdf;
    qpdf.processMemoryFile("t.pdf", pdf.constData(), size_t(pdf.size()), password.constData());
    QPDFObjectHandle encrypt = qpdf.getTrailer().getKey("/Encrypt");
    QStringList entries;
    // Each value is unparsed to text, so a missing key and a differing value both show up when the
    // lists are compared.
    for (const char *key : {"/Filter", "/V", "/R", "/Length", "/P", "/CF", "/StmF", "/StrF", "/EncryptMetadata"})
        entries.append(QString::fromLatin1(key) + u'=' + QString::fromStdString(encrypt.getKey(key).unparse()));
    return entries;
}

} // namespace

// PDF slips drawn many to a document and split one per employee.
class TestPdfProtect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitSlips();
    void encryptionAsQpdfMakesIt();
};

// Each employee's file holds his slip alone, opens with his password only and
// shows the same digest in whatever batch it was drawn; a changed slip another.
void TestPdfProtect::splitSlips()
{
    // The unprotected middle sheet tests the unencrypted path between two encrypted ones.
    const QList<quor::SlipSheet> sheets{sheet(1, u"王五"_s, 5000, u"123456"_s), sheet(2, u"张三"_s, 6000, {}),
                                        sheet(3, u"李四"_s, 7000, u"65432X"_s)};
    const QList<quor::SlipFileData> files = render(sheets);
    QCOMPARE(files.size(), 3);
    for (qsizetype i = 0; i < files.size(); ++i) {
        QVERIFY2(files.at(i).bytes, qPrintable(files.at(i).error));
        const QString password = sheets.at(i).password;
        const quor::PdfSlipContents opened = quor::openSlipPdf(*files.at(i).bytes, password);
        QCOMPARE(opened.problem, QString());
        QCOMPARE(opened.encrypted, !password.isEmpty());
        QCOMPARE(opened.pages, 1);
        QCOMPARE(opened.month, u"202401"_s);
        if (!password.isEmpty()) {
            // A wrong six-digit password and an empty password must both fail to open a protected
            // slip.
            QVERIFY(!quor::openSlipPdf(*files.at(i).bytes, u"000000"_s).problem.isEmpty());
            QVERIFY(!textOf(*files.at(i).bytes, QString()));
        }
        const std::optional<QString> text = textOf(*files.at(i).bytes, password.isEmpty() ? u""_s : password);
        QVERIFY(text);
        const QString name = sheets.at(i).record.value(u"EmpName"_s).toString();
        QVERIFY2(text->contains(name) && text->contains(u"实发工资"_s), qPrintable(*text));
        // No other employee's name may appear, so splitting did not carry over a neighbouring
        // page.
        for (const quor::SlipSheet &other : sheets) {
            if (other.number != sheets.at(i).number)
                QVERIFY2(!text->contains(other.record.value(u"EmpName"_s).toString()), qPrintable(*text));
        }
    }

    const auto digestOf = [](const quor::SlipFileData &file, const QString &password) {
        return quor::openSlipPdf(file.bytes.value_or(QByteArray()), password).digest;
    };
    // The 32-byte digest of the third slip must be the same whether it is drawn in the full batch,
    // alone, or after the second slip. A pay of 7100 instead of 7000, or a different employee,
    // must give another digest.
    const QByteArray third = digestOf(files.at(2), u"65432X"_s);
    QCOMPARE(third.size(), 32);
    QCOMPARE(digestOf(render({sheets.at(2)}).first(), u"65432X"_s), third);
    QCOMPARE(digestOf(render({sheets.at(1), sheets.at(2)}).last(), u"65432X"_s), third);
    QVERIFY(digestOf(render({sheet(3, u"李四"_s, 7100, u"65432X"_s)}).first(), u"65432X"_s) != third);
    QVERIFY(digestOf(files.at(0), u"123456"_s) != third);
}

// The protection made here is what qpdf makes for the same permissions, and
// qpdf finds the file key from the user password.
void TestPdfProtect::encryptionAsQpdfMakesIt()
{
    QPDF empty;
    empty.emptyPDF();
    QPDFWriter writer(empty);
    writer.setOutputMemory();
    // The boolean arguments and qpdf_r3p_full set the permissions and metadata encryption that
    // makePdfEncryption is expected to reproduce, with 123456 as the user password.
    writer.setR6EncryptionParameters("123456", "owner", true, true, false, false, false, false, qpdf_r3p_full, true);
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    const QByteArray byQpdf(reinterpret_cast<const char *>(buffer->getBuffer()), qsizetype(buffer->getSize()));

    const std::optional<quor::PdfEncryption> ours = quor::makePdfEncryption("123456");
    QVERIFY(ours);
    // The carrier is a PDF holding our encryption dictionary. It is built with a fixed 16-byte
    // second argument, so the comparison does not vary from run to run.
    const QByteArray carrier = quor::pdfEncryptionCarrier(*ours, QByteArray(16, 'i'));
    QCOMPARE(encryptionEntries(carrier, "123456"), encryptionEntries(byQpdf, "123456"));

    QPDF opened;
    opened.processMemoryFile("c.pdf", carrier.constData(), size_t(carrier.size()), "123456");
    // The key that qpdf derives from the user password must equal the one makePdfEncryption
    // produced.
    QCOMPARE(QByteArray::fromStdString(opened.getEncryptionKey()), ours->key);
    bool refused = false;
    // qpdf throws when the password opens the file neither as user nor as owner; 123457 differs
    // from the real password by one digit.
    try {
        QPDF wrong;
        wrong.processMemoryFile("c.pdf", carrier.constData(), size_t(carrier.size()), "123457");
    } catch (const std::exception &) {
        refused = true;
    }
    QVERIFY(refused);
}

QTEST_MAIN(TestPdfProtect)
#include "tst_pdfprotect.moc"
