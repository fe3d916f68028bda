// The audition and scrub players: retriggers fade the old sound out and never
// restart it, sounds play at their own pitch at any engine rate, scrub grain
// timing, and a preparation forgets every sound the players held.

#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;

namespace
{
// A sound whose samples say where they are: value = sign x (0.1 + 0.8 x i / N).
RootSamplePtr makeRamp (double seconds, double rate, float sign)
{
    std::vector<float> v ((size_t) (seconds * rate));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = sign * (0.1f + 0.8f * (float) i / (float) v.size());
    return testkit::makeSound (std::move (v), rate);
}

void audition (BrisancaEngine& e, const RootSamplePtr& s)
{
    e.previewPending.store (s.get());
    e.previewTrigger.store (true);
}

// A rig whose output is the players alone: no sends, neutral master.
Rig quietRig (double rate, int block)
{
    Rig rig (rate, block);
    rig.dryChain();
    return rig;
}
} // namespace

TEST (EngineAudition, ARetriggerFadesTheFirstSoundOutOver5MsAndNeverRestartsIt)
{
    constexpr double rate = 48000.0;
    auto rig = quietRig (rate, 64);
    auto first = makeRamp (1.0, rate, 1.0f);
    auto second = makeRamp (1.0, rate, -1.0f);

    audition (*rig.engine, first);
    rig.run (128);
    ASSERT_EQ (rig.engine->previewSample, first.get());
    ASSERT_TRUE (rig.engine->previewPlaying.load());

    // 2 ms later the second sound is asked for.
    rig.run (96);
    audition (*rig.engine, second);
    const size_t triggerAt = rig.left.size();

    bool secondStarted = false;
    double lastFirstPosition = rig.engine->previewPosition;
    for (int b = 0; b < 20; ++b)
    {
        rig.run (64);
        if (rig.engine->previewSample == second.get())
            secondStarted = true;
        else
        {
            // Until the switch the first sound only moves on, never back to its start.
            ASSERT_FALSE (secondStarted) << "the first sound came back in block " << b;
            ASSERT_EQ (rig.engine->previewSample, first.get());
            ASSERT_GT (rig.engine->previewPosition, lastFirstPosition);
            lastFirstPosition = rig.engine->previewPosition;
        }
    }
    ASSERT_TRUE (secondStarted);

    // The output: the first sound (positive) falls to silence over 240 samples,
    // then the second (negative) rises from 0.05 of its level. No positive
    // sample ever follows a negative one.
    const int fade = (int) (0.005 * rate);
    size_t firstNegative = 0;
    for (size_t i = triggerAt; i < rig.left.size(); ++i)
        if (rig.left[i] < 0.0f)
        {
            firstNegative = i;
            break;
        }
    ASSERT_GT (firstNegative, triggerAt);
    EXPECT_NEAR ((double) (firstNegative - triggerAt), (double) fade, 2.0);
    for (size_t i = firstNegative; i < rig.left.size(); ++i)
        ASSERT_LE (rig.left[i], 0.0f) << "at " << i;

    // The fade falls steadily: halfway through it is about half as loud.
    const float atTrigger = rig.left[triggerAt];
    EXPECT_NEAR (rig.left[triggerAt + (size_t) fade / 2], 0.5f * atTrigger, 0.02f);
    // The second sound starts from 0.05 of its level, not with a jump.
    EXPECT_NEAR (rig.left[firstNegative], -0.1f * 0.7f * 0.05f, 1.0e-4f);
}

TEST (EngineAudition, ThreeQuickTriggersPlayOnlyTheLastAfterTheFadeAndNullStops)
{
    constexpr double rate = 48000.0;
    auto rig = quietRig (rate, 64);
    auto a = makeRamp (1.0, rate, 1.0f);
    auto b = makeRamp (1.0, rate, 1.0f);
    auto c = makeRamp (1.0, rate, -1.0f);

    audition (*rig.engine, a);
    rig.run (64);
    audition (*rig.engine, b);
    rig.run (64);       // a is fading
    audition (*rig.engine, c); // b was never heard
    for (int i = 0; i < 10; ++i)
    {
        rig.run (64);
        ASSERT_NE (rig.engine->previewSample, b.get());
    }
    EXPECT_EQ (rig.engine->previewSample, c.get());

    // A null request fades c out and then leaves silence.
    audition (*rig.engine, nullptr);
    rig.run (64 * 6);
    EXPECT_EQ (rig.engine->previewSample, nullptr);
    EXPECT_FALSE (rig.engine->previewPlaying.load());
    const size_t before = rig.left.size();
    rig.run (256);
    for (size_t i = before; i < rig.left.size(); ++i)
        ASSERT_EQ (rig.left[i], 0.0f);
}

TEST (EngineAudition, ASoundPlaysAtItsOwnPitchAndLengthAtAnyEngineRate)
{
    struct Case
    {
        double soundRate, engineRate;
    };
    for (const auto c : { Case { 44100.0, 48000.0 }, Case { 48000.0, 44100.0 }, Case { 44100.0, 44100.0 } })
    {
        auto rig = quietRig (c.engineRate, 480);
        auto s = makeRamp (1.0, c.soundRate, 1.0f);
        audition (*rig.engine, s);
        rig.run (480);

        // Sound samples per output sample: 0.91875 for 44.1 kHz at 48 kHz.
        EXPECT_NEAR (rig.engine->previewPosition, 480.0 * c.soundRate / c.engineRate, 1.0e-6);

        int played = 480;
        while (rig.engine->previewPlaying.load() && played < 3 * (int) c.engineRate)
        {
            rig.run (1);
            ++played;
        }
        // One second of sound lasts one second of output (less the two end samples).
        EXPECT_NEAR ((double) played, c.engineRate, 3.0) << c.soundRate << " in " << c.engineRate;
    }
}

