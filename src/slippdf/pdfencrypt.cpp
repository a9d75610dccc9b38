/*
 * Produces the values for AES-256 password encryption of a PDF (revision 6 of the standard
 * security handler) with OpenSSL, and writes them into a small PDF. pdfPasswordHash turns a
 * password and salt into a 32-byte key. makePdfEncryption draws a random file key and salts,
 * derives U and UE from the user password and seals the permissions into Perms.
 * pdfEncryptionCarrier then puts those values into the encryption dictionary of a PDF with no
 * pages. Failures surface as empty arrays or nullopt.
 */
#include "pdfencrypt.h"

#include <QList>
#include <QStringBuilder>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <vector>

namespace quor {

namespace {

// Printing in full, copying text and reading aloud; no changes, no page
// assembly, no annotations or forms.
constexpr int kPermissions = -1324;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Fetched once: OpenSSL would look each one up again on every use.
const EVP_MD *hashOf(int bits)
{
    static const EVP_MD *const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    static const EVP_MD *const sha384 = EVP_MD_fetch(nullptr, "SHA384", nullptr);
    static const EVP_MD *const sha512 = EVP_MD_fetch(nullptr, "SHA512", nullptr);
    // Any width other than 256 or 384 selects SHA-512.
    return bits == 256 ? sha256 : bits == 384 ? sha384 : sha512;
}

const EVP_CIPHER *cipherOf(const char *name)
{
    static const EVP_CIPHER *const cbc128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static const EVP_CIPHER *const cbc256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    static const EVP_CIPHER *const ecb256 = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    // Any name other than the two CBC ciphers gets AES-256-ECB.
    return qstrcmp(name, "AES-128-CBC") == 0 ? cbc128 : qstrcmp(name, "AES-256-CBC") == 0 ? cbc256 : ecb256;
}

QByteArray digest(int bits, QByteArrayView data)
{
    // The digest is bits/8 bytes, e.g. 32 for SHA-256.
    QByteArray out(bits / 8, Qt::Uninitialized);
    unsigned int length = 0;
    EVP_Digest(data.data(), size_t(data.size()), reinterpret_cast<unsigned char *>(out.data()), &length, hashOf(bits),
               nullptr);
    return out;
}

// Encrypts whole blocks without padding; an empty result on failure.
QByteArray encrypt(EVP_CIPHER_CTX *context, const EVP_CIPHER *cipher, const QByteArray &key, const QByteArray &iv,
                   const QByteArray &data)
{
    // There is no padding and no final call, so the input must be whole 16-byte blocks, which the
    // update writes in full; the resize drops the unused spare bytes.
    QByteArray out(data.size() + 32, Qt::Uninitialized);
    int written = 0;
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *v = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(iv.constData());
    if (EVP_EncryptInit_ex(context, cipher, nullptr, k, v) != 1 || EVP_CIPHER_CTX_set_padding(context, 0) != 1
        || EVP_EncryptUpdate(context, reinterpret_cast<unsigned char *>(out.data()), &written,
                             reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()))
               != 1)
        return {};
    out.resize(written);
    return out;
}

std::optional<QByteArray> randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), count) != 1)
        return std::nullopt;
    return bytes;
}

} // namespace

QByteArray pdfPasswordHash(const QByteArray &password, const QByteArray &salt, const QByteArray &userKey)
{
    // Passwords longer than 127 bytes are cut to 127.
    const QByteArray pass = password.left(127);
    const QByteArray first = digest(256, QByteArray(pass + salt + userKey));
    const CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const DigestContext hashing(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || !hashing || first.size() != 32)
        return {};
    // Two hashes a slip, some eighty rounds each: the buffers and contexts are
    // made once and reused by every round.
    unsigned char k[EVP_MAX_MD_SIZE];
    // kSize starts at 32, and each digest resets it to 32, 48 or 64, which sets the next round's
    // block size.
    unsigned int kSize = 32;
    memcpy(k, first.constData(), kSize);
    std::vector<unsigned char> k1;
    std::vector<unsigned char> e;
    // Each round encrypts 64 copies of password, current key and userKey with AES-128-CBC, keyed
    // by the first 16 key bytes with the next 16 as IV, then hashes the result into the next key.
    for (int round = 1;; ++round) {
        const size_t blockSize = size_t(pass.size()) + kSize + size_t(userKey.size());
        k1.resize(blockSize * 64);
        e.resize(k1.size() + 32);
        memcpy(k1.data(), pass.constData(), size_t(pass.size()));
        memcpy(k1.data() + pass.size(), k, kSize);
        memcpy(k1.data() + pass.size() + kSize, userKey.constData(), size_t(userKey.size()));
        for (size_t i = 1; i < 64; ++i)
            memcpy(k1.data() + i * blockSize, k1.data(), blockSize);
        int written = 0;
        if (EVP_EncryptInit_ex(context.get(), cipherOf("AES-128-CBC"), nullptr, k, k + 16) != 1
            || EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1
            || EVP_EncryptUpdate(context.get(), e.data(), &written, k1.data(), int(k1.size())) != 1 || written < 16)
            return {};
        int sum = 0;
        for (int i = 0; i < 16; ++i)
            sum += e[size_t(i)];
        // The first 16 encrypted bytes summed modulo 3 choose the hash for the next key.
        const int bits = sum % 3 == 0 ? 256 : sum % 3 == 1 ? 384 : 512;
        if (EVP_DigestInit_ex(hashing.get(), hashOf(bits), nullptr) != 1
            || EVP_DigestUpdate(hashing.get(), e.data(), size_t(written)) != 1
            || EVP_DigestFinal_ex(hashing.get(), k, &kSize) != 1)
            return {};
        // At least 64 rounds run. From then on the loop stops once the last encrypted byte is at
        // most round − 32, e.g. 32 at round 64 and 33 at round 65, so by round 287 it always
        // stops.
        if (round >= 64 && e[size_t(written) - 1] <= round - 32)
            break;
    }
    // Only the first 32 bytes of the last digest are returned, whichever hash made it.
    return QByteArray(reinterpret_cast<const char *>(k), 32);
}

