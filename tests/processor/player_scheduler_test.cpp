// The built-in player's scheduler: its clock against the host, the Euclid
// rings, humanising, the layers switched off, and the notes it leaves behind.

#include "engine/BrisancaEngine.h"
#include "processor/PlayerScheduler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vell::brisanca;

namespace
{
struct Event
{
    int position;
    bool on;
    int note;
    int velocity;
};

std::vector<Event> eventsOf (const juce::MidiBuffer& midi)
{
    std::vector<Event> events;
    for (const auto metadata : midi)
    {
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
            events.push_back ({ metadata.samplePosition, true, m.getNoteNumber(), m.getVelocity() });
        else if (m.isNoteOff())
            events.push_back ({ metadata.samplePosition, false, m.getNoteNumber(), 0 });
    }
    return events;
}

std::vector<int> onPositions (const std::vector<Event>& events)
{
    std::vector<int> positions;
    for (const auto& e : events)
        if (e.on)
            positions.push_back (e.position);
    return positions;
}

// A player at 48 kHz with one ring (A) of `steps`/`pulses`, one step per beat,
// every other layer off, no humanising.
struct SchedulerRig
{
    BrisancaPlayer player;
    std::array<float, numParams> params = defaultValues();
    BrisancaEngine::Transport transport;

    SchedulerRig()
    {
        player.sampleRate = 48000.0;
        params[P::euclid_on] = 1.0f;
        params[P::player_human] = 0.0f;
        for (int r = 1; r < 4; ++r)
            params[(size_t) (P::euc1_on + 6 * r)] = 0.0f;
        ring (8, 3, 0);
        transport.bpm = 120.0;
    }

    void ring (int steps, int pulses, int rotate)
    {
        params[P::euc1_on] = 1.0f;
        params[P::euc1_steps] = (float) steps;
        params[P::euc1_pulses] = (float) pulses;
        params[P::euc1_rotate] = (float) rotate;
        params[P::euc1_rate] = 5.0f; // one beat a step
    }

    std::vector<Event> block (int numSamples)
    {
        juce::MidiBuffer midi;
        schedulePlayer (player, params, midi, numSamples, transport);
        return eventsOf (midi);
    }
};

constexpr int samplesPerBeat = 24000; // 120 BPM at 48 kHz
} // namespace

TEST (PlayerScheduler, NoiseIsAFixedHashInZeroToOne)
{
    EXPECT_EQ (playerNoise (3, 7), playerNoise (3, 7));
    EXPECT_NE (playerNoise (3, 7), playerNoise (7, 3));
    float lowest = 1.0f, highest = 0.0f;
    for (std::uint32_t a = 0; a < 64; ++a)
        for (std::uint32_t b = 0; b < 64; ++b)
        {
            const float x = playerNoise (a, b);
            lowest = std::min (lowest, x);
            highest = std::max (highest, x);
        }
    EXPECT_GE (lowest, 0.0f);
    EXPECT_LT (highest, 1.0f);
    EXPECT_GT (highest - lowest, 0.9f);
}

TEST (PlayerScheduler, RingPulsesFallOnTheirSteps)
{
    struct Case { int steps, pulses, rotate; std::vector<int> beats; };
    const Case cases[] {
        { 8, 3, 0, { 0, 3, 6 } },
        { 8, 3, 1, { 1, 4, 7 } },
        { 4, 9, 0, { 0, 1, 2, 3, 4, 5, 6, 7 } }, // more pulses than steps: every step
        { 8, 0, 0, {} },
        { 0, 3, 0, {} },
    };
    for (const auto& c : cases)
    {
        SchedulerRig rig;
        rig.ring (c.steps, c.pulses, c.rotate);
        std::vector<int> expected;
        for (int beat : c.beats)
            expected.push_back (beat * samplesPerBeat);
        EXPECT_EQ (onPositions (rig.block (8 * samplesPerBeat)), expected) << c.steps << "/" << c.pulses << " r" << c.rotate;
    }
}

