// The progression written out as pads, bass and melody in ticks, and the
// finishing of each track.

#include "padgen/Generator.h"
#include "padgen/Styles.h"
#include "tests/GeneratedChords.h"

#include <gtest/gtest.h>

#include <cmath>

using vell::testkit::generated;

namespace
{
// An empty list is allowed and still gives root 60, so a test can build a chord that has a root
// but nothing to play. The root otherwise equals the first pitch, and bassNote keeps its default
// until a test sets it.
padgen::PadChord chordOf (std::vector<int> pitches)
{
    padgen::PadChord c;
    c.root = pitches.empty() ? 60 : pitches.front();
    c.pitches = pitches;
    c.tones = pitches;
    return c;
}

// A generator as generation leaves it, with chosen chords and sub-seeds.
padgen::Generator withChords (std::vector<padgen::PadChord> chords, std::uint64_t clipSeed = 11,
                              std::uint64_t melodySeed = 12)
{
    // No generate call runs here. The chords and both sub-seeds are set directly, so a test knows
    // the exact pitches and can replay the draws made from clipSeed with a PyRandom of its own.
    padgen::Generator g;
    g.chords = std::move (chords);
    g.clipSeed = clipSeed;
    g.melodySeed = melodySeed;
    return g;
}

// The result points into the clip's own track list, so the clip must outlive it; callers keep the
// clip in a named variable for that reason. A missing track gives null.
const padgen::ClipTrack* trackNamed (const padgen::Clip& clip, const std::string& name)
{
    for (const auto& t : clip.tracks)
        if (t.name == name)
            return &t;
    return nullptr;
}

// Returns the first match in track order. Finished tracks are ordered by start, so for a repeated
// pitch this is its earliest note.
const padgen::Note* noteWithPitch (const padgen::ClipTrack& track, int pitch)
{
    for (const auto& n : track.notes)
        if (n.pitch == pitch)
            return &n;
    return nullptr;
}

// The size check comes first because the loop indexes both lists with one counter. Order counts,
// since notes are compared pairwise; the track names are left out.
bool sameNotes (const padgen::ClipTrack& a, const padgen::ClipTrack& b)
{
    if (a.notes.size() != b.notes.size())
        return false;
    for (size_t i = 0; i < a.notes.size(); ++i)
        if (a.notes[i].start != b.notes[i].start || a.notes[i].length != b.notes[i].length
            || a.notes[i].pitch != b.notes[i].pitch || a.notes[i].velocity != b.notes[i].velocity)
            return false;
    return true;
}
} // namespace

TEST (Tracks, HalfBarChordsPlayOnlyTheBarPatternHitsThatStartInside)
{
    padgen::Settings s;
    s.barsPerChord = 0.5;
    s.bass = true;
    // Both chords contain 57 and 60, which lets the pads check at the end see a held note meet its
    // own pitch in the next chord. Half a bar is 960 ticks, so two chords make 1920.
    const auto g = withChords ({ chordOf ({ 57, 60, 64 }), chordOf ({ 53, 57, 60 }) });

    // Each row is start, length, pitch and velocity. A pattern step is 120 ticks, so 960 ticks
    // hold steps 0 to 7. The pitch is root 57 less an octave, 45, and the velocity is 0.8 of 80,
    // 64.
    const struct { int pattern; std::vector<padgen::Note> firstChord; } cases[] = {
        // Dub: only the hit on step 0 starts inside 960 ticks.
        { 2, { { 0, 720, 45, 64 } } },
        // Groove: the hits on steps 0, 2, 4 and 6; octaves on the off steps.
        { 3, { { 0, 240, 45, 64 }, { 240, 120, 57, 64 }, { 480, 240, 45, 64 }, { 720, 120, 57, 64 } } },
        // Whole and octaves: the chord's length.
        { 0, { { 0, 960, 45, 64 } } },
        { 1, { { 0, 960, 45, 64 }, { 0, 960, 57, 64 } } },
    };
    for (const auto& c : cases)
    {
        s.bassPattern = c.pattern;
        const auto clip = g.buildClip (s);
        EXPECT_EQ (clip.lengthTicks, 1920);
        const auto* bass = trackNamed (clip, "Bass");
        ASSERT_NE (bass, nullptr);

        std::vector<padgen::Note> first;
        for (const auto& n : bass->notes)
        {
            // A bass note must end inside the chord it starts in: by 960 for the first chord, by
            // 1920 for the second.
            EXPECT_LE (n.start + n.length, n.start < 960 ? 960 : 1920) << "pattern " << c.pattern;
            if (n.start < 960)
                first.push_back (n);
        }
        // Must stop the test on a mismatch, because the loop below uses the index of one list in
        // the other.
        ASSERT_EQ (first.size(), c.firstChord.size()) << "pattern " << c.pattern;
        for (size_t i = 0; i < first.size(); ++i)
        {
            EXPECT_EQ (first[i].start, c.firstChord[i].start) << "pattern " << c.pattern << " hit " << i;
            EXPECT_EQ (first[i].length, c.firstChord[i].length) << "pattern " << c.pattern << " hit " << i;
            EXPECT_EQ (first[i].pitch, c.firstChord[i].pitch) << "pattern " << c.pattern << " hit " << i;
            EXPECT_EQ (first[i].velocity, c.firstChord[i].velocity);
        }
    }

    // The pads of each chord: one 960-tick chord each, sustained past it but
    // cut by the next chord's same pitch and by the clip end.
    const auto clip = g.buildClip (s);
    const auto& pads = clip.tracks.front();
    EXPECT_EQ (pads.name, "Pads");
    EXPECT_EQ (noteWithPitch (pads, 57)->length, 960);  // shortened: 57 returns at 960
    EXPECT_EQ (noteWithPitch (pads, 64)->length, 1248); // 960 x 1.3, nothing in its way
    // The second chord starts at 960 and would sustain for 1248 ticks, to 2208; the clip ends at
    // 1920, which leaves 960.
    EXPECT_EQ (noteWithPitch (pads, 53)->length, 960);  // cut at the clip end
}

