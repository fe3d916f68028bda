// The player's chord clip built from the parameter values: lengths, layers,
// chords with their symbols, and the same clip for the same values.

#include "padgen/ChordName.h"
#include "padgen/Generator.h"
#include "processor/ChordClip.h"
#include "processor/ChordSettings.h"
#include "tests/ChordClipTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vell::brisanca;
using vell::testkit::sameClip;

namespace
{
using Values = std::array<float, numParams>;

Values withChords (std::initializer_list<std::pair<int, float>> changes)
{
    // Starts from the defaults, so a test names just the parameters it depends on. If an index is
    // listed twice, the later value wins.
    auto values = defaultValues();
    for (const auto& [index, value] : changes)
        values[(size_t) index] = value;
    return values;
}

// The generator's progression for these values, as the clip builder makes it.
padgen::Generator generatedFrom (const Values& values)
{
    padgen::Generator g;
    // The seed is rounded and raised to at least 1, so 0 and 1 give the same progression. Seeding
    // must come before generate, which draws from this rng.
    g.rng.seed ((std::uint64_t) std::max (1.0f, std::round (values[P::chord_seed])));
    g.generate (settingsFrom (values));
    return g;
}
} // namespace

TEST (ChordClip, LengthAndChordsFollowChordLengthAndCount)
{
    // The parameters hold choice indices, not amounts. These tables turn them into bars and chord
    // counts: length 3 with count 2 is 16 chords of 4 bars, or 256 beats.
    const double bars[] = { 0.5, 1.0, 2.0, 4.0 };
    const int counts[] = { 4, 8, 16 };
    for (int length = 0; length < 4; ++length)
    {
        for (int count = 0; count < 3; ++count)
        {
            const auto clip = buildChordClip (withChords ({ { P::chord_length, (float) length }, { P::chord_count, (float) count },
                                                            { P::chord_seed, 17.0f }, { P::chord_bass, 1.0f },
                                                            { P::chord_melody, 1.0f } }));
            const double chordBeats = bars[length] * 4.0;
            const int chords = counts[count];
            // Exact comparison is fine here because chord lengths are 2, 4, 8 or 16 beats and
            // their multiples are exact in a double.
            EXPECT_EQ (clip->lengthBeats, chords * chordBeats) << "length " << length << " count " << count;
            ASSERT_EQ ((int) clip->chords.size(), chords);
            for (int k = 0; k < chords; ++k)
            {
                EXPECT_EQ (clip->chords[(size_t) k].start, k * chordBeats);
                EXPECT_EQ (clip->chords[(size_t) k].length, chordBeats);
            }

            for (size_t i = 0; i < clip->notes.size(); ++i)
            {
                const auto& n = clip->notes[i];
                EXPECT_GT (n.length, 0.0);
                EXPECT_LE (n.start + n.length, clip->lengthBeats);
                // The floor matters for soft notes: tick velocity 1 would be about 0.008 and is
                // raised to 0.05.
                EXPECT_GE (n.velocity, 0.05f);
                EXPECT_LE (n.velocity, 1.0f);
                if (i > 0)
                {
                    // The list holds all layers together, so the order by start must hold across
                    // pads, bass and melody, not just within each.
                    EXPECT_LE (clip->notes[i - 1].start, n.start);
                }
            }
        }
    }
}

TEST (ChordClip, NotesAreTheTracksInBeatsWithTheirLayers)
{
    const auto values = withChords ({ { P::chord_seed, 321.0f }, { P::chord_strum, 1.0f }, { P::chord_bass, 1.0f },
                                      { P::chord_melody, 1.0f }, { P::chord_style, 5.0f } });
    const auto clip = buildChordClip (values);
    // The same values go through the generator directly, giving the tick tracks that the beat clip
    // is compared with.
    const auto ticks = generatedFrom (values).buildClip (settingsFrom (values));
    ASSERT_EQ (ticks.tracks.size(), 3u);

    size_t total = 0;
    for (size_t layer = 0; layer < 3; ++layer)
    {
        std::vector<std::tuple<double, double, int, float>> expected, actual;
        // A beat is 480 ticks, so a note at tick 240 starts at beat 0.5, and velocity 64 becomes
        // 64 / 127, about 0.504.
        for (const auto& n : ticks.tracks[layer].notes)
            expected.emplace_back (n.start / 480.0, n.length / 480.0, n.pitch, std::clamp (n.velocity / 127.0f, 0.05f, 1.0f));
        // The layer number equals the track's index: 0 pads, 1 bass, 2 melody.
        for (const auto& n : clip->notes)
            if (n.layer == (int) layer)
                actual.emplace_back (n.start, n.length, n.pitch, n.velocity);
        // Both lists are sorted because the order of notes with equal starts may differ between
        // the merged clip and a single track.
        std::sort (expected.begin(), expected.end());
        std::sort (actual.begin(), actual.end());
        EXPECT_EQ (actual, expected) << "layer " << layer;
        EXPECT_FALSE (actual.empty());
        total += actual.size();
    }
    // Catches notes whose layer lies outside 0 to 2, which the three passes above would skip.
    EXPECT_EQ (total, clip->notes.size());
}

