/*
 * Paints a whole wall, with its processor behind it, and compares pixels of the snapshots. A
 * WallScene builds the rig, installs a sound if wanted and runs frames, so that a test starts from
 * a settled picture; it then sets parameters, engine values or touch state and takes a shot.
 * Taking a shot paints the wall, which also moves the player's flashes on, so the number of shots
 * matters. Most checks compare two pictures or two states rather than exact colours.
 */
#include "engine/BrisancaEngine.h"
#include "tests/ViewTestKit.h"
#include "tests/WallTestKit.h"
#include "ui/kit/Skin.h"
#include "ui/views/Wall.h"
#include "ui/views/WallStrip.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
// A wall at w x h after three frames, holding a three-second sound or none.
struct WallScene : WallRig
{
    // The sound has to be installed before the frames run, so that they can take it up.
    explicit WallScene (bool withSound = true, int w = 578, int h = 414) : WallRig (w, h)
    {
        if (withSound)
            install (wallSound());
        frame();
        frame();
    }

    juce::Image shot() { return snapshot (wall); }
};

// Blue against green is enough to tell the two colours apart, even where they are mixed with what
// lies under them.
bool iceOverMint (juce::Colour c) { return c.getBlue() > c.getGreen(); }
} // namespace

TEST (WallPaint, PaintsAtAnySizeWithAndWithoutASound)
{
    for (const bool withSound : { false, true })
        for (const auto& [w, h] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 20, 10 }, std::pair { 578, 414 } })
        {
            SCOPED_TRACE (testing::Message() << w << "x" << h << (withSound ? " with a sound" : ""));
            WallScene s (withSound, w, h);
            // The image is at least 1 x 1 even for an empty wall, since an image needs a real size
            // to be drawn on.
            juce::Image image (juce::Image::ARGB, std::max (w, 1), std::max (h, 1), true);
            juce::Graphics g (image);
            s.wall.paintEntireComponent (g, false);
            // The second paint runs on what the first left behind, such as a light that already
            // has its size.
            s.wall.paintEntireComponent (g, false);
            EXPECT_GE (s.wall.light.width, 1);
            EXPECT_GE (s.wall.paintMs, 0.0f);
        }
}

TEST (WallPaint, CardOnlyWithoutASoundAndZoomOnlyWithOne)
{
    WallScene empty (false), full (true);
    const auto card = empty.wall.card;
    // One spot serves both scenes: the card covers it without a sound, the wall's own picture with
    // one.
    const juce::Point<int> inCard ((int) card.getCentreX() + 40, (int) card.getY() + 160); // under the buttons, on the wall
    EXPECT_TRUE (near (empty.shot().getPixelAt (inCard.x, inCard.y), fjord().black, 12));
    EXPECT_FALSE (near (full.shot().getPixelAt (inCard.x, inCard.y), fjord().black, 12));
    EXPECT_FALSE (empty.wall.zoomButton.isVisible());
    EXPECT_TRUE (full.wall.zoomButton.isVisible());
}

TEST (WallPaint, WindowShadingOutsideStartToEnd)
{
    WallScene whole, window;
    setPlain (window.processor, P::start, 0.5f);
    setPlain (window.processor, P::end, 0.9f);
    // Both scenes have the same size and view, so one geometry serves for both. 0.25 lies before
    // the start at 0.5; 0.7 lies inside 0.5 to 0.9.
    const auto g = whole.wall.geometry();
    const juce::Point<int> above ((int) centreX (g), (int) wallY (g, 0.25f));
    const juce::Point<int> inside ((int) centreX (g), (int) wallY (g, 0.7f));
    const auto a = whole.shot(), b = window.shot();
    // Outside, the picture must lose over a quarter of its brightness; inside it may change by 0.1
    // at most.
    EXPECT_LT (b.getPixelAt (above.x, above.y).getBrightness(), 0.75f * a.getPixelAt (above.x, above.y).getBrightness());
    EXPECT_NEAR (b.getPixelAt (inside.x, inside.y).getBrightness(), a.getPixelAt (inside.x, inside.y).getBrightness(), 0.1f);
}

