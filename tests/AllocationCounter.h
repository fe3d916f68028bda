#pragma once

// Counts the heap allocations the calling thread makes while a callable runs
// (the test binary replaces the global operator new to count them).

#include <functional>

namespace vell::testkit
{
long allocationsDuring (const std::function<void()>& work);
} // namespace vell::testkit
