// The built-in player's note bookkeeping: the note of a step, starting notes
// (restarts and stealing), and releasing the notes due within a block.

#include "processor/BrisancaPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace vell::brisanca;

namespace
{
// Holds a message as its raw bytes, so a comparison also covers the channel in the status byte:
// 0x90 is a note-on and 0x80 a note-off, both on channel 1.
struct Event
{
    int sample, status, note, velocity;
    bool operator== (const Event& o) const
    {
        return sample == o.sample && status == o.status && note == o.note && velocity == o.velocity;
    }
};

// Lets a failed EXPECT_EQ print the events. The stream goes back to decimal after the status, or
// the note and velocity would come out in hex.
std::ostream& operator<< (std::ostream& out, const Event& e)
{
    return out << "{" << e.sample << ", 0x" << std::hex << e.status << std::dec << ", " << e.note << ", " << e.velocity << "}";
}

// Keeps the buffer's order, which for messages at one sample is the order they were added in, so
// comparing whole lists also checks that an off comes before an on. Reads three bytes of each
// message, as note-ons and note-offs have.
std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;
    for (const auto m : buffer)
        events.push_back ({ m.samplePosition, m.data[0], m.data[1], m.data[2] });
    return events;
}

// Relies on a new chord's count being 0. Nothing checks the length of the list, so it must fit in
// the chord's notes.
ChordClip::Chord chordOf (std::initializer_list<int> notes)
{
    ChordClip::Chord c;
    for (int n : notes)
        c.notes[c.count++] = n;
    return c;
}

std::array<float, numParams> playerValues (float key, float scale, float octave)
{
    auto values = defaultValues();
    values[P::player_key] = key;
    values[P::player_scale] = scale;
    values[P::player_octave] = octave;
    return values;
}
} // namespace

