#pragma once

// Sounds with a known pitch, made in memory for root-key detection: steady
// tones, harmonic tones, even slides, noise and silence.

#include "engine/RootSample.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>
#include <memory>

namespace vell::testkit
{
inline double hertzOf (double midi) { return 440.0 * std::pow (2.0, (midi - 69.0) / 12.0); }

// `seconds` of sound at `rate` whose pitch at time t (seconds) is midi(t),
// made of `harmonics` partials of amplitude 1/k, peaking near 0.5.
inline std::shared_ptr<brisanca::RootSample> pitchedSound (double rate, double seconds,
                                                           const std::function<double (double)>& midi,
                                                           int harmonics = 1)
{
    auto sound = std::make_shared<brisanca::RootSample>();
    sound->sampleRate = rate;
    sound->samples.resize ((size_t) (seconds * rate));

    double norm = 0.0;
    for (int k = 1; k <= harmonics; ++k)
        norm += 1.0 / k;

    double phase = 0.0; // in cycles of the fundamental
    for (size_t i = 0; i < sound->samples.size(); ++i)
    {
        double v = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            v += std::sin (juce::MathConstants<double>::twoPi * k * phase) / k;
        sound->samples[i] = (float) (0.5 * v / norm);
        phase += hertzOf (midi ((double) i / rate)) / rate;
        phase -= std::floor (phase);
    }
    return sound;
}

inline std::shared_ptr<brisanca::RootSample> toneSound (double rate, double seconds, double midi, int harmonics = 1)
{
    return pitchedSound (rate, seconds, [midi] (double) { return midi; }, harmonics);
}

inline std::shared_ptr<brisanca::RootSample> noiseSound (double rate, double seconds, float level = 0.5f)
{
    auto sound = std::make_shared<brisanca::RootSample>();
    sound->sampleRate = rate;
    sound->samples.resize ((size_t) (seconds * rate));
    juce::Random random (1234);
    for (auto& s : sound->samples)
        s = level * (2.0f * random.nextFloat() - 1.0f);
    return sound;
}
// A sound as the processor's loader makes it (analysed, peak-normalised), for
// laying into the wall.
inline brisanca::RootSamplePtr analysed (const brisanca::RootSample& sound)
{
    juce::AudioBuffer<float> buffer (1, (int) sound.samples.size());
    buffer.copyFrom (0, 0, sound.samples.data(), buffer.getNumSamples());
    return brisanca::makeRoot (buffer, buffer.getNumSamples(), sound.sampleRate, "Test", {});
}
} // namespace vell::testkit