TEST (WallPaint, StripHeadIsIceWithFreezeAndMintWithout)
{
    for (const bool freeze : { true, false })
    {
        WallScene s;
        setPlain (s.processor, P::freeze, freeze ? 1.0f : 0.0f);
        s.processor.engine.headPosition.store (0.5f);
        const auto strip = s.wall.stripArea;
        // One pixel right of the strip, where the head's mark sticks out and the strip's own
        // picture does not interfere.
        const auto pixel = s.shot().getPixelAt ((int) strip.getRight() + 1, (int) std::round (stripY (strip, 0.5f)));
        EXPECT_EQ (iceOverMint (pixel), freeze) << pixel.toDisplayString (true);
        // Without this a dark bluish background could pass for ice.
        EXPECT_GT (pixel.getBrightness(), 0.6f);
    }
}

TEST (WallPaint, DropOverlayWhileATakeIsOverTheView)
{
    WallScene s;
    const juce::DragAndDropTarget::SourceDetails take (juce::var ("take"), nullptr, { 100, 100 });
    s.wall.itemDragEnter (take);
    EXPECT_TRUE (near (s.shot().getPixelAt (4, 200), fjord().mint, 3));
    // The tolerance widens from 3 to 30 here: after the exit the pixel must be well away from
    // mint, not just slightly off.
    s.wall.itemDragExit (take);
    EXPECT_FALSE (near (s.shot().getPixelAt (4, 200), fjord().mint, 30));
}

TEST (WallPaint, PlayerFlashesFollowItsCountersOncePerPaint)
{
    WallScene s;
    s.processor.player.hits[1].store (3);
    // The picture is dropped: painting is what reads the counters. A jump of 3 starts a single
    // flash, and an extra shot before the checks would fade it.
    s.shot();
    EXPECT_FLOAT_EQ (s.wall.hitFlash[1], 0.85f);
    EXPECT_EQ (s.wall.hitCounts[1], 3);
    EXPECT_FLOAT_EQ (s.wall.hitFlash[0], 0.0f);
    s.shot();
    EXPECT_FLOAT_EQ (s.wall.hitFlash[1], 0.85f * 0.85f);
}

TEST (WallPaint, RingsAndChordOnlyWhileThePlayerRuns)
{
    WallScene s;
    setPlain (s.processor, P::euclid_on, 1.0f);
    setPlain (s.processor, P::euc1_on, 1.0f);
    setPlain (s.processor, P::euc1_steps, 8.0f);
    // 8 pulses on 8 steps put a dot on each step, so the one at the top is there to sample.
    setPlain (s.processor, P::euc1_pulses, 8.0f);
    setPlain (s.processor, P::chords_on, 1.0f);
    installClip (s.processor, 2, { 60, 64, 67 }, "Cmaj7");
    const auto centre = s.wall.whirlCentre;
    const juce::Point<int> dot ((int) centre.x, (int) std::floor (centre.y - 0.45f * 75.0f)); // step 0 of ring A
    const juce::Rectangle<int> chord (289 - 30, 414 - 24, 60, 16);

    // Both shots come from one scene with no frame between them; just the player's running state
    // and beat change.
    const auto stopped = s.shot();
    s.processor.player.active.store (true);
    s.processor.player.playheadBeat.store (5.0);
    const auto running = s.shot();
    EXPECT_GT (std::abs (running.getPixelAt (dot.x, dot.y).getBrightness() - stopped.getPixelAt (dot.x, dot.y).getBrightness()), 0.1f);
    int changed = 0;
    // The chord is found by counting pixels that differ by more than 20, which avoids depending on
    // the shape of its letters.
    for (int y = chord.getY(); y < chord.getBottom(); ++y)
        for (int x = chord.getX(); x < chord.getRight(); ++x)
            changed += near (running.getPixelAt (x, y), stopped.getPixelAt (x, y), 20) ? 0 : 1;
    EXPECT_GT (changed, 10);
}

TEST (WallPaint, HoveredZoneShowsItsHintInTheChip)
{
    WallScene s;
    auto& zones = s.wall.touch.zones;
    zones.push_back ({});
    zones.back().hint = "drag up and down: a sentence about the zone";
    // The chip's area for a short label: rows 393 to 402, ending 11 above the bottom.
    const juce::Rectangle<int> band (470, 414 - 21, 94, 10);
    auto lit = [&]
    {
        const auto image = s.shot();
        int n = 0;
        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
                n += image.getPixelAt (x, y).getBrightness() > 0.3f ? 1 : 0;
        return n;
    };
    // Measured with the zone present but not hovered, so the gain comes from the hint and not from
    // what the chip's area already shows.
    const auto none = lit();
    s.wall.touch.hovered = &zones.back();
    EXPECT_GT (lit(), none + 10);
}
