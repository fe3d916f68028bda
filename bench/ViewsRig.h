#pragma once

// A processor that has played two seconds of a chord through every effect and
// the built-in player, for the views' gallery and benchmark; and the views at
// the sizes the editor gives them.

#include "processor/ChordClip.h"
#include "processor/VellBrisancaProcessor.h"
#include "ui/views/FxScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

namespace viewsrig
{
using namespace vell::brisanca;

// Sizes in an editor: a scope fills its section's row, the player views the
// top of their section's body.
inline const juce::Rectangle<int> scopeSize { 0, 0, 356, 96 };
inline const juce::Rectangle<int> vocoderSize { 0, 0, 356, 112 };
inline const juce::Rectangle<int> stripSize { 0, 0, 356, 100 };
inline const juce::Rectangle<int> ringsSize { 0, 0, 356, 190 };
inline const juce::Rectangle<int> vortexSize { 0, 0, 356, 210 };
inline const juce::Rectangle<int> envelopeSize { 0, 0, 356, 72 };

inline void set (VellBrisancaProcessor& p, int index, float value)
{
    auto* parameter = p.params[(size_t) index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A bright two-second tone with a few partials and a soft attack.
inline RootSamplePtr tone()
{
    const double rate = 44100.0;
    juce::AudioBuffer<float> buffer (1, (int) (2.0 * rate));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = i / rate;
        double v = 0.0;
        for (int k = 1; k <= 6; ++k)
            v += std::sin (juce::MathConstants<double>::twoPi * 220.0 * k * t) / k;
        buffer.setSample (0, i, (float) (0.5 * v * std::min (1.0, t * 20.0)));
    }
    return makeRoot (buffer, buffer.getNumSamples(), rate, "TONE", {});
}

// Every effect on with a little of everything, the player's three layers on.
inline void dress (VellBrisancaProcessor& p)
{
    set (p, P::fx1_type, 1.0f);
    set (p, P::fx1_mix, 0.8f);
    set (p, P::fx2_type, 4.0f);
    set (p, P::fx2_mix, 0.6f);
    set (p, P::echo_mix, 0.35f);
    set (p, P::echo_feedback, 0.55f);
    set (p, P::echo_wow, 0.4f);
    set (p, P::space_mix, 0.3f);
    set (p, P::space_decay, 3.0f);
    set (p, P::master_glue, 0.7f);
    set (p, P::master_tape, 0.5f);
    set (p, P::master_tilt, 0.6f);
    set (p, P::voc_mix, 0.5f);
    set (p, P::voc_modulator, 1.0f);
    set (p, P::voc_bands, 20.0f);
    set (p, P::chords_on, 1.0f);
    set (p, P::euclid_on, 1.0f);
    set (p, P::remolino_on, 1.0f);
    for (int r = 0; r < 4; ++r)
    {
        set (p, P::euc1_on + 6 * r, r < 3 ? 1.0f : 0.0f);
        set (p, P::euc1_steps + 6 * r, (float) (16 - 3 * r));
        set (p, P::euc1_pulses + 6 * r, (float) (3 + 2 * r));
        set (p, P::euc1_rotate + 6 * r, (float) r);
    }
}

// Plays `seconds` of a held chord in blocks of 512 at 44.1 kHz.
inline void play (VellBrisancaProcessor& p, double seconds)
{
    p.prepareToPlay (44100.0, 512);
    p.applyRoot (tone());
    juce::AudioBuffer<float> buffer (2, 512);
    juce::uint32 now = 1000;
    p.upkeep (now);
    const int blocks = (int) (seconds * 44100.0 / 512.0);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            for (const int note : { 57, 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        buffer.clear();
        p.processBlock (buffer, midi);
        if (b % 3 == 0)
            p.upkeep (now += 35);
    }
}

// A clip of the given chord names, one bar each, voiced from `root` up.
inline void clipOf (VellBrisancaProcessor& p, const juce::StringArray& names)
{
    auto clip = std::make_unique<ChordClip>();
    clip->lengthBeats = 4.0 * names.size();
    const int shapes[][4] { { 0, 3, 7, 10 }, { 0, 4, 7, 11 }, { 0, 4, 7, 10 }, { 0, 3, 7, 12 } };
    for (int k = 0; k < names.size(); ++k)
    {
        ChordClip::Chord chord;
        chord.start = 4.0 * k;
        chord.length = 4.0;
        const int root = 45 + (k * 5) % 12;
        for (const int step : shapes[k % 4])
            chord.notes[chord.count++] = root + step;
        chord.name = names[k];
        clip->chords.push_back (chord);
    }
    p.player.clip.store (clip.get());
    p.chordClip = std::move (clip);
}
} // namespace viewsrig
