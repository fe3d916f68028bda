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

inline bool allFinite (const Stereo& s)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! std::isfinite (s.left[i]) || ! std::isfinite (s.right[i]))
            return false;
    return true;
}
} // namespace vell::fxtest
