#pragma once

// The looped chord progression the built-in player plays: notes of three
// layers in beats, and the chords with their symbols for the chord strip.
// Built on the message thread from the parameter values; never changed after.

#include "engine/BrisancaParams.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace vell::brisanca
{
struct ChordClip
{
    enum Layer : int
    {
        pads = 0,
        bass = 1,
        melody = 2,
    };

    struct Note
    {
        double start = 0.0;  // beats from the loop start
        double length = 0.0; // beats, above 0
        int pitch = 0;       // 0..127
        float velocity = 0.0f; // 0.05..1
        int layer = pads;
    };

    static constexpr int maxChordNotes = 8;

    struct Chord
    {
        double start = 0.0;  // beats
        double length = 0.0; // beats
        int notes[maxChordNotes] {}; // voiced notes in the generator's order; the first `count` are valid
        int count = 0;
        juce::String name; // chord symbol, e.g. Am7 or C7(b9,13)/E
    };

    double lengthBeats = 1.0;  // at least 1
    std::vector<Note> notes;   // ordered by start
    std::vector<Chord> chords; // one pass of the progression
};

// The clip for these plain parameter values: the same values give the same
// clip, note for note. Message thread.
std::unique_ptr<ChordClip> buildChordClip (const std::array<float, numParams>& values);
} // namespace vell::brisanca
