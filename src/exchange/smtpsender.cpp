#include "smtpsender.h"

#include "common/stopflag.h"
#include "curllibrary.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSysInfo>
#include <QUrl>


#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

CURL *handle(void *curl)
{
    return static_cast<CURL *>(curl);
}

CURLM *multiHandle(void *multi)
{
    return static_cast<CURLM *>(multi);
}

// A wait for the server looks at the stop flag at least this often even
// without a wake-up (libcurl's own blocking waits call the progress callback).
constexpr int kPollMilliseconds = 250;

// Non-zero ends libcurl's exchange, also inside its own blocking waits.
int stopRequested(void *stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return stop && static_cast<const StopFlag *>(stop)->requested() ? 1 : 0;
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// The last error reply of the server ("535 5.7.8 Authentication credentials
// invalid"), its continuation lines joined; empty when it gave none.
QString lastErrorReply(const QStringList &replies)
{
    static const QRegularExpression code(u"^([45]\\d\\d)[ -]?(.*)$"_s);
    QStringList lines;
    QString replyCode;
    for (qsizetype i = replies.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch match = code.match(replies.at(i));
        if (!match.hasMatch()) {
            if (!lines.isEmpty())
                break;
            continue;
        }
        if (!replyCode.isEmpty() && match.captured(1) != replyCode)
            break;
        replyCode = match.captured(1);
        lines.prepend(match.captured(2).trimmed());
    }
    if (lines.isEmpty())
        return {};
    return QString(replyCode + u' ' + lines.join(u' ')).trimmed();
}

// A Chinese word on what went wrong, in front of the client's own English text.
QString failureHint(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return u"找不到邮件服务器"_s;
    case CURLE_COULDNT_CONNECT:
        return u"无法连接邮件服务器"_s;
    case CURLE_OPERATION_TIMEDOUT:
        return u"邮件服务器没有响应"_s;
    case CURLE_LOGIN_DENIED:
        return u"邮件服务器拒绝登录，请检查用户名和密码"_s;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return u"无法验证邮件服务器的证书"_s;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
        return u"无法建立加密连接"_s;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return u"与邮件服务器的连接中断"_s;
    case CURLE_ABORTED_BY_CALLBACK:
        return u"已停止"_s;
    default:
        return {};
    }
}

} // namespace

SmtpSender::SmtpSender(const SmtpServer &server, StopFlag *stop)
    : m_server(server)
    , m_stop(stop)
    , m_lib(curlLibrary(&m_libError))
{
}

SmtpSender::~SmtpSender()
{
    close();
}

size_t SmtpSender::onHeader(char *data, size_t size, size_t count, void *self)
{
    const size_t length = size * count;
    QString line = QString::fromUtf8(data, qsizetype(length));
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    static_cast<SmtpSender *>(self)->m_replies.append(line);
    return length;
}

size_t SmtpSender::onRead(char *buffer, size_t size, size_t count, void *self)
{
    auto *sender = static_cast<SmtpSender *>(self);
    const qsizetype left = sender->m_upload.size() - sender->m_uploadPos;
    const qsizetype length = std::min<qsizetype>(left, qsizetype(size * count));
    std::memcpy(buffer, sender->m_upload.constData() + sender->m_uploadPos, size_t(length));
    sender->m_uploadPos += length;
    return size_t(length);
}

bool SmtpSender::configure()
{
    CURL *curl = m_lib->easy_init();
    CURLM *multi = m_lib->multi_init();
    if (!curl || !multi) {
        m_lib->easy_cleanup(curl);
        m_lib->multi_cleanup(multi);
        return false;
    }
    m_curl = curl;
    m_multi = multi;
    if (m_stop)
        m_stop->setWake([lib = m_lib, multi] { lib->multi_wakeup(multi); });

    QString host = m_server.host.trimmed();
    if (host.contains(u':') && !host.startsWith(u'['))
        host = u'[' + host + u']';
    // The path of an SMTP URL is the name the client greets the server with.
    const QString greeting = QString::fromLatin1(QUrl::toPercentEncoding(QSysInfo::machineHostName()));
    const QString url = (m_server.implicitTls() ? u"smtps://"_s : u"smtp://"_s) + host + u':'
                        + QString::number(m_server.port) + u'/' + greeting;
    m_lib->easy_setopt(curl, CURLOPT_URL, url.toUtf8().constData());
    // The password never goes out in clear unless the settings say it may.
    if (!m_server.implicitTls())
        m_lib->easy_setopt(curl, CURLOPT_USE_SSL, long(m_server.requiresTls() ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!m_server.caFile.trimmed().isEmpty())
        m_lib->easy_setopt(curl, CURLOPT_CAINFO, m_server.caFile.trimmed().toLocal8Bit().constData());
    if (m_server.login) {
        m_lib->easy_setopt(curl, CURLOPT_USERNAME, m_server.user.toUtf8().constData());
        m_lib->easy_setopt(curl, CURLOPT_PASSWORD, m_server.password.toUtf8().constData());
        m_lib->easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    m_lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    m_lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_server.connectTimeoutSeconds));
    m_lib->easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(m_server.responseTimeoutSeconds));
    // Nothing moving for as long as a reply may take ends the exchange too.
    m_lib->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    m_lib->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(m_server.responseTimeoutSeconds));
    m_lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    m_lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &stopRequested);
    m_lib->easy_setopt(curl, CURLOPT_XFERINFODATA, m_stop);
    m_lib->easy_setopt(curl, CURLOPT_HEADERFUNCTION, &SmtpSender::onHeader);
    m_lib->easy_setopt(curl, CURLOPT_HEADERDATA, this);
    m_lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
    m_lib->easy_setopt(curl, CURLOPT_READFUNCTION, &SmtpSender::onRead);
    m_lib->easy_setopt(curl, CURLOPT_READDATA, this);
    m_errorBuffer.fill('\0', CURL_ERROR_SIZE);
    m_lib->easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer.data());
    return true;
}

