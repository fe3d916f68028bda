#include "padgen/ChordName.h"
#include "padgen/Generator.h"
#include "padgen/Modes.h"
#include "padgen/Moods.h"
#include "padgen/Styles.h"
#include "tests/GeneratedChords.h"

#include <gtest/gtest.h>

#include <algorithm>

using vell::testkit::generated;

namespace
{
padgen::Settings settingsFor (int style)
{
    padgen::Settings s;
    s.style = style;
    padgen::applyStyleDefaults (s);
    return s;
}

bool sameChords (const std::vector<padgen::PadChord>& a, const std::vector<padgen::PadChord>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].pitches != b[i].pitches || a[i].tones != b[i].tones || a[i].root != b[i].root
            || a[i].bassNote != b[i].bassNote)
            return false;
    return true;
}

void expectPlayable (const std::vector<int>& notes, const std::string& what)
{
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_GE (notes[i], 24) << what;
        EXPECT_LE (notes[i], 108) << what;
        if (i > 0)
        {
            EXPECT_LT (notes[i - 1], notes[i]) << what << " (ascending, unique)";
        }
    }
}

// How many 32-bit outputs `rng` has used since `before`.
int outputsSince (padgen::PyRandom before, const padgen::PyRandom& rng)
{
    int n = 0;
    while ((before.mt != rng.mt || before.index != rng.index) && n < 10000)
    {
        before.next32();
        ++n;
    }
    return n;
}

// The draw u that `rng` would give after skipping `draws` draws.
double drawAhead (padgen::PyRandom rng, int draws)
{
    for (int i = 0; i < draws; ++i)
        rng.random();
    return rng.random();
}

const padgen::Style& plainStyle()
{
    return padgen::styles()[(size_t) padgen::styleIndex ("balanced")];
}
} // namespace

TEST (Progression, SameSeedAndSettingsGiveTheSameChords)
{
    for (int style : { 0, 11, 18, 24, 32 })
    {
        auto s = settingsFor (style);
        s.phrases = 4;
        const auto a = generated (777, s);
        const auto b = generated (777, s);
        EXPECT_TRUE (sameChords (a.chords, b.chords)) << "style " << style;
        EXPECT_EQ (a.clipSeed, b.clipSeed);
        EXPECT_EQ (a.melodySeed, b.melodySeed);
        EXPECT_EQ (a.chords.size(), 16u);

        const auto other = generated (778, s);
        EXPECT_FALSE (sameChords (a.chords, other.chords) && a.clipSeed == other.clipSeed) << "style " << style;
    }
}

TEST (Progression, InvariantsHoldOverSeedsAndEveryStyle)
{
    const int numStyles = (int) padgen::styles().size();
    ASSERT_EQ (numStyles, 33);

    for (int style = 0; style < numStyles; ++style)
    {
        for (std::uint64_t seed = 1; seed <= 40; ++seed)
        {
            // Vary the shape with the seed so every voicing, size, drone and
            // phrase setting meets every style.
            auto s = settingsFor (style);
            s.key = (int) (seed % 12);
            s.mode = (int) (seed * 7 % padgen::modes().size());
            s.octave = 1 + (int) (seed % 6);
            s.voicing = (padgen::Voicing) (seed % 5);
            s.size = (int) (seed % 3);
            s.phrases = 1 << (seed % 3);
            s.phraseMode = (int) (seed / 3 % 4);
            s.tonicVariation = (int) (seed / 2 % 3);
            s.tonicDrone = seed % 4 == 0;
            s.lowTonicDrone = seed % 5 == 0;
            s.holdTop = seed % 3 == 0;
            s.forceSus2 = seed % 11 == 0;
            s.forceSus4 = seed % 13 == 0;
            s.omitThird = seed % 7 == 0;
            s.omitFifth = seed % 9 == 0;
            s.pedal = (double) (seed % 4) / 3.0;
            s.bright = (double) (seed % 6) / 5.0;
            s.tension = (double) (seed % 5) / 4.0;
            s.melancholy = (double) (seed % 3) / 2.0;
            s.mystery = (double) (seed % 4) / 3.0;
            s.thinning = (double) (seed % 2);
            s.spread = (double) (seed % 4) / 3.0;

            const auto what = "style " + std::to_string (style) + " seed " + std::to_string (seed);
            padgen::Generator g;
            g.rng.seed (seed);
            ASSERT_NO_THROW (g.generate (s)) << what;

            ASSERT_FALSE (g.chords.empty()) << what;
            if (s.phraseMode != 0)
            {
                EXPECT_EQ ((int) g.chords.size(), 4 * s.phrases) << what;
            }
            for (const auto& chord : g.chords)
            {
                expectPlayable (chord.pitches, what + " pitches");
                expectPlayable (chord.tones, what + " tones");
                EXPECT_GE (chord.pitches.size(), 1u) << what;
            }
        }
    }
}

