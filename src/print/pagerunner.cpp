/*
 * Runs a Work function on a QThread created for each run, and relays its page numbers and its end
 * to the runner's own thread through queued calls. A run counter tags every run and each queued
 * call checks it. stopAndWait bumps the counter, so anything an abandoned run has already posted
 * is dropped.
 */
#include "pagerunner.h"

#include "common/stopflag.h"

#include <QThread>

namespace quor {

PageRunner::PageRunner(QObject *parent)
    : QObject(parent)
{
}

PageRunner::~PageRunner()
{
    stopAndWait();
}

void PageRunner::start(Work work)
{
    Q_ASSERT(!m_thread);
    const int run = ++m_run;
    m_stop = std::make_shared<StopFlag>();
    m_thread = QThread::create([this, run, work = std::move(work), stop = m_stop] {
        const bool ok = work(
            [this, run](int number) {
                QMetaObject::invokeMethod(this, [this, run, number] {
                    if (run == m_run)
                        Q_EMIT page(number);
                }, Qt::QueuedConnection);
            },
            *stop);
        // stop->requested() is read on the worker thread when the work returns, before this call
        // is posted.
        QMetaObject::invokeMethod(this, [this, run, ok, stopped = stop->requested()] {
            if (run != m_run || !m_thread)
                return;
            m_thread->wait(); // its last step was posting this
            delete m_thread;
            m_thread = nullptr;
            Q_EMIT finished(ok, stopped);
        }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void PageRunner::stop()
{
    if (m_stop)
        m_stop->request();
}

void PageRunner::stopAndWait()
{
    if (!m_thread)
        return;
    ++m_run;
    m_stop->request();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace quor
