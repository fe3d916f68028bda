#pragma once

// The tempo analysis of one wall sound, immutable once made.

#include <vector>

namespace vell::brisanca
{
struct WarpInfo
{
    double beats = 0.0;        // the sound's length in beats; 0 when too short or absent
    bool rhythmic = false;     // at least 3 onsets and at least 1.2 onsets per second
    std::vector<float> onsets; // onset positions as fractions 0..1 of the sound, in time order
};
} // namespace vell::brisanca
