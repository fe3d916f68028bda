#pragma once

// Small helpers shared by the engine's source files.

#include <algorithm>
#include <cmath>

namespace vell::brisanca::enginemath
{
// Keeps a value that becomes an int within reach of int (NaN goes to 0), so
// converting it is always defined.
inline float intSafe (float x) noexcept
{
    return x > -1.0e9f ? (x < 1.0e9f ? x : 1.0e9f) : (x == x ? -1.0e9f : 0.0f);
}

// A choice value as an index: rounded to the nearest integer, halves away from zero.
inline int nearest (float x) noexcept
{
    return (int) std::lround (intSafe (x));
}

// The pitch wheel's reach in semitones for a BEND RANGE choice.
inline float bendSemitonesOf (float choice) noexcept
{
    constexpr int semitones[8] = { 0, 1, 2, 3, 5, 7, 12, 24 };
    return (float) semitones[std::clamp (nearest (choice), 0, 7)];
}

inline int truncated (float x) noexcept
{
    return (int) intSafe (x);
}

// Catmull-Rom through y0..y3 at fraction f of the way from y1 to y2, for a
// float or, lane by lane, a vector of floats.
template <typename V>
inline V catmullRom (V y0, V y1, V y2, V y3, V f) noexcept
{
    const V c0 = y1;
    const V c1 = 0.5f * (y2 - y0);
    const V c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
    const V c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
    return ((c3 * f + c2) * f + c1) * f + c0;
}

inline int wrapIndex (long long i, int n) noexcept
{
    if ((unsigned long long) i < (unsigned long long) n)
        return (int) i; // the usual case: no division
    const long long r = i % n;
    return (int) (r < 0 ? r + n : r);
}

// The cubic read of a sound of n >= 1 samples at position x, every index taken
// modulo n so a read near either end wraps to the other.
inline float cubicRead (const float* s, int n, double x) noexcept
{
    // Truncation is the floor for the usual, non-negative positions, and
    // cheaper where the processor has no rounding instruction.
    const double fl = x >= 0.0 && x < 1.0e18 ? (double) (long long) x : std::floor (x);
    const auto i = (long long) fl;
    const auto f = (float) (x - fl);
    return catmullRom (s[wrapIndex (i - 1, n)], s[wrapIndex (i, n)], s[wrapIndex (i + 1, n)], s[wrapIndex (i + 2, n)], f);
}

// The same read where 1 <= x and x + 2 < n are known: no index arithmetic.
inline float cubicReadInside (const float* s, double x) noexcept
{
    const int i = (int) x;
    const auto f = (float) (x - (double) i);
    const float* p = s + i;
    return catmullRom (p[-1], p[0], p[1], p[2], f);
}
} // namespace vell::brisanca::enginemath
