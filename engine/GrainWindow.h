#pragma once

// The three grain windows, evaluated without a table or a branch per sample:
// sin^2 (pi u) comes from a short even polynomial for cos, accurate to about
// 1e-7 over the window, so the grain loop needs no call to a library cosine.
// Each is written once for a plain float and for a vector of floats (GCC's
// vector extensions), so the SIMD lanes and the one-sample path share one
// formula.

#include <algorithm>
#include <type_traits>

namespace vell::brisanca::grainwindow
{
// The smaller of a and b (a when they are equal), lane by lane for vectors.
template <typename V>
inline V smaller (V a, V b) noexcept
{
    if constexpr (std::is_same_v<V, float>)
        return std::min (a, b);
    else
        return b < a ? b : a;
}

// sin^2 (pi u) for u in 0..1, as cos^2 (pi (u - 0.5)).
template <typename V>
inline V sinSquaredPi (V u) noexcept
{
    const V t = u - 0.5f;
    const V a = t * t; // at most 0.25
    // cos (pi t) as a polynomial in t^2, fitted for the least largest error
    // over |t| <= 0.5: within 5e-8 of cos.
    const V c = 0.99999995347f + a * (-4.9347928587f + a * (4.0584119142f + a * (-1.3318801613f + a * 0.21969679869f)));
    return c * c;
}

// SMOOTH: the Hann window 0.5 - 0.5 cos (2 pi x).
struct Smooth
{
    template <typename V>
    static V at (V x) noexcept { return sinSquaredPi (x); }
};

// SOFT: Hann ramps over the first and last quarter, flat between.
struct Soft
{
    template <typename V>
    static V at (V x) noexcept
    {
        const V quarter = V {} + 0.25f;
        const V edge = smaller (smaller (x, 1.0f - x), quarter);
        return sinSquaredPi (2.0f * edge);
    }
};

// TIGHT: a 3 % linear rise, then a cubic fall.
struct Tight
{
    template <typename V>
    static V at (V x) noexcept
    {
        const V one = V {} + 1.0f;
        const V y = 1.0f - x;
        return smaller (x * (1.0f / 0.03f), one) * y * y * y;
    }
};

// No window: sample playback reads through the same loop at full level.
struct Flat
{
    template <typename V>
    static V at ([[maybe_unused]] V x) noexcept { return V {} + 1.0f; }
};
} // namespace vell::brisanca::grainwindow