TEST (Progression, DegreesChainTheStylesPhrases)
{
    const auto& style = padgen::styles()[0];
    padgen::Settings s;
    s.style = 0;
    s.phrases = 3;
    s.tonicVariation = 0;

    // Consecutive templates from a random start.
    s.phraseMode = 1;
    padgen::Generator g;
    g.rng.seed (5);
    const auto degrees = g.buildDegrees (s);
    ASSERT_EQ (degrees.size(), 12u);
    const auto n = style.phraseTemplates.size();
    bool found = false;
    for (size_t w = 0; w < n && ! found; ++w)
    {
        std::vector<int> expected;
        for (size_t j = 0; j < 3; ++j)
            expected.insert (expected.end(), style.phraseTemplates[(w + j) % n].begin(), style.phraseTemplates[(w + j) % n].end());
        found = expected == degrees;
    }
    EXPECT_TRUE (found);

    // One template only, whatever the phrase count.
    s.phraseMode = 0;
    g.rng.seed (5);
    EXPECT_EQ (g.buildDegrees (s).size(), 4u);

    // Every phrase after the first is rotated off the tonic; the first is not.
    s.phraseMode = 2;
    s.tonicVariation = 1;
    for (std::uint64_t seed = 1; seed < 50; ++seed)
    {
        g.rng.seed (seed);
        const auto d = g.buildDegrees (s);
        ASSERT_EQ (d.size(), 12u);
        EXPECT_EQ (d[0], 0) << "seed " << seed;
        EXPECT_NE (d[4], 0) << "seed " << seed;
        EXPECT_NE (d[8], 0) << "seed " << seed;
        for (int deg : d)
            EXPECT_TRUE (deg >= 0 && deg <= 6);
    }
}

TEST (Progression, ScalesWithoutSevenNotesNeverBorrow)
{
    // Whole tone and the pentatonics take no borrow draw, so the borrow amount
    // cannot change anything; a seven-note mode with borrowing does change.
    for (const char* mode : { "whole_tone", "major_pentatonic", "minor_pentatonic" })
    {
        auto s = settingsFor (0);
        s.mode = padgen::modeIndex (mode);
        s.phrases = 4;
        s.borrow = 0.0;
        const auto none = generated (31, s);
        s.borrow = 1.0;
        const auto full = generated (31, s);
        EXPECT_TRUE (sameChords (none.chords, full.chords)) << mode;
        EXPECT_EQ (none.clipSeed, full.clipSeed) << mode;
    }

    auto s = settingsFor (0);
    s.mode = padgen::modeIndex ("ionian");
    s.phrases = 4;
    s.borrow = 0.0;
    const auto none = generated (31, s);
    s.borrow = 1.0;
    EXPECT_FALSE (sameChords (none.chords, generated (31, s).chords));
}

