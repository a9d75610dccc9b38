/*
 * Cuts work into a few parts and runs them at once with std::async.
 */
#include "parallel.h"

#include <QThread>

#include <algorithm>
#include <future>
#include <system_error>
#include <vector>

namespace quor {

int coreParts()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

void runParts(int count, const std::function<void(int part)> &part)
{
    std::vector<std::future<void>> others;
    for (int i = 1; i < count; ++i) {
        try {
            others.push_back(std::async(std::launch::async, part, i));
        } catch (const std::system_error &) {
            part(i); // no thread to be had
        }
    }
    // Part 0 runs after the others are launched, so this thread works too. get() rethrows any
    // exception a part threw.
    if (count > 0)
        part(0);
    for (std::future<void> &other : others)
        other.get();
}

} // namespace quor
