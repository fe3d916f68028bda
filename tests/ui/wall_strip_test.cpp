/*
 * Paints the wall window, the strip's peaks and its handles into off-screen images and checks
 * single pixels, so colours and positions are tested without a live component. Each test builds a
 * StripScene, passes one painting call to its draw(), and turns a position u from 0 to 1 into a
 * pixel row with wallRow() or stripRow(). The background is a neutral grey with equal red, green
 * and blue, so a tint shows up as one channel pulling ahead of another and shading as a drop in
 * brightness.
 */
#include "tests/KitTestKit.h"
#include "ui/kit/Skin.h"
#include "ui/views/WallStrip.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::near;

namespace
{
const juce::Colour ground (0xff808080); // stands in for the lit wall

struct StripScene
{
    // Set by its own initialiser before the constructor body runs, which is why the body can
    // already build the outline from wallArea.
    WallGeometry geometry = wallGeometry (578.0f, 414.0f);
    juce::Path outline;

    StripScene() { outline.addRectangle (geometry.wallArea); }

    juce::Image draw (const std::function<void (juce::Graphics&)>& paint) const
    {
        // A fresh image for each call, so two draws in one test can be compared without one
        // leaving marks on the other.
        juce::Image image (juce::Image::ARGB, 578, 414, true);
        juce::Graphics g (image);
        g.fillAll (ground);
        paint (g);
        return image;
    }

    // Truncating gives the pixel row that contains the position. Tests that look for a thin line
    // round instead.
    int wallRow (float u) const { return (int) std::trunc (wallY (geometry, u)); }
    int stripRow (float u) const { return (int) std::trunc (stripY (geometry.stripArea, u)); }
};
} // namespace

TEST (WallStrip, WholeWindowLeavesTheWallAlone)
{
    const StripScene s;
    const auto image = s.draw ([&] (juce::Graphics& g) { drawWallWindow (g, s.geometry, s.outline, 0.0f, 1.0f, 0); });
    // The expected count is the whole image, 239,292 pixels, so a single altered pixel fails the
    // test.
    EXPECT_EQ (vell::testkit::count (image, ground, {}, 0), 578 * 414);
}

TEST (WallStrip, WindowShadesOutsideStartToEndAndLabelsItsEnds)
{
    const StripScene s;
    for (const auto& [lo, hi] : { std::pair { 0.25f, 0.85f }, std::pair { 0.85f, 0.25f } })
    {
        // Callers pass the lower and upper end whatever order START and END are in.
        const auto low = std::min (lo, hi), high = std::max (lo, hi);
        const auto image = s.draw ([&] (juce::Graphics& g) { drawWallWindow (g, s.geometry, s.outline, low, high, 0); });
        const auto x = (int) centreX (s.geometry);
        // The ground's brightness is 128/255, about 0.50, so shaded rows must fall below about
        // 0.30. Position 0.1 lies before the window's start at 0.25 and 0.95 after its end at
        // 0.85, while 0.5 is inside and must stay exactly the ground colour.
        EXPECT_LT (image.getPixelAt (x, s.wallRow (0.1f)).getBrightness(), ground.getBrightness() - 0.2f);
        EXPECT_LT (image.getPixelAt (x, s.wallRow (0.95f)).getBrightness(), ground.getBrightness() - 0.2f);
        EXPECT_TRUE (near (image.getPixelAt (x, s.wallRow (0.5f)), ground, 0));
        // The lines reach past the wall on both sides, in ice.
        const auto left = (int) s.geometry.wallArea.getX() - 10;
        for (const auto u : { 0.25f, 0.85f })
        {
            const auto row = (int) std::round (wallY (s.geometry, u));
            // Red equals blue in the ground, so a surplus of blue ten pixels left of the wall can
            // only come from something painted there.
            EXPECT_GT (image.getPixelAt (left, row).getFloatBlue(), image.getPixelAt (left, row).getFloatRed() + 0.05f) << u;
        }
    }
}

TEST (WallStrip, ThreeSlicesStartAtTheirPlacesOnTheWallAndTheStrip)
{
    const StripScene s;
    // The window is 0.6 long, so three slices are 0.2 each and start at 0.25, 0.45 and 0.65. The
    // loop checks the two inner starts.
    const auto image = s.draw ([&] (juce::Graphics& g) { drawWallWindow (g, s.geometry, s.outline, 0.25f, 0.85f, 3); });
    // The same window with no slices, to prove that the green comes from the slice lines and not
    // from the window's own drawing.
    const auto plain = s.draw ([&] (juce::Graphics& g) { drawWallWindow (g, s.geometry, s.outline, 0.25f, 0.85f, 0); });
    const auto greener = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 8; };
    const auto x = (int) centreX (s.geometry);
    for (const auto u : { 0.45f, 0.65f })
    {
        EXPECT_TRUE (greener (image.getPixelAt (x, s.wallRow (u)))) << u;
        EXPECT_TRUE (greener (image.getPixelAt ((int) s.geometry.stripArea.getCentreX(), s.stripRow (u)))) << u;
        EXPECT_FALSE (greener (plain.getPixelAt (x, s.wallRow (u)))) << u;
    }
    // No slice line between the slices or at the window's end.
    EXPECT_FALSE (greener (image.getPixelAt (x, s.wallRow (0.55f))));
    // 0.85 is where a fourth slice would start, and it must stay without a line.
    EXPECT_FALSE (greener (image.getPixelAt ((int) s.geometry.stripArea.getCentreX(), s.stripRow (0.85f))));
}

