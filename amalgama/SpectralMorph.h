#pragma once

// BLEND, CROSS and SWAP: the hybrid built frame by frame in the short-time
// spectral domain. Every 512 samples each contributing slot is analysed with a
// 2048-point Hann-windowed transform into magnitudes, a smoothed envelope and
// an instantaneous frequency per bin; the mode combines the slots' frames with
// the weights of that moment; a phase vocoder advances the output phase from
// the combined frequencies; the frames are overlap-added and normalised by the
// summed squared window.

#include "amalgama/PreparedSlot.h"

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace vell::brisanca
{
inline constexpr int spectralMorphWindow = 2048;
inline constexpr int spectralMorphHop = 512;

// `total` samples (at least 2560) of the hybrid of `slots` (slot A usable) with
// the point's weights `weights`, or nothing when `keepGoing` answers false (it
// is asked every 16 frames). Progress 0..1 goes to `progress` when it is set.
std::vector<float> renderSpectralMorph (const std::array<PreparedSlot, 8>& slots, const MorphSettings& settings,
                                        const std::array<float, 8>& weights, int total, std::atomic<float>* progress,
                                        const std::function<bool()>& keepGoing);
} // namespace vell::brisanca
