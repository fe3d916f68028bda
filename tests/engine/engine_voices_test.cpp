// Voices and grains: how keys find voices, the play modes, CHOP KEYS, grain
// lengths and counts, the envelope and the end of a voice.

#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"
#include "tests/GrainReference.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;
using vell::brisanca::testkit::referenceRead;
using vell::brisanca::testkit::referenceWindow;

namespace
{
// All 16 voices busy at level 0.9, stamps 100 + index, none a drone.
void fillVoices (BrisancaEngine& e)
{
    for (int k = 0; k < 16; ++k)
    {
        auto& v = e.voices[k];
        v.active = true;
        v.gate = true;
        // Notes 30 to 45 stay clear of the 90 the stealing tests play, so a voice holding 90 must
        // have been taken over.
        v.note = 30 + k;
        v.level = 0.9f;
        v.stamp = (uint32_t) (100 + k);
    }
    // The counter sits above the stamps 100 to 115 given out here, so the next note-on is expected
    // to stamp its voice 201 and count as the newest.
    e.voiceStamp = 200;
}
} // namespace

// Each case overrides a few of the 16 busy voices and leaves the rest at level 0.9 with stamps
// from 100 up, so these compete for the steal too. The one that ends up with note 90 is the one
// that was stolen.
TEST (EngineVoices, StealingPrefersTheQuieterThenTheOlderVoice)
{
    struct Setting { int voice; float level; uint32_t stamp; bool drone; };
    struct Case { const char* what; std::vector<Setting> settings; bool droneNote; int expected; };
    // In the first case voice 2 is the quietest, but only 0.04 below voice 1, which is inside the
    // 0.05 margin, so stamp 1 beats stamp 2. In the two drone cases voice 0 is both silent and
    // oldest; only its drone flag can keep it from being picked.
    const Case cases[] = {
        { "within 0.05 the older wins", { { 0, 0.50f, 3, false }, { 1, 0.46f, 1, false }, { 2, 0.42f, 2, false } }, false, 1 },
        { "clearly quieter wins over older", { { 3, 0.2f, 150, false }, { 9, 0.6f, 1, false } }, false, 3 },
        { "equal levels: the oldest", { { 5, 0.9f, 7, false }, { 11, 0.9f, 50, false } }, false, 5 },
        { "a normal note never steals a drone", { { 0, 0.0f, 1, true }, { 4, 0.3f, 150, false } }, false, 4 },
        { "a drone steals among all voices", { { 0, 0.0f, 1, true }, { 4, 0.3f, 150, false } }, true, 0 },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        fillVoices (*rig.engine);
        for (const auto& s : c.settings)
        {
            auto& v = rig.engine->voices[s.voice];
            v.level = s.level;
            v.stamp = s.stamp;
            v.drone = s.drone;
        }
        // The engine is called directly, with no block rendered, so the levels set above are still
        // exact when the voice is chosen.
        rig.engine->noteOn (90, 0.5f, c.droneNote);
        EXPECT_EQ (rig.engine->voices[c.expected].note, 90) << c.what;
        EXPECT_EQ (rig.engine->voices[c.expected].stamp, 201u) << c.what;
    }
}

// With no voice a normal note may steal, the choice falls back to index 0 rather than dropping the
// note. The drone flag must be cleared there, or the new note would go on being treated as a
// drone.
TEST (EngineVoices, AllDronesLeaveVoiceZeroToANormalNote)
{
    Rig rig;
    fillVoices (*rig.engine);
    for (auto& v : rig.engine->voices)
        v.drone = true;
    rig.engine->noteOn (90, 0.5f, false);
    EXPECT_EQ (rig.engine->voices[0].note, 90);
    EXPECT_FALSE (rig.engine->voices[0].drone);
}

