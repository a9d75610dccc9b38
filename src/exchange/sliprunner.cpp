/*
 * Runs one slip generation or mail job on a QThread and relays what it reports as signals. start
 * makes a new stop flag and the thread. The work ends by posting a queued call to the runner's
 * thread, where finish joins and deletes the thread before the report signal. As a result,
 * isRunning is already false when generated or mailed arrives.
 */
#include "sliprunner.h"

#include "common/stopflag.h"

#include <QThread>

namespace quor {

SlipRunner::SlipRunner(QObject *parent)
    : QObject(parent)
{
    // Registration lets these types pass through queued connections to receivers on other threads.
    qRegisterMetaType<SlipSendAttempt>();
    qRegisterMetaType<SlipGenerationReport>();
    qRegisterMetaType<SlipMailReport>();
}

SlipRunner::~SlipRunner()
{
    // A run still going is asked to stop and is joined before the runner goes, because its work
    // captures this.
    if (m_thread) {
        m_stop->request();
        m_thread->wait();
        delete m_thread;
    }
}

bool SlipRunner::stopRequested() const
{
    return m_stop && m_stop->requested();
}

void SlipRunner::stop()
{
    if (m_stop)
        m_stop->request();
}

void SlipRunner::start(std::function<void()> work)
{
    Q_ASSERT(!m_thread);
    // The assertion requires that a previous run be finished first; each run then gets a flag of
    // its own.
    m_stop = std::make_shared<StopFlag>();
    m_thread = QThread::create(std::move(work));
    m_thread->start();
}

void SlipRunner::finish()
{
    if (!m_thread)
        return;
    m_thread->wait(); // its last step was posting this
    delete m_thread;
    m_thread = nullptr;
}

void SlipRunner::generate(SlipBatch batch, SlipGenerationJob job)
{
    // The batch and job move into the lambda, so the thread works on its own copies, tied to the
    // runner only through this, its signals and m_stop.
    start([this, batch = std::move(batch), job = std::move(job)] {
        const SlipGenerationReport report = writeSlips(
            batch, job, [this](int number, int total, const QString &path) {
                Q_EMIT attachment(path);
                Q_EMIT progress(number, total);
            },
            m_stop.get());
        // The queued call runs after every signal the work emitted before it, so the report
        // arrives last.
        QMetaObject::invokeMethod(this, [this, report] {
            finish();
            Q_EMIT generated(report);
        }, Qt::QueuedConnection);
    });
}

void SlipRunner::mail(SlipMailJob job)
{
    start([this, job = std::move(job)]() mutable {
        SlipMailer::Hooks hooks;
        hooks.status = [this](const QString &text) { Q_EMIT status(text); };
        hooks.attachment = [this](const QString &path) { Q_EMIT attachment(path); };
        hooks.progress = [this](int number, int total) { Q_EMIT progress(number, total); };
        hooks.attempt = [this](const SlipSendAttempt &attempt) {
            Q_EMIT attempted(attempt);
            return QString(); // the log is written where the signal arrives
        };
        const SlipMailReport report = SlipMailer(std::move(job), hooks, m_stop.get()).run();
        QMetaObject::invokeMethod(this, [this, report] {
            finish();
            Q_EMIT mailed(report);
        }, Qt::QueuedConnection);
    });
}

} // namespace quor
