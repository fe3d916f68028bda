#pragma once

// The three grain windows, evaluated without a table or a branch per sample:
// sin^2 (pi u) comes from a short even polynomial for cos, accurate to about
// 1e-7 over the window, so the grain loop needs no call to a library cosine.

#include <algorithm>

namespace vell::brisanca::grainwindow
{
// sin^2 (pi u) for u in 0..1, as cos^2 (pi (u - 0.5)).
inline float sinSquaredPi (float u) noexcept
{
    const float t = u - 0.5f;
    const float a = 9.8696044f * t * t; // (pi t)^2, at most (pi / 2)^2
    // Taylor series of cos up to a^6 / 12!: the first omitted term is below 1e-8 here.
    const float c = 1.0f + a * (-0.5f + a * (4.16666667e-2f + a * (-1.38888889e-3f + a * (2.48015873e-5f + a * (-2.75573192e-7f + a * 2.08767570e-9f)))));
    return c * c;
}

// SMOOTH: the Hann window 0.5 - 0.5 cos (2 pi x).
struct Smooth
{
    static float at (float x) noexcept { return sinSquaredPi (x); }
};

// SOFT: Hann ramps over the first and last quarter, flat between.
struct Soft
{
    static float at (float x) noexcept
    {
        const float edge = std::min (std::min (x, 1.0f - x), 0.25f);
        return sinSquaredPi (2.0f * edge);
    }
};

// TIGHT: a 3 % linear rise, then a cubic fall.
struct Tight
{
    static float at (float x) noexcept
    {
        const float y = 1.0f - x;
        return std::min (x * (1.0f / 0.03f), 1.0f) * y * y * y;
    }
};
} // namespace vell::brisanca::grainwindow
