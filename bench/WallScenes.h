#pragma once

// The WALL for the gallery and the paint benchmark: a sound worth looking at,
// a wall at the editor's size, frames run at 60 per second while the
// processor plays, and grains pushed straight into the engine's queue.
// Header-only, bench programs only.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/Wall.h"

#include <cmath>
#include <memory>

namespace vell::bench
{
using namespace vell::brisanca;

// The wall's size in the editor's left area.
inline const juce::Rectangle<int> wallSize { 0, 0, 578, 414 };

// `seconds` of a pad that swells and fades, a noisy bright passage, a gap of
// silence and a last ringing chord, so the wall has shape and colour.
inline RootSamplePtr wallSound (double seconds = 8.0)
{
    const double rate = 44100.0;
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> buffer (1, n);
    juce::Random noise (11);
    float low = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / rate, u = t / seconds;
        const double twoPi = juce::MathConstants<double>::twoPi;
        double v = 0.0;
        for (const double f : { 110.0, 164.8, 220.0, 277.2 })
            v += std::sin (twoPi * f * t * (1.0 + 0.3 * u)) / 4.0;
        v *= 0.4 + 0.6 * std::sin (juce::MathConstants<double>::pi * std::fmod (3.0 * u, 1.0));
        low += 0.2f * (noise.nextFloat() * 2.0f - 1.0f - low);
        if (u > 0.35 && u < 0.5)
            v = 0.5 * v + 0.8 * (noise.nextFloat() * 2.0f - 1.0f - low);
        if (u > 0.62 && u < 0.7)
            v = 0.0;
        if (u >= 0.7)
            v = std::exp (-4.0 * (u - 0.7)) * std::sin (twoPi * 330.0 * t) * (1.0 + 0.5 * std::sin (twoPi * 990.0 * t));
        buffer.setSample (0, i, (float) v);
    }
    return makeRoot (buffer, n, rate, "Night Pad", {});
}

inline void set (VellBrisancaProcessor& p, int index, float value)
{
    auto* parameter = p.params[(size_t) index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A processor holding a chord over `sound` (none for null) and its wall.
struct WallStage
{
    explicit WallStage (RootSamplePtr sound)
    {
        processor.prepareToPlay (44100.0, 512);
        if (sound != nullptr)
            processor.applyRoot (std::move (sound));
        wall = std::make_unique<ui::Wall> (processor);
        wall->setLookAndFeel (&look); // as the editor gives it: the card's buttons are drawn in it
        wall->setBounds (wallSize);
        wall->setVisible (true);
    }

    // Starts a chord of four notes.
    void hold()
    {
        juce::MidiBuffer midi;
        for (const int note : { 57, 60, 64, 67 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        block (midi);
    }

    // `frames` display refreshes, with the audio of each refresh played first
    // when `playing`.
    void run (int frames, bool playing = true)
    {
        for (int f = 0; f < frames; ++f)
        {
            owed += playing ? 44100.0 / 60.0 : 0.0;
            for (; owed >= 512.0; owed -= 512.0)
            {
                juce::MidiBuffer none;
                block (none);
            }
            wall->step (now += 1.0 / 60.0);
        }
    }

    // Queues `count` grains spread over the sound, as the engine would.
    void pushGrains (int count)
    {
        auto& engine = processor.engine;
        const auto scope = engine.grainFifo.write (count);
        auto fill = [&] (int start, int size)
        {
            for (int i = 0; i < size; ++i)
            {
                const float r = grains.nextFloat();
                engine.grainEvents[start + i] = { r, 24.0f * grains.nextFloat() - 12.0f, 2.0f * grains.nextFloat() - 1.0f,
                                                  0.2f + 0.6f * grains.nextFloat() };
            }
        };
        fill (scope.startIndex1, scope.blockSize1);
        fill (scope.startIndex2, scope.blockSize2);
    }

    void block (juce::MidiBuffer& midi)
    {
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    LookAndFeel look;
    VellBrisancaProcessor processor;
    std::unique_ptr<ui::Wall> wall;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::Random grains { 5 };
    double now = 100.0, owed = 0.0;
};
} // namespace vell::bench