// Checks that one voice serves both keys: the reference to voice 0 is held throughout, and voice 1
// must stay idle. attackDone staying true shows that the envelope was not restarted.
TEST (EngineVoices, LegatoMovesTheSoundingVoiceWithoutANewAttack)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::voice_mode, 2.0f);
    rig.noteOn (60, 100);
    rig.run (44100 / 2);
    auto& v = rig.engine->voices[0];
    ASSERT_TRUE (v.attackDone);

    rig.noteOn (64, 50);
    EXPECT_FALSE (rig.engine->voices[1].active);
    EXPECT_EQ (v.note, 64);
    EXPECT_FLOAT_EQ (v.velocity, 50.0f / 127.0f);
    EXPECT_TRUE (v.attackDone);

    // Key 60 is still held, so lifting 64 moves the voice back to it with the gate open. Only
    // lifting the last key closes the gate.
    rig.noteOff (64);
    EXPECT_EQ (v.note, 60);
    EXPECT_TRUE (v.gate);
    EXPECT_TRUE (v.attackDone);
    EXPECT_FALSE (rig.engine->voices[1].active);

    rig.noteOff (60);
    EXPECT_FALSE (v.gate);
}

// Unlike legato, a new key in this mode starts a second voice and releases the first. The new
// voice has to take over the old pitch as its glide start, otherwise it would begin at 72 at once.
TEST (EngineVoices, MonoReleasesTheFirstVoiceAndGlidesFromItsPitch)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::voice_mode, 1.0f);
    rig.set (P::glide, 0.5f);
    rig.noteOn (60);
    rig.run (4410);

    rig.noteOn (72);

    const auto& first = rig.engine->voices[0];
    const auto& second = rig.engine->voices[1];
    EXPECT_FALSE (first.gate);
    EXPECT_TRUE (second.gate);
    EXPECT_EQ (second.note, 72);
    // One block of glide from 60 towards 72.
    EXPECT_GT (second.pitch, 60.0f);
    // One block of 512 samples is about 12 ms of a 0.5 s glide. If the glide were a straight line,
    // that would be roughly 0.28 of the 12 semitones, well under one semitone.
    EXPECT_LT (second.pitch, 61.0f);
}

TEST (EngineVoices, ChopKeysMapsNotesToSlicesAroundTheRootKey)
{
    struct Case { int note; double travel; };
    // The slice is the distance from the root key, wrapped into 0..7 and divided by 8. Note 43
    // lies 17 below the root: -17 wraps to 7, so travel is 0.875. A plain C++ remainder would give
    // -1 there, which is why notes below the root are included.
    const Case cases[] = { { 60, 0.0 }, { 61, 0.125 }, { 59, 0.875 }, { 68, 0.0 }, { 43, 0.875 }, { 36, 0.0 }, { 71, 0.375 } };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set (P::chop_mode, 3.0f);
        rig.set (P::chop_slices, 4.0f); // 8 slices
        rig.set (P::root_key, 60.0f);
        rig.engine->noteOn (c.note, 0.8f, false);
        EXPECT_DOUBLE_EQ (rig.engine->voices[0].travel, c.travel) << c.note;
    }
}

// In CHOP KEYS the note selects a slice, so it must not transpose as well: notes 68 and 48 both
// keep rate 1. With chop off, an octave up doubles the rate and an octave down halves it.
TEST (EngineVoices, ChopKeysSlicesPlayAtTheirOwnPitch)
{
    struct Case { float chop; int note; double rate; };
    const Case cases[] = { { 3.0f, 68, 1.0 }, { 3.0f, 48, 1.0 }, { 0.0f, 72, 2.0 }, { 0.0f, 48, 0.5 } };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.setSound (testkit::makeTone (1.0));
        rig.set (P::chop_mode, c.chop);
        // Drift would detune the grains, and the rates below are compared exactly.
        rig.set (P::drift, 0.0f);
        rig.noteOn (c.note);
        int seen = 0;
        for (const auto& g : rig.engine->voices[0].grains)
        {
            if (g.active)
            {
                EXPECT_DOUBLE_EQ (g.rate, c.rate) << c.note;
                ++seen;
            }
        }
        // Without this the test would also pass if no grain had started.
        EXPECT_GT (seen, 0);
    }
}

TEST (EngineVoices, GrainLengthInSamples)
{
    struct Case { double rate; float sizeMs; int samples; };
    // 5 ms at 44100 Hz is 220.5 samples, and the half sample is dropped. At 1000 Hz it would be 5
    // samples, but the length does not go below 8.
    const Case cases[] = { { 44100.0, 5.0f, 220 }, { 48000.0, 5.0f, 240 }, { 44100.0, 140.0f, 6174 }, { 8000.0, 1.0f, 8 }, { 1000.0, 5.0f, 8 } };

    for (const auto& c : cases)
    {
        Rig rig (c.rate, 512);
        rig.setSound (testkit::makeTone (1.0));
        rig.set (P::grain_size, c.sizeMs);
        // Rendering a single sample lets the first grain be inspected before it can run out, as
        // even the shortest here lasts 8 samples.
        rig.noteOn (60, 100, 0, 1);
        EXPECT_EQ (rig.engine->voices[0].grains[0].length, c.samples) << c.rate << " " << c.sizeMs;
    }
}