TEST (Tracks, BassFindsItsNoteAndFoldsIt)
{
    padgen::Settings s;
    s.bass = true;
    auto pedal = chordOf ({ 60, 64, 67 });
    // The bass note differs from root 60 on purpose: from the root the result would be 48, from
    // the bass note it is 31.
    pedal.bassNote = 43;
    const auto g = withChords ({ chordOf ({ 84, 88, 91 }), pedal, chordOf ({}) });

    const auto clip = g.buildClip (s);
    const auto& bass = *trackNamed (clip, "Bass");
    // The empty chord still has root 60 from chordOf, so it is the lack of pitches that silences
    // the bass. The assertion also guards the two indexed reads below.
    ASSERT_EQ (bass.notes.size(), 2u) << "a chord without pitches has no bass";
    // 84 - 12 = 72 is still above 64, so another octave comes off and gives 60.
    EXPECT_EQ (bass.notes[0].pitch, 60);        // root 84, an octave down, then down to 64 or below
    EXPECT_EQ (bass.notes[1].pitch, 31);        // the pedal 43, an octave down
    EXPECT_EQ (bass.notes[0].velocity, 64);     // 0.8 of the pads' 80

    s.bassFromRoot = false;
    // Four octaves down pushes the note below the bass range and forces the upward fold. Root and
    // first pitch are both 62 here, so the starting note is the same whichever of them is taken.
    s.bassOctave = -4;
    const auto low = withChords ({ chordOf ({ 62, 66, 69 }) }).buildClip (s);
    EXPECT_EQ (trackNamed (low, "Bass")->notes[0].pitch, 26); // 62 - 48 = 14, folded up to 26
}

