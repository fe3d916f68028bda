// Wind, wheel and read head: the wind lanes on the host's beat grid, DIPs and
// the wheel through the parameter ranges, SCAN and FREEZE, and the voices'
// own travel in PASS.

#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::brisanca::testkit::Rig;

namespace
{
// Settles the 12 ms smoothing with the host standing at one beat.
void standAt (Rig& rig, double beat)
{
    rig.transport.isPlaying = true;
    rig.transport.ppqPosition = beat;
    rig.run (512 * 40);
}
} // namespace

TEST (EngineWind, LanesFollowTheHostBeat)
{
    struct Case { int shape; int rate; double beat; float lane0; float lane1; };
    const Case cases[] = {
        { 2, 4, 6.0, 0.5f, 0.75f },  // RISE at 1 BAR, beat 6
        { 1, 4, 1.0, 0.5f, 1.0f },   // BOUNCE
        { 3, 4, 1.0, 0.75f, 0.5f },  // FALL
        { 4, 4, 2.0, 1.0f, 0.5f },   // SINE
        { 2, 2, 6.25, 0.25f, 0.5f }, // RISE at 1/4
        { 2, 8, 40.0, 0.625f, 0.875f }, // RISE at 16 BARS
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set (P::ramp_shape, (float) c.shape);
        rig.set (P::ramp_rate, (float) c.rate);
        standAt (rig, c.beat);
        EXPECT_NEAR (rig.engine->rampValue.load(), c.lane0, 1.0e-4f) << c.shape << " " << c.beat;
        EXPECT_NEAR (rig.engine->windLanes[1].smoothed, c.lane1, 1.0e-4f) << c.shape << " " << c.beat;
    }
}

TEST (EngineWind, RampOffLeavesEveryTargetAtItsPlainValue)
{
    Rig rig;
    rig.set (P::ramp_shape, 0.0f);
    rig.set (P::dip1_on, 1.0f);
    rig.set (P::dip1_depth, 1.0f);
    rig.set (P::position, 0.4f);
    standAt (rig, 2.0);
    EXPECT_EQ (rig.engine->rampValue.load(), 0.0f);
    EXPECT_EQ (rig.engine->modulated[P::position], 0.4f);
}

TEST (EngineWind, DipsMoveTargetsThroughTheirNormalisedRanges)
{
    struct Case { int dipOn; float depth; int target; float plain; float expected; };
    const Case cases[] = {
        { P::dip1_on, 1.0f, P::position, 0.3f, 1.0f },      // pushed to its maximum
        { P::dip1_on, -1.0f, P::position, 0.3f, 0.0f },     // pulled to its minimum
        { P::dip4_on, 0.5f, P::grain_size, 5.0f, 120.0f },  // half the skewed range lands on the centre
        { P::dip6_on, 0.25f, P::grain_pitch, 0.0f, 12.0f }, // a quarter of -24..24
        { P::dip18_on, -0.5f, P::shore_y, 0.5f, 0.25f },    // SHORE Y reads the second lane (0.5 here)
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set (P::ramp_shape, 4.0f); // SINE at its top: lane 0 = 1, lane 1 = 0.5
        rig.set (P::ramp_rate, 4.0f);
        rig.set (c.dipOn, 1.0f);
        rig.set (c.dipOn + 1, c.depth);
        rig.set (c.target, c.plain);
        standAt (rig, 2.0);
        EXPECT_NEAR (rig.engine->modulated[c.target], c.expected, 1.0e-3f * (std::abs (c.expected) + 1.0f)) << c.target;
        EXPECT_EQ (rig.engine->params[c.target], c.plain);
    }
}

TEST (EngineWind, TheWheelMovesItsTarget)
{
    struct Case { float target; int controller; int param; float plain; float expected; };
    const Case cases[] = {
        { 6.0f, 127, P::grain_pitch, 0.0f, 12.0f },
        { 6.0f, 127, P::grain_pitch, 20.0f, 24.0f },
        { 1.0f, 64, P::spray, 0.2f, 0.2f + 64.0f / 127.0f },
        { 1.0f, 127, P::spray, 0.8f, 1.0f },
        { 0.0f, 127, P::spray, 0.2f, 0.2f },
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.set (P::wheel_target, c.target);
        rig.set (c.param, c.plain);
        juce::MidiBuffer m;
        m.addEvent (juce::MidiMessage::controllerEvent (1, 1, c.controller), 0);
        rig.block (64, m);
        rig.block (64);
        EXPECT_NEAR (rig.engine->modulated[c.param], c.expected, 1.0e-5f) << c.target << " " << c.plain;
    }
}

TEST (EngineWind, FreezeHoldsTheHeadAndMovingItRestartsTheScan)
{
    Rig rig;
    rig.setSound (testkit::makeTone (1.0));
    rig.set (P::position, 0.2f);
    rig.set (P::scan, 1.0f);
    rig.run (44100 / 4);
    EXPECT_NEAR (rig.engine->headPosition.load(), 0.45f, 0.02f); // a second's window passes in a second

    rig.set (P::freeze, 1.0f);
    rig.run (512);
    const float frozen = rig.engine->headPosition.load();
    rig.run (44100 / 4);
    EXPECT_EQ (rig.engine->headPosition.load(), frozen);

    rig.engine->headMoved.store (true);
    rig.run (512);
    EXPECT_FLOAT_EQ (rig.engine->headPosition.load(), 0.2f);
    EXPECT_FALSE (rig.engine->headMoved.load());
}