std::optional<PdfEncryption> makePdfEncryption(const QByteArray &userPassword)
{
    // One draw of 132 bytes is split: file key at 0–31, validation salt at 32–39, key salt at
    // 40–47, O at 48–95, OE at 96–127 and four bytes at 128 for Perms. O and OE are random here,
    // not derived from an owner password.
    const std::optional<QByteArray> random = randomBytes(32 + 16 + 48 + 32 + 4);
    const CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!random || !context)
        return std::nullopt;
    PdfEncryption e;
    e.key = random->left(32);
    const QByteArray validationSalt = random->mid(32, 8);
    const QByteArray keySalt = random->mid(40, 8);
    e.O = random->mid(48, 48);
    e.OE = random->mid(96, 32);
    e.P = kPermissions;
    const QByteArray hash = pdfPasswordHash(userPassword, validationSalt);
    const QByteArray wrapKey = pdfPasswordHash(userPassword, keySalt);
    if (hash.size() != 32 || wrapKey.size() != 32)
        return std::nullopt;
    // U is 48 bytes: the 32-byte hash, then both salts.
    e.U = hash + validationSalt + keySalt;
    // UE wraps the 32-byte file key in AES-256-CBC under the key-salt hash with a zero IV, giving
    // 32 bytes.
    e.UE = encrypt(context.get(), cipherOf("AES-256-CBC"), wrapKey, QByteArray(16, '\0'), e.key);
    QByteArray perms(16, '\0');
    for (int i = 0; i < 4; ++i)
        perms[i] = char((quint32(e.P) >> (8 * i)) & 0xff);
    perms.replace(4, 4, QByteArray(4, '\xff'));
    perms.replace(8, 4, QByteArrayLiteral("Tadb")); // T: the metadata is encrypted too
    perms.replace(12, 4, random->mid(128, 4));
    // Perms is a single 16-byte block encrypted alone with the file key, hence ECB with no IV.
    e.Perms = encrypt(context.get(), cipherOf("AES-256-ECB"), e.key, {}, perms);
    // These sizes also catch encrypt's empty result on failure.
    if (e.UE.size() != 32 || e.Perms.size() != 16)
        return std::nullopt;
    return e;
}

QByteArray pdfEncryptionCarrier(const PdfEncryption &e, const QByteArray &fileId)
{
    const auto hex = [](const QByteArray &bytes) { return QByteArray('<' + bytes.toHex() + '>'); };
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [ ] /Count 0 >>",
        "<< /Filter /Standard /V 5 /R 6 /Length 256 /P " + QByteArray::number(e.P) + " /O " + hex(e.O) + " /U "
            + hex(e.U) + " /OE " + hex(e.OE) + " /UE " + hex(e.UE) + " /Perms " + hex(e.Perms)
            + " /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV3 /Length 32 >> >> /StmF /StdCF /StrF /StdCF >>",
    };
    // Each object's offset is taken before it is written. The header is 9 bytes, so object 1
    // starts at 9 and its xref entry reads 0000000009 00000 n.
    QByteArray pdf = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the free head; /Size counts it, giving 4 for three objects.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : std::as_const(offsets))
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // The same file ID appears twice in /ID, and startxref points at the xref keyword.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Encrypt 3 0 R /ID [ "
           + hex(fileId) + ' ' + hex(fileId) + " ] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace quor