TEST (Tracks, StrumSpreadsTheChordOverNinetyTicksAfterARandomStart)
{
    padgen::Settings s;
    s.strum = true;

    for (std::uint64_t seed = 1; seed <= 30; ++seed)
    {
        // Eleven notes: the offset of note i is trunc((i / 10) x 90), division
        // first, which differs from i x 90 / 10 (note 7 gets 62, not 63).
        std::vector<int> pitches;
        // The pitches run 48, 51 and so on up to 78, all different, and 61 is not among them. Each
        // lookup by pitch therefore finds exactly the intended note, and no later note of the same
        // pitch shortens one.
        for (int i = 0; i < 11; ++i)
            pitches.push_back (48 + 3 * i);
        const auto g = withChords ({ chordOf (pitches), chordOf ({ 61 }) }, seed);
        const auto clip = g.buildClip (s);
        const auto& pads = clip.tracks.front();

        // Replays the generator's random stream from the same clipSeed. The order matters: each
        // note takes its start draw (0 to 20) and then its velocity draw (0 to 12), and one extra
        // or missing draw in buildClip would shift all the notes after it.
        padgen::PyRandom twin;
        twin.seed (seed);
        for (int i = 0; i < 11; ++i)
        {
            const auto early = twin.randbelow (21);
            const auto accent = twin.randbelow (13);
            const auto* note = noteWithPitch (pads, pitches[(size_t) i]);
            ASSERT_NE (note, nullptr);
            const auto offset = note->start - early;
            EXPECT_EQ (offset, (std::int64_t) ((double) i / 10.0 * 90.0)) << "seed " << seed << " note " << i;
            // The draw of 0 to 12 is centred by the 6, so velocities lie between 74 and 86 around
            // the base of 80.
            EXPECT_EQ (note->velocity, 80 + (int) accent - 6);
            // 4992 is 3840 x 1.3, the sustained end counted from the chord's start. A late start
            // shortens the note instead of moving its end: a start at 100 gives 4892. Starts here
            // reach 110 at most, so the floor of 60 does not come into play.
            EXPECT_EQ (note->length, std::max<std::int64_t> (60, 4992 - note->start)) << "note " << i;
            if (i == 0)
            {
                EXPECT_GE (note->start, 0);
                EXPECT_LE (note->start, 20);
            }
            if (i == 7)
            {
                // In binary floating point 0.7 x 90 lands just under 63, and truncation makes it
                // 62.
                EXPECT_EQ (offset, 62);
            }
            if (i == 10)
            {
                EXPECT_GE (note->start, 90);
                EXPECT_LE (note->start, 110);
            }
        }

        // A one-note chord has only its random start, no division by zero.
        const auto early = twin.randbelow (21);
        twin.randbelow (13);
        const auto* single = noteWithPitch (pads, 61);
        ASSERT_NE (single, nullptr);
        // The second chord begins after two bars of 1920 ticks. The twin has already used eleven
        // pairs of draws, so its next one belongs to this note.
        EXPECT_EQ (single->start, 3840 + early);
    }
}

TEST (Tracks, PulseRestrikesEachSixteenthWithItsGate)
{
    padgen::Settings s;
    s.pulse = true;
    const auto g = withChords ({ chordOf ({ 60 }) });

    // The gates fit 120 x (1 - 0.72 x staccato), truncated: 76.8 becomes 76 and 33.6 becomes 33.
    // The last two rows show staccato held to 0..1, as 2.0 gives the gate of 1.0 and -1.0 the gate
    // of 0.0.
    const struct { double staccato; std::int64_t gate; } cases[] = {
        { 0.5, 76 },   // trunc (120 x 0.64)
        { 0.0, 120 },
        { 1.0, 33 },   // trunc (120 x 0.28)
        { 2.0, 33 },
        { -1.0, 120 },
    };
    for (const auto& c : cases)
    {
        s.staccato = c.staccato;
        const auto clip = g.buildClip (s);
        const auto& notes = clip.tracks.front().notes;
        ASSERT_EQ (notes.size(), 32u) << "one strike per sixteenth of a 2-bar chord";
        for (size_t i = 0; i < notes.size(); ++i)
        {
            // Notes are ordered by start and there is one pitch, so the index is also the number
            // of the sixteenth; 32 x 120 fills the chord's 3840 ticks.
            EXPECT_EQ (notes[i].start, (std::int64_t) i * 120);
            EXPECT_EQ (notes[i].length, c.gate) << "staccato " << c.staccato;
        }
    }

    // A strummed start strikes off the grid once, then on the next lines.
    s.staccato = 0.5;
    s.strum = true;
    // Pitch 72 is the second of two notes, so it gets the full strum offset of 90 plus a random 0
    // to 20.
    const auto clip = withChords ({ chordOf ({ 60, 72 }) }, 3).buildClip (s);
    const auto* first = noteWithPitch (clip.tracks.front(), 72);
    ASSERT_NE (first, nullptr);
    EXPECT_GE (first->start, 90);
    // Without this flag the loop would pass even if 72 were struck just once.
    bool seenLater = false;
    for (const auto& n : clip.tracks.front().notes)
        if (n.pitch == 72 && n.start > first->start)
        {
            EXPECT_EQ (n.start % 120, 0);
            seenLater = true;
        }
    EXPECT_TRUE (seenLater);
}

