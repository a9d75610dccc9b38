#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

// Another program's write lock on a database, held on a thread of its own
// (a connection belongs to its thread) until released or for a given time.
class WriteLock
{
public:
    WriteLock(const QString &file, std::chrono::milliseconds holdFor);
    ~WriteLock();
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;
    bool locked() const { return m_locked; }

private:
    std::thread m_thread;
    std::atomic<bool> m_ready{false}, m_locked{false}, m_release{false};
};