TEST (Progression, SingleChordTakesNoPedalDraw)
{
    // A plain style in whole tone (no borrowing) with neutral moods: a single
    // chord uses only its mood draws, whatever the pedal amount.
    auto s = settingsFor (0);
    s.mode = padgen::modeIndex ("whole_tone");
    s.bright = 0.5;
    s.size = 0;
    const std::vector<int> degrees { 0 };

    padgen::Generator a, b;
    a.rng.seed (9);
    b.rng.seed (9);
    const auto start = a.rng;
    s.pedal = 0.0;
    a.buildProgression (s, degrees, 1);
    s.pedal = 1.0;
    b.buildProgression (s, degrees, 1);
    EXPECT_EQ (outputsSince (start, a.rng), outputsSince (start, b.rng));
    const int oneChord = outputsSince (start, a.rng);

    // Whole-tone triad on degree 0, C E G#: the mood draws alone (lush 1,
    // air 2, tension 2, mystery 1), 6 draws of 2 outputs each; a pedal draw
    // would make it 14.
    EXPECT_EQ (oneChord, 12);

    // Two chords: the pedal draw at chord 0 is taken even with no pedal; the
    // second chord repeats the first, so voice leading draws nothing.
    s.pedal = 0.0;
    padgen::Generator c;
    c.rng.seed (9);
    c.buildProgression (s, { 0, 0 }, 2);
    EXPECT_EQ (outputsSince (start, c.rng), 2 + 2 * oneChord);
}

TEST (Progression, LowClusterLeavesTwoNotesAlone)
{
    padgen::Generator g;
    padgen::Settings s;
    s.voicing = padgen::lowClusterVoicing;
    EXPECT_EQ (g.voiceChord ({ 48, 55 }, s), (std::vector<int> { 48, 55 }));
    EXPECT_EQ (g.voiceChord ({ 48, 52, 55, 59 }, s), (std::vector<int> { 43, 47, 48, 52 }));

    s.voicing = padgen::wideVoicing;
    EXPECT_EQ (g.voiceChord ({ 48, 52, 55, 59 }, s), (std::vector<int> { 48, 64, 67, 83 }));

    // Brightness moves the note that was highest before the shifts.
    s.voicing = padgen::closeVoicing;
    s.spread = 0.0;
    s.bright = (double) 0.81f;
    EXPECT_EQ (g.voiceChord ({ 48, 52, 55 }, s), (std::vector<int> { 48, 52, 67 }));
    s.bright = 0.1;
    EXPECT_EQ (g.voiceChord ({ 48, 52, 55 }, s), (std::vector<int> { 43, 48, 52 }));
}

TEST (Progression, ChordHelpers)
{
    // replaceThird with nothing of interval 1..5 only adds the new note.
    padgen::Chord c { 60, 67, 70 };
    padgen::replaceThird (c, 60, 5);
    EXPECT_EQ (c, (padgen::Chord { 60, 67, 70, 65 }));

    // The major or minor third wins over a sus note, a sus note over a b2.
    c = { 60, 62, 63, 67 };
    padgen::replaceThird (c, 60, 4);
    EXPECT_EQ (c, (padgen::Chord { 60, 62, 67, 64 }));

    // setSeventh clears sevenths in the ninth octave too.
    c = { 60, 64, 67, 82, 83 };
    padgen::setSeventh (c, 60, 10);
    EXPECT_EQ (c, (padgen::Chord { 60, 64, 67, 70 }));

    EXPECT_EQ (padgen::foldIntoRange (121), 97);
    EXPECT_EQ (padgen::foldIntoRange (108), 108);
    EXPECT_EQ (padgen::foldIntoRange (11), 35);
    EXPECT_EQ (padgen::foldIntoRange (-13), 35);

    EXPECT_THROW (padgen::buildScale (0, 15, 4), std::out_of_range);
    EXPECT_EQ (padgen::buildScale (9, 5, 4), (std::vector<int> { 57, 59, 60, 62, 64, 65, 67 }));
}

