#pragma once

// Sounds built by hand for tests, as the loader would hand them over.

#include "engine/RootSample.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <memory>
#include <vector>

namespace vell::brisanca::testkit
{
// A sound built by hand, as the loader would hand it over.
inline RootSamplePtr makeSound (std::vector<float> samples, double rate = 44100.0)
{
    auto s = std::make_shared<RootSample>();
    s->samples = std::move (samples);
    s->sampleRate = rate;
    s->name = "test";
    return s;
}

// A two-partial tone, loud enough to hear in every grain.
inline RootSamplePtr makeTone (double seconds, double rate = 44100.0, double hz = 220.0)
{
    std::vector<float> v ((size_t) (seconds * rate));
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / rate;
        v[i] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * hz * t)
                        + 0.3 * std::sin (juce::MathConstants<double>::twoPi * hz * 1.5 * t));
    }
    return makeSound (std::move (v), rate);
}
} // namespace vell::brisanca::testkit
