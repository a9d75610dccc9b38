#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quor {

struct MailAddress
{
    QString name;    // display name, may be empty
    QString address;
};

struct MailAttachment
{
    QString fileName; // shown to the recipient, any characters
    QByteArray data;
    QByteArray contentType = QByteArrayLiteral("application/octet-stream");
};

// A mail in MIME form for the SMTP sender: a UTF-8 text body and attachments.
// Mail headers are 7-bit, so the subject and display names travel as RFC 2047
// encoded words and an attachment's name as an RFC 2231 parameter (with an
// encoded-word "name" for clients that only know that one).
class MimeMessage
{
public:
    void setFrom(const MailAddress &from) { m_from = from; }
    void setReplyTo(const MailAddress &replyTo) { m_replyTo = replyTo; }
    void setTo(const MailAddress &to) { m_to = to; }
    void setSubject(const QString &subject) { m_subject = subject; }
    void setBody(const QString &body) { m_body = body; }
    // Without a date the moment of toBytes() is used.
    void setDate(const QDateTime &date) { m_date = date; }

    void clearAttachments() { m_attachments.clear(); }
    void addAttachment(const MailAttachment &attachment) { m_attachments.append(attachment); }

    const MailAddress &from() const { return m_from; }
    const MailAddress &to() const { return m_to; }

    // The whole message with CR LF line ends, headers through the last boundary.
    QByteArray toBytes() const;

private:
    MailAddress m_from;
    MailAddress m_replyTo;
    MailAddress m_to;
    QString m_subject;
    QString m_body;
    QDateTime m_date;
    QList<MailAttachment> m_attachments;
};

// "Subject: " + text as a header line: plain when it is printable ASCII,
// otherwise RFC 2047 encoded words of at most 75 characters on folded lines.
QByteArray headerField(const QByteArray &name, const QString &text);
// A mailbox header: "Name <address>" with the name quoted or encoded as needed.
QByteArray addressField(const QByteArray &name, const MailAddress &mailbox);
// The RFC 5322 date: "Fri, 11 Dec 2026 17:43:23 +0800".
QByteArray mailDate(const QDateTime &dateTime);

} // namespace quor
