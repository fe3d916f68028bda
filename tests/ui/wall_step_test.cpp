// The wall's frame step: frame time, the sound's pictures, the zoom range,
// grains into sparks and ticks within their limits, and repaint pacing.

#include "tests/AllocationCounter.h"
#include "tests/ViewTestKit.h"
#include "tests/WallTestKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Makes n events in rising order of position, i / n, so a position tells which event a tick came
// from. The default pan of 0.5 is far enough from the centre not to be replaced by a random one.
std::vector<GrainEvent> grains (int n, float pan = 0.5f)
{
    std::vector<GrainEvent> events ((size_t) n);
    for (int i = 0; i < n; ++i)
        events[(size_t) i] = { (float) i / (float) n, 0.0f, pan, 0.3f };
    return events;
}
} // namespace

// Steps take an absolute time in seconds, and the clock adds up the differences after limiting
// them to the range 0 to 0.1.
TEST (WallStep, FirstFrameIsASixtiethAndAStallAtMostATenth)
{
    WallRig rig;
    // There is no earlier stamp to subtract, so the first step must not count 500 seconds.
    rig.wall.step (500.0);
    EXPECT_FLOAT_EQ (rig.wall.clock, 1.0f / 60.0f);
    rig.wall.step (505.0); // a five-second stall
    EXPECT_FLOAT_EQ (rig.wall.clock, 1.0f / 60.0f + 0.1f);
    rig.wall.step (504.0); // time running backwards adds nothing
    EXPECT_FLOAT_EQ (rig.wall.clock, 1.0f / 60.0f + 0.1f);

    // Hidden, only the time stamp moves; the first visible frame counts from it.
    rig.wall.setVisible (false);
    rig.wall.step (510.0);
    EXPECT_FLOAT_EQ (rig.wall.clock, 1.0f / 60.0f + 0.1f);
    rig.wall.setVisible (true);
    // Only 510.05 - 510 = 0.05 is added, making 0.1 + 0.05 = 0.15. Had the hidden step left the
    // stamp behind, the limit of 0.1 would apply and the sum would be 0.2.
    rig.wall.step (510.05);
    EXPECT_NEAR (rig.wall.clock, 1.0f / 60.0f + 0.15f, 1e-5f);
}

// The wall's own visible flag is still set here, so the step has to look at its parents too. The
// clock at 0 and the version at -1 are the values from before any step.
TEST (WallStep, AHiddenParentStopsTheStep)
{
    WallRig rig;
    juce::Component parent;
    parent.addChildComponent (rig.wall); // the parent itself stays invisible
    rig.frame();
    EXPECT_EQ (rig.wall.clock, 0.0f);
    EXPECT_EQ (rig.wall.seenRootVersion, -1);
    // The rig owns the wall, and the parent only borrowed it for this test.
    parent.removeChildComponent (&rig.wall);
}

// Full lists turn new grains away instead of dropping old ones: of 2000 grains the first 1600
// become sparks and the first 256 ticks.
TEST (WallStep, GrainsStopAtTheirLimitsKeepingTheOldest)
{
    WallRig rig;
    rig.install (wallSound());
    auto& wall = rig.wall;

    const auto first = grains (2000);
    wall.addGrains (first);
    EXPECT_EQ (wall.sparks.size(), 1600u);
    ASSERT_EQ (wall.ticks.size(), 256u);
    EXPECT_EQ (wall.ticks.front().pos, 0.0f);
    // The last tick kept is event 255, at position 255 / 2000 = 0.1275.
    EXPECT_EQ (wall.ticks.back().pos, first[255].position);

    const auto firstSpark = wall.sparks.front();
    wall.addGrains (grains (10));
    EXPECT_EQ (wall.sparks.size(), 1600u);
    EXPECT_EQ (wall.ticks.back().pos, first[255].position);
    EXPECT_EQ (wall.sparks.front().y, firstSpark.y);

    // Every spark landing on the water at once: ripples stop at 240.
    for (auto& spark : wall.sparks)
    {
        spark.y = wall.floorY + 1.0f;
        // With no speed the spark cannot leave the water or the middle of the wall before the step
        // tests for a landing.
        spark.vx = spark.vy = 0.0f;
        spark.x = wall.wallArea.getCentreX();
    }
    rig.frame();
    // Sparks past the ripple limit are removed all the same; 1600 land and 240 leave a ripple.
    EXPECT_TRUE (wall.sparks.empty());
    EXPECT_EQ (wall.splashes.size(), 240u);
}

