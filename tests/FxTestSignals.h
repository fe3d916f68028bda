#pragma once

// Small signal helpers for the effect tests: repeatable noise, block-wise
// running of an effect, and level measurements.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vell::fxtest
{
// Repeatable full-scale white noise in -1..1.
struct Noise
{
    std::uint32_t state = 12345u;

    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (float) ((double) state / 2147483648.0 - 1.0);
    }
};

struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (size_t n = 0) : left (n, 0.0f), right (n, 0.0f) {}
    size_t size() const { return left.size(); }
};

// Runs a process (inL, inR, outL, outR, n) callable over whole buffers in
// blocks, as the engine does.
template <typename Fn>
Stereo runBlocks (const Stereo& in, int blockSize, Fn&& process)
{
    Stereo out (in.size());
    for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
    {
        const int n = (int) std::min ((size_t) blockSize, in.size() - start);
        process (in.left.data() + start, in.right.data() + start, out.left.data() + start, out.right.data() + start, n);
    }
    return out;
}

inline Stereo impulse (size_t length, float height = 1.0f)
{
    Stereo s (length);
    s.left[0] = s.right[0] = height;
    return s;
}

// Mean power of both channels over [from, to), in dB.
inline double powerDb (const Stereo& s, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to && i < s.size(); ++i)
        e += (double) s.left[i] * s.left[i] + (double) s.right[i] * s.right[i];
    return 10.0 * std::log10 (e / (2.0 * (double) (to - from)) + 1.0e-30);
}

inline double energy (const std::vector<float>& x, size_t from, size_t to)
{
    double e = 0.0;
    for (size_t i = from; i < to && i < x.size(); ++i)
        e += (double) x[i] * x[i];
    return e;
}

// The DC in x over [from, to): its mean under a Hann window, which keeps the
// ends of the stretch (where a signal that has no DC may stand anywhere) from
// passing for DC.
inline double dcLevel (const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0, weights = 0.0;
    const double n = (double) (to - from);
    for (size_t i = from; i < to && i < x.size(); ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (6.283185307179586 * ((double) (i - from) + 0.5) / n);
        sum += w * x[i];
        weights += w;
    }
    return sum / weights;
}

// The largest step from one sample to the next of x over [from, to).
inline float largestStep (const std::vector<float>& x, size_t from, size_t to)
{
    float largest = 0.0f;
    for (size_t i = std::max<size_t> (from, 1); i < to && i < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));
    return largest;
}

inline bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}
} // namespace vell::fxtest
