#pragma once

// A slow sine by rotation instead of a library sine per sample: started from
// the exact value once per block, then turned by a fixed angle each sample.
// In double the rotation stays within about 1e-13 of std::sin over a block.

#include "engine/fx/Shaping.h"

#include <cmath>

namespace vell
{
class SineRotor
{
public:
    // Blocks shorter than this (an insert's one-sample calls) take std::sin:
    // starting a rotor costs four library calls.
    static constexpr int shortestBlock = 16;

    // Starts at sin (2 pi phase + offset), turning by 2 pi step per sample.
    void start (double phase, double step, double offset = 0.0) noexcept
    {
        const double angle = twoPi * phase + offset;
        sine = std::sin (angle);
        cosine = std::cos (angle);
        turnSine = std::sin (twoPi * step);
        turnCosine = std::cos (twoPi * step);
    }

    double value() const noexcept { return sine; }

    void advance() noexcept
    {
        const double s = sine * turnCosine + cosine * turnSine;
        cosine = cosine * turnCosine - sine * turnSine;
        sine = s;
    }

private:
    double sine = 0.0, cosine = 1.0, turnSine = 0.0, turnCosine = 1.0;
};
} // namespace vell
