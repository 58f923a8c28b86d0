#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The median of times in nanoseconds, in milliseconds.
inline double medianMs(std::vector<qint64> ns) {
    if (ns.empty()) return 0;
    std::sort(ns.begin(), ns.end());
    const std::size_t mid = ns.size() / 2;
    return (ns.size() % 2 ? ns[mid] : (ns[mid - 1] + ns[mid]) / 2) / 1e6;
}

// Runs run once untimed, then runs times; the median in milliseconds.
inline double medianMs(int runs, const std::function<void()>& run) {
    run();
    std::vector<qint64> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        times.push_back(t.nsecsElapsed());
    }
    return medianMs(std::move(times));
}

}  // namespace bench