// At the two ends of its range the reverse setting leaves nothing to chance: 0 makes each grain
// run forwards and 1 backwards. Direction is the sign of the rate. Grains are checked after each
// of 40 blocks so that later ones are covered too.
TEST (EngineVoices, GrainReverseDecidesEveryGrainsDirection)
{
    for (const float reverse : { 0.0f, 1.0f })
    {
        Rig rig;
        rig.setSound (testkit::makeTone (1.0));
        rig.set (P::grain_reverse, reverse);
        rig.set (P::grain_density, 60.0f);
        rig.noteOn (60);
        for (int b = 0; b < 40; ++b)
        {
            rig.run (512);
            for (const auto& g : rig.engine->voices[0].grains)
                if (g.active)
                {
                    ASSERT_EQ (g.rate < 0.0, reverse > 0.5f);
                }
        }
    }
}

TEST (EngineVoices, MoreOverlapThanSlotsSkipsGrainsUntilASlotFrees)
{
    Rig rig;
    rig.setSound (testkit::makeTone (2.0));
    rig.set (P::grain_density, 120.0f);
    rig.set (P::grain_size, 1000.0f);
    rig.set (P::grain_loose, 0.0f);
    rig.noteOn (60);
    // The note-on has already rendered 512 samples, so the total is 39690. That is less than the
    // 44100 samples a 1000 ms grain lasts, so no slot has been freed yet.
    rig.run (44100 * 9 / 10 - 512);

    EXPECT_EQ (rig.activeGrains (0), 24);
    std::vector<GrainEvent> events (4096);
    // Skipped grains leave no event and are not queued for later: the count equals the 24 slots.
    EXPECT_EQ (rig.engine->popGrainEvents (events.data(), 4096), 24);
}

TEST (EngineVoices, EnvelopeTiming)
{
    // ATTACK 0 reaches full level on the first sample.
    {
        Rig rig;
        rig.setSound (testkit::makeTone (1.0));
        rig.set (P::attack, 0.0f);
        rig.noteOn (60, 100, 0, 1);
        EXPECT_EQ (rig.engine->voices[0].level, 1.0f);
        EXPECT_TRUE (rig.engine->voices[0].attackDone);
    }
    // SUSTAIN 0 with DECAY 5 ms falls by 60 dB in 5 ms after the peak.
    {
        Rig rig;
        rig.set (P::attack, 0.0f);
        rig.set (P::sustain, 0.0f);
        rig.set (P::decay, 0.005f);
        rig.noteOn (60, 100, 0, 1);
        // With the note-on's single sample at the peak, 220 more samples are just short of 5 ms
        // (220.5 at 44100 Hz), so the level should be near 0.001, which is -60 dB.
        rig.run (220);
        EXPECT_NEAR (20.0 * std::log10 (rig.engine->voices[0].level), -60.0, 0.5);
    }
    // A 1 s attack is linear: half way after half a second.
    {
        Rig rig;
        rig.set (P::attack, 1.0f);
        rig.noteOn (60, 100, 0, 1);
        // One sample from the note-on plus 22049 makes 22050, exactly half of the 44100 samples in
        // the attack.
        rig.run (22049);
        EXPECT_NEAR (rig.engine->voices[0].level, 0.5f, 2.0e-3f);
        EXPECT_FALSE (rig.engine->voices[0].attackDone);
    }
}

// A voice must end by its envelope, not because its output is quiet. The sound here is pure zeros
// and the release lasts 20 s, so about 6 s after the key is lifted the voice still has to be
// running.
TEST (EngineVoices, ALongReleaseOnSilenceKeepsTheVoiceAndItsGrainsGoing)
{
    Rig rig;
    rig.setSound (testkit::makeSound (std::vector<float> (44100, 0.0f)));
    rig.set (P::release, 20.0f);
    rig.noteOn (60);
    rig.run (4410);
    rig.noteOff (60);
    rig.run (44100 * 5);

    std::vector<GrainEvent> events (4096);
    // Takes out the events gathered so far, so that the count below covers only grains started in
    // the last second.
    rig.engine->popGrainEvents (events.data(), 4096);
    rig.run (44100);
    EXPECT_TRUE (rig.engine->voices[0].active);
    EXPECT_GT (rig.engine->popGrainEvents (events.data(), 4096), 10);
    for (float s : rig.left)
        ASSERT_EQ (s, 0.0f);
}

