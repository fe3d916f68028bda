// Engine state: preparation sizes and fades, the scope rings, the grain-event
// queue, the cubic read and the grain windows.

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"
#include "engine/GrainWindow.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;

// Both calls go to one engine, so the second also shows that buffers cut to the floor of 32
// samples grow again for a block of 512. Zero and negative rates both become 44100.
TEST (EngineState, PrepareTakesUnusableRateAndBlockToTheirFloors)
{
    BrisancaEngine engine;
    engine.prepare (0.0, 16);

    EXPECT_EQ (engine.sampleRate, 44100.0);
    EXPECT_EQ (engine.blockSize, 32);
    for (auto* b : { &engine.voiceBuffer, &engine.echoInput, &engine.spaceInput, &engine.echoWet, &engine.spaceWet, &engine.carrierBuffer })
    {
        EXPECT_EQ (b->getNumChannels(), 2);
        EXPECT_EQ (b->getNumSamples(), 32);
    }
    EXPECT_EQ (engine.envelopeBuffer.size(), 32u);
    // An assertion that stops the test, because index 31 is read below and a shorter curve would
    // be read out of bounds.
    ASSERT_EQ (engine.echoFadeCurve.size(), 32u);
    EXPECT_EQ (engine.spaceFadeCurve.size(), 32u);
    EXPECT_EQ (engine.echoFadeCurve[31], 1.0f);

    engine.prepare (-5.0, 512);
    EXPECT_EQ (engine.sampleRate, 44100.0);
    EXPECT_EQ (engine.voiceBuffer.getNumSamples(), 512);
}

TEST (EngineState, PrepareStartsEachFadeAtItsSwitchWithATwentyMillisecondStep)
{
    Rig rig (48000.0, 256);
    rig.set (P::echo_on, 0.0f);
    rig.set (P::voc_on, 0.0f);
    rig.run (256); // `modulated` now holds the switched-off values

    // The run above has to come first: preparation takes the starting gains from the values of the
    // last processed block. SPACE was left on, so its gain of 1 shows that each fade follows its
    // own switch.
    rig.engine->prepare (48000.0, 256);
    EXPECT_EQ (rig.engine->echoFade.gain, 0.0f);
    EXPECT_EQ (rig.engine->vocoderFade.gain, 0.0f);
    EXPECT_EQ (rig.engine->spaceFade.gain, 1.0f);
    // 20 ms at 48000 Hz is 960 samples, so a gain climbing by 1/960 per sample goes from 0 to 1 in
    // that time.
    EXPECT_FLOAT_EQ (rig.engine->fx1Fade.step, 1.0f / 960.0f);

    // A switched-off ECHO stays silent: no fade-in after preparation.
    rig.run (256);
    EXPECT_EQ (rig.engine->echoFade.gain, 0.0f);
    EXPECT_EQ (rig.engine->echoFadeCurve[0], 0.0f);
}

TEST (EngineState, PrepareReturnsVoicesToTheirConstructedState)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.noteOn (60);
    // Without a sounding voice here, the checks below would pass even if preparation reset
    // nothing.
    ASSERT_TRUE (rig.engine->voices[0].active);

    rig.engine->prepare (44100.0, 512);
    const auto& v = rig.engine->voices[0];
    EXPECT_FALSE (v.active);
    EXPECT_EQ (v.note, -1);
    EXPECT_EQ (v.travel, -1.0);
    EXPECT_EQ (v.lastOnset, -1);
    EXPECT_FALSE (v.grains[0].active);
    EXPECT_EQ (v.grains[0].length, 1);
}

namespace
{
// Fills the masterOut ring with a known rendering: the output itself.
void renderSomething (Rig& rig)
{
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::space_mix, 0.0f);
    rig.noteOn (60);
    // 2560 samples are more than the 2048 the ring keeps, so it has already overwritten its oldest
    // ones.
    rig.run (5 * 512);
}
} // namespace

TEST (EngineState, CopyScopeGivesAtMostTheWholeRingNewestLast)
{
    Rig rig;
    renderSomething (rig);

    std::vector<float> copy (4096, -7.0f);
    rig.engine->copyScope (ScopeTap::masterOut, copy.data(), 4096);

    const size_t total = rig.left.size();
    // The ring holds the mean of left and right. copy[0] is the sample 2048 before the end of the
    // output and copy[2047] the very last one.
    for (size_t i = 0; i < 2048; ++i)
        ASSERT_EQ (copy[i], (rig.left[total - 2048 + i] + rig.right[total - 2048 + i]) * 0.5f) << i;
    EXPECT_EQ (copy[2048], -7.0f); // nothing written past the ring's length
    EXPECT_NE (copy[2047], 0.0f);
}

TEST (EngineState, CopyScopeAfterFiftyNewSamplesJoinsOldAndNew)
{
    Rig rig;
    renderSomething (rig);
    // The last 100 samples now straddle two calls: copy[0] to copy[49] come from the earlier run,
    // copy[50] to copy[99] from this block.
    rig.block (50);

    std::vector<float> copy (100);
    rig.engine->copyScope (ScopeTap::masterOut, copy.data(), 100);

    const size_t total = rig.left.size();
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ (copy[i], (rig.left[total - 100 + i] + rig.right[total - 100 + i]) * 0.5f) << i;
}

