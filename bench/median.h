#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// The median of measured times.
inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The median time of "runs" runs of a step, in milliseconds.
inline double medianMs(const std::function<void()> &step, int runs = 5)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

// The same with the number of runs first.
inline double medianMs(int runs, const std::function<void()> &step)
{
    return medianMs(step, runs);
}
