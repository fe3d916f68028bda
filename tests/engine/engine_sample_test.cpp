// READ SAMPLE: the timeline speed under WARP, REVERSE, ONE SHOT, the loop seam
// at any pitch, and BEATS heads at onsets.

#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;

namespace
{
void readSample (Rig& rig)
{
    rig.set (P::read, 2.0f);
    rig.set (P::drift, 0.0f);
    rig.set (P::attack, 0.0f);
}
} // namespace

TEST (EngineSample, WarpRunsTheTimelineAtTheHostTempoRatio)
{
    struct Case { bool warp; double bpm; double advance; };
    const Case cases[] = {
        { true, 120.0, 4096.0 }, // a 2 s sound of 1 BAR at 120 BPM plays at its own speed
        { true, 60.0, 2048.0 },
        { true, 30.0, 1024.0 },
        { true, 20.0, 1024.0 }, // the ratio stops at 0.25
        { true, 400.0, 13653.33 }, // 400 / 120 = 3.33
        { false, 60.0, 4096.0 }, // without WARP the note's pitch sets the speed
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.setSound (testkit::makeTone (2.0));
        readSample (rig);
        rig.set (P::warp_on, c.warp ? 1.0f : 0.0f);
        rig.set (P::warp_bars, 3.0f); // 1 BAR = 4 beats
        rig.transport.bpm = c.bpm;
        rig.run (512);
        rig.noteOn (60, 100, 0, 64);
        const double first = rig.engine->voices[0].samplePosition;
        rig.run (4096);
        EXPECT_NEAR (rig.engine->voices[0].samplePosition - first, c.advance, 0.5) << c.bpm;
    }
}

TEST (EngineSample, ReversePlaysTheWindowFromItsEndDown)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    readSample (rig);
    rig.set (P::reverse, 1.0f);
    rig.set (P::start, 0.2f);
    rig.set (P::end, 0.6f);
    rig.noteOn (60, 100, 0, 1);
    EXPECT_NEAR (rig.engine->voicePositions[0].load(), 0.6f, 1.0e-4f);

    float previous = 1.0f;
    for (int b = 0; b < 30; ++b)
    {
        rig.run (512);
        const float p = rig.engine->voicePositions[0].load();
        EXPECT_LT (p, previous);
        previous = p;
    }
    EXPECT_TRUE (rig.engine->voices[0].gate);
    EXPECT_NEAR (rig.engine->headPosition.load(), previous, 1.0e-6f);

    rig.run (44100 * 4 / 10);
    EXPECT_FALSE (rig.engine->voices[0].gate);
    EXPECT_NEAR (rig.engine->voices[0].samplePosition, 0.6 * 44100, 1.0);
}

TEST (EngineSample, AOneShotWithLoopOnStopsAtTheEnd)
{
    Rig rig;
    rig.setSound (testkit::makeTone (0.5));
    readSample (rig);
    rig.set (P::play_mode, 1.0f);
    rig.set (P::loop_on, 1.0f);
    rig.dryChain(); // no reverb tail after the voice stops
    rig.noteOn (60);
    rig.noteOff (60); // ignored by a one-shot
    EXPECT_TRUE (rig.engine->voices[0].gate);

    rig.run (22050 - 1024 + 10);
    EXPECT_FALSE (rig.engine->voices[0].gate);
    EXPECT_EQ (rig.engine->voices[0].level, 0.0f);
    rig.run (512);
    EXPECT_FALSE (rig.engine->voices[0].active);
    for (size_t i = 22060; i < rig.left.size(); ++i)
        ASSERT_EQ (rig.left[i], 0.0f);
}

TEST (EngineSample, LoopSeamStaysFiniteWhenAStepSpansTheWholeLoop)
{
    struct Case { bool warp; int note; };
    const Case cases[] = { { false, 127 }, { false, 96 }, { true, 127 } };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.setSound (testkit::makeTone (0.05, 44100.0, 441.0)); // 2205 samples
        readSample (rig);
        rig.set (P::root_key, 24.0f);
        rig.set (P::loop_on, 1.0f);
        rig.set (P::loop_start, 0.95f);
        rig.set (P::loop_fade, 0.5f);
        rig.set (P::warp_on, c.warp ? 1.0f : 0.0f);
        rig.noteOn (c.note);
        rig.run (44100);

        const auto& v = rig.engine->voices[0];
        EXPECT_TRUE (v.gate);
        EXPECT_LT (v.samplePosition, 2205.0);
        EXPECT_GE (v.samplePosition, 0.0);
        float loudest = 0.0f;
        for (size_t i = 0; i < rig.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (rig.left[i]));
            loudest = std::max (loudest, std::abs (rig.left[i]));
        }
        EXPECT_GT (loudest, 0.0f) << c.note; // not silenced by the safety step
    }
}

