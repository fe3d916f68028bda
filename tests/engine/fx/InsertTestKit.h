/*
 * Builds prepared insert slots, parameter sets and stereo test signals, and feeds a whole signal
 * through a slot block by block. The caller's signal stays unchanged, so a test can compare it
 * with the result. A slot keeps its state between runs: consecutive calls on one slot continue the
 * same stream.
 */
#pragma once

// Running an insert slot over whole signals in engine-sized blocks.

#include "engine/fx/InsertFx.h"

#include "tests/FxTestSignals.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vell::fxtest
{
inline std::unique_ptr<InsertFx> preparedSlot (double rate = 44100.0)
{
    auto slot = std::make_unique<InsertFx>();
    slot->prepare (rate);
    return slot;
}

// The default beat of 22050 samples is half a second at 44.1 kHz; a test at another rate passes
// its own.
inline InsertFx::Params insertParams (int type, float a, float b, float mix = 1.0f, double samplesPerBeat = 22050.0)
{
    InsertFx::Params p;
    p.type = type;
    p.a = a;
    p.b = b;
    p.mix = mix;
    p.samplesPerBeat = samplesPerBeat;
    return p;
}

// Processes `in` through the slot in blocks; returns the result.
inline Stereo runSlot (InsertFx& slot, const Stereo& in, const InsertFx::Params& p, int blockSize = 512)
{
    Stereo out = in;
    for (size_t start = 0; start < out.size(); start += (size_t) blockSize)
    {
        // The last block may be shorter: 1000 samples run as 512 and 488.
        const int n = (int) std::min ((size_t) blockSize, out.size() - start);
        slot.process (out.left.data() + start, out.right.data() + start, n, p);
    }
    return out;
}

inline Stereo noiseSignal (size_t length, unsigned seed = 12345u, float level = 1.0f)
{
    Noise noise;
    noise.state = seed;
    Stereo s (length);
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = noise.next() * level;
        s.right[i] = noise.next() * level;
    }
    return s;
}

inline Stereo sineSignal (size_t length, double hz, double rate, float level)
{
    Stereo s (length);
    for (size_t i = 0; i < length; ++i)
        s.left[i] = s.right[i] = level * (float) std::sin (6.283185307179586 * hz * (double) i / rate);
    return s;
}

inline double rms (const std::vector<float>& x, size_t from, size_t to)
{
    // The range needs `to` above `from`, since its length is the divisor.
    return std::sqrt (energy (x, from, to) / (double) (to - from));
}
} // namespace vell::fxtest