TEST (PlayerScheduler, ChanceAndAccentsWithoutHumanising)
{
    SchedulerRig rig;
    rig.params[P::euclid_chance] = 0.0f;
    EXPECT_TRUE (onPositions (rig.block (8 * samplesPerBeat)).empty());

    SchedulerRig exact;
    const auto events = exact.block (8 * samplesPerBeat);
    std::vector<int> velocities;
    for (const auto& e : events)
        if (e.on)
            velocities.push_back (e.velocity);
    // 0.95 on the ring's first step, 0.7 elsewhere, on the beat's own sample.
    EXPECT_EQ (velocities, (std::vector<int> { 121, 89, 89 }));
}

TEST (PlayerScheduler, TheClockFollowsTheHostWithinItsWindow)
{
    // Host stopped, RUN ALWAYS: a fresh clock starts at 0; 480 samples are 0.02 beats.
    SchedulerRig rig;
    rig.block (480);
    EXPECT_NEAR (rig.player.beat, 0.02, 1e-12);
    EXPECT_TRUE (rig.player.active.load());

    // A playing host 0.04 beats behind leaves the clock alone; 0.06 moves it.
    rig.transport.isPlaying = true;
    rig.transport.ppqPosition = 0.02;
    rig.block (480);
    rig.player.beat = 16.04;
    rig.transport.ppqPosition = 16.0;
    rig.block (480);
    EXPECT_NEAR (rig.player.beat, 16.06, 1e-9);

    rig.player.sounding[0] = { 60, 100.0, 0 };
    rig.player.soundingCount = 1;
    rig.player.beat = 16.06;
    rig.transport.ppqPosition = 16.0 - 0.001;
    const auto events = rig.block (480);
    ASSERT_FALSE (events.empty());
    EXPECT_FALSE (events[0].on);
    EXPECT_EQ (events[0].note, 60);
    EXPECT_EQ (events[0].position, 0);
    EXPECT_NEAR (rig.player.beat, 15.999 + 0.02, 1e-9);

    // 600 BPM runs the player at 400.
    rig.transport.bpm = 600.0;
    const double before = rig.player.beat;
    rig.block (480);
    EXPECT_NEAR (rig.player.beat - before, 480.0 * 400.0 / 60.0 / 48000.0, 1e-12);
}

TEST (PlayerScheduler, StoppingReleasesEverythingAtTheFirstSample)
{
    // RUN WITH PLAY and the host stops: note-offs at sample 0, then silence.
    SchedulerRig rig;
    rig.params[P::player_run] = 1.0f;
    rig.params[P::player_gate] = 1.0f;
    rig.transport.isPlaying = true;
    const auto playing = rig.block (samplesPerBeat / 2);
    ASSERT_EQ (onPositions (playing).size(), 1u);
    ASSERT_EQ (rig.player.soundingCount, 1);

    rig.transport.isPlaying = false;
    const auto stopped = rig.block (512);
    ASSERT_EQ (stopped.size(), 1u);
    EXPECT_FALSE (stopped[0].on);
    EXPECT_EQ (stopped[0].position, 0);
    EXPECT_EQ (rig.player.soundingCount, 0);
    EXPECT_FALSE (rig.player.active.load());
    EXPECT_TRUE (rig.block (512).empty());

    // Every layer off (a preset change) releases the same way.
    SchedulerRig off;
    off.params[P::player_gate] = 1.0f;
    off.block (samplesPerBeat / 2);
    off.params[P::euclid_on] = 0.0f;
    const auto released = off.block (512);
    ASSERT_EQ (released.size(), 1u);
    EXPECT_FALSE (released[0].on);
    EXPECT_EQ (off.player.soundingCount, 0);
}