TEST (EngineSample, BeatsStartsAHeadAtEachOnsetAndFadesItBeforeTheNext)
{
    Rig rig;
    rig.setSound (testkit::makeTone (2.0));
    readSample (rig);
    rig.set (P::warp_on, 1.0f);
    rig.set (P::warp_mode, 1.0f);
    rig.set (P::warp_bars, 3.0f);

    WarpInfo info;
    info.beats = 4.0;
    info.rhythmic = true;
    info.onsets = { 0.25f, 0.5f };
    rig.engine->warp.store (&info);

    rig.noteOn (60);
    const auto& v = rig.engine->voices[0];
    EXPECT_EQ (v.lastOnset, 0);

    const int n = 88200;
    rig.run (n / 4 + 1000 - 512);
    EXPECT_EQ (v.lastOnset, 1);
    const auto& head = v.heads[v.currentHead];
    EXPECT_NEAR (head.position, n / 4 + 1000, 2.0);
    EXPECT_NEAR (head.limit, n / 2 - 132.0, 1.0e-6); // 3 ms fade before the next onset
    EXPECT_GT (head.gain, 0.99f);

    rig.run (n / 4 - 1000 - 132 + 100);
    EXPECT_LT (v.heads[v.currentHead].gain, 1.0f); // fading out before the next slice
    rig.run (200);
    EXPECT_EQ (v.lastOnset, 2);
}

TEST (EngineSample, TonesStartsEachNewHeadWhereItMatchesThePlayingOne)
{
    // A pure 441 Hz tone: period 100 samples. Each new head must start in
    // phase with the head it replaces, within about the search's step of 2
    // samples (the 96-sample match window is not a whole period).
    Rig rig;
    rig.setSound (testkit::makeSound ([] {
        std::vector<float> v (88200);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / 100.0);
        return v;
    }()));
    readSample (rig);
    rig.set (P::warp_on, 1.0f);
    rig.set (P::warp_mode, 2.0f);
    rig.set (P::warp_bars, 3.0f);
    rig.transport.bpm = 75.0; // timeline at 0.625 of the heads' speed, so they drift apart
    rig.set (P::root_key, 60.0f);
    rig.noteOn (60);

    const auto& v = rig.engine->voices[0];
    int switches = 0;
    for (int b = 0; b < 400; ++b)
    {
        const int head = v.currentHead;
        rig.run (64);
        if (v.currentHead != head && v.heads[head].gain > 0.0f)
        {
            // The new head started at most 64 samples ago at the speed of 1 sample per sample.
            const double phaseNew = std::fmod (v.heads[v.currentHead].position, 100.0);
            const double phaseOld = std::fmod (v.heads[head].position, 100.0);
            const double diff = std::abs (std::remainder (phaseNew - phaseOld, 100.0));
            EXPECT_LE (diff, 2.0) << b;
            ++switches;
        }
    }
    EXPECT_GT (switches, 10);
}

namespace
{
// A rising ramp 0..1: the cubic read of a straight line is exact, so what a
// head plays tells where it reads.
RootSamplePtr ramp (int n)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) i / (float) n;
    return testkit::makeSound (std::move (v));
}

// A rig playing a ramp in READ SAMPLE with WARP on, the output the voice alone.
void warpedRamp (Rig& rig, int n, float mode, const WarpInfo* info)
{
    rig.setSound (ramp (n));
    readSample (rig);
    rig.dryChain();
    rig.set (P::level, 1.0f);
    rig.set (P::sustain, 1.0f);
    rig.set (P::warp_on, 1.0f);
    rig.set (P::warp_mode, mode);
    rig.set (P::warp_bars, 3.0f); // 4 beats: 2 s at 120 BPM
    rig.set (P::root_key, 60.0f);
    rig.engine->warp.store (info);
}

// The gain of a note at velocity 100 in READ SAMPLE.
float sampleGain (const Rig& rig)
{
    const float sens = rig.engine->params[P::velocity];
    return (sens * 100.0f / 127.0f + 1.0f - sens) * 0.9f;
}
} // namespace