TEST (EngineVoices, SustainPedalHoldsReleasedKeysUntilItLifts)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
    m.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // The key lifts while the pedal (controller 64) is down, so the voice is only marked as
    // sustained and its gate stays open.
    m.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
    rig.block (512, m);
    EXPECT_TRUE (rig.engine->voices[0].gate);
    EXPECT_TRUE (rig.engine->voices[0].sustained);

    juce::MidiBuffer up;
    // The pedal going up releases the waiting voice, and the mark must be cleared with it.
    up.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 10);
    rig.block (512, up);
    EXPECT_FALSE (rig.engine->voices[0].gate);
    EXPECT_FALSE (rig.engine->voices[0].sustained);
}

TEST (EngineVoices, HoldStartsADroneOnTheRootKeyThatAllNotesOffLeavesAlone)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::hold, 1.0f);
    rig.set (P::root_key, 48.0f);
    // No MIDI is sent: the drone comes from the HOLD parameter being picked up when a block is
    // rendered.
    rig.run (512);
    const auto& drone = rig.engine->voices[0];
    ASSERT_TRUE (drone.active);
    EXPECT_TRUE (drone.drone);
    EXPECT_EQ (drone.note, 48);
    EXPECT_FLOAT_EQ (drone.velocity, 0.8f);

    // The root key changes in the same block as the all-notes-off (controller 123). The drone must
    // move to 50 in its own voice with the gate open, so voice 1 stays idle.
    rig.set (P::root_key, 50.0f);
    juce::MidiBuffer m;
    m.addEvent (juce::MidiMessage::controllerEvent (1, 123, 0), 0);
    rig.block (512, m);
    EXPECT_TRUE (drone.gate);
    EXPECT_EQ (drone.note, 50);
    EXPECT_FALSE (rig.engine->voices[1].active);

    rig.set (P::hold, 0.0f);
    rig.run (512);
    EXPECT_FALSE (drone.gate);
}

// Note 127 is about 12.5 kHz, and 24 semitones more make about 50 kHz. At 44100 Hz that is some
// 1.14 cycles per sample, so taking one cycle off the phase could still leave it at 1 or above.
// The phase must nevertheless stay within 0 to below 1.
TEST (EngineVoices, SynthCarrierStaysBoundedAboveNyquist)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::voc_mix, 1.0f);
    rig.set (P::voc_carrier, 1.0f);
    rig.set (P::grain_pitch, 24.0f);
    rig.set (P::attack, 0.0f);
    rig.noteOn (127);
    for (int b = 0; b < 20; ++b)
    {
        rig.run (512);
        ASSERT_TRUE (rig.engine->synthCarrier);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                const float x = rig.engine->carrierBuffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (x));
                ASSERT_LE (std::abs (x), 1.0f);
            }
        for (double p : rig.engine->voices[0].carrierPhases)
        {
            ASSERT_GE (p, 0.0);
            ASSERT_LT (p, 1.0);
        }
    }
}

