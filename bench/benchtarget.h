#pragma once

// Every figure of a benchmark beside its target: a miss is marked "MISS" and
// makes the benchmark exit non-zero, so "make bench" fails on it.
#include <cstdio>

namespace bench {

inline int &missCount()
{
    static int misses = 0;
    return misses;
}

// Prints "value unit (target at most limit unit)" and marks a miss.
inline bool atMost(const char *what, double value, double limit, const char *unit)
{
    const bool met = value <= limit;
    if (!met)
        ++missCount();
    std::printf("  %-56s %9.2f %-2s (target at most %g %s)%s\n", what, value, unit, limit, unit, met ? "" : "   MISS");
    return met;
}

// A figure that has no target of its own (a baseline, a count).
inline void figure(const char *what, double value, const char *unit)
{
    std::printf("  %-56s %9.2f %-2s\n", what, value, unit);
}

// The exit status: non-zero when the run failed or any target was missed.
inline int exitStatus(bool ranWell = true)
{
    if (missCount() > 0)
        std::printf("  %d target(s) missed\n", missCount());
    return ranWell && missCount() == 0 ? 0 : 1;
}

} // namespace bench
