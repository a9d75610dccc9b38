#pragma once

#include "common/programfolder.h"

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

// Another program in the middle of writing the database of "folder", the file
// or the server database it names: its open transaction holds the write lock
// while readers may still read, until this is destroyed.
class PendingWriter
{
public:
    explicit PendingWriter(const quor::ProgramFolder &folder);
    ~PendingWriter();
    PendingWriter(const PendingWriter &) = delete;
    PendingWriter &operator=(const PendingWriter &) = delete;
    bool holding() const { return m_holding; }

private:
    QString m_name;
    bool m_holding = false;
};