TEST (PlayerNotes, NoteForAChordToneOrAScaleStep)
{
    const auto aMinor = chordOf ({ 57, 60, 64 });
    // So close to the ends of the MIDI range that a few octaves of shift leave it.
    const auto high = chordOf ({ 120 });
    const auto low = chordOf ({ 5 });
    const ChordClip::Chord empty;
    const auto cMajor3 = playerValues (0.0f, 0.0f, 3.0f);

    // A step splits into a tone index and whole octaves, rounding down for negative steps: with
    // three tones, step -4 is tone 2 two octaves down, 64 - 24 = 40. Without a chord the note is
    // key + scale interval + 12 * (octave + 1), so KEY C at OCTAVE 3 gives 48. Results outside
    // 0..127 move by octaves and keep their pitch class: 120 + 36 = 156 comes back to 120, and 11
    // + 12 * 31 = 383 comes down to 119.
    const struct
    {
        const char* what;
        std::array<float, numParams> params;
        int step;
        const ChordClip::Chord* chord;
        int note;
    } cases[] = {
        { "first chord tone", cMajor3, 0, &aMinor, 57 },
        { "third chord tone", cMajor3, 2, &aMinor, 64 },
        { "step 3: the first tone an octave up", cMajor3, 3, &aMinor, 69 },
        { "step -1: the last tone an octave down", cMajor3, -1, &aMinor, 52 },
        { "step -3: the first tone an octave down", cMajor3, -3, &aMinor, 45 },
        { "step -4: the last tone two octaves down", cMajor3, -4, &aMinor, 40 },
        { "folded down into 0..127", cMajor3, 3, &high, 120 },
        { "folded up into 0..127", cMajor3, -2, &low, 5 },
        { "no chord: KEY C, major, OCTAVE 3", cMajor3, 0, nullptr, 48 },
        { "no chord: a scale's length up is an octave", cMajor3, 7, nullptr, 60 },
        { "no chord: step -1 is the seventh below", cMajor3, -1, nullptr, 47 },
        { "a chord without notes counts as none", cMajor3, 2, &empty, 52 },
        { "KEY A, minor pentatonic, OCTAVE 2", playerValues (9.0f, 13.0f, 2.0f), 2, nullptr, 9 + 5 + 36 },
        { "SCALE beyond the table takes the last (enigmatic)", playerValues (0.0f, 20.0f, 4.0f), 1, nullptr, 61 },
        { "SCALE below the table takes the first", playerValues (0.0f, -3.0f, 4.0f), 2, nullptr, 64 },
        { "whole tone: six steps to the octave", playerValues (2.0f, 11.0f, 4.0f), 6, nullptr, 2 + 72 },
        { "far above folds down", playerValues (11.0f, 0.0f, 30.0f), 0, nullptr, 119 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (BrisancaPlayer::noteFor (c.params, c.step, c.chord), c.note) << c.what;
}

TEST (PlayerNotes, StartMapsVelocitiesAndCountsHits)
{
    // Velocity is scaled by 127 and rounded, so 0.5 gives 63.5 and then 64. Quiet values and NaN
    // end at 6, not 0, because MIDI receivers take a note-on of velocity 0 as a note-off.
    const struct { float velocity; int midi; } cases[] = {
        { 0.0f, 6 }, { 0.04f, 6 }, { 0.5f, 64 }, { 0.3f, 38 }, { 1.0f, 127 }, { 1.2f, 127 },
        { std::numeric_limits<float>::quiet_NaN(), 6 },
    };
    BrisancaPlayer player;
    int note = 40;
    for (const auto& c : cases)
    {
        juce::MidiBuffer buffer;
        player.start (buffer, 5, note, c.velocity, 1.0, PlayerSource::ringB);
        EXPECT_EQ (eventsOf (buffer), (std::vector<Event> { { 5, 0x90, note, c.midi } })) << "velocity " << c.velocity;
        // A new note for each case: repeating one would put a note-off in the buffer and reuse its
        // entry, which breaks both the event list and the count below.
        ++note;
    }
    EXPECT_EQ (player.soundingCount, (int) std::size (cases));
    EXPECT_EQ (player.hits[PlayerSource::ringB].load(), (int) std::size (cases));
    EXPECT_EQ (player.lastNote[PlayerSource::ringB].load(), note - 1);
    EXPECT_EQ (player.hits[PlayerSource::melody].load(), 0);
}

TEST (PlayerNotes, RestartingASoundingNoteEndsItFirstAndKeepsOneEntry)
{
    BrisancaPlayer player;
    juce::MidiBuffer buffer;
    player.start (buffer, 0, 60, 0.5f, 2.0, PlayerSource::chords);
    player.start (buffer, 0, 64, 0.5f, 2.0, PlayerSource::chords);
    // Drops the note-ons of the setup, so that the next comparison sees what the restart alone
    // wrote.
    buffer.clear();

    player.start (buffer, 17, 60, 1.0f, 3.5, PlayerSource::melody);
    // Both fall on sample 17, and the off must come first: after the on, it would cut the note
    // just started.
    EXPECT_EQ (eventsOf (buffer), (std::vector<Event> { { 17, 0x80, 60, 0 }, { 17, 0x90, 60, 127 } }));
    ASSERT_EQ (player.soundingCount, 2);
    // Searches the entries because the restarted note may sit in either slot. The one left carries
    // the new due beat and source, so the old due beat of 2.0 can no longer end the note early.
    int entries = 0;
    for (int i = 0; i < player.soundingCount; ++i)
        if (player.sounding[(size_t) i].note == 60)
        {
            ++entries;
            EXPECT_EQ (player.sounding[(size_t) i].due, 3.5);
            EXPECT_EQ (player.sounding[(size_t) i].source, (int) PlayerSource::melody);
        }
    EXPECT_EQ (entries, 1);
}

TEST (PlayerNotes, WithEverySlotTakenSlotZeroMakesRoom)
{
    BrisancaPlayer player;
    juce::MidiBuffer buffer;
    for (int i = 0; i < BrisancaPlayer::maxSounding; ++i)
        player.start (buffer, 0, i, 0.5f, 100.0 + i, PlayerSource::remolino);
    // The literal pins maxSounding, since slot 95 below is the last one only with 96 slots.
    ASSERT_EQ (player.soundingCount, 96);

    // Slot 0 holds note 0: it ends, the last entry (note 95) moves into its
    // place, and the new note takes the last slot.
    buffer.clear();
    player.start (buffer, 9, 100, 0.5f, 1.0, PlayerSource::ringA);
    EXPECT_EQ (eventsOf (buffer), (std::vector<Event> { { 9, 0x80, 0, 0 }, { 9, 0x90, 100, 64 } }));
    EXPECT_EQ (player.soundingCount, 96);
    EXPECT_EQ (player.sounding[0].note, 95);
    EXPECT_EQ (player.sounding[95].note, 100);

    // Again: now note 95 sits in slot 0.
    buffer.clear();
    // Note 95 is due at beat 195 and note 100 at beat 1, yet 95 ends: the slot decides, not the
    // due beat or the age.
    player.start (buffer, 0, 101, 0.5f, 1.0, PlayerSource::ringA);
    EXPECT_EQ (eventsOf (buffer).front(), (Event { 0, 0x80, 95, 0 }));
    EXPECT_EQ (player.soundingCount, 96);
}

TEST (PlayerNotes, ReleaseDueMapsBeatsOntoTheBlock)
{
    // The offset is the note's share of the block's beats times its samples, rounded and held
    // within 0..numSamples - 1: 0.25 * 512 = 128, while 0.9999999 * 512 rounds to 512 and is held
    // at 511. The end is exclusive, so a note due exactly there is left to the next block. Blocks
    // without beats or samples give offset 0.
    const struct
    {
        const char* what;
        double due, blockStart, blockEnd;
        int numSamples;
        int offset; // -1: stays sounding
    } cases[] = {
        { "inside the block", 10.25, 10.0, 11.0, 512, 128 },
        { "rounded to the nearest sample", 10.001, 10.0, 11.0, 512, 1 },
        { "overdue: at the block start", 9.0, 10.0, 11.0, 512, 0 },
        { "at the last instant: the last sample at most", 10.9999999, 10.0, 11.0, 512, 511 },
        { "exactly at the block end: stays", 11.0, 10.0, 11.0, 512, -1 },
        { "after the block: stays", 12.0, 10.0, 11.0, 512, -1 },
        { "a block of no beats releases due notes at 0", 4.0, 5.0, 5.0, 256, 0 },
        { "a block of no beats keeps a note due at its beat", 5.0, 5.0, 5.0, 256, -1 },
        { "a block of no samples", 10.5, 10.0, 11.0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        BrisancaPlayer player;
        juce::MidiBuffer buffer;
        player.start (buffer, 0, 72, 0.5f, c.due, PlayerSource::chords);
        buffer.clear();

        player.releaseDue (buffer, c.blockStart, c.blockEnd, c.numSamples);
        if (c.offset < 0)
        {
            EXPECT_TRUE (buffer.isEmpty()) << c.what;
            EXPECT_EQ (player.soundingCount, 1) << c.what;
        }
        else
        {
            EXPECT_EQ (eventsOf (buffer), (std::vector<Event> { { c.offset, 0x80, 72, 0 } })) << c.what;
            EXPECT_EQ (player.soundingCount, 0) << c.what;
        }
    }
}

TEST (PlayerNotes, ReleaseDueLooksAgainAtTheEntryMovedIntoAFreedSlot)
{
    BrisancaPlayer player;
    juce::MidiBuffer buffer;
    // Freeing a slot moves the last entry into it. From slot 0, note 60 goes and 64 takes its
    // place, then 63, then 62, all due before beat 2, until 61 (due at 9) stays. A loop that
    // stepped on after each release would leave 64 sounding.
    const double dues[] = { 1.5, 9.0, 1.2, 1.7, 1.1 };
    for (int i = 0; i < 5; ++i)
        player.start (buffer, 0, 60 + i, 0.5f, dues[i], PlayerSource::chords);
    buffer.clear();

    player.releaseDue (buffer, 1.0, 2.0, 100);
    ASSERT_EQ (player.soundingCount, 1);
    EXPECT_EQ (player.sounding[0].note, 61);
    std::vector<int> released;
    for (const auto& e : eventsOf (buffer))
        released.push_back (e.note);
    // Sorted because the buffer is in sample order (64, 62, 60, 63 at samples 10, 20, 50, 70), and
    // the check here is which notes ended, not when.
    std::sort (released.begin(), released.end());
    EXPECT_EQ (released, (std::vector<int> { 60, 62, 63, 64 }));
}