TEST (ChordClip, ChordsCarryTheirSymbolsAndAtMostEightNotes)
{
    // A progression of the "sunshine" style with a nine-note chord.
    const auto values = withChords ({ { P::chord_style, 32.0f }, { P::chord_size, 2.0f }, { P::chord_voicing, 0.0f },
                                      { P::chord_seed, 8.0f }, { P::chord_melancholy, 0.6f }, { P::chord_tension, 0.5f },
                                      { P::chord_bright, 0.9f }, { P::chord_count, 2.0f } });
    const auto g = generatedFrom (values);
    const auto clip = buildChordClip (values);
    ASSERT_EQ (clip->chords.size(), g.chords.size());

    bool sawLarge = false;
    for (size_t k = 0; k < g.chords.size(); ++k)
    {
        const auto& source = g.chords[k];
        const auto& chord = clip->chords[k];
        // The symbol comes from all the source pitches, while the stored notes stop at eight; a
        // nine-note chord is still named from nine.
        EXPECT_EQ (chord.name.toStdString(), padgen::chordSymbol (source.pitches, source.root, source.bassNote));
        const auto kept = std::min<size_t> (source.pitches.size(), 8);
        ASSERT_EQ ((size_t) chord.count, kept);
        EXPECT_TRUE (std::equal (chord.notes, chord.notes + chord.count, source.pitches.begin()));

        if (source.pitches.size() >= 9)
        {
            sawLarge = true;
            // Every pitch still sounds in the pads, the ninth included.
            const double start = chord.start;
            // The start must match as well as the pitch, so a note still held from an earlier
            // chord does not count.
            for (int pitch : source.pitches)
                EXPECT_TRUE (std::any_of (clip->notes.begin(), clip->notes.end(),
                                          [&] (const ChordClip::Note& n)
                                          { return n.layer == ChordClip::pads && n.pitch == pitch && n.start == start; }))
                    << "pitch " << pitch;
        }
    }
    // Keeps the large-chord check from passing unseen when no chord reaches nine notes. If
    // generation changes, other values must be chosen above.
    EXPECT_TRUE (sawLarge) << "the values no longer give a chord of nine notes";
}

TEST (ChordClip, SameValuesSameClipAndIdeaZeroIsIdeaOne)
{
    const auto values = withChords ({ { P::chord_seed, 4217.0f }, { P::chord_bass, 1.0f }, { P::chord_melody, 1.0f },
                                      { P::chord_strum, 1.0f } });
    EXPECT_TRUE (sameClip (*buildChordClip (values), *buildChordClip (values)));

    auto idea = values;
    idea[P::chord_seed] = 0.0f;
    const auto zero = buildChordClip (idea);
    idea[P::chord_seed] = 1.0f;
    const auto one = buildChordClip (idea);
    EXPECT_TRUE (sameClip (*zero, *one));
    idea[P::chord_seed] = 2.0f;
    // The counterpart to the equality above: it shows that the seed does reach the clip, so that 0
    // and 1 matching means something.
    EXPECT_FALSE (sameClip (*one, *buildChordClip (idea)));
}

TEST (ChordClip, BassAndMelodyAddLayersButNeverChangeTheChords)
{
    // Count choice 1 gives eight chords.
    auto values = withChords ({ { P::chord_seed, 99.0f }, { P::chord_count, 1.0f } });
    const auto plain = buildChordClip (values);
    for (const auto& n : plain->notes)
        EXPECT_EQ (n.layer, ChordClip::pads);

    values[P::chord_bass] = 1.0f;
    values[P::chord_melody] = 1.0f;
    const auto full = buildChordClip (values);
    // Indexed directly by layer number, so it relies on layers being 0 to 2.
    bool layers[3] = {};
    for (const auto& n : full->notes)
        layers[n.layer] = true;
    EXPECT_TRUE (layers[0] && layers[1] && layers[2]);

    // Equal sizes are required before the loop, which uses the plain clip's index in the full one.
    ASSERT_EQ (plain->chords.size(), full->chords.size());
    for (size_t k = 0; k < plain->chords.size(); ++k)
    {
        EXPECT_EQ (plain->chords[k].name, full->chords[k].name);
        EXPECT_TRUE (std::equal (plain->chords[k].notes, plain->chords[k].notes + plain->chords[k].count,
                                 full->chords[k].notes));
    }
}
