/*
 * Builds a multipart/mixed mail as bytes: a date, address, subject and message-id header block,
 * one base64 UTF-8 text part, then one base64 part per attachment. Each header text goes through
 * singleLine and is written plain only when it is printable ASCII that fits; otherwise it becomes
 * folded RFC 2047 encoded words. Attachment names are given twice, as an encoded "name" and an RFC
 * 2231 "filename". Every call to toBytes makes a fresh boundary and message id.
 */
#include "mimemessage.h"

#include <QLocale>
#include <QRandomGenerator>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// Keeps encoded words within 75 characters and the first header line within 78.
constexpr qsizetype kWordBytes = 42;
// Percent-encoded parameter text per continuation line.
constexpr qsizetype kParameterChars = 60;

// Text holding "=?" is treated as non-plain, so a literal that looks like an encoded word is
// itself encoded instead of being decoded by the reader.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return !text.contains("=?"_L1);
}

// Header text may not break lines; a pasted title could.
QString singleLine(const QString &text)
{
    QString line = text;
    // Tabs, line ends and DEL become spaces, so header text can never start a new header line.
    for (QChar &c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return line;
}

// UTF-8 pieces of at most kWordBytes that never split a character.
QList<QByteArray> utf8Pieces(const QString &text)
{
    QList<QByteArray> pieces;
    QByteArray current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is handled as one character so its UTF-8 bytes are never split across
        // two encoded words.
        qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        i += length - 1;
        // A Chinese character is 3 bytes, so a piece holds 14; 42 bytes encode to 56 base64
        // characters, plus 12 for "=?UTF-8?B?" and "?=", giving 68, within 75.
        if (current.size() + bytes.size() > kWordBytes) {
            pieces.append(current);
            current.clear();
        }
        current += bytes;
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

// RFC 2047 encoded words joined by folding white space.
QByteArray encodedWords(const QString &text)
{
    QByteArrayList words;
    for (const QByteArray &piece : utf8Pieces(text))
        words.append("=?UTF-8?B?" + piece.toBase64() + "?=");
    // Joining with CR LF and a space folds the header, one encoded word per line.
    return words.join("\r\n ");
}

QByteArray displayName(const QString &name)
{
    const QString line = singleLine(name).trimmed();
    if (!isPlainAscii(line))
        return encodedWords(line);
    QString quoted = line;
    // Backslash and double quote are escaped for the quoted string, backslashes first so the added
    // ones are not doubled.
    quoted.replace(u'\\', "\\\\"_L1).replace(u'"', "\\\""_L1);
    return '"' + quoted.toLatin1() + '"';
}

// "Name <address>", folded before the address when the line would grow past 78.
QByteArray mailbox(qsizetype used, const MailAddress &address)
{
    const QByteArray addrSpec = '<' + singleLine(address.address).trimmed().toUtf8() + '>';
    if (address.name.trimmed().isEmpty())
        return addrSpec;
    const QByteArray name = displayName(address.name);
    const qsizetype lastBreak = name.lastIndexOf('\n');
    // The length of the line the address would end: with no fold, what the header already used
    // plus the name; with folds, only the text after the last one.
    const qsizetype lastLine = lastBreak < 0 ? used + name.size() : name.size() - lastBreak - 1;
    // Example: "To: " (4) plus a 60-character name leaves 64; adding a space and a 20-character
    // address gives 85, over 78, so the address goes on a folded line.
    return name + (lastLine + 1 + addrSpec.size() > 78 ? QByteArrayLiteral("\r\n ") : QByteArrayLiteral(" ")) + addrSpec;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    // Lines of 76 base64 characters, each closed by CR LF; empty data gives no lines at all.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + kCrLf;
    return out;
}

// RFC 2231: filename*=UTF-8''%E5%B7%A5..., split into numbered parts when long.
QByteArray extendedParameter(const QByteArray &name, const QString &value)
{
    // Letters, digits, "-._~" and the listed attribute characters stay as they are; every other
    // byte, UTF-8 included, becomes %XX.
    const QByteArray encoded = value.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
    if (encoded.size() <= kParameterChars)
        return name + "*=UTF-8''" + encoded;
    QByteArrayList parts;
    qsizetype pos = 0;
    while (pos < encoded.size()) {
        qsizetype length = std::min(kParameterChars, encoded.size() - pos);
        // Never cut a %XX triple.
        if (pos + length < encoded.size()) {
            // If the cut falls one or two characters after a "%", the part is shortened so the
            // whole triple moves to the next part.
            if (encoded.at(pos + length - 1) == '%')
                length -= 1;
            else if (encoded.at(pos + length - 2) == '%')
                length -= 2;
        }
        // Only part 0 carries the charset prefix, giving filename*0*=UTF-8''…, filename*1*=….
        const QByteArray prefix = parts.isEmpty() ? QByteArrayLiteral("UTF-8''") : QByteArray();
        parts.append(name + '*' + QByteArray::number(parts.size()) + "*=" + prefix + encoded.mid(pos, length));
        pos += length;
    }
    return parts.join(";\r\n ");
}

QByteArray randomToken()
{
    QRandomGenerator *random = QRandomGenerator::global();
    return QByteArray::number(random->generate64(), 36) + QByteArray::number(random->generate64(), 36);
}

QByteArray messageId(const MailAddress &from, const QDateTime &date)
{
    const QString address = from.address.trimmed();
    const qsizetype at = address.lastIndexOf(u'@');
    QByteArray domain = at >= 0 ? address.mid(at + 1).toUtf8() : QByteArray();
    if (domain.isEmpty() || domain.contains('>') || domain.contains(' '))
        domain = "quor.localhost";
    // The id is the date in milliseconds in base 36, two random 64-bit numbers in base 36, and the
    // domain.
    return '<' + QByteArray::number(date.toMSecsSinceEpoch(), 36) + '.' + randomToken() + '@' + domain + '>';
}

} // namespace

QByteArray headerField(const QByteArray &name, const QString &text)
{
    const QString line = singleLine(text);
    // Name, ": " and at most 76 - name characters give a line of at most 78; longer ASCII is
    // encoded so it can be folded.
    if (isPlainAscii(line) && name.size() + line.size() <= 76)
        return name + ": " + line.toLatin1() + kCrLf;
    return name + ": " + encodedWords(line) + kCrLf;
}

QByteArray addressField(const QByteArray &name, const MailAddress &address)
{
    // The header name plus ": " is what the line already holds when mailbox decides on a fold.
    return name + ": " + mailbox(name.size() + 2, address) + kCrLf;
}

QByteArray mailDate(const QDateTime &dateTime)
{
    const QLocale c = QLocale::c();
    // An offset of 28800 seconds gives 480 minutes and "+0800"; -330 minutes gives "-0530".
    const int offset = dateTime.offsetFromUtc() / 60;
    const int absOffset = std::abs(offset);
    // The C locale keeps day and month names in English whatever the system language.
    return c.toString(dateTime, u"ddd, d MMM yyyy HH:mm:ss"_s).toLatin1() + ' ' + (offset < 0 ? '-' : '+')
           + QByteArray::number(absOffset / 60).rightJustified(2, '0')
           + QByteArray::number(absOffset % 60).rightJustified(2, '0');
}

QByteArray MimeMessage::toBytes() const
{
    // One date serves both the Date header and the Message-ID.
    const QDateTime date = m_date.isValid() ? m_date : QDateTime::currentDateTime();
    const QByteArray boundary = "=_quor_" + randomToken();

    QByteArray out;
    out += "Date: " + mailDate(date) + kCrLf;
    out += addressField("From", m_from);
    // An empty reply address falls back to the sender.
    out += addressField("Reply-To", m_replyTo.address.isEmpty() ? m_from : m_replyTo);
    out += addressField("To", m_to);
    out += headerField("Subject", m_subject);
    out += "Message-ID: " + messageId(m_from, date) + kCrLf;
    out += "MIME-Version: 1.0" + kCrLf;
    out += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + '"' + kCrLf;
    out += kCrLf;
    out += "This is a multi-part message in MIME format." + kCrLf;

    QString body = m_body;
    // CR LF and lone CR first become LF, then every LF becomes CR LF; doing the last step first
    // would turn CR LF into CR CR LF.
    body.replace("\r\n"_L1, "\n"_L1).replace(u'\r', u'\n').replace(u'\n', "\r\n"_L1);
    if (!body.endsWith("\r\n"_L1))
        body += "\r\n"_L1;
    out += "--" + boundary + kCrLf;
    out += "Content-Type: text/plain; charset=UTF-8" + kCrLf;
    out += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
    out += base64Lines(body.toUtf8());

    for (const MailAttachment &attachment : m_attachments) {
        const QString fileName = singleLine(attachment.fileName);
        QByteArray quotedName = encodedWords(fileName);
        // Plain names go in the quoted "name" escaped; any other name as encoded words.
        if (isPlainAscii(fileName))
            quotedName = fileName.toLatin1().replace('\\', "\\\\").replace('"', "\\\"");
        out += "--" + boundary + kCrLf;
        out += "Content-Type: " + attachment.contentType + ";\r\n name=\"" + quotedName + '"' + kCrLf;
        out += "Content-Transfer-Encoding: base64" + kCrLf;
        out += "Content-Disposition: attachment;\r\n " + extendedParameter("filename", fileName) + kCrLf + kCrLf;
        out += base64Lines(attachment.data);
    }
    // The closing boundary ends with "--" and no part follows it.
    out += "--" + boundary + "--" + kCrLf;
    return out;
}

} // namespace quor
