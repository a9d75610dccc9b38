/*
 * Keeps the TSlipSend log of mail attempts and turns it into send states. states reads a month's
 * rows in ID order into one SlipSendState per record. useSendLog loads those states into the job
 * and replaces the attempt hook, so that each attempt is inserted through record. slipSendRows and
 * SlipSendState::text turn the states into the dialog's status lines.
 */
#include "slipsendlog.h"

#include "data/datamodule.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Times are stored as text in this format, and states parses them back with the same one, so
// writing and reading must change together.
const QString kTimeFormat = u"yyyy-MM-dd HH:mm:ss"_s;

} // namespace

bool useSendLog(SlipMailJob &job, SlipMailer::Hooks &hooks, const SlipSendLog &log, QString *error)
{
    std::optional<QHash<int, SlipSendState>> states = log.states(job.month, error);
    if (!states)
        return false;
    job.sendStates = std::move(*states);
    // The hook captures the log by reference, so the log must outlive the run. It returns the
    // insert's error text, which is empty on success.
    hooks.attempt = [&log](const SlipSendAttempt &attempt) {
        QString failure;
        log.record(attempt, &failure);
        return failure;
    };
    return true;
}

QString sendLogUnreadable(const QString &error)
{
    return u"无法读取工资条发送记录，没有发送。\n%1"_s.arg(error);
}

QString unsentText()
{
    return u"未发送"_s;
}

QString SlipSendState::text() const
{
    // An invalid time means that no row was read for the record; this is also the case for the
    // default state that states.value() gives.
    if (!lastTime.isValid())
        return unsentText();
    if (lastSent)
        return u"已发送 (%1)"_s.arg(lastTime.toString(u"yyyy-MM-dd HH:mm"_s));
    return u"失败 (%1)"_s.arg(lastReply);
}

QList<SlipSendRow> slipSendRows(const QList<SlipRecipient> &recipients, const QHash<int, SlipSendState> &states)
{
    QList<SlipSendRow> rows;
    rows.reserve(recipients.size());
    int number = 0;
    for (const SlipRecipient &r : recipients)
        rows.append({++number, r.name, r.email.trimmed(), states.value(r.id).text()});
    return rows;
}

bool SlipSendLog::record(const SlipSendAttempt &attempt, QString *error) const
{
    QSqlQuery query(m_dm.ADOLocal());
    // The digest is stored as hex text and the sent flag as 1 or 0.
    if (runQuery(query,
                 u"Insert into TSlipSend (GZMonth, GZID, EmpCode, EMail, SlipHash, SendTime, Sent, Reply) "
                 "values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                 {attempt.month, attempt.recordId, attempt.empCode, attempt.address,
                  QString::fromLatin1(attempt.digest.toHex()), attempt.time.toString(kTimeFormat),
                  attempt.sent ? 1 : 0, attempt.reply}))
        return true;
    if (error)
        *error = query.lastError().text();
    return false;
}

std::optional<QHash<int, SlipSendState>> SlipSendLog::states(const QString &month, QString *error) const
{
    QSqlQuery query(m_dm.ADOLocal());
    readForward(query);
    if (!runQuery(query, u"Select GZID, SlipHash, SendTime, Sent, Reply from TSlipSend where GZMonth=? order by ID"_s,
                  {month})) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    QHash<int, SlipSendState> states;
    // Rows come in ID order, so each row overwrites lastTime, lastSent and lastReply, and the
    // state ends as the last row. sentDigests gathers every accepted digest across all rows: a
    // success followed by a failure keeps the first digest, with lastSent false.
    while (query.next()) {
        SlipSendState &state = states[query.value(0).toInt()];
        state.lastTime = QDateTime::fromString(query.value(2).toString(), kTimeFormat);
        state.lastSent = query.value(3).toInt() == 1;
        state.lastReply = query.value(4).toString();
        if (state.lastSent)
            state.sentDigests.insert(QByteArray::fromHex(query.value(1).toString().toLatin1()));
    }
    return states;
}

} // namespace quor
