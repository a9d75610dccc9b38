#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

namespace quor {

// One attempt to mail a slip.
struct SlipSendAttempt
{
    QString month;
    int recordId = 0;     // TGZ.ID
    QString empCode;
    QString address;
    QByteArray digest;    // SlipCheck::digest; empty when the slip was not read
    QDateTime time;
    bool sent = false;    // the server accepted the mail
    QString reply;        // the server's reply or why the mail was not sent
};

// What the log knows of one record of a month.
struct SlipSendState
{
    QDateTime lastTime;   // the latest attempt
    bool lastSent = false;
    QString lastReply;
    QSet<QByteArray> sentDigests; // slips the server accepted

    // "已发送 (2026-11-30 10:02)", "失败 (550 …)"; without attempts "未发送".
    QString text() const;
};

} // namespace quor
