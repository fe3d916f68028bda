#pragma once

// One AMALGAMA slot made ready for rendering: its sound at slot A's rate, its
// region in samples and the offset of the region's attack.

#include "amalgama/MorphModel.h"

#include <vector>

namespace vell::brisanca
{
struct PreparedSlot
{
    std::vector<float> resampled; // the sound at slot A's rate, when its own rate differs
    const float* data = nullptr;  // the samples to read: the sound's own, or `resampled`
    int size = 0;
    int start = 0;                // first sample of the region
    int length = 0;               // samples in the region
    int onset = 0;                // the region's attack after `start`, a multiple of 512
    bool usable = false;          // the region holds at least 257 samples

    // The sample at index i, which the caller keeps inside 0..size - 1.
    float operator[] (int i) const noexcept { return data[i]; }
};

inline constexpr int morphOnsetBlock = 512;
inline constexpr int morphMinimumRegion = 257;

// Resamples (linearly) to `rate` when the slot's sound has another rate and
// finds its region and onset. An empty slot gives an empty, unusable record.
// The record may point into the slot's sound: keep the sound alive while it is used.
PreparedSlot prepareMorphSlot (const MorphSettings::Slot& slot, double rate);

// The sound's samples at another rate by linear interpolation.
std::vector<float> resampleLinear (const std::vector<float>& samples, double fromRate, double toRate);
} // namespace vell::brisanca
