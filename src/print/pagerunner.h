#pragma once

#include "ravreport.h"

#include <QObject>

#include <functional>
#include <memory>

class QThread;

namespace quor {

class StopFlag;

// Renders pages on a thread of its own, so that the window stays alive: the
// status of a print, the pages of the preview. The page numbers and the end
// arrive through the signals on the thread that made the runner, queued;
// finished() comes last, when the run's thread has ended. Whatever the work
// draws from (the job) is touched by nothing else while it runs.
class PageRunner final : public QObject
{
    Q_OBJECT

public:
    // Renders, calling "progress" before each page and stopping between pages once "stop" is requested.
    using Work = std::function<bool(const RavProject::PageProgress &progress, const StopFlag &stop)>;

    explicit PageRunner(QObject *parent = nullptr);
    ~PageRunner() override; // stops a run and waits for its thread

    bool isRunning() const { return m_thread != nullptr; }
    void start(Work work);
    // Asks the run to end after the page it draws; finished() follows.
    void stop();
    // Stops the run and waits for its thread; nothing more arrives from it.
    void stopAndWait();

Q_SIGNALS:
    void page(int number);
    // "ok" is what the work returned; "stopped" when a stop was asked for.
    void finished(bool ok, bool stopped);

private:
    QThread *m_thread = nullptr;
    std::shared_ptr<StopFlag> m_stop;
    int m_run = 0; // what arrives from an earlier run is dropped
};

} // namespace quor
