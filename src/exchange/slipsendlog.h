#pragma once

#include "slipmailer.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace quor {

class TDM;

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

// The log of mailed slips (table TSlipSend).
class SlipSendLog
{
public:
    explicit SlipSendLog(const TDM &dm) : m_dm(dm) {}

    bool record(const SlipSendAttempt &attempt, QString *error = nullptr) const;
    // Every record of the month with at least one attempt, by TGZ.ID; no value
    // with "error" when the log cannot be read.
    std::optional<QHash<int, SlipSendState>> states(const QString &month, QString *error = nullptr) const;

private:
    const TDM &m_dm;
};

// The status of a record without any attempt.
QString unsentText(); // "未发送"

// One line of the slip dialog's send status list.
struct SlipSendRow
{
    int number = 0;  // the slip's running number
    QString name;
    QString address;
    QString status;  // SlipSendState::text()
};
// The recipients of a month (in slip order) with what the log knows of each.
QList<SlipSendRow> slipSendRows(const QList<SlipRecipient> &recipients, const QHash<int, SlipSendState> &states);

} // namespace quor
