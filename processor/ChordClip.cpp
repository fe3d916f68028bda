/*
 * Builds one pass of the chord progression as a loop in beats. The parameter values become
 * generator settings, the generator makes chords and tick-based tracks, and both are copied into a
 * clip: the notes merged and sorted by start, the chords laid end to end. The generator has to be
 * seeded before it generates, which is what lets the same values give the same clip.
 */
#include "processor/ChordClip.h"

#include "padgen/ChordName.h"
#include "padgen/Generator.h"
#include "processor/ChordSettings.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
// The IDEA value as the generator's seed: rounded, and 1 where that is below 1.
std::uint64_t ideaSeed (float idea)
{
    const double rounded = std::round ((double) idea);
    // Negated so that NaN also gives 1.
    if (! (rounded >= 1.0))
        return 1;
    // The cap keeps the conversion to an integer in range, infinity included.
    return (std::uint64_t) std::min (rounded, 1.0e15);
}

int layerOf (const std::string& trackName)
{
    if (trackName == "Bass")
        return ChordClip::bass;
    if (trackName == "Melody")
        return ChordClip::melody;
    return ChordClip::pads;
}
} // namespace

std::unique_ptr<ChordClip> buildChordClip (const std::array<float, numParams>& values)
{
    const auto settings = settingsFrom (values);

    padgen::Generator generator;
    generator.rng.seed (ideaSeed (values[P::chord_seed]));
    generator.generate (settings);
    const auto ticks = generator.buildClip (settings);

    auto clip = std::make_unique<ChordClip>();
    const double ticksPerBeat = (double) padgen::ticksPerBeat;
    // Even a result with no length leaves a loop of one beat, never zero.
    clip->lengthBeats = std::max (1.0, (double) ticks.lengthTicks / ticksPerBeat);

    for (const auto& track : ticks.tracks)
    {
        const int layer = layerOf (track.name);
        for (const auto& note : track.notes)
            clip->notes.push_back ({ (double) note.start / ticksPerBeat, (double) note.length / ticksPerBeat, note.pitch,
                                     std::clamp ((float) note.velocity / 127.0f, 0.05f, 1.0f), layer });
    }
    // Stable, so equal starts keep the track order on every machine.
    std::stable_sort (clip->notes.begin(), clip->notes.end(),
                      [] (const ChordClip::Note& a, const ChordClip::Note& b) { return a.start < b.start; });

    // Four beats to the bar: two bars per chord put the chord at k = 3 on beat 24.
    const double chordBeats = settings.barsPerChord * 4.0;
    for (size_t k = 0; k < generator.chords.size(); ++k)
    {
        const auto& source = generator.chords[k];
        ChordClip::Chord chord;
        chord.start = (double) k * chordBeats;
        chord.length = chordBeats;
        // Pitches past the eighth are left out of the notes, though the symbol below is still made
        // from all of them.
        chord.count = (int) std::min (source.pitches.size(), (size_t) ChordClip::maxChordNotes);
        std::copy_n (source.pitches.begin(), chord.count, chord.notes);
        chord.name = juce::String (padgen::chordSymbol (source.pitches, source.root, source.bassNote));
        clip->chords.push_back (std::move (chord));
    }

    return clip;
}
} // namespace vell::brisanca