TEST (Tracks, MelodyStaysInRangeAndWithinAnOctaveOfItsLastNote)
{
    for (int style = 0; style < 4; ++style)
    {
        for (int octave : { -1, 0, 1, 2 })
        {
            for (std::uint64_t seed = 1; seed <= 12; ++seed)
            {
                padgen::Settings s;
                s.style = (int) (seed * 5 % padgen::styles().size());
                // Reads the style set above, so it has to follow that line. The settings below
                // come after it so that the style's defaults cannot replace them.
                padgen::applyStyleDefaults (s);
                s.phrases = 2;
                s.melody = true;
                s.melodyStyle = (padgen::MelodyStyle) style;
                s.melodyOctave = octave;
                s.melodySteps = 8;
                const auto clip = generated (seed, s).buildClip (s);
                const auto* melody = trackNamed (clip, "Melody");
                ASSERT_NE (melody, nullptr);
                ASSERT_FALSE (melody->notes.empty());

                // The range is two octaves wide and moves with the octave setting: 41..65 at -1,
                // 53..77 at 0, 77..101 at 2.
                const int lo = 53 + 12 * octave, hi = 77 + 12 * octave;
                for (size_t i = 0; i < melody->notes.size(); ++i)
                {
                    const auto& n = melody->notes[i];
                    EXPECT_GE (n.pitch, lo);
                    EXPECT_LE (n.pitch, hi);
                    EXPECT_EQ (n.velocity, 92);
                    if (i > 0)
                    {
                        // The loop runs over the whole track, so the limit of twelve semitones
                        // also holds across chord changes and between notes separated by rests.
                        EXPECT_LE (std::abs (n.pitch - melody->notes[i - 1].pitch), 12)
                            << "melody style " << style << " seed " << seed;
                    }
                }
            }
        }
    }
}

TEST (Tracks, MelodyStylesFollowTheirRules)
{
    padgen::Settings s;
    s.melody = true;
    s.melodyRest = 0.0;
    // Four steps in a two-bar chord make steps of 3840 / 4 = 960 ticks; with no rests, two chords
    // give eight notes.
    s.melodySteps = 4;
    s.key = 0;
    s.mode = 0; // C major
    s.melodyOctave = 0; // range 53..77, core 60..71
    // C major seventh and A minor: their tones between 60 and 71.
    const auto g = withChords ({ chordOf ({ 48, 52, 55, 59 }), chordOf ({ 57, 60, 64 }) });

    s.melodyStyle = padgen::arpeggioMelody;
    auto clip = g.buildClip (s);
    std::vector<int> pitches;
    for (const auto& n : trackNamed (clip, "Melody")->notes)
        pitches.push_back (n.pitch);
    // The counter runs on across chords: C E G B, then the A minor core
    // (60, 64, 69) from index 4 mod 3.
    EXPECT_EQ (pitches, (std::vector<int> { 60, 64, 67, 71, 64, 69, 60, 64 }));
    EXPECT_EQ (trackNamed (clip, "Melody")->notes[0].length, 480); // half of a 960-tick step

    // Random notes last one and a half steps, unless the next note of their
    // pitch (a step later) or the clip end cuts them.
    s.melodyStyle = padgen::randomMelody;
    clip = g.buildClip (s);
    for (const auto& n : trackNamed (clip, "Melody")->notes)
    {
        // One step is the lower bound because the nearest thing that can cut a note, the next step
        // or the clip end, is 960 ticks away.
        EXPECT_GE (n.length, 960);
        EXPECT_LE (n.length, 1440);
    }

    // Every step rests: an empty track, not a missing one.
    s.melodyRest = 1.0;
    // All four styles are tried, since each must leave the track present when it places no notes.
    for (auto style : { padgen::walkMelody, padgen::arpeggioMelody, padgen::randomMelody, padgen::motifMelody })
    {
        s.melodyStyle = style;
        clip = g.buildClip (s);
        ASSERT_NE (trackNamed (clip, "Melody"), nullptr);
        EXPECT_TRUE (trackNamed (clip, "Melody")->notes.empty());
    }
}

