#pragma once

// The host tempo as the instrument uses it, everywhere: the engine, its
// effects and the processor's transport.

#include <algorithm>
#include <cmath>

namespace vell
{
// 20..400 BPM; a tempo that is not a number counts as 120.
inline double usableTempo (double bpm) noexcept
{
    return std::isfinite (bpm) ? std::clamp (bpm, 20.0, 400.0) : 120.0;
}

// Seconds per beat: 3 s below 20 BPM, 0.15 s above 400.
inline double secondsPerBeat (double bpm) noexcept
{
    return 60.0 / usableTempo (bpm);
}
} // namespace vell
