#pragma once

// Scenes of the AMALGAMA view for the gallery and the paint benchmark: eight
// made-up sounds of different colour, slots filled directly on a processor,
// sparks and a hybrid. Header-only, bench programs only.

#include "amalgama/MorphView.h"
#include "processor/VellBrisancaProcessor.h"

#include <cmath>

namespace vell::bench
{
using namespace vell::brisanca;

// The view with its caches open to the scenes.
class SceneView : public ui::MorphView
{
public:
    using MorphView::MorphView;
    using MorphView::hoverDrag;
    using MorphView::sparks;

    // Timer ticks until the shown point has arrived.
    void settle()
    {
        setVisible (true);
        for (int i = 0; i < 40; ++i)
            timerCallback();
    }
};

// Sound k (0..7) of the scenes: a voice, a bell, rain, a kick loop, a pad,
// glass, a bass and hiss, each a few seconds long.
inline RootSamplePtr sceneSound (int k)
{
    static const char* names[] { "voice", "bell", "rain", "kick loop", "pad", "glass", "bass", "hiss" };
    const double rate = 44100.0;
    const double seconds = 2.0 + 0.5 * k;
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> buffer (1, n);
    juce::Random random (1234 + k);
    float lowpass = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate;
        const double tau = juce::MathConstants<double>::twoPi * t;
        double v = 0.0;
        switch (k)
        {
            case 0: // a sung line with a slow vibrato, in phrases
                for (int h = 1; h <= 8; ++h)
                    v += std::sin (tau * h * (196.0 + 6.0 * std::sin (tau * 5.0))) / h;
                v *= 0.5 + 0.5 * std::sin (tau * 0.7);
                break;
            case 1: // struck every 0.75 s, inharmonic, decaying
                for (double f : { 880.0, 2420.0, 4130.0 })
                    v += std::sin (tau * f) * std::exp (-4.0 * std::fmod (t, 0.75));
                break;
            case 2: // soft noise
                lowpass += 0.2f * (random.nextFloat() * 2.0f - 1.0f - lowpass);
                v = lowpass * (0.6 + 0.4 * std::sin (tau * 0.3));
                break;
            case 3: // thumps twice a second
                v = std::sin (juce::MathConstants<double>::twoPi * 55.0 * std::fmod (t, 0.5) * (1.0 + 2.0 * std::exp (-30.0 * std::fmod (t, 0.5))))
                    * std::exp (-8.0 * std::fmod (t, 0.5));
                break;
            case 4: // a chord swelling
                for (double f : { 261.6, 329.6, 392.0, 523.2 })
                    v += std::sin (tau * f) * std::min (t / 1.5, 1.0);
                break;
            case 5: // rising glass chirps
                v = std::sin (tau * (2000.0 + 3000.0 * std::fmod (t, 1.0))) * std::exp (-3.0 * std::fmod (t, 1.0));
                break;
            case 6: // a low saw
                v = 2.0 * std::fmod (t * 65.0, 1.0) - 1.0;
                break;
            default: // bursts of hiss
                v = (random.nextFloat() * 2.0f - 1.0f) * (std::fmod (t, 0.4) < 0.1 ? 1.0 : 0.05);
                break;
        }
        buffer.setSample (0, i, (float) v);
    }
    return makeRoot (buffer, n, rate, names[k], {});
}

// Slots A..(count - 1) filled with the scene sounds, the point at `point`.
inline void fillSlots (VellBrisancaProcessor& processor, int count, juce::Point<float> point, int mode = MorphMode::blend,
                       int curve = MorphCurve::fixed)
{
    processor.applyRoot (sceneSound (0));
    for (int i = 1; i < 8; ++i)
    {
        processor.morphSlots[(size_t) i] = i < count ? sceneSound (i) : nullptr;
        processor.morphRegions[(size_t) i] = { 0.0f, 1.0f };
    }
    if (count > 2)
        processor.morphRegions[2] = { 0.15f, 0.7f };
    processor.morphSlots[0] = processor.root;
    processor.morphPoint = point;
    processor.morphMode = mode;
    processor.morphCurve = curve;
    ++processor.morphVersion;
}

// A hybrid of the scene (the voice and the bell mixed), named as the renderer would.
inline RootSamplePtr sceneHybrid()
{
    const auto a = sceneSound (0), b = sceneSound (1);
    const int n = (int) std::min (a->samples.size(), b->samples.size());
    juce::AudioBuffer<float> buffer (1, n);
    for (int i = 0; i < n; ++i)
        buffer.setSample (0, i, 0.5f * (a->samples[(size_t) i] + b->samples[(size_t) i]));
    return makeRoot (buffer, n, a->sampleRate, "voice 55 bell 45", {});
}

// `count` sparks spread along the sound, of every pitch and age.
inline void addSparks (SceneView& view, int count)
{
    juce::Random random (7);
    view.sparks.clearQuick();
    for (int i = 0; i < count; ++i)
        view.sparks.add ({ random.nextFloat(), random.nextFloat() * 48.0f - 24.0f, random.nextFloat() * 0.6f,
                           random.nextFloat() * 0.85f });
}
} // namespace vell::bench