// Follows one grain sample by sample and compares it with a simple reference: interpolated read,
// times window, times the grain's gain, times the output level. This catches errors in wrapping,
// window phase and panning at once.
TEST (EngineVoices, GrainPlaybackMatchesAPlainRenderingAcrossTheSoundsEnds)
{
    struct Case { float position; float reverse; int shape; int note; };
    // Position 0.99 of 2000 samples is 1980; note 67 reads at about 1.5, so it crosses the end
    // after some 14 samples. Note 96 reads at 8, so 4410 output samples cover about 35000 and pass
    // the end many times.
    const Case cases[] = {
        { 0.3f, 0.0f, 0, 60 },   // inside the sound
        { 0.99f, 0.0f, 0, 67 },  // runs over the end and wraps to the start
        { 0.01f, 1.0f, 1, 60 },  // backwards over the start to the end
        { 0.98f, 0.0f, 2, 96 },  // fast, several wraps
    };

    for (const auto& c : cases)
    {
        std::vector<float> samples (2000);
        // The amplitude grows from 0.5 to about 0.9 and the sine does not close at the seam, so
        // reading from a wrong place, or wrapping by a wrong amount, changes the result.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = (float) std::sin (0.05 * (double) i) * (0.5f + 0.0002f * (float) i);

        Rig rig;
        rig.setSound (testkit::makeSound (samples));
        rig.set (P::position, c.position);
        // Scan, spray and drift are off so that the position depends on the grain's rate alone,
        // and the density is low so that a second grain does not overlap the one being compared.
        rig.set (P::scan, 0.0f);
        rig.set (P::spray, 0.0f);
        rig.set (P::drift, 0.0f);
        rig.set (P::grain_reverse, c.reverse);
        rig.set (P::grain_shape, (float) c.shape);
        rig.set (P::grain_size, 100.0f);
        rig.set (P::grain_density, 1.0f);
        rig.set (P::attack, 0.0f);
        rig.dryChain();
        rig.noteOn (c.note, 127, 0, 1);

        // A copy, not a reference: the engine goes on changing the slot while the rest is
        // rendered, and the reference must start from the state after the first sample.
        const auto g = rig.engine->voices[0].grains[0];
        ASSERT_TRUE (g.active);
        rig.run (4409);

        double pos = g.position;
        const float level = rig.engine->params[P::level];
        // Sample 0 was rendered before the copy was taken, so the comparison starts at 1, where
        // the copied position and age apply unchanged.
        for (int i = 1; i < 4410; ++i)
        {
            const int age = g.age + i - 1;
            const double v = referenceRead (samples, pos) * referenceWindow (c.shape, (double) age / g.length);
            ASSERT_NEAR (rig.left[(size_t) i], g.gainLeft * v * level, 2.0e-5) << c.position << " at " << i;
            ASSERT_NEAR (rig.right[(size_t) i], g.gainRight * v * level, 2.0e-5) << c.position << " at " << i;
            pos += g.rate;
            // A single correction is enough, since a step of at most about 8 is far smaller than
            // the 2000 samples of the sound.
            if (pos >= 2000.0)
                pos -= 2000.0;
            else if (pos < 0.0)
                pos += 2000.0;
        }
    }
}

