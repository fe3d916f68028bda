#pragma once

// Small shaping helpers every effect shares: the soft clipper that keeps
// feedback loops and the master bus musical when they are pushed, the one-pole
// smoother behind every glide and simple filter, a DC blocker, and a NaN-safe
// limit for values that end up as delay lengths or table indexes.

#include <cmath>

namespace vell
{
constexpr double twoPi = 6.283185307179586;

// The fractional part of x, 0..1 (for phases).
inline double fraction (double x) noexcept
{
    return x - std::floor (x);
}

// Soft clipper: unity slope at zero, rising to exactly +-1 at +-3 and flat
// beyond. A cheap rational curve, so it can sit inside per-sample loops.
inline float sat (float x) noexcept
{
    x = x < -3.0f ? -3.0f : (x > 3.0f ? 3.0f : x);
    const float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

// Coefficient of a one-pole smoother with time constant `seconds`.
inline float onePoleTime (double seconds, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-1.0 / (seconds * sampleRate)));
}

// Coefficient of a one-pole low-pass with corner frequency `hz`.
inline float onePoleCorner (double hz, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-twoPi * hz / sampleRate));
}

// One step of a one-pole smoother: the state moves a fraction of the way to the target.
template <typename T>
inline void smooth (T& state, T target, T coefficient) noexcept
{
    state += (target - state) * coefficient;
}

// A one-pole high-pass a few hertz above 0 that takes DC out of a signal:
// y = x - previous x + pole x previous y.
struct DcBlocker
{
    static constexpr double cornerHz = 5.0;

    float in = 0.0f, out = 0.0f;

    // The pole for a rate.
    static float poleFor (double sampleRate) noexcept
    {
        return (float) std::exp (-twoPi * cornerHz / sampleRate);
    }

    float process (float x, float pole) noexcept
    {
        out = x - in + pole * out;
        in = x;
        return out;
    }
};

// Limits v to lo..hi; NaN goes to lo. Anything that becomes a read offset or an
// index passes through here so that a bad value can never address outside a buffer.
template <typename T>
inline T limit (T v, T lo, T hi) noexcept
{
    return v > lo ? (v < hi ? v : hi) : lo;
}

// The sample rate an effect runs at: a rate of 0 or below counts as 44100.
inline double effectRate (double rate) noexcept
{
    return rate > 0.0 ? rate : 44100.0;
}
} // namespace vell
