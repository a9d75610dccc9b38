#pragma once

// Every figure of a benchmark beside its target: a miss is marked "MISS" and
// makes the benchmark exit non-zero, so "make bench" fails on it.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

// Ours and its baseline measured in turn, pair by pair, so that the machine's
// changing load meets both alike: the medians of each and of the ratios.
struct Paired
{
    double ours = 0;
    double baseline = 0;
    double ratio = 0;
};

inline Paired paired(int runs, const std::function<double()> &ours, const std::function<double()> &baseline)
{
    std::vector<double> a, b, r;
    for (int i = 0; i < runs; ++i) {
        b.push_back(baseline());
        a.push_back(ours());
        r.push_back(a.back() / b.back());
    }
    const auto mid = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    return {mid(a), mid(b), mid(r)};
}

// The exit status: non-zero when the run failed or any target was missed.
inline int exitStatus(bool ranWell = true)
{
    if (missCount() > 0)
        std::printf("  %d target(s) missed\n", missCount());
    return ranWell && missCount() == 0 ? 0 : 1;
}

} // namespace bench
