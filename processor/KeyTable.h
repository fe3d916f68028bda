#pragma once

// The player's key table: each scale mode as a fixed array of steps, so the
// audio thread can read a scale without touching a vector of vectors.

#include <array>
#include <vector>

namespace vell::brisanca
{
struct Scale
{
    std::array<int, 12> steps {}; // the mode's intervals in order; entries past `count` are 0
    int count = 0;                // number of used entries of `steps`
};

// One entry per mode, same order and index as padgen::modes(). Built on the
// first call (prepareToPlay makes that call before any audio block), then
// only read. Readers clamp the rounded SCALE value to 0 .. size - 1.
const std::vector<Scale>& scales();
} // namespace vell::brisanca
