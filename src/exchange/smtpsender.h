#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quor {

class StopFlag;
struct CurlLibrary;

struct SmtpServer
{
    enum class Security {
        Auto,        // implicit TLS on port 465, elsewhere STARTTLS when the server offers it
        ImplicitTls, // TLS from the first byte, whatever the port
    };

    QString host;
    int port = 25;
    Security security = Security::Auto;
    bool login = false; // AUTH LOGIN with user and password
    // A login needs an encrypted connection (implicit TLS or STARTTLS) unless
    // this is set; without a login STARTTLS is used where the server offers it.
    bool allowPlainLogin = false;
    QString user;
    QString password;
    QString caFile;     // PEM file of the certificate authorities to trust; empty: the system's
    // Connecting covers the greeting and the login: a server that accepts and
    // never answers costs this long. A reply the server owes later may take
    // responseTimeoutSeconds; together one dead server costs under a minute.
    int connectTimeoutSeconds = 20;
    int responseTimeoutSeconds = 30;

    bool implicitTls() const { return security == Security::ImplicitTls || port == 465; }
    bool requiresTls() const { return login && !allowPlainLogin; }
};

struct SmtpResult
{
    bool ok = false;
    // Why it failed: the server's own reply when it gave one, else the client's reason.
    QString error;
    QString reply; // on success: the server's last reply, "250 2.0.0 Message accepted"

    explicit operator bool() const { return ok; }
};

// An SMTP client over libcurl. One handle lives as long as the sender, so
// every mail of a run goes over the connection that open() made and logged in
// with (libcurl opens a new one by itself only when the server dropped it).
// A stop flag ends a wait for the server at once.
class SmtpSender
{
public:
    explicit SmtpSender(const SmtpServer &server, StopFlag *stop = nullptr);
    ~SmtpSender();
    SmtpSender(const SmtpSender &) = delete;
    SmtpSender &operator=(const SmtpSender &) = delete;

    // Connects, secures the connection and logs in: a failure here means no
    // mail can go out.
    SmtpResult open();
    // One message to one recipient; ok only when the server accepted it.
    SmtpResult send(const QString &from, const QString &to, const QByteArray &message);
    // Says QUIT and closes the connection; open() may connect again.
    void close();

    bool isOpen() const { return m_curl != nullptr; }
    // The last exchange failed on the way (no reply, a dropped connection),
    // not by the server's answer: a new connection may get the mail through.
    bool lastFailureWasTransport() const;
    // The last exchange ended because the stop flag was raised.
    bool lastWasStopped() const;

private:
    SmtpResult perform();
    bool configure();

    SmtpServer m_server;
    StopFlag *m_stop = nullptr;
    const CurlLibrary *m_lib = nullptr; // null when libcurl cannot be loaded
    QString m_libError;
    void *m_multi = nullptr; // CURLM*: waits that a stop can wake
    void *m_curl = nullptr;  // CURL*
    QStringList m_replies;  // reply lines of the current command exchange
    QByteArray m_errorBuffer;
    int m_lastCode = 0; // CURLcode of the last exchange
    bool m_lastRefused = false; // the server answered the last exchange with an error reply
    bool m_lastClosing = false; // ... with "421", closing the connection
    QByteArray m_upload;
    qsizetype m_uploadPos = 0;

    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static size_t onRead(char *buffer, size_t size, size_t count, void *self);
};

} // namespace quor