TEST (PlayerScheduler, ASwitchedOffLayerReleasesOnlyItsNotes)
{
    ChordClip clip;
    clip.lengthBeats = 4.0;
    clip.notes = { { 0.0, 4.0, 48, 0.8f, ChordClip::pads } };
    ChordClip::Chord chord;
    chord.start = 0.0;
    chord.length = 4.0;
    chord.count = 3;
    chord.notes[0] = 48;
    chord.notes[1] = 52;
    chord.notes[2] = 55;
    clip.chords = { chord };

    SchedulerRig rig;
    rig.player.clip.store (&clip);
    rig.params[P::chords_on] = 1.0f;
    rig.params[P::player_gate] = 1.0f;
    rig.params[P::euc1_note] = 1.0f; // the chord's second tone
    const auto first = rig.block (samplesPerBeat / 2);
    std::vector<int> notes;
    for (const auto& e : first)
        if (e.on)
            notes.push_back (e.note);
    EXPECT_EQ (notes, (std::vector<int> { 48, 52 }));

    rig.params[P::euclid_on] = 0.0f;
    const auto next = rig.block (512);
    ASSERT_EQ (next.size(), 1u);
    EXPECT_FALSE (next[0].on);
    EXPECT_EQ (next[0].note, 52);
    ASSERT_EQ (rig.player.soundingCount, 1);
    EXPECT_EQ (rig.player.sounding[0].note, 48);
}

TEST (PlayerScheduler, HumanisingRepeatsOnEveryPassOfTheLoop)
{
    SchedulerRig rig;
    rig.params[P::player_human] = 1.0f;
    rig.ring (8, 5, 0);

    auto pass = [&rig]
    {
        std::vector<Event> all;
        for (int b = 0; b < 8 * samplesPerBeat / 480; ++b)
            for (auto e : rig.block (480))
                if (e.on)
                {
                    e.position += b * 480;
                    all.push_back (e);
                }
        return all;
    };

    // Ring noise is keyed by the step number, so two runs of the same steps
    // humanise alike, and the lag stays under 0.012 s.
    const auto once = pass();
    rig.player.running = false; // a new start at beat 0
    const auto twice = pass();
    ASSERT_EQ (once.size(), 5u);
    ASSERT_EQ (twice.size(), once.size());
    int lagged = 0;
    for (size_t i = 0; i < once.size(); ++i)
    {
        EXPECT_EQ (once[i].position, twice[i].position);
        EXPECT_EQ (once[i].velocity, twice[i].velocity);
        // A beat landing on a block's edge may sound at the last sample of the block before.
        const int beatSample = (int) std::lround ((double) once[i].position / samplesPerBeat) * samplesPerBeat;
        EXPECT_LE (std::abs (once[i].position - beatSample), (int) (0.012 * 48000.0));
        lagged += once[i].position != beatSample ? 1 : 0;
    }
    EXPECT_GT (lagged, 0);
}

TEST (PlayerScheduler, SparksMoveEvenAtTheSlowestSpin)
{
    SchedulerRig rig;
    rig.params[P::euclid_on] = 0.0f;
    rig.params[P::remolino_on] = 1.0f;
    rig.params[P::rem_spin] = 0.05f;
    rig.params[P::rem_wild] = 1.0f;
    rig.params[P::rem_sparks] = 12.0f;
    int notes = 0;
    for (int b = 0; b < 200; ++b)
        notes += (int) onPositions (rig.block (48000)).size();
    EXPECT_GT (notes, 12);
}

TEST (PlayerScheduler, ChordUnderABeat)
{
    ChordClip clip;
    clip.lengthBeats = 8.0;
    ChordClip::Chord a, b;
    a.start = 2.0;
    b.start = 6.0;
    clip.chords = { a, b };

    EXPECT_EQ (chordAt (&clip, 1.0), &clip.chords[0]); // before the first start: the first
    EXPECT_EQ (chordAt (&clip, 6.0), &clip.chords[1]);
    EXPECT_EQ (chordAt (&clip, 13.0), &clip.chords[0]); // beat 5 of the second pass
    EXPECT_EQ (chordAt (&clip, 15.0), &clip.chords[1]);
    EXPECT_EQ (chordAt (&clip, -1.0), &clip.chords[1]);
    EXPECT_EQ (chordAt (nullptr, 1.0), nullptr);
    clip.chords.clear();
    EXPECT_EQ (chordAt (&clip, 1.0), nullptr);
}