TEST (Progression, VoiceLeadingMovesTheRegisterOnlyBeyondSevenOnAverage)
{
    // Smoothness 1 and no anchoring: every far leap is swapped for the nearest
    // chord tone, so the led chord follows from the notes alone.
    padgen::Settings s;
    s.smoothness = 1.0;
    s.anchoring = 0.0;

    struct Case
    {
        padgen::Chord chord;
        std::vector<int> previous;
        padgen::Chord led;
    };
    const Case cases[] = {
        { { 60, 70, 73 }, { 45, 64, 66, 89 }, { 48, 61, 73 } }, // mean exactly 7 lower: stays
        { { 55, 57, 70 }, { 53, 73, 76 }, { 55, 69, 79 } },     // mean exactly 7 higher: stays
        { { 51, 53, 71 }, { 41, 52, 59 }, { 51, 65, 71 } },     // 8 lower: raised an octave
    };

    for (const auto& c : cases)
    {
        padgen::Generator g;
        g.rng.seed (1);
        EXPECT_EQ (g.leadVoices (c.chord, c.previous, s), c.led) << c.chord[0] << " " << c.chord[1];
    }
}

TEST (Progression, NeapolitanChordOfTheBorrowedColourStyle)
{
    padgen::Settings s = settingsFor (padgen::styleIndex ("left_turn"));
    s.key = 0;
    s.octave = 4;
    s.size = 1;
    const auto& style = padgen::styles()[(size_t) s.style];

    padgen::Generator g;
    for (std::uint64_t seed = 1; seed < 20; ++seed)
    {
        g.rng.seed (seed);
        padgen::Chord chord { 50, 53, 57, 60 };
        int root = 50, seventh = 10;
        g.buildSpecialChord (chord, root, seventh, 1, s, style);
        EXPECT_EQ (root, 49);
        EXPECT_EQ (seventh, 11);
        EXPECT_TRUE (padgen::contains (chord, 49));
        EXPECT_TRUE (padgen::contains (chord, 56));
        EXPECT_TRUE (padgen::contains (chord, 60)) << "the major seventh counts from the new root";
        EXPECT_TRUE (std::is_sorted (chord.begin(), chord.end()));
    }
}

TEST (Moods, NeutralMoodsKeepTheChordButTakeTheirDraws)
{
    padgen::Settings s; // bright, warmth, weight 0.5; the rest neutral
    const struct { padgen::Chord chord; int root; int outputs; } cases[] = {
        // major seventh: lush 1, air 2, tension 2, mystery 1, thinning 1
        { { 60, 64, 67, 71 }, 60, 14 },
        // minor triad: melancholy 2, air 2, tension 2, mystery 1
        { { 57, 60, 64 }, 57, 14 },
        // power chord: air 1, tension 1, mystery 1
        { { 60, 67 }, 60, 6 },
    };
    for (const auto& c : cases)
    {
        padgen::PyRandom rng;
        rng.seed (123);
        const auto before = rng;
        EXPECT_EQ (padgen::applyMood (c.chord, c.root, 10, s, plainStyle(), rng), c.chord);
        EXPECT_EQ (outputsSince (before, rng), c.outputs) << "root " << c.root;
    }
}

TEST (Moods, FullBrightnessGivesMajorSeventhOrAddedNinth)
{
    padgen::Settings s;
    s.bright = 1.0;
    bool sawHit = false, sawMiss = false;
    for (std::uint64_t seed = 1; seed < 60 && ! (sawHit && sawMiss); ++seed)
    {
        padgen::PyRandom rng;
        rng.seed (seed);
        // Major triad: lush 1, air 2, tension 2 draws come first.
        const bool hit = 0.6 > drawAhead (rng, 5);
        const auto major = padgen::applyMood ({ 60, 64, 67 }, 60, 10, s, plainStyle(), rng);
        const padgen::Chord majorSeventh { 60, 64, 67, 71 }, majorTriad { 60, 64, 67 };
        EXPECT_EQ (major, hit ? majorSeventh : majorTriad) << seed;
        (hit ? sawHit : sawMiss) = true;

        // Minor triad: melancholy 2, air 2, tension 2 draws come first.
        rng.seed (seed);
        const bool minorHit = 0.6 > drawAhead (rng, 6);
        const auto minor = padgen::applyMood ({ 57, 60, 64 }, 57, 10, s, plainStyle(), rng);
        const padgen::Chord minorAddNine { 57, 60, 64, 71 }, minorTriad { 57, 60, 64 };
        EXPECT_EQ (minor, minorHit ? minorAddNine : minorTriad) << seed;
    }
    EXPECT_TRUE (sawHit && sawMiss);
}

