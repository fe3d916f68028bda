// The test binary's global operator new: it counts, on the thread that asked,
// while a test is counting, and otherwise only allocates.

#include "tests/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local long count = 0;
} // namespace

void* operator new (std::size_t size)
{
    if (counting)
        ++count;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

namespace vell::testkit
{
long allocationsDuring (const std::function<void()>& work)
{
    count = 0;
    counting = true;
    work();
    counting = false;
    return count;
}
} // namespace vell::testkit