TEST (Tracks, BassAndMelodyNeverChangeThePadsNorTheBassTheMelody)
{
    for (std::uint64_t seed : { 3u, 77u, 4242u })
    {
        padgen::Settings s;
        s.strum = true;
        s.looseLengths = true;
        // One generator serves all three builds, so differences can come only from the settings.
        // Strum and loose lengths are on so that the pads take random values that a layer sharing
        // their draws would disturb.
        const auto g = generated (seed, s);
        const auto plain = g.buildClip (s);
        EXPECT_EQ (plain.tracks.size(), 1u);

        s.bass = true;
        s.bassPattern = 3;
        s.melody = true;
        const auto full = g.buildClip (s);
        ASSERT_EQ (full.tracks.size(), 3u);
        EXPECT_EQ (full.tracks[1].name, "Bass");
        EXPECT_EQ (full.tracks[2].name, "Melody");
        EXPECT_TRUE (sameNotes (plain.tracks[0], full.tracks[0]));

        s.bass = false;
        const auto melodyOnly = g.buildClip (s);
        ASSERT_EQ (melodyOnly.tracks.size(), 2u);
        // Without bass the melody moves up from index 2 to index 1, but its notes must stay the
        // same.
        EXPECT_TRUE (sameNotes (melodyOnly.tracks[1], full.tracks[2]));
    }
}

TEST (Tracks, FinishingCutsClampsMergesAndOrders)
{
    using N = padgen::Note;
    const struct
    {
        const char* what;
        // Notes are written as start, length, pitch, velocity, and the expected list is in
        // finished order.
        std::vector<N> in;
        std::vector<N> out;
    } cases[] = {
        { "cut at the clip end", { { 900, 500, 60, 80 } }, { { 900, 100, 60, 80 } } },
        { "starts at the end: nothing left", { { 1000, 50, 60, 80 } }, {} },
        { "pitch and velocity clamped", { { 0, 10, 140, 0 }, { 10, 10, -3, 300 } }, { { 0, 10, 127, 1 }, { 10, 10, 0, 127 } } },
        { "same start: longer length, higher velocity", { { 0, 100, 60, 90 }, { 0, 300, 60, 70 } }, { { 0, 300, 60, 90 } } },
        { "overlap shortens the earlier", { { 0, 500, 60, 80 }, { 200, 100, 60, 81 } }, { { 0, 200, 60, 80 }, { 200, 100, 60, 81 } } },
        { "other pitches overlap freely", { { 0, 500, 61, 80 }, { 200, 100, 60, 80 } }, { { 0, 500, 61, 80 }, { 200, 100, 60, 80 } } },
        { "no length: dropped", { { 5, 0, 60, 80 }, { 7, -4, 62, 80 } }, {} },
        { "ordered by start, then pitch", { { 100, 10, 50, 80 }, { 0, 10, 72, 80 }, { 0, 10, 48, 80 } },
          { { 0, 10, 48, 80 }, { 0, 10, 72, 80 }, { 100, 10, 50, 80 } } },
    };
    for (const auto& c : cases)
    {
        padgen::ClipTrack track { "Pads", c.in };
        // Works on the track in place, which is why each case is copied into one first. With the
        // end at 1000, a note at 900 of length 500 keeps 100.
        padgen::finalizeTrack (track, 1000);
        ASSERT_EQ (track.notes.size(), c.out.size()) << c.what;
        for (size_t i = 0; i < c.out.size(); ++i)
        {
            EXPECT_EQ (track.notes[i].start, c.out[i].start) << c.what;
            EXPECT_EQ (track.notes[i].length, c.out[i].length) << c.what;
            EXPECT_EQ (track.notes[i].pitch, c.out[i].pitch) << c.what;
            EXPECT_EQ (track.notes[i].velocity, c.out[i].velocity) << c.what;
        }
    }
}

TEST (Tracks, ClipLengthIsChordsTimesRepeatsTimesChordTicks)
{
    // The length is 4 chords x repeats x chord ticks, with two floors: 0.01 bars would be 19.2
    // ticks and is raised to 120, and 0 repeats count as 1.
    const struct { double bars; int repeats; std::int64_t length; } cases[] = {
        { 2.0, 1, 4 * 3840 }, { 0.5, 1, 4 * 960 }, { 4.0, 2, 8 * 7680 }, { 0.01, 1, 4 * 120 }, { 1.0, 0, 4 * 1920 },
    };
    for (const auto& c : cases)
    {
        padgen::Settings s;
        s.barsPerChord = c.bars;
        s.repeats = c.repeats;
        s.phrases = 1;
        const auto g = generated (9, s);
        ASSERT_EQ (g.chords.size(), 4u);
        const auto clip = g.buildClip (s);
        EXPECT_EQ (clip.lengthTicks, c.length) << c.bars << " bars x " << c.repeats;
        // Sustained pads reach past their chord, so the last chord's notes are the ones this bound
        // tests.
        for (const auto& n : clip.tracks.front().notes)
            EXPECT_LE (n.start + n.length, clip.lengthTicks);
    }
}
