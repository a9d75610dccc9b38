// Mailing slips: 200 slip mails of a demo month to a local aiosmtpd server,
// beside Python's smtplib sending the same 200 messages over one connection
// to the same kind of server (the floor of SMTP itself), run in turn, pair by
// pair. And the same run keeping the send log, as quor-cli mail does: one commit of
// the database per mail, so that a crash never loses the record of a sent mail.
#include "exchange/slipgenerator.h"
#include "exchange/slipmailer.h"
#include "exchange/slipnames.h"
#include "exchange/slipsendlog.h"
#include "benchtarget.h"
#include "demoprogram.h"
#include "median.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kMails = 200;
constexpr int kRuns = 5;
const QString kMonth = u"202401"_s;
const QString kPython = u"/usr/bin/python3"_s;

// Sends every NNN.eml of a folder with its envelope (NNN.json) over one
// connection and prints the milliseconds from connecting to QUIT.
const char *const kSmtplib = R"(
import glob, json, smtplib, sys, time
folder, port = sys.argv[1], int(sys.argv[2])
mails = []
for eml in sorted(glob.glob(folder + "/*.eml"))[:int(sys.argv[3])]:
    meta = json.load(open(eml[:-4] + ".json"))
    mails.append((meta["mail_from"], meta["rcpt_tos"], open(eml, "rb").read()))
start = time.perf_counter()
smtp = smtplib.SMTP("127.0.0.1", port)
for sender, recipients, data in mails:
    smtp.sendmail(sender, recipients, data)
smtp.quit()
print((time.perf_counter() - start) * 1000)
)";

class Server
{
public:
    Server()
    {
        m_process.start(kPython, {QStringLiteral(QUOR_SMTP_TEST_SERVER), u"serve"_s, m_dir.path()});
        m_process.waitForStarted();
        QByteArray output;
        while (!output.contains('\n') && m_process.waitForReadyRead(15000))
            output += m_process.readAllStandardOutput();
        if (output.startsWith("READY "))
            port = output.mid(6).trimmed().toInt();
    }
    ~Server()
    {
        m_process.terminate();
        m_process.waitForFinished(10000);
    }
    QString folder() const { return m_dir.path(); }
    int port = 0;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace

int main()
{
    DemoProgram demo(kMonth, kMails);
    if (!demo.session)
        return 1;
    quor::Session &session = *demo.session;
    QTemporaryDir &dir = demo.dir;
    session.dm.ExecSQL(u"update TGZ set EMail='emp' || ID || '@example.com'"_s);

    quor::SlipGenerationJob slips;
    slips.templatePath = QStringLiteral(QUOR_SLIP_TEMPLATES) + u"/GZBill.xls"_s;
    slips.folder = dir.filePath(u"slips"_s);
    slips.context = {session.state.entName, kMonth, session.state.showDecimals()};
    QDir().mkpath(slips.folder);
    if (quor::generateSlips(session.dm, slips).written != kMails) {
        std::fprintf(stderr, "slips were not written\n");
        return 1;
    }

    Server ours;
    Server theirs;
    if (ours.port == 0 || theirs.port == 0) {
        std::fprintf(stderr, "the test SMTP server did not start (python3-aiosmtpd)\n");
        return 1;
    }
    quor::SlipMailJob job;
    job.settings.smtp = u"127.0.0.1"_s;
    job.settings.port = QString::number(ours.port);
    job.settings.email = u"hr@example.com"_s;
    job.settings.emailTitle = u"[EmpName]的[GZMonth]工资条"_s;
    job.month = kMonth;
    job.content = u"您好：\n附件是您的工资条，实发 [GZTotal] 元。"_s;
    job.senderName = session.state.entName;
    job.slipFolder = slips.folder;
    job.recipients = quor::loadSlipRecipients(session.dm, kMonth).value();

    // Ours and smtplib in turn, pair by pair: the servers and the machine's
    // load meet both alike. smtplib's own time, from connecting to QUIT.
    // A first run, untimed, gives smtplib the messages ours sent.
    int sent = quor::SlipMailer(job).run().sent;
    const bench::Paired pair = bench::paired(
        kRuns, [&] { return medianMs(1, [&] { sent = quor::SlipMailer(job).run().sent; }); },
        [&] {
            QProcess smtplib;
            smtplib.start(kPython, {u"-c"_s, QString::fromUtf8(kSmtplib), ours.folder(),
                                    QString::number(theirs.port), QString::number(kMails)});
            smtplib.waitForFinished(600000);
            return smtplib.readAllStandardOutput().trimmed().toDouble();
        });
    const QStringList received = QDir(ours.folder()).entryList({u"*.eml"_s}, QDir::Files);
    const double floor = pair.baseline;

    quor::SlipMailJob logged = job;
    quor::SlipMailer::Hooks hooks;
    const quor::SlipSendLog log(session.dm);
    QString error;
    if (!quor::useSendLog(logged, hooks, log, &error)) {
        std::fprintf(stderr, "send log: %s\n", qPrintable(error));
        return 1;
    }
    logged.sendAll = true;
    int sentLogged = 0;
    const double withLog = medianMs([&] { sentLogged = quor::SlipMailer(logged, hooks).run().sent; }, 3);

    std::printf("%d slip mails to a local aiosmtpd server, %d paired runs (medians)\n", kMails, kRuns);
    std::printf("  quor (read back, fill, send) %8.1f ms  (%d sent)\n", pair.ours, sent);
    std::printf("  python smtplib, one link     %8.1f ms\n", floor);
    bench::atMost("ratio to smtplib", pair.ratio, 1.5, "x");
    std::printf("  with the send log            %8.1f ms  (%d sent)\n", withLog, sentLogged);
    bench::figure("ratio with the send log to smtplib", floor > 0 ? withLog / floor : 0, "x");
    return bench::exitStatus(sent == kMails && sentLogged == kMails && received.size() >= kMails && floor > 0);
}
