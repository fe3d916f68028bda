#pragma once

// Helpers for the views' tests: plain parameter values, filled scope rings and
// a view painted at its own size.

#include "processor/ChordClip.h"
#include "processor/VellBrisancaProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

namespace vell::testkit
{
// Sets parameter `index` to plain `value`, as the host would.
inline void setPlain (VellBrisancaProcessor& processor, int index, float value)
{
    auto* parameter = processor.params[(size_t) index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline std::function<float (int)> sine (double cyclesPerSample, float amplitude)
{
    return [=] (int i) { return amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerSample * i); };
}

// Makes the processor's current clip: `chords` chords of 4 beats, each the
// notes `notes` raised by its index, named by `name`.
inline void installClip (VellBrisancaProcessor& processor, int chords, std::initializer_list<int> notes,
                         const juce::String& name = "Cmaj7")
{
    auto clip = std::make_unique<vell::brisanca::ChordClip>();
    clip->lengthBeats = 4.0 * chords;
    for (int k = 0; k < chords; ++k)
    {
        vell::brisanca::ChordClip::Chord chord;
        chord.start = 4.0 * k;
        chord.length = 4.0;
        for (const int note : notes)
            chord.notes[chord.count++] = note + k;
        chord.name = name;
        clip->chords.push_back (chord);
    }
    processor.chordClip = std::move (clip);
}

// The component painted alone into an image of its size (createComponentSnapshot).
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}
} // namespace vell::testkit
