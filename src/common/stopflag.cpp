#include "stopflag.h"

#include <chrono>

namespace quor {

void StopFlag::request()
{
    const std::lock_guard lock(m_mutex);
    m_requested.store(true, std::memory_order_release);
    m_changed.notify_all();
    // Under the lock: the waiting side removes its wake-up before it frees what the wake-up touches.
    if (m_wake)
        m_wake();
}

bool StopFlag::sleepFor(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return requested(); });
}

void StopFlag::setWake(std::function<void()> wake)
{
    const std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
}

} // namespace quor
