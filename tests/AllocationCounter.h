#pragma once

// Counts heap allocations, for the tests and the benchmarks. A program that
// links the counter has the C library's allocators replaced (malloc, calloc,
// realloc, reallocarray, posix_memalign, aligned_alloc, memalign, valloc,
// pvalloc); every operator new, aligned or not, ends in one of them, so no
// allocation escapes. Sanitizer builds bring their own allocator: there only
// the operators new are counted (`countsEveryAllocator` says which).

namespace vell::testkit
{
enum class Counted
{
    thisThread, // allocations of the thread that starts counting
    everyThread // allocations of every thread
};

void startCounting (Counted who);
long stopCounting(); // the allocations counted since `startCounting`

bool countsEveryAllocator();

// Allocations made while `work` runs.
template <typename Work>
long allocationsDuring (Work&& work, Counted who = Counted::thisThread)
{
    startCounting (who);
    work();
    return stopCounting();
}
} // namespace vell::testkit
