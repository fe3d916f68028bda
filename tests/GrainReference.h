#pragma once

// The plain rendering the engine's vectorised loops are checked against: exact
// windows and the wrapping cubic read, in double, one sample at a time.

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

namespace vell::brisanca::testkit
{
// The grain window of GRAIN SHAPE `shape` (0 SMOOTH, 1 SOFT, 2 TIGHT) at x = age / length.
inline double referenceWindow (int shape, double x)
{
    const double pi = juce::MathConstants<double>::pi;
    if (shape == 2)
        return (x < 0.03 ? x / 0.03 : 1.0) * std::pow (1.0 - x, 3.0);
    if (shape == 1)
        return x < 0.25 ? 0.5 - 0.5 * std::cos (4.0 * pi * x) : x > 0.75 ? 0.5 - 0.5 * std::cos (4.0 * pi * (1.0 - x)) : 1.0;
    return 0.5 - 0.5 * std::cos (2.0 * pi * x);
}

// The Catmull-Rom read at x, every index wrapped around the sound.
inline double referenceRead (const std::vector<float>& s, double x)
{
    const int n = (int) s.size();
    const auto at = [&] (long long i) { return (double) s[(size_t) (((i % n) + n) % n)]; };
    const auto i = (long long) std::floor (x);
    const double f = x - (double) i;
    const double y0 = at (i - 1), y1 = at (i), y2 = at (i + 1), y3 = at (i + 2);
    return (((0.5 * (y3 - y0) + 1.5 * (y1 - y2)) * f + (y0 - 2.5 * y1 + 2.0 * y2 - 0.5 * y3)) * f + 0.5 * (y2 - y0)) * f + y1;
}
} // namespace vell::brisanca::testkit
