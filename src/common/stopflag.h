#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace quor {

// Asks a run on another thread to stop. The run looks at requested() between
// steps; a step that waits (a pause, a network reply) registers a wake-up so
// that a request ends the wait at once instead of at its time-out.
class StopFlag
{
public:
    // Any thread.
    void request();
    bool requested() const { return m_requested.load(std::memory_order_acquire); }

    // Waits the milliseconds; false when a stop was requested before or meanwhile.
    bool sleepFor(int milliseconds);

    // Called by request() on the requesting thread, so it must not block; empty to remove.
    void setWake(std::function<void()> wake);

private:
    std::atomic<bool> m_requested{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_wake;
};

} // namespace quor
