#pragma once

// The median and worst CPU time and the median and largest heap allocations
// of repeated work on the calling thread. Include it in the one source file
// of a benchmark program.

#include "tests/AllocationCounter.h"
#include "tests/ThreadCpu.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
double threadCpuMs()
{
    return 1000.0 * vell::testkit::threadCpuSeconds();
}

struct Figures
{
    double median = 0.0, worst = 0.0;
    long allocations = 0; // median
    long mostAllocations = 0;
};

// Runs `work` `runs` times, `before` (not measured) ahead of each run.
Figures measure (int runs, const std::function<void()>& work, const std::function<void()>& before = {})
{
    std::vector<double> ms;
    std::vector<long> allocations;
    for (int i = 0; i < runs; ++i)
    {
        if (before)
            before();
        vell::testkit::startCounting (vell::testkit::Counted::everyThread);
        const double start = threadCpuMs();
        work();
        const double end = threadCpuMs();
        allocations.push_back (vell::testkit::stopCounting());
        ms.push_back (end - start);
    }
    std::sort (ms.begin(), ms.end());
    std::sort (allocations.begin(), allocations.end());
    return { ms[ms.size() / 2], ms.back(), allocations[allocations.size() / 2], allocations.back() };
}
} // namespace