// Follows one grain at position 0.5, pan 0.6 and pitch 12 through to its spark. The place is fixed
// by the grain, but the speed has a random part, so it is checked as a range.
TEST (WallStep, ASparkFromAGrain)
{
    WallRig rig;
    rig.install (wallSound());
    auto& wall = rig.wall;
    const auto g = wall.geometry();

    wall.addGrains (std::vector<GrainEvent> { { 0.5f, 12.0f, 0.6f, 0.3f } });
    ASSERT_EQ (wall.sparks.size(), 1u);
    const auto& s = wall.sparks[0];
    EXPECT_NEAR (s.x, ui::centreX (g) + 0.6f * 0.95f * ui::halfRight (g, wall.envelope, 0.5f), 1e-3f);
    EXPECT_NEAR (s.y, ui::wallY (g, 0.5f), 1e-3f);
    // 26 * 0.6 = 15.6, with up to 6 either way.
    EXPECT_NEAR (s.vx, 26.0f * 0.6f, 6.0f);
    // Upward is negative: 1.6 * 12 + 6 = 25.2, plus a random part of at most 10, gives a speed
    // between -25.2 and -35.2.
    EXPECT_LE (s.vy, -(1.6f * 12.0f + 6.0f));
    EXPECT_GE (s.vy, -(1.6f * 12.0f + 6.0f + 10.0f));
    EXPECT_EQ (s.life, 7.0f);
    EXPECT_FLOAT_EQ (s.size, 0.48f * 2.4f + 0.9f);
    EXPECT_FLOAT_EQ (s.brightness, 0.66f);
    EXPECT_FLOAT_EQ (s.tone, 1.0f);
}

// A pan of up to 0.02 either side counts as centred and is replaced by a random one within 0.3.
// The limit itself still counts, while 0.021 is used as it stands.
TEST (WallStep, NearlyCentredPansGetARandomOneWithinThreeTenths)
{
    WallRig rig;
    rig.install (wallSound());
    auto& wall = rig.wall;
    const auto g = wall.geometry();
    // The random pan can fall on either side, and the two halves of the wall may differ in width,
    // so the wider one sets the bound.
    const auto half = std::max (ui::halfLeft (g, wall.envelope, 0.5f), ui::halfRight (g, wall.envelope, 0.5f));

    float widest = 0.0f;
    for (const float pan : { 0.0f, 0.02f, -0.02f })
        for (int i = 0; i < 40; ++i)
        {
            wall.sparks.clear();
            wall.addGrains (std::vector<GrainEvent> { { 0.5f, 0.0f, pan, 0.3f } });
            ASSERT_EQ (wall.sparks.size(), 1u);
            const auto off = std::abs (wall.sparks[0].x - ui::centreX (g));
            EXPECT_LE (off, 0.3f * 0.95f * half + 1e-3f);
            // Without this the test would also pass if centred grains all stayed at the centre.
            // Over 120 draws at least one should pass a third of the allowed width.
            widest = std::max (widest, off);
        }
    EXPECT_GT (widest, 0.1f * 0.95f * half); // the draw does spread them

    wall.sparks.clear();
    // Just over the limit, so the offset is exact again and not drawn at random.
    wall.addGrains (std::vector<GrainEvent> { { 0.5f, 0.0f, 0.021f, 0.3f } });
    EXPECT_NEAR (wall.sparks[0].x, ui::centreX (g) + 0.021f * 0.95f * ui::halfRight (g, wall.envelope, 0.5f), 1e-3f);
}

// Covers the two ways a grain fails to become a spark: a field that is not finite, which is
// dropped altogether, and a position outside the zoomed view, which still leaves its tick.
TEST (WallStep, GrainsThatMakeNoSpark)
{
    WallRig rig;
    rig.install (wallSound());
    auto& wall = rig.wall;
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    // A non-finite field: neither spark nor tick.
    wall.addGrains (std::vector<GrainEvent> { { nan, 0, 0.5f, 0.3f }, { 0.5f, inf, 0.5f, 0.3f },
                                              { 0.5f, 0, nan, 0.3f }, { 0.5f, 0, 0.5f, -inf } });
    EXPECT_TRUE (wall.sparks.empty());
    EXPECT_TRUE (wall.ticks.empty());

    // Off the zoomed wall: a tick but no spark.
    setPlain (rig.processor, P::start, 0.2f);
    setPlain (rig.processor, P::end, 0.4f);
    wall.zoomButton.setToggleState (true, juce::dontSendNotification);
    // The zoom eases in, so 200 frames, about 3.3 s, let the view settle on 0.2 to 0.4 before a
    // grain at 0.9 is sent.
    for (int i = 0; i < 200; ++i)
        rig.frame();
    wall.addGrains (std::vector<GrainEvent> { { 0.9f, 0, 0.5f, 0.3f } });
    EXPECT_TRUE (wall.sparks.empty());
    EXPECT_EQ (wall.ticks.size(), 1u);
}