TEST (EngineWind, PassRunsThroughTheWindowAndReleasesAtItsEnd)
{
    struct Case { float move; bool loop; bool releasedAfter2s; };
    const Case cases[] = {
        { 2.0f, false, true },  // 1X: released after the window's two seconds
        { 2.0f, true, false },  // with LOOP it wraps to the loop start
        { 0.0f, false, false }, // STILL: stays at the start
        { 3.0f, false, true },  // 2X: released after one second
    };

    for (const auto& c : cases)
    {
        Rig rig;
        rig.setSound (testkit::makeTone (2.0));
        rig.set (P::read, 1.0f);
        rig.set (P::chop_move, c.move);
        rig.set (P::loop_on, c.loop ? 1.0f : 0.0f);
        rig.set (P::loop_start, 0.5f);
        rig.noteOn (60);
        const auto& v = rig.engine->voices[0];

        rig.run (c.move == 3.0f ? 44100 - 2048 : 2 * 44100 - 2048);
        EXPECT_TRUE (v.gate) << c.move;
        rig.run (4096);
        EXPECT_EQ (! v.gate, c.releasedAfter2s) << c.move << " " << c.loop;
        if (c.loop)
        {
            EXPECT_NEAR (v.travel, 0.5, 0.05);
        }
        if (c.move == 0.0f)
        {
            EXPECT_EQ (v.travel, 0.0);
        }
    }
}

TEST (EngineWind, AStoppedTransportRunsTheWindFreeWithNewDrawsEachCycle)
{
    // One beat per cycle at 120 BPM: half a second, about 43 blocks of 512.
    const double step = 512.0 / (1.0 * 44100.0 * 60.0 / 120.0);

    for (const int shape : { 5, 6 }) // RANDOM, DRIFT
    {
        SCOPED_TRACE (shape == 5 ? "RANDOM" : "DRIFT");
        Rig rig;
        rig.set (P::ramp_shape, (float) shape);
        rig.set (P::ramp_rate, 2.0f); // 1/4
        auto& e = *rig.engine;

        double phase = 0.0;
        int cycles = 0;
        BrisancaEngine::WindLane before[2] {};
        for (int k = 0; k < 200; ++k)
        {
            before[0] = e.windLanes[0];
            before[1] = e.windLanes[1];
            rig.block (512);
            phase += step;
            const bool wrapped = k == 0 || phase >= 1.0;
            phase -= std::floor (phase);
            ASSERT_NEAR (e.windPhase, phase, 1.0e-9) << "block " << k;

            for (int l = 0; l < 2; ++l)
            {
                if (wrapped)
                {
                    EXPECT_EQ (e.windLanes[l].previous, before[l].next);
                    EXPECT_NE (e.windLanes[l].next, before[l].next);
                    EXPECT_NE (e.windLanes[l].hold, before[l].hold);
                }
                else
                {
                    EXPECT_EQ (e.windLanes[l].next, before[l].next);
                    EXPECT_EQ (e.windLanes[l].hold, before[l].hold);
                }
            }
            cycles += wrapped ? 1 : 0;

            // By the end of a cycle the smoothed lane has settled on the shape's end value.
            if (k > 0 && phase + step >= 1.0)
            {
                const float end = shape == 5 ? e.windLanes[0].hold : e.windLanes[0].next;
                EXPECT_NEAR (e.rampValue.load(), end, 5.0e-3f) << "block " << k;
            }
        }
        EXPECT_EQ (cycles, 1 + (int) (200 * step));
    }
}

TEST (EngineWind, TheGustTakesANewTargetEvery04To12Seconds)
{
    Rig rig;
    auto& e = *rig.engine;
    const double blockSeconds = 512.0 / 44100.0;
    int lastChange = -1;
    int changes = 0;
    float target = e.gustTarget;

    for (int k = 0; k < 2600; ++k) // about 30 s
    {
        const float gustBefore = e.gust;
        rig.block (512);
        if (e.gustTarget != target)
        {
            target = e.gustTarget;
            if (lastChange >= 0)
            {
                const double seconds = (k - lastChange) * blockSeconds;
                EXPECT_GE (seconds, 0.4 - blockSeconds) << "block " << k;
                EXPECT_LE (seconds, 1.2 + blockSeconds) << "block " << k;
            }
            else
            {
                EXPECT_EQ (k, 0) << "the first target is drawn at once";
            }
            lastChange = k;
            ++changes;
        }
        ASSERT_GE (target, -1.0f);
        ASSERT_LE (target, 1.0f);
        // The gust glides a block's share of 0.35 s towards its target.
        EXPECT_NEAR (e.gust, gustBefore + (float) (blockSeconds / 0.35) * (target - gustBefore), 1.0e-6f);
    }
    EXPECT_GT (changes, 25);
    EXPECT_LT (changes, 75);
}