TEST (WallStrip, PeaksAreBrightInsideTheWindowAndNeverVanish)
{
    const StripScene s;
    const auto strip = s.geometry.stripArea;
    // One peak for each whole pixel row of the strip.
    const auto n = (size_t) strip.getHeight();
    struct Case
    {
        float level;
    };
    for (const auto c : { Case { 0.0f }, Case { 0.6f } })
    {
        SCOPED_TRACE (c.level);
        const std::vector<float> peaks (n, c.level);
        // The view runs from 0 to 1, the whole sound, so no zoom tint mixes with the brightness
        // being measured.
        const auto image = s.draw ([&] (juce::Graphics& g) { drawStripPeaks (g, strip, peaks, 0.25f, 0.75f, 0.0f, 1.0f); });
        const auto x = (int) strip.getCentreX();
        const auto inside = image.getPixelAt (x, s.stripRow (0.5f));
        const auto outside = image.getPixelAt (x, s.stripRow (0.1f));
        const auto panel = image.getPixelAt ((int) strip.getX() - 2, s.stripRow (0.1f));
        EXPECT_GT (inside.getBrightness(), outside.getBrightness() + 0.05f);
        // The panel pixel is taken two pixels left of the strip. Being brighter than it, even at
        // level 0, shows that a silent row outside the window is still drawn.
        EXPECT_GT (outside.getBrightness(), panel.getBrightness());
        // A loud sound fills the strip's width; a silent one keeps a hairline.
        const bool wide = image.getPixelAt ((int) strip.getX() + 4, s.stripRow (0.5f)).getBrightness() > panel.getBrightness() + 0.2f;
        EXPECT_EQ (wide, c.level > 0.0f);
    }
}

TEST (WallStrip, ZoomedRangeTintsTheStrip)
{
    const StripScene s;
    const auto strip = s.geometry.stripArea;
    // Left empty so that no peak covers the tint.
    const std::vector<float> peaks;
    auto at = [&] (float viewStart, float viewEnd, float u)
    {
        return s.draw ([&] (juce::Graphics& g) { drawStripPeaks (g, strip, peaks, 0.0f, 1.0f, viewStart, viewEnd); })
            .getPixelAt ((int) strip.getX() + 2, s.stripRow (u));
    };
    // 0.45 lies inside the zoomed range 0.3 to 0.6 and 0.8 outside it.
    EXPECT_GT (at (0.3f, 0.6f, 0.45f).getGreen(), at (0.3f, 0.6f, 0.8f).getGreen() + 5);
    EXPECT_TRUE (near (at (0.0f, 0.996f, 0.45f), at (0.0f, 0.996f, 0.8f), 0));
}

TEST (WallStrip, HeadIsIceWhenFrozenAndMintOtherwise)
{
    const StripScene s;
    const auto strip = s.geometry.stripArea;
    for (const bool freeze : { true, false })
    {
        const auto image = s.draw ([&] (juce::Graphics& g) { drawStripHandles (g, strip, 0.1f, 0.9f, 0.5f, freeze); });
        const auto pixel = image.getPixelAt ((int) strip.getCentreX(), (int) std::round (stripY (strip, 0.5f)));
        EXPECT_TRUE (near (pixel, freeze ? fjord().ice : fjord().mint, 40)) << freeze;
        // The tolerance of 40 above is wide, so this also compares the channels: blue leads green
        // only for the frozen head.
        EXPECT_EQ (pixel.getBlue() > pixel.getGreen(), freeze);
    }
}

TEST (WallStrip, StartFlagHangsBelowItsLineAndEndFlagStandsAbove)
{
    const StripScene s;
    const auto strip = s.geometry.stripArea;
    const auto image = s.draw ([&] (juce::Graphics& g) { drawStripHandles (g, strip, 0.3f, 0.7f, 0.5f, false); });
    const auto x = (int) strip.getX() - 10;
    const auto lit = [&] (float y) { return near (image.getPixelAt (x, (int) std::round (y)), fjord().ice, 30); };
    // JUCE's y grows downwards, so adding three pixels looks below a line and subtracting three
    // looks above it.
    EXPECT_TRUE (lit (stripY (strip, 0.3f) + 3.0f));
    EXPECT_FALSE (lit (stripY (strip, 0.3f) - 3.0f));
    EXPECT_TRUE (lit (stripY (strip, 0.7f) - 3.0f));
    EXPECT_FALSE (lit (stripY (strip, 0.7f) + 3.0f));
}
