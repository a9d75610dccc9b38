#pragma once

#include <functional>

namespace quor {

// How many parts work shared among the cores is cut into: one per core, up
// to four (more threads only wait for each other's memory).
int coreParts();

// Runs part(0) … part(count - 1), the first on this thread and each other on
// a thread of its own, and returns when all are done. A part for which no
// thread can be had runs on this thread.
void runParts(int count, const std::function<void(int part)> &part);

} // namespace quor
