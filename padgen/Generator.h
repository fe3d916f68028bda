#pragma once

// The chord generator: from the settings and one seeded random source it picks
// a sequence of scale degrees out of the style's phrases and turns each degree
// into a voiced chord. Every draw happens in a fixed order, so one seed and one
// set of settings always give the same progression, note for note.

#include "padgen/ChordNotes.h"
#include "padgen/Clip.h"
#include "padgen/PyRandom.h"
#include "padgen/Settings.h"

#include <cstdint>
#include <vector>

namespace padgen
{
struct Style;

struct PadChord
{
    std::vector<int> pitches; // the voiced chord as the pads play it, ascending, unique
    int root = 0;             // MIDI note of the chord's root
    std::vector<int> tones;   // voice-led close position before voicing, ascending, unique, 24..108
    int bassNote = -1;        // pedal bass note of the chord's phrase, or -1
};

struct Progression
{
    std::vector<PadChord> chords;
    std::uint64_t clipSeed = 0;
    std::uint64_t melodySeed = 0;
};

class Generator
{
public:
    // Builds the degree sequence, the progression and the two sub-seeds; the
    // caller seeds `rng` first.
    void generate (const Settings& settings);

    // The scale degrees the progression is built on, chained from the style's
    // phrase templates, with the tonic variations applied.
    std::vector<int> buildDegrees (const Settings& settings);

    // `count` chords, chord i on degree i mod degrees.size(); seeds left 0.
    Progression buildProgression (const Settings& settings, const std::vector<int>& degrees, int count);

    // The style's special chord step; may move the root and the seventh.
    void buildSpecialChord (Chord& chord, int& root, int& seventh, int degree, const Settings& settings,
                            const Style& style);

    Chord applyMood (Chord chord, int root, int seventh, const Settings& settings, const Style& style);

    // Voice leading towards the previous chord's tones (none: the chord as it is).
    Chord leadVoices (const Chord& chord, const std::vector<int>& previous, const Settings& settings);

    // The voicing, spread and brightness shifts on a copy of the tones, folded
    // into 24..108.
    Chord voiceChord (const std::vector<int>& tones, const Settings& settings) const;

    // After generation: the chords written out as the tracks Pads, Bass and
    // Melody in ticks, each finished. Draws from fresh sources seeded with
    // clipSeed and melodySeed, so it leaves `rng` alone.
    Clip buildClip (const Settings& settings) const;

    PyRandom rng;
    std::vector<PadChord> chords;
    std::uint64_t clipSeed = 0;
    std::uint64_t melodySeed = 0;
    int heldNote = 0;
    bool hasHeldNote = false;

private:
    void applyColourBlock (Chord& chord, int root, int seventh, const Settings& settings, const Style& style);
};
} // namespace padgen