TEST (WallStep, TicksAgeOutAfterOnePointTwoSeconds)
{
    WallRig rig;
    rig.install (wallSound());
    rig.wall.addGrains (grains (3));
    for (int i = 0; i < 70; ++i) // 1.167 s
        rig.frame();
    EXPECT_EQ (rig.wall.ticks.size(), 3u);
    // Three more frames make 73 / 60 = 1.217 s, just past the limit of 1.2 s.
    for (int i = 0; i < 3; ++i)
        rig.frame();
    EXPECT_TRUE (rig.wall.ticks.empty());
}

// The view moves toward its target by a share of what is left on each frame, and the target is the
// whole sound when zoom is off or the window covers nearly all of it.
TEST (WallStep, ZoomEasesToTheWindowInEitherOrder)
{
    struct Case
    {
        float start, end;
        bool zoom;
        float viewStart, viewEnd;
    };
    const Case cases[] = {
        { 0.2f, 0.6f, true, 0.2f, 0.6f },
        { 0.8f, 0.2f, true, 0.2f, 0.8f },   // START below END: still (min, max)
        { 0.0f, 0.995f, true, 0.0f, 1.0f }, // range of 0.995: no zoom
        { 0.004f, 1.0f, true, 0.0f, 1.0f },
        { 0.2f, 0.6f, false, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        WallRig rig;
        rig.install (wallSound());
        setPlain (rig.processor, P::start, c.start);
        setPlain (rig.processor, P::end, c.end);
        rig.wall.zoomButton.setToggleState (c.zoom, juce::dontSendNotification);

        rig.frame();
        // From 0 toward 0.2 the first frame covers 7 / 60 of the way, 0.0233. Cases whose view
        // starts at 0 have no movement to measure there.
        if (c.zoom && c.viewStart > 0.0f) // one frame moves it 7 dt of the way
        {
            EXPECT_NEAR (rig.wall.viewStart, c.viewStart * 7.0f / 60.0f, 1e-4f);
        }
        // Five seconds of frames leave a remainder far below the tolerance of 2e-4.
        for (int i = 0; i < 300; ++i)
            rig.frame();
        EXPECT_NEAR (rig.wall.viewStart, c.viewStart, 2e-4f) << c.start << " " << c.end;
        EXPECT_NEAR (rig.wall.viewEnd, c.viewEnd, 2e-4f) << c.start << " " << c.end;
    }
}

// The wall compares the version it last saw with the processor's and rebuilds its pictures when
// they differ, so a change of the version alone is enough.
TEST (WallStep, TheSoundsPicturesFollowItsVersion)
{
    WallRig rig;
    auto& wall = rig.wall;
    rig.frame();
    EXPECT_EQ (wall.sound, nullptr);
    EXPECT_FALSE (wall.strata.isValid());
    EXPECT_TRUE (wall.stripPeaks.empty());

    // The level steps above the silence threshold at frame 100 and back at 200.
    const auto sound = wallSound (3.0, 44100.0, 256, [] (int j) { return j >= 100 && j < 200 ? 0.49f : 0.01f; });
    rig.install (sound);
    EXPECT_EQ (wall.sound, sound);
    EXPECT_EQ (wall.seenRootVersion, rig.processor.rootVersion);
    ASSERT_TRUE (wall.strata.isValid());
    EXPECT_EQ (wall.strata.getWidth(), 128);
    EXPECT_EQ (wall.strata.getHeight(), 256);
    EXPECT_EQ (wall.strata.getFormat(), juce::Image::ARGB);
    ASSERT_EQ (wall.envelope.size(), 256u);
    EXPECT_FLOAT_EQ (wall.envelope[0], 0.1f);                                // sqrt (0.01)
    EXPECT_FLOAT_EQ (wall.envelope[150], 0.7f);                              // sqrt (0.49)
    // The envelope is the root of a mean over 8 frames either side, 17 in all: 12 quiet and 5 loud
    // frames give sqrt (2.57 / 17) = 0.389.
    EXPECT_FLOAT_EQ (wall.envelope[96], std::sqrt ((12 * 0.01f + 5 * 0.49f) / 17.0f)); // frames 88..104
    // At the end the sum is divided by the 9 frames that exist. Dividing by 17 would give sqrt
    // (0.09 / 17) = 0.073 instead of 0.1.
    EXPECT_FLOAT_EQ (wall.envelope[255], 0.1f);                              // frames 247..255 only
    ASSERT_EQ (wall.edges.size(), 256u);
    // An edge is marked on the first frame after the threshold is crossed, for the rise at 100 as
    // for the fall at 200, and nowhere else.
    for (size_t j = 0; j < 256; ++j)
        EXPECT_EQ (wall.edges[j], j == 100 || j == 200) << j;
    // One peak for each pixel row of the strip.
    EXPECT_EQ ((int) wall.stripPeaks.size(), (int) wall.stripArea.getHeight());
    EXPECT_FALSE (wall.wallPath.isEmpty());

    // The same sound object under a new version rebuilds everything.
    wall.addGrains (grains (5));
    // Copying a juce::Image shares its pixels, and == asks whether two images share them. The copy
    // also keeps the old pixels alive, so the inequality below proves that a new image was made.
    const auto oldStrata = wall.strata;
    ++rig.processor.rootVersion;
    rig.frame();
    EXPECT_TRUE (wall.ticks.empty());
    EXPECT_TRUE (wall.strata.isValid());
    EXPECT_FALSE (wall.strata == oldStrata);
    EXPECT_EQ (wall.seenRootVersion, rig.processor.rootVersion);

    // Unchanged, the strata picture is repainted at most every 0.12 s.
    const auto painted = wall.strataTime;
    // Seven frames are 0.117 s, still under 0.12; the eighth brings 0.133 s and the repaint.
    for (int i = 0; i < 7; ++i)
        rig.frame();
    EXPECT_EQ (wall.strataTime, painted);
    rig.frame();
    EXPECT_GT (wall.strataTime, painted);

    // Losing the sound drops every picture.
    rig.install (nullptr);
    EXPECT_EQ (wall.sound, nullptr);
    EXPECT_FALSE (wall.strata.isValid());
    EXPECT_TRUE (wall.envelope.empty());
    EXPECT_TRUE (wall.stripPeaks.empty());
}

// The third argument of 0 leaves the sound without spectrum frames. Strata, envelope and edges
// depend on those, but the strip's peaks do not and must still be there.
TEST (WallStep, ASoundWithoutSpectrumHasNoStrataNorEnvelope)
{
    WallRig rig;
    rig.install (wallSound (1.0, 44100.0, 0));
    auto& wall = rig.wall;
    EXPECT_NE (wall.sound, nullptr);
    EXPECT_FALSE (wall.strata.isValid());
    EXPECT_TRUE (wall.envelope.empty());
    EXPECT_TRUE (wall.edges.empty());
    EXPECT_FALSE (wall.stripPeaks.empty());

    // The outline takes the profile's constant width: 0.86 of the wall, give or take the sines.
    const auto bounds = wall.wallPath.getBounds();
    EXPECT_NEAR (bounds.getWidth(), 0.86f * wall.wallArea.getWidth(), 0.04f * wall.wallArea.getWidth());
}

TEST (WallStep, TheCardButtonsShowExactlyWithoutASound)
{
    WallRig rig;
    auto& wall = rig.wall;
    // Checks that the three buttons agree and returns their common state, so each use below tests
    // all of them.
    const auto cardShown = [&]
    {
        const bool open = wall.openButton.isVisible();
        EXPECT_EQ (wall.browseButton.isVisible(), open);
        EXPECT_EQ (wall.takeButton.isVisible(), open);
        return open;
    };
    EXPECT_FALSE (cardShown()); // hidden until the first frame
    rig.frame();
    EXPECT_TRUE (cardShown());

    rig.install (wallSound());
    EXPECT_FALSE (cardShown());
    // A new size lays the wall out again, and that must not bring the buttons back while a sound
    // is there. The same is checked the other way round further down.
    wall.setSize (700, 500);
    rig.frame();
    EXPECT_FALSE (cardShown());

    rig.install (nullptr);
    EXPECT_TRUE (cardShown());
    wall.setSize (578, 414);
    rig.frame();
    EXPECT_TRUE (cardShown());
}

// A paint of up to 3 ms allows a repaint on every second frame, 30 a second, and a dearer one on
// every fourth, 15. During a gesture every frame repaints, even at 40 ms, so the picture follows
// the hand.
TEST (WallStep, RepaintsArePacedByTheLastPaintsCost)
{
    struct Case
    {
        float paintMs;
        bool gesture;
        int repaints; // in one second of frames at 60 Hz
    };
    const Case cases[] = { { 0.0f, false, 30 }, { 3.0f, false, 30 }, { 3.5f, false, 15 }, { 40.0f, true, 60 } };
    for (const auto& c : cases)
    {
        WallRig rig;
        rig.install (wallSound());
        rig.wall.paintMs = c.paintMs;
        if (c.gesture)
            rig.wall.touch.active = &rig.wall.touch.zones.front();
        int repaints = 0;
        for (int i = 0; i < 60; ++i)
        {
            const auto before = rig.wall.lastRepaint;
            rig.frame();
            // lastRepaint changes only when a repaint was asked for, so each change counts as one.
            repaints += rig.wall.lastRepaint != before ? 1 : 0;
        }
        rig.wall.touch.active = nullptr;
        EXPECT_EQ (repaints, c.repaints) << c.paintMs;
    }
}

TEST (WallStep, SnowFallsWrapsAndIsScatteredAnewOnEveryResize)
{
    WallRig rig;
    auto& wall = rig.wall;
    ASSERT_EQ (wall.snow.size(), 420u);
    EXPECT_EQ (wall.snow[35].tone, 1.0f);
    EXPECT_EQ (wall.snow[36].tone, 0.0f);

    const auto first = wall.snow;
    // One pixel of height is enough to scatter the flakes again, and all 420 must have moved
    // sideways.
    wall.setSize (578, 415);
    int moved = 0;
    for (size_t i = 0; i < first.size(); ++i)
        moved += wall.snow[i].x != first[i].x ? 1 : 0;
    EXPECT_EQ (moved, 420);

    // A flake past the water line starts again above the view; one past an edge wraps.
    wall.snow[0].y = wall.floorY + 0.5f;
    wall.snow[1].x = -20.0f;
    rig.frame();
    // Above the top edge, so the flake drifts into view instead of popping up inside it.
    EXPECT_LT (wall.snow[0].y, 0.0f);
    // It left on the left at -20 and comes back near the right edge of the 578 px view.
    EXPECT_GT (wall.snow[1].x, 500.0f);
}

// Degenerate sizes leave the wall and the strip with little or no area, where a division by a
// width or height could produce infinite or undefined places. Stepping, adding grains and painting
// must all get through that.
TEST (WallStep, StepsAtAnySizeWithAndWithoutASound)
{
    for (const auto size : { juce::Point<int> (0, 0), { 1, 1 }, { 20, 10 }, { 578, 414 } })
        for (const bool withSound : { false, true })
        {
            WallRig rig (size.x, size.y);
            if (withSound)
                rig.install (wallSound());
            for (int i = 0; i < 30; ++i)
            {
                rig.wall.addGrains (grains (50));
                rig.frame();
            }
            const auto image = snapshot (rig.wall);
            EXPECT_EQ (image.getWidth(), size.x);
            for (const auto& s : rig.wall.sparks)
                EXPECT_TRUE (std::isfinite (s.x) && std::isfinite (s.y));
        }
}

// Lists and pictures may grow during the first frames; after that, adding grains and stepping must
// reuse what they have.
TEST (WallStep, AllocatesNothingAfterTheFirstFrames)
{
    WallRig rig;
    rig.install (wallSound());
    // Built outside the measured part, since the vector itself allocates.
    const auto events = grains (1024, -0.4f);
    // Two batches of 1024 already pass the limit of 1600 sparks, so the lists are at full size
    // before the counting starts.
    for (int i = 0; i < 5; ++i)
    {
        rig.wall.addGrains (events);
        rig.frame();
    }
    const auto allocations = allocationsDuring ([&]
    {
        for (int i = 0; i < 60; ++i) // a second: sparks at their limit, the strata repainted
        {
            rig.wall.addGrains (events);
            rig.frame();
        }
    });
    EXPECT_EQ (allocations, 0);
    // Shows that the measured second ran with a full load of sparks and not with an idle wall.
    EXPECT_EQ (rig.wall.sparks.size(), 1600u);
}
