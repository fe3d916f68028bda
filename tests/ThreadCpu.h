#pragma once

// The CPU time of the calling thread, which other work on the machine does not
// lengthen: what the tests' bounds on work and the benches measure.

#include <ctime>

namespace vell::testkit
{
// The CPU time this thread has used, in seconds.
inline double threadCpuSeconds()
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// The CPU seconds one call takes on this thread.
template <typename Call>
double cpuSecondsFor (Call&& call)
{
    const auto start = threadCpuSeconds();
    call();
    return threadCpuSeconds() - start;
}
} // namespace vell::testkit
