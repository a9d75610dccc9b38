#pragma once

#include "slipgenerator.h"
#include "slipmailer.h"

#include <QObject>

#include <memory>

class QThread;

namespace quor {

class StopFlag;

// Runs slip generation or mail on a thread of its own, so that the window
// stays alive. Whatever the run tells arrives through the signals on the
// thread that made the runner, queued, in the order it was sent; the report
// comes last, when the run's thread has ended. The database is never touched
// from the run: its reads happen before, and each mail attempt comes back
// through attempted() for the send log.
class SlipRunner final : public QObject
{
    Q_OBJECT

public:
    explicit SlipRunner(QObject *parent = nullptr);
    ~SlipRunner() override; // stops a run and waits for its thread

    bool isRunning() const { return m_thread != nullptr; }
    bool stopRequested() const;

    // Writes the slips of the batch; generated() ends the run.
    void generate(SlipBatch batch, SlipGenerationJob job);
    // Mails the slips; mailed() ends the run.
    void mail(SlipMailJob job);
    // Asks the run to end. It does at once, also while a server keeps it
    // waiting for a reply; the report then says what was done.
    void stop();

Q_SIGNALS:
    void progress(int number, int total);
    void status(const QString &text);
    void attachment(const QString &path);
    void attempted(const quor::SlipSendAttempt &attempt);
    void generated(const quor::SlipGenerationReport &report);
    void mailed(const quor::SlipMailReport &report);

private:
    void start(std::function<void()> work);
    void finish(); // on the runner's thread, after the work

    QThread *m_thread = nullptr;
    std::shared_ptr<StopFlag> m_stop;
};

} // namespace quor