TEST (EngineSample, BeatsPlaysEachSliceFromItsOnsetAndFallsSilentBeforeTheNext)
{
    const int n = 88200;
    WarpInfo info;
    info.beats = 4.0;
    info.rhythmic = true;
    info.onsets = { 0.25f, 0.5f, 0.75f };

    // Forwards, the timeline at half speed (60 BPM) and the heads at the note's speed.
    {
        Rig rig;
        warpedRamp (rig, n, 1.0f, &info);
        rig.transport.bpm = 60.0;
        rig.noteOn (60);
        rig.run (n);
        const float g = sampleGain (rig);

        struct Probe
        {
            int at;
            double reads; // position read at that output sample, or -1 for silence
        };
        const Probe probes[] = {
            { 8000, 8000.0 },                // the first slice from the start
            { 20000, 20000.0 },
            { 30000, -1.0 },                 // past its end (0.25 of the sound), before the timeline gets there
            { n / 2 + 5000, n / 4 + 5000.0 }, // the timeline reached 0.25: the second slice from its onset
            { n - 1000, -1.0 },
        };
        for (const auto& p : probes)
            EXPECT_NEAR (rig.left[(size_t) p.at], p.reads < 0.0 ? 0.0 : g * p.reads / n, 1.0e-4) << p.at;
    }

    // Reversed at the host's speed: every slice plays backwards from the onset
    // that ends it on the way down.
    {
        Rig rig;
        warpedRamp (rig, n, 1.0f, &info);
        rig.set (P::reverse, 1.0f);
        rig.noteOn (60);
        rig.run (n / 2);
        const float g = sampleGain (rig);

        const std::pair<int, double> probes[] = {
            { 5000, 0.75 * n - 5000.0 },              // timeline in 1..0.75: the slice below 0.75, backwards
            { n / 4 + 5000, 0.5 * n - 5000.0 },        // in 0.75..0.5: from 0.5 down
            { n / 4 - 2000, 0.75 * n - (n / 4 - 2000.0) },
        };
        for (const auto& [at, reads] : probes)
            EXPECT_NEAR (rig.left[(size_t) at], g * reads / n, 1.0e-4) << at;
    }
}

TEST (EngineSample, AutoWarpChoosesBeatsForARhythmicSoundAndTonesOtherwise)
{
    struct Case
    {
        bool analysed, rhythmic, beats;
    };
    const Case cases[] = { { true, true, true }, { true, false, false }, { false, false, false } };

    for (const auto& c : cases)
    {
        WarpInfo info;
        info.beats = 4.0;
        info.rhythmic = c.rhythmic;
        info.onsets = { 0.25f, 0.5f };
        Rig rig;
        warpedRamp (rig, 88200, 0.0f, c.analysed ? &info : nullptr);
        rig.noteOn (60, 100, 0, 64);

        const auto& v = rig.engine->voices[0];
        // BEATS marks the slice it plays; TONES counts down to its next head.
        EXPECT_EQ (v.lastOnset, c.beats ? 0 : -2) << c.analysed << c.rhythmic;
        EXPECT_EQ (v.headCountdown > 0, ! c.beats) << c.analysed << c.rhythmic;
    }
}

TEST (EngineSample, TonesKeepsASteadyToneWhileTheTimelineRunsSlower)
{
    // A 441 Hz sine through TONES at half the timeline speed: the heads cross
    // every 40 ms, matched in phase, so the level never dips.
    Rig rig;
    rig.setSound (testkit::makeSound ([] {
        std::vector<float> v (88200);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = (float) std::sin (juce::MathConstants<double>::twoPi * (double) i / 100.0);
        return v;
    }()));
    readSample (rig);
    rig.dryChain();
    rig.set (P::level, 1.0f);
    rig.set (P::sustain, 1.0f);
    rig.set (P::warp_on, 1.0f);
    rig.set (P::warp_mode, 2.0f);
    rig.set (P::warp_bars, 3.0f);
    rig.set (P::root_key, 60.0f);
    rig.transport.bpm = 60.0;
    rig.noteOn (60);
    rig.run (44100);

    const double g = sampleGain (rig);
    const size_t window = 441; // ten periods
    for (size_t from = 2048; from + window <= rig.left.size(); from += window)
    {
        double e = 0.0;
        for (size_t i = from; i < from + window; ++i)
            e += (double) rig.left[i] * rig.left[i];
        const double rms = std::sqrt (e / (double) window);
        ASSERT_NEAR (rms, g / std::sqrt (2.0), 0.1 * g) << "window at " << from;
    }
}
