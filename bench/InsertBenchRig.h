#pragma once

// What the engine benches share: a wall sound every grain reads something
// from, and one insert slot alone on a block of full-scale stereo noise.
// Include it in the one source file of a benchmark program.

#include "engine/BrisancaEngine.h"
#include "engine/fx/InsertFx.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Ten seconds of a tone with a little noise: every grain reads something.
vell::brisanca::RootSamplePtr makeBenchSound (double rate)
{
    auto s = std::make_shared<vell::brisanca::RootSample>();
    s->sampleRate = rate;
    s->samples.resize ((size_t) (10.0 * rate));
    juce::Random noise (7);
    for (size_t i = 0; i < s->samples.size(); ++i)
    {
        const double t = (double) i / rate;
        s->samples[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                                 + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 331.0 * t)
                                 + 0.05 * (noise.nextFloat() * 2.0f - 1.0f));
    }
    s->name = "bench";
    return s;
}

// One insert type fully wet in a slot of its own, at a beat of 0.5 s, playing
// the same block of full-scale stereo noise again and again.
struct SlotOnNoise
{
    SlotOnNoise (int type, double rate, int blockSize)
        : noiseLeft ((size_t) blockSize), noiseRight ((size_t) blockSize), left ((size_t) blockSize),
          right ((size_t) blockSize)
    {
        slot.ensureTimeEffects (type);
        slot.prepare (rate);
        juce::Random noise (11);
        for (size_t i = 0; i < noiseLeft.size(); ++i)
        {
            noiseLeft[i] = noise.nextFloat() * 2.0f - 1.0f;
            noiseRight[i] = noise.nextFloat() * 2.0f - 1.0f;
        }
        params.type = type;
        params.a = params.b = 0.5f;
        params.mix = 1.0f;
        params.samplesPerBeat = rate * 0.5;
    }

    // Puts the noise back into the block the slot plays.
    void refill()
    {
        left = noiseLeft;
        right = noiseRight;
    }

    // Plays the block through the slot with `params`.
    void process() noexcept { slot.process (left.data(), right.data(), (int) left.size(), params); }

    vell::InsertFx slot;
    vell::InsertFx::Params params;

private:
    std::vector<float> noiseLeft, noiseRight, left, right;
};
} // namespace