TEST (EngineState, GrainQueueHoldsAtMost2047EventsWithoutAConsumer)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::grain_density, 120.0f);
    rig.set (P::grain_size, 5.0f);
    // Sixteen notes at 120 grains a second for two seconds give 16 * 120 * 2 = 3840 grains, well
    // past what the queue holds.
    for (int note = 48; note < 64; ++note)
        rig.noteOn (note, 100, 0, 64);
    rig.run (44100 * 2); // about 3800 grains started

    std::vector<GrainEvent> events (4096);
    EXPECT_EQ (rig.engine->popGrainEvents (events.data(), 4096), 2047);
    for (int i = 0; i < 2047; ++i)
    {
        ASSERT_GE (events[(size_t) i].position, 0.0f);
        ASSERT_LE (events[(size_t) i].position, 1.0f);
    }
    EXPECT_EQ (rig.engine->popGrainEvents (events.data(), 4096), 0);

    // With room again, new grains are queued.
    rig.run (4410);
    // A tenth of a second at the same density brings about 190 grains, so the bounds tell a queue
    // that accepts events again from one that is stuck or full.
    const int more = rig.engine->popGrainEvents (events.data(), 4096);
    EXPECT_GT (more, 100);
    EXPECT_LT (more, 2047);
}

TEST (EngineState, GrainQueuePopsInOrderAcrossTheRingsEnd)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::grain_density, 120.0f);
    rig.set (P::grain_size, 5.0f);
    rig.set (P::spray, 0.0f);
    rig.set (P::scan, 0.02f);
    rig.noteOn (60);

    // Pop in small batches many times over, so reads wrap around the storage.
    // SCAN moves the head slowly forwards, so grains in order start in order.
    std::vector<GrainEvent> events (7);
    int total = 0;
    float previous = 0.0f;
    // 400 * 2048 samples last about 18.6 s, which at 120 grains a second is some 2200 events, more
    // than the queue can hold at once.
    for (int b = 0; b < 400; ++b)
    {
        rig.run (2048);
        int got;
        // Each pass adds five or six grains, and popping until 0 empties the queue so that none
        // are lost before the next pass.
        while ((got = rig.engine->popGrainEvents (events.data(), 7)) > 0)
        {
            total += got;
            for (int i = 0; i < got; ++i)
            {
                // `previous` carries over from batch to batch, so a swap at a batch border fails
                // too. Equal positions are allowed.
                ASSERT_GE (events[(size_t) i].position, previous);
                previous = events[(size_t) i].position;
            }
        }
    }
    EXPECT_GT (total, 2048);
    EXPECT_GT (previous, 0.5f);
}

TEST (EngineState, CubicReadPassesThroughSamplesAndWrapsAtBothEnds)
{
    const float s[] = { 1.0f, 2.0f, 4.0f, 8.0f, 16.0f };
    struct Case { double x; float expected; };
    // The samples double each time, so a wrong neighbour changes the result. At 2.5 the formula
    // gives 0.5 * (8 + 3 + 0 + 0.25) = 5.625. At -0.5 the index rounds down to -1 with a fraction
    // of 0.5, hence the same neighbours as 4.5.
    const Case cases[] = {
        { 2.0, 4.0f },
        { 0.0, 1.0f },
        { 4.0, 16.0f },
        // Between 2 and 3: Catmull-Rom through 2, 4, 8, 16 at f = 0.5.
        { 2.5, 0.5f * (2.0f * 4.0f + (8.0f - 2.0f) * 0.5f + (2.0f * 2.0f - 5.0f * 4.0f + 4.0f * 8.0f - 16.0f) * 0.25f + (-2.0f + 3.0f * 4.0f - 3.0f * 8.0f + 16.0f) * 0.125f) },
        // Index -1 wraps to the last sample, index 5 to the first.
        { 0.5, enginemath::catmullRom (16.0f, 1.0f, 2.0f, 4.0f, 0.5f) },
        { 4.5, enginemath::catmullRom (8.0f, 16.0f, 1.0f, 2.0f, 0.5f) },
        { -0.5, enginemath::catmullRom (8.0f, 16.0f, 1.0f, 2.0f, 0.5f) },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (enginemath::cubicRead (s, 5, c.x), c.expected) << c.x;

    // This read is given no length and so cannot wrap: it needs one sample before the position and
    // two after. At 2.5 those are indices 1 to 4, all inside the array.
    EXPECT_FLOAT_EQ (enginemath::cubicReadInside (s, 2.5), enginemath::cubicRead (s, 5, 2.5));
}

TEST (EngineState, GrainWindowsStayWithinAMillionthOfTheExactShapes)
{
    const double pi = juce::MathConstants<double>::pi;
    double worst[3] = {};

    for (int i = 0; i <= 200000; ++i)
    {
        const double x = i / 200000.0;
        // The windows take a float, so the measured error includes rounding the position; the
        // exact shapes are computed from the double.
        const auto xf = (float) x;
        const double smooth = 0.5 - 0.5 * std::cos (2.0 * pi * x);
        // Raised-cosine ramps over the first and last quarter, flat at 1 between them: 0.5 at x =
        // 0.125, 1 from 0.25 to 0.75.
        const double soft = x < 0.25 ? 0.5 - 0.5 * std::cos (4.0 * pi * x)
                          : x > 0.75 ? 0.5 - 0.5 * std::cos (4.0 * pi * (1.0 - x)) : 1.0;
        // A linear rise over the first 3 % times a cubic decay, so the peak is 0.97 cubed, about
        // 0.913, at x = 0.03, not 1.
        const double tight = (x < 0.03 ? x / 0.03 : 1.0) * std::pow (1.0 - x, 3.0);

        worst[0] = std::max (worst[0], std::abs (grainwindow::Smooth::at (xf) - smooth));
        worst[1] = std::max (worst[1], std::abs (grainwindow::Soft::at (xf) - soft));
        worst[2] = std::max (worst[2], std::abs (grainwindow::Tight::at (xf) - tight));
    }

    EXPECT_LT (worst[0], 1.0e-6);
    EXPECT_LT (worst[1], 1.0e-6);
    EXPECT_LT (worst[2], 1.0e-6);
}