TEST (Moods, NoWarmthRemovesTheThirdOfATriadOnly)
{
    padgen::Settings s;
    s.warmth = 0.0;
    bool sawHit = false;
    for (std::uint64_t seed = 1; seed < 40; ++seed)
    {
        padgen::PyRandom rng;
        rng.seed (seed);
        const bool hit = 0.5 > drawAhead (rng, 5); // after lush, air 2, tension 2
        const auto chord = padgen::applyMood ({ 60, 64, 67 }, 60, 10, s, plainStyle(), rng);
        const padgen::Chord open { 60, 67 }, triad { 60, 64, 67 };
        EXPECT_EQ (chord, hit ? open : triad) << seed;
        sawHit = sawHit || hit;

        // Two notes: no warmth draw at all.
        rng.seed (seed);
        const auto before = rng;
        EXPECT_EQ (padgen::applyMood ({ 60, 67 }, 60, 10, s, plainStyle(), rng), (padgen::Chord { 60, 67 }));
        EXPECT_EQ (outputsSince (before, rng), 6);
    }
    EXPECT_TRUE (sawHit);
}

TEST (Moods, AChordLeftWithOneNoteComesBackAsItEntered)
{
    padgen::Settings s;
    s.bright = 0.0; // removes everything more than an octave above the root
    int checked = 0;
    for (std::uint64_t seed = 1; seed < 40; ++seed)
    {
        padgen::PyRandom rng;
        rng.seed (seed);
        if (! (0.6 > drawAhead (rng, 2))) // after the air and tension draws
            continue;
        EXPECT_EQ (padgen::applyMood ({ 60, 76, 79 }, 60, 10, s, plainStyle(), rng), (padgen::Chord { 60, 76, 79 }));
        ++checked;
    }
    EXPECT_GT (checked, 0);
}

TEST (Moods, StyleFlagsBiasTheMoods)
{
    // A darker style colours a minor chord with no melancholy set.
    const auto& dark = padgen::styles()[(size_t) padgen::styleIndex ("forest_fog")];
    ASSERT_TRUE (dark.darker);
    padgen::Settings s;
    bool coloured = false;
    for (std::uint64_t seed = 1; seed < 40 && ! coloured; ++seed)
    {
        padgen::PyRandom rng;
        rng.seed (seed);
        coloured = padgen::applyMood ({ 57, 60, 64 }, 57, 10, s, dark, rng) != padgen::Chord { 57, 60, 64 };
    }
    EXPECT_TRUE (coloured);
}

TEST (ChordName, SymbolsFromVoicedChords)
{
    const struct { std::vector<int> pitches; int root; int bass; const char* name; } cases[] = {
        { { 57, 60, 64, 67 }, 57, -1, "Am7" },
        { { 60, 64, 67, 71, 74 }, 60, -1, "Cmaj9" },
        { { 60, 64, 67, 69 }, 60, -1, "C(6)" },
        { { 60, 64, 67, 69, 74 }, 60, -1, "C6/9" },
        { { 60, 64, 67, 65 }, 60, -1, "C(11)" },
        { { 60, 64, 67, 70, 73 }, 60, -1, "C7(b9)" },
        { { 62, 65, 68, 72 }, 62, -1, "Dm7b5" },
        { { 55, 60, 62 }, 55, -1, "Gsus4" },
        { { 55, 60, 62, 65 }, 55, -1, "G7sus4" },
        { { 48, 55 }, 48, -1, "C5" },
        { { 60, 64, 67, 70, 73, 81 }, 60, 40, "C7(b9,13)/E" },
        { { 60, 64, 67 }, 60, 36, "C" },
        { { 57, 60, 64, 68 }, 57, -1, "Am(maj7)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (padgen::chordSymbol (c.pitches, c.root, c.bass), c.name);
}
