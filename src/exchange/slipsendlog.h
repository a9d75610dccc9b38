#pragma once

#include "slipmailer.h"
#include "slipsendstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

namespace quor {

class TDM;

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

// Reads what the log knows of the job's month into the job and has the run
// record each attempt in it, on the calling thread. False with "error" when
// the log cannot be read: nothing may be sent then, or everyone would be mailed again.
bool useSendLog(SlipMailJob &job, SlipMailer::Hooks &hooks, const SlipSendLog &log, QString *error);
// "无法读取工资条发送记录，没有发送。" with the cause.
QString sendLogUnreadable(const QString &error);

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
