#pragma once

#include "mailsettings.h"
#include "slipsendstate.h"
#include "slipwriter.h"

#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quor {

class StopFlag;
class TDM;

struct SlipRecipient
{
    QString name;  // EmpName: names the slip file
    QString code;  // EmpCode
    QString email; // EMail
    int id = 0;    // TGZ.ID, the record the send log files attempts under
    QSqlRecord record; // the whole row: department, totals, the fields of a password
};

// The wage records of a month in slip order: the n-th record owns slip n. The
// ID settles ties, so two people of one name in one department never swap slips
// between generation and mailing. Slip generation uses this order too.
QString slipRecordOrder(); // " order by DepartName,EmpName,ID"
// The recipients of a month, or the database's error text.
std::optional<QList<SlipRecipient>> loadSlipRecipients(const TDM &dm, const QString &month,
                                                       QString *error = nullptr);

// Whether mail can be sent to the text: a name, one "@", a domain with a "."
// that is neither its first nor its last character; no blanks, line breaks or
// characters that would end the address early. Blanks around it are ignored.
bool isValidMailAddress(const QString &address);

// A slip file as a mail would carry it: read once and read back by its
// writer as the employee would open it (not empty, whole, made for the month).
struct CheckedSlip
{
    QByteArray bytes;
    QString problem;   // why it must not be sent; empty when it may
    QByteArray digest; // what it shows (SlipCheck::digest)
};
CheckedSlip readSlipForMail(const QString &path, const QString &month, const SlipWriter &writer,
                            const QString &password);

struct SlipMailJob
{
    MailSettings settings;
    QString month;        // the month the slips must be of
    QString content;      // the mail text; it and the subject may hold mailPlaceholders()
    QString senderName;   // shown with the sender address (the company); may be empty
    QString slipFolder;
    QList<SlipRecipient> recipients; // in slip order
    std::shared_ptr<SlipWriter> writer; // the slips' file kind; nullptr: Excel
    bool showDecimals = true;           // amounts of the placeholders with two decimals
    // What the send log knew of the month before the run, by TGZ.ID (useSendLog()).
    QHash<int, SlipSendState> sendStates;
    // False: records whose slip, as it is now, the server accepted before are skipped.
    bool sendAll = false;
};

struct SlipMailProblem
{
    int number = 0; // the running number of the slip
    SlipRecipient recipient;
    QString reason; // why the mail failed; empty for an invalid address
};

// What a recipient's mail fills the placeholders of subject and text with.
QHash<QString, QString> mailPlaceholderValues(const SlipMailJob &job, const SlipRecipient &recipient);

struct SlipMailReport
{
    enum class Outcome {
        Finished,      // every record was gone through
        InputMissing,  // no mail text, no folder or no sender: nothing connected
        ConnectFailed, // the server could not be reached or refused the login, or was lost
                       // and could not be reached again; the records after it were not sent
        SlipMissing,   // a slip file was not found; the records after it were not sent
        Stopped,       // the user stopped the run; the records after it were not sent
    };

    Outcome outcome = Outcome::Finished;
    QString message;     // for a message box when the run did not finish
    QString status;      // the last status line
    QString missingSlip; // the slip file that was not found
    int total = 0;
    int sent = 0;        // mails the server accepted
    QList<SlipMailProblem> failed;
    QList<SlipMailProblem> invalidAddresses;
    QList<SlipMailProblem> skipped; // sent before with the same slip
    QList<SlipMailProblem> delivered; // the server accepted them
    QList<SlipMailProblem> notReached; // not gone through: the run stopped or broke off first
    QString logError;               // an attempt the log could not keep

    // One line per employee whose mail failed or whose address is invalid;
    // empty when there is none.
    QString problemList() const;
    // One line per employee in slip order, for the scrolling summary:
    // "0001 王五 <w@x.cn>：已发送", "…：失败（550 …）", "…：已发送过，未重复发送".
    QStringList lines() const;
};

// Mails every employee his or her slip over one SMTP connection; when the
// connection breaks, one new connection is tried before the run gives up. The
// send command checks checkInput(), saves the settings (saveMailPara) and
// runs. Nothing here touches the database, so a run may go on a thread of its own.
class SlipMailer
{
public:
    struct Hooks
    {
        std::function<void(const QString &)> status;     // the status line
        std::function<void(const QString &)> attachment; // the slip being looked at
        std::function<void(int number, int total)> progress; // after each record
        // Each attempt, for the send log; answers why it could not be kept, or empty.
        std::function<QString(const SlipSendAttempt &)> attempt;
        // The pause between mails (comm.ini "mailpause"). Without one the run
        // waits, ended early by a stop.
        std::function<void(int milliseconds)> pause;
    };

    // A raised "stop" ends the run at once, also in the middle of a wait for the server.
    explicit SlipMailer(SlipMailJob job, Hooks hooks = {}, StopFlag *stop = nullptr);

    // The message that keeps the run from starting, or empty: missing input,
    // or a placeholder of subject or text that is none.
    static QString checkInput(const SlipMailJob &job);

    SlipMailReport run();

private:
    void setStatus(SlipMailReport &report, const QString &status);
    bool pause(); // false when stopped
    bool stopped() const;
    void logAttempt(SlipMailReport &report, const SlipRecipient &recipient, const QByteArray &digest, bool sent,
                    const QString &reply);
    void closeReport(SlipMailReport &report); // the closing status line
    void breakOff(SlipMailReport &report, SlipMailReport::Outcome outcome, const QString &message, int from);

    SlipMailJob m_job;
    Hooks m_hooks;
    StopFlag *m_stop = nullptr;
};

} // namespace quor
