#pragma once

// A processor whose millisecond clock the test moves, so retirement and the
// upkeep timer can be checked without waiting.

#include "processor/VellBrisancaProcessor.h"

namespace vell::testkit
{
class ClockedProcessor : public VellBrisancaProcessor
{
public:
    juce::uint32 clock = 50000;
    juce::uint32 millisecondCounter() const override { return clock; }

    // One upkeep tick, `advanceMs` after the last.
    void tick (juce::uint32 advanceMs = 33)
    {
        clock += advanceMs;
        upkeep (clock);
    }
};
} // namespace vell::testkit