TEST (EngineAudition, ScrubAt48kStartsA4320SampleGrainEvery1440SoThreeOverlap)
{
    constexpr double rate = 48000.0;
    auto rig = quietRig (rate, 480);
    auto s = testkit::makeTone (2.0, rate);
    auto& e = *rig.engine;

    e.scrubSample.store (s.get());
    e.scrubPosition.store (0.5f);
    e.scrubActive.store (true);

    // Count the grains started, sample by sample.
    int started = 0;
    int lastStart = -1;
    for (int i = 0; i < 48000; ++i)
    {
        int youngest = 1 << 30;
        rig.block (1);
        for (const auto& g : e.scrubGrains)
            if (g.active)
            {
                EXPECT_EQ (g.length, 4320);
                EXPECT_EQ (g.sample, s.get());
                youngest = std::min (youngest, g.age);
            }
        if (youngest == 1)
        {
            // The countdown starts at 0, so the first grain starts at once
            // and the second one sample early; the rest keep 1440 exactly.
            if (lastStart >= 0)
            {
                ASSERT_EQ (i - lastStart, started == 1 ? 1439 : 1440) << "grain " << started;
            }
            lastStart = i;
            ++started;
        }
        if (i > 5000)
        {
            int active = 0;
            for (const auto& g : e.scrubGrains)
                active += g.active ? 1 : 0;
            ASSERT_GE (active, 3);
            ASSERT_LE (active, 4);
        }
    }
    EXPECT_EQ (started, 34); // samples 0, 1440, ... below 48000

    // Grains read around the dragged position (within 5 ms either side of it).
    for (const auto& g : e.scrubGrains)
    {
        if (! g.active)
            continue;
        {
            const double startedAt = g.position - g.age * s->sampleRate / rate;
            EXPECT_NEAR (startedAt, 0.5 * (double) s->samples.size(), 0.005 * s->sampleRate + 1.0);
        }
    }

    // Letting go fades to silence over 10 ms and clears the grains.
    e.scrubActive.store (false);
    rig.run (480);
    EXPECT_EQ (e.scrubGain, 0.0f);
    for (const auto& g : e.scrubGrains)
    {
        EXPECT_FALSE (g.active);
        EXPECT_EQ (g.sample, nullptr);
    }
    const size_t silentFrom = rig.left.size();
    rig.run (480);
    for (size_t i = silentFrom; i < rig.left.size(); ++i)
        ASSERT_EQ (rig.left[i], 0.0f);
}

TEST (EngineAudition, ScrubPositionAndNullSoundFadeOut)
{
    auto rig = quietRig (44100.0, 256);
    auto s = testkit::makeTone (1.0);
    auto& e = *rig.engine;
    e.scrubSample.store (s.get());
    e.scrubPosition.store (1.0f); // the very end: grains start at N - 2 at most
    e.scrubActive.store (true);
    rig.run (4410);
    for (const auto& g : e.scrubGrains)
    {
        if (g.active)
        {
            EXPECT_LT (g.position, (double) s->samples.size());
        }
    }

    e.scrubSample.store (nullptr); // still active, but nothing to read: fades out
    rig.run (441 + 256);
    EXPECT_EQ (e.scrubGain, 0.0f);
}

TEST (EngineAudition, HeldSoundsListsEachSoundOnceAndPreparationForgetsThemAll)
{
    auto rig = quietRig (44100.0, 512);
    auto wall = testkit::makeTone (2.0);
    auto auditioned = testkit::makeTone (1.0);
    auto scrubbed = testkit::makeTone (1.0);
    rig.setSound (wall);
    auto& e = *rig.engine;

    audition (e, auditioned);
    e.scrubSample.store (scrubbed.get());
    e.scrubPosition.store (0.3f);
    e.scrubActive.store (true);
    rig.noteOn (60);
    rig.noteOn (64);
    rig.run (8192);

    const RootSample* held[8] {};
    ASSERT_EQ (e.heldSounds (held, 8), 3);
    const auto has = [&] (const RootSamplePtr& s) { return std::find (held, held + 3, s.get()) != held + 3; };
    EXPECT_TRUE (has (wall));
    EXPECT_TRUE (has (auditioned));
    EXPECT_TRUE (has (scrubbed));

    // Too little room: the true count still comes back, so a caller knows the list is cut.
    const RootSample* one[1] {};
    EXPECT_EQ (e.heldSounds (one, 1), 3);

    // A preparation (a device change, or after a long bypass) drops every
    // cached pointer; only the published pointers lead to sounds again.
    e.prepare (48000.0, 512);
    EXPECT_EQ (e.heldSounds (held, 8), 0);
    EXPECT_EQ (e.previewSample, nullptr);
    EXPECT_FALSE (e.previewPlaying.load());
    for (const auto& g : e.scrubGrains)
        EXPECT_EQ (g.sample, nullptr);
}