TEST (EngineVoices, PitchBendMovesGrainsByTheBendRange)
{
    struct Case
    {
        int wheel;       // 14-bit pitch-wheel value
        float range;     // BEND RANGE choice
        float semitones; // grain transposition
    };
    // The wheel's centre is 8192, so full up (16383) is 8191 steps and falls just short of the
    // range, while full down (0) reaches it exactly. At +-2 the shortfall is about 0.00024
    // semitones, more than the tolerance of 0.0001, so the asymmetry is really tested.
    const Case cases[] = {
        { 16383, 2.0f, 2.0f * 8191.0f / 8192.0f }, { 0, 2.0f, -2.0f },   // +-2
        { 16383, 7.0f, 24.0f * 8191.0f / 8192.0f }, { 0, 7.0f, -24.0f }, // +-24
        { 8192, 7.0f, 0.0f },                                              // centred
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.setSound (testkit::makeTone (1.0));
        rig.set (P::bend_range, c.range);
        rig.set (P::grain_scatter, 0.0f);
        rig.set (P::drift, 0.0f);
        juce::MidiBuffer midi;
        // The wheel comes before the note at the same sample, so even the first grain must already
        // be bent.
        midi.addEvent (juce::MidiMessage::pitchWheel (1, c.wheel), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        rig.block (512, midi);

        GrainEvent events[64];
        const int count = rig.engine->popGrainEvents (events, 64);
        ASSERT_GT (count, 0);
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR (events[i].pitch, c.semitones, 1.0e-4f) << c.wheel << " at range " << c.range;
    }
}

TEST (EngineVoices, ChopStepWalksTheSlicesAndRandomPicksOne)
{
    {
        Rig rig;
        rig.set (P::chop_mode, 1.0f);   // STEP
        rig.set (P::chop_slices, 2.0f); // 4 slices
        // Each note-on advances one slice and the fifth returns to the first. Nothing is rendered
        // between the notes, so note k is found in voice k with its starting travel untouched.
        const double expected[] = { 0.0, 0.25, 0.5, 0.75, 0.0, 0.25 };
        for (int k = 0; k < 6; ++k)
        {
            rig.engine->noteOn (60 + k, 0.8f, false);
            EXPECT_DOUBLE_EQ (rig.engine->voices[k].travel, expected[k]) << "note " << k;
        }
    }
    {
        Rig rig;
        rig.set (P::chop_mode, 2.0f); // RANDOM
        rig.set (P::chop_slices, 2.0f);
        bool seen[4] {};
        // 16 notes fill the 16 voices without stealing, so index k always names the voice just
        // started.
        for (int k = 0; k < 16; ++k)
        {
            rig.engine->noteOn (60 + k, 0.8f, false);
            const double slice = rig.engine->voices[k].travel * 4.0;
            ASSERT_EQ (slice, std::floor (slice)) << "a slice start";
            ASSERT_GE (slice, 0.0);
            ASSERT_LT (slice, 4.0);
            seen[(int) slice] = true;
        }
        EXPECT_TRUE (seen[0] && seen[1] && seen[2] && seen[3]);
    }
}

// Going back to a held key reuses the sounding voice, whereas pressing a new key in this mode
// starts another. The unchanged stamp proves it, because a note-on would have given the voice a
// new one.
TEST (EngineVoices, MonoReturnsToTheHeldKeyWithoutANewAttack)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::voice_mode, 1.0f);
    rig.set (P::glide, 0.0f);
    rig.set (P::attack, 0.0f);
    rig.noteOn (60);
    rig.noteOn (64);
    rig.run (2048);

    // Lists the voices whose key counts as down. The released voice of the first key may still be
    // fading out, so being active alone is not enough.
    const auto gated = [&rig]
    {
        std::vector<int> k;
        for (int i = 0; i < BrisancaEngine::numVoices; ++i)
            if (rig.engine->voices[i].active && rig.engine->voices[i].gate)
                k.push_back (i);
        return k;
    };
    ASSERT_EQ (gated().size(), 1u);
    const int voice = gated()[0];
    const auto stamp = rig.engine->voices[voice].stamp;
    EXPECT_EQ (rig.engine->voices[voice].note, 64);

    rig.noteOff (64);
    ASSERT_EQ (gated(), std::vector<int> { voice });
    const auto& v = rig.engine->voices[voice];
    EXPECT_EQ (v.note, 60);
    // Exact equality is possible because glide is 0, so the pitch jumps to the held key.
    EXPECT_EQ (v.pitch, 60.0f);
    EXPECT_EQ (v.stamp, stamp) << "the same voice, not a new one";
    EXPECT_GT (v.level, 0.5f) << "no new attack from silence";

    rig.noteOff (60); // the last key releases it
    EXPECT_TRUE (gated().empty());
}

TEST (EngineVoices, VoicePositionsShowSlicesAndPassesButNotTheLight)
{
    struct Case
    {
        float read, chop;
        double position; // published right after the note-on, window 0.2..0.6
    };
    // Only a voice with a read position of its own publishes one; -1 means there is none to show.
    // Slices lie inside the window, so the second of two starts at 0.2 + 0.4 * 0.5 = 0.4.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.2 },  // LIGHT with CHOP STEP: the first slice's start
        { 1.0f, 0.0f, 0.2 },  // PASS: the window start
        { 0.0f, 0.0f, -1.0 }, // LIGHT follows the shared head: no own position
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.setSound (testkit::makeTone (1.0));
        rig.set (P::read, c.read);
        rig.set (P::chop_mode, c.chop);
        rig.set (P::chop_move, 0.0f);   // STILL
        rig.set (P::chop_slices, 0.0f); // 2 slices
        rig.set (P::start, 0.2f);
        rig.set (P::end, 0.6f);
        rig.noteOn (60);
        // Started without rendering; the block that follows publishes the positions of both
        // voices.
        rig.engine->noteOn (64, 0.8f, false); // second slice in STEP
        rig.block (512);

        EXPECT_NEAR (rig.engine->voicePositions[0].load(), c.position, 1.0e-6) << c.read << " " << c.chop;
        EXPECT_NEAR (rig.engine->voicePositions[1].load(), c.chop > 0.0f ? 0.2 + 0.4 * 0.5 : c.position, 1.0e-6);
        EXPECT_EQ (rig.engine->voicePositions[2].load(), -1.0f) << "an idle voice";
    }
}
