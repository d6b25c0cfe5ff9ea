#pragma once

// What the benchmarks of years-of-use sizes measure beside Google Benchmark's
// own time: a call's wall time, the UI thread's CPU time, and the growth of a
// figure from one size to the next in the same run.
#include <QElapsedTimer>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace benchfigures {

template <typename Work>
double millisecondsOf(Work work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e6;
}

// The CPU time of the calling thread: on the event loop's thread, what an
// operation cost the screens, its waits for workers and the disk left out.
inline double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The middle of figures taken in turn, which a busy machine's stray slow
// turns do not move.
inline double median(std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    return figures.empty() ? 0 : figures[figures.size() / 2];
}

// The figure over that of the next smaller size the benchmark ran at; 0 at the smallest.
inline double growth(const std::string &benchmark, int size, double figure)
{
    static std::map<std::string, std::map<int, double>> figures;
    auto &bySize = figures[benchmark];
    bySize[size] = figure;
    const auto here = bySize.find(size);
    return here == bySize.begin() ? 0 : figure / std::prev(here)->second;
}

}  // namespace benchfigures
