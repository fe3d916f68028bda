#pragma once

// Turning the AMALGAMA settings into the samples of a hybrid, and naming it.
// Runs on the render job's thread; allocates freely.

#include "amalgama/MorphModel.h"
#include "amalgama/PreparedSlot.h"

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace vell::brisanca
{
inline constexpr int morphMinimumLength = 2560;
inline constexpr int morphMaximumSeconds = 60;

// The hybrid's samples at slot A's rate, or nothing when `keepGoing` answers
// false or slot A gives no usable region. Publishes progress 0..1 into
// `progress` when it is set (1 at the end, whatever happened).
std::vector<float> morphSounds (const MorphSettings& settings, std::atomic<float>* progress,
                                const std::function<bool()>& keepGoing);

// The hybrid's length in samples: A's region in real time, or with STRETCH
// the weighted mean of the regions (each slot's weight taken over the curve);
// at least 2560 samples, at most 60 s at `rate`.
int getMorphLength (const std::array<PreparedSlot, 8>& slots, const MorphSettings& settings,
                    const std::array<float, 8>& weights, double rate);

// WEAVE: 24 time slots, each played by one source, faded into each other.
std::vector<float> renderWeave (const std::array<PreparedSlot, 8>& slots, const MorphSettings& settings, int total,
                                double rate, std::atomic<float>* progress, const std::function<bool()>& keepGoing);

// "A x B 70% + C 25%", with " (MODE)" for any mode but BLEND.
juce::String getMorphHybridName (const MorphSettings& settings);
} // namespace vell::brisanca
