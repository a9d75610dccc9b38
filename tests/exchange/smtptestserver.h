#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// The local SMTP server of tests/exchange/smtp_test_server.py (aiosmtpd under
// /usr/bin/python3), for the life of the object.
class SmtpTestServer
{
public:
    explicit SmtpTestServer(const QStringList &options);
    ~SmtpTestServer();

    int port() const { return m_port; }

    // The client port of every successful login, in order.
    QStringList logins() const;

    // Each message received: the envelope under "meta", the rest as Python's parser reads it.
    QList<QJsonObject> received() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