SmtpResult SmtpSender::perform()
{
    m_replies.clear();
    m_errorBuffer.fill('\0');
    CURLM *multi = multiHandle(m_multi);
    CURLcode code = CURLE_OK;
    if (m_stop && m_stop->requested()) {
        code = CURLE_ABORTED_BY_CALLBACK;
    } else if (m_lib->multi_add_handle(multi, handle(m_curl)) != CURLM_OK) {
        code = CURLE_FAILED_INIT;
    } else {
        // The multi interface rather than curl_easy_perform(): its wait can be woken by a stop.
        for (;;) {
            int running = 0;
            if (m_lib->multi_perform(multi, &running) != CURLM_OK) {
                code = CURLE_FAILED_INIT;
                break;
            }
            bool done = false;
            int left = 0;
            while (CURLMsg *message = m_lib->multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) {
                    code = message->data.result;
                    done = true;
                }
            }
            if (done || running == 0)
                break;
            if (m_stop && m_stop->requested()) {
                code = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
            m_lib->multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
        m_lib->multi_remove_handle(multi, handle(m_curl));
    }
    m_lastCode = code;
    m_lastRefused = false;
    m_lastClosing = false;
    if (code == CURLE_OK) {
        const auto last = std::find_if(m_replies.crbegin(), m_replies.crend(),
                                       [](const QString &line) { return line.startsWith(u'2'); });
        return {true, {}, last == m_replies.crend() ? QString() : last->trimmed()};
    }
    // The server's own words when it said no; they name the cause best.
    const QString reply = lastErrorReply(m_replies);
    m_lastRefused = !reply.isEmpty();
    // "421": the server closes the connection (QQ and 163 mail after so many
    // mails on one); the mail was not taken and may go on a new connection.
    m_lastClosing = reply.startsWith(u"421"_s);
    if (!reply.isEmpty())
        return {false, code == CURLE_LOGIN_DENIED ? QString(failureHint(code) + u"："_s + reply) : reply};
    QString reason = QString::fromUtf8(m_errorBuffer.constData());
    if (reason.isEmpty())
        reason = QString::fromUtf8(m_lib->easy_strerror(code));
    const QString hint = failureHint(code);
    return {false, hint.isEmpty() ? reason : QString(hint + u"："_s + reason)};
}

SmtpResult SmtpSender::open()
{
    close();
    if (m_server.host.trimmed().isEmpty())
        return {false, u"SMTP服务器未指定"_s};
    if (!m_lib)
        return {false, m_libError};
    if (!configure())
        return {false, u"无法初始化邮件发送组件"_s};
    // A command of its own makes libcurl connect, secure and log in now, so a
    // refused login is known before the first mail.
    m_lib->easy_setopt(handle(m_curl), CURLOPT_UPLOAD, 0L);
    m_lib->easy_setopt(handle(m_curl), CURLOPT_CUSTOMREQUEST, "NOOP");
    SmtpResult result = perform();
    m_lib->easy_setopt(handle(m_curl), CURLOPT_CUSTOMREQUEST, nullptr);
    if (!result && m_lastCode == CURLE_USE_SSL_FAILED && m_server.requiresTls())
        result.error = u"邮件服务器不支持加密连接（STARTTLS），为保护登录密码，没有登录也没有发送。"
                       u"请改用加密端口（如 465），或确需明文登录时在 comm.ini 的 [comm] 中加入 allowplainlogin=1。"_s;
    if (!result)
        close();
    return result;
}

SmtpResult SmtpSender::send(const QString &from, const QString &to, const QByteArray &message)
{
    if (!m_curl)
        return {false, u"未连接邮件服务器"_s};
    CURL *curl = handle(m_curl);
    const QByteArray sender = '<' + from.trimmed().toUtf8() + '>';
    const QByteArray recipient = '<' + to.trimmed().toUtf8() + '>';
    curl_slist *recipients = m_lib->slist_append(nullptr, recipient.constData());
    m_lib->easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
    m_lib->easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    m_lib->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    m_lib->easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    m_upload = message;
    m_uploadPos = 0;
    const SmtpResult result = perform();
    m_lib->easy_setopt(curl, CURLOPT_MAIL_RCPT, nullptr);
    m_lib->easy_setopt(curl, CURLOPT_UPLOAD, 0L);
    m_lib->slist_free_all(recipients);
    m_upload.clear();
    return result;
}

void SmtpSender::close()
{
    if (m_stop)
        m_stop->setWake({});
    if (m_curl) {
        m_lib->easy_cleanup(handle(m_curl));
        m_curl = nullptr;
    }
    if (m_multi) {
        m_lib->multi_cleanup(multiHandle(m_multi)); // says QUIT on a live connection
        m_multi = nullptr;
    }
}

bool SmtpSender::lastFailureWasTransport() const
{
    if (m_lastClosing)
        return true;
    if (m_lastRefused) // libcurl reports a refused recipient as a send error
        return false;
    switch (m_lastCode) {
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_COULDNT_CONNECT:
        return true;
    default:
        return false;
    }
}

bool SmtpSender::lastWasStopped() const
{
    return m_lastCode == CURLE_ABORTED_BY_CALLBACK;
}

} // namespace quor
