// The slow sines by rotation: against std::sin over a long block, and the
// effects that use them rendered in blocks (rotation) and in one-sample calls
// (std::sin), across an LFO wrap.

#include "engine/fx/SineRotor.h"
#include "engine/fx/SpaceReverb.h"
#include "engine/fx/TapeEcho.h"

#include "tests/FxTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell;
using namespace vell::fxtest;

namespace
{
constexpr double rotorRate = 44100.0;

// Noise for the first 0.3 s, then silence: the tail carries the modulation.
Stereo burst (double seconds)
{
    Stereo in ((size_t) (seconds * rotorRate));
    Noise noise;
    for (size_t i = 0; i < (size_t) (0.3 * rotorRate); ++i)
        in.left[i] = in.right[i] = 0.5f * noise.next();
    return in;
}

float largestDifference (const Stereo& a, const Stereo& b)
{
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max ({ worst, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });
    return worst;
}
} // namespace

TEST (SineRotor, FollowsTheLibrarySineOverAMinute)
{
    const double phase = 0.83, step = 6.3 / rotorRate, offset = 1.1;
    SineRotor rotor;
    rotor.start (phase, step, offset);
    double worst = 0.0;
    for (int i = 0; i < 60 * 44100; ++i)
    {
        worst = std::max (worst, std::abs (rotor.value() - std::sin (6.283185307179586 * (phase + i * step) + offset)));
        rotor.advance();
    }
    EXPECT_LT (worst, 1.0e-9);
}

TEST (SineRotor, EffectsSoundTheSameInBlocksAndInSingleSamples)
{
    // 3.5 s takes the reverb's 0.31 Hz LFO past a wrap of its phase.
    const auto in = burst (3.5);

    for (int type : { 0, 4, 5 }) // HALL and SHIMMER modulate two lines, CLOUD all eight
    {
        SpaceReverb::Params p;
        p.size = 0.7f;
        p.decay = 4.0f;
        p.damp = 0.2f;
        p.preDelayMs = 12.0f;
        p.wet = 1.0f;
        p.type = type;

        Stereo outs[2];
        const int blockSizes[2] = { 512, 1 };
        for (int k = 0; k < 2; ++k)
        {
            SpaceReverb reverb;
            reverb.prepare (rotorRate);
            outs[k] = runBlocks (in, blockSizes[k], [&] (const float* il, const float* ir, float* ol, float* orr, int n)
                                 { reverb.process (il, ir, ol, orr, n, p); });
        }
        EXPECT_LT (largestDifference (outs[0], outs[1]), 1.0e-6f) << "type " << type;
    }

    for (int type : { 0, 2 }) // TAPE and BUCKET wow and flutter
    {
        TapeEcho::Params p;
        p.delay = 0.25 * rotorRate;
        p.feedback = 0.8f;
        p.tone = 6000.0f;
        p.wow = 1.0f;
        p.pingPong = false;
        p.wet = 1.0f;
        p.type = type;

        Stereo outs[2];
        const int blockSizes[2] = { 512, 1 };
        for (int k = 0; k < 2; ++k)
        {
            TapeEcho echo;
            echo.prepare (rotorRate);
            outs[k] = runBlocks (in, blockSizes[k], [&] (const float* il, const float* ir, float* ol, float* orr, int n)
                                 { echo.process (il, ir, ol, orr, n, p); });
        }
        EXPECT_LT (largestDifference (outs[0], outs[1]), 1.0e-6f) << "type " << type;
    }
}
