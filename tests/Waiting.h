#pragma once

// Waits and bounds that hold on a busy machine. A wait polls its condition
// until it holds; its watchdog lies far beyond what a busy machine or a
// sanitizer's build can add, so only a real hang turns into a failure. A bound
// on work measures the CPU time of the thread that does it, which other work on
// the machine does not lengthen.

#include "tests/ThreadCpu.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <thread>

namespace vell::testkit
{
inline constexpr double hangWatchdogSeconds = 120.0;

// Polls `condition` on this thread every `pollMs` until it holds; false when
// the watchdog ran out first.
template <typename Condition>
bool waitUntil (Condition&& condition, double watchdogSeconds = hangWatchdogSeconds, int pollMs = 2)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (watchdogSeconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for (std::chrono::milliseconds (pollMs));
    }
    return true;
}

// The same on the message thread, running its messages (timers, posted calls) meanwhile.
template <typename Condition>
bool pumpUntil (Condition&& condition, double watchdogSeconds = hangWatchdogSeconds)
{
    auto* messages = juce::MessageManager::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (watchdogSeconds);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        messages->runDispatchLoopUntil (10);
    }
    return true;
}
} // namespace vell::testkit
