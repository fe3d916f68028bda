/*
 * Draws the wall's figures into off-screen images and reads single pixels back to see whether ink
 * is where the geometry puts it. The helper lit judges a pixel by its alpha, and ringStep works
 * out where a ring's step must lie, so the expected places are computed apart from the drawing
 * code. The hit flashes are the exception: they are plain arrays stepped by hand, and the order of
 * the calls matters there because each call builds on the last.
 */
#include "tests/KitTestKit.h"
#include "ui/kit/Skin.h"
#include "ui/views/Aurora.h"
#include "ui/views/WallFigures.h"

#include <gtest/gtest.h>

#include <array>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::drawn;

namespace
{
// Floor picks the pixel that holds the point. A point outside the image reads as transparent, so
// it counts as not lit.
bool lit (const juce::Image& image, juce::Point<float> p, int alpha = 40)
{
    return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y)).getAlpha() > alpha;
}

// Where step j of `steps` sits on ring A (radius 75) about `centre`, moved
// `out` pixels away from the centre.
juce::Point<float> ringStep (juce::Point<float> centre, int j, int steps, float out = 0.0f)
{
    // Minus a quarter turn puts step 0 at the top; y grows downwards, so steps run clockwise. Of 4
    // steps, step 1 is at the right.
    const auto a = juce::MathConstants<float>::twoPi * (float) j / (float) steps - juce::MathConstants<float>::halfPi;
    // The ring is flattened to 0.45 of its width, but `out` is added to both radii after that:
    // step 0 with out = 4 lies 33.75 + 4 = 37.75 above the centre.
    return { centre.x + (75.0f + out) * std::cos (a), centre.y + (0.45f * 75.0f + out) * std::sin (a) };
}
} // namespace

TEST (WallFigures, VoiceBandNeedsASoundingVoiceOnTheVisibleWall)
{
    auto zoomed = wallGeometry (578.0f, 414.0f);
    zoomed.viewStart = 0.4f;
    zoomed.viewEnd = 0.6f;
    struct Case
    {
        const WallGeometry geometry;
        float position, level;
        bool drawn;
    };
    const auto whole = wallGeometry (578.0f, 414.0f);
    // The band goes missing for a level near zero, a position below 0, or a place outside the
    // zoom: 0.2 in a view of 0.4 to 0.6 maps a full wall height above the top.
    for (const auto& c : { Case { whole, 0.5f, 0.5f, true }, Case { whole, 0.5f, 0.001f, false }, Case { whole, -1.0f, 0.5f, false },
                           Case { zoomed, 0.5f, 0.5f, true }, Case { zoomed, 0.2f, 0.5f, false } })
    {
        SCOPED_TRACE (testing::Message() << c.position << " " << c.level << " " << c.geometry.viewStart);
        const auto image = drawn (578, 414, [&] (juce::Graphics& g) { drawVoiceBand (g, c.geometry, 3, c.position, c.level); });
        const auto& strip = c.geometry.stripArea;
        EXPECT_EQ (lit (image, { centreX (c.geometry), wallY (c.geometry, c.position) }), c.drawn);
        // The strip mark goes with the band: a voice off the zoomed wall leaves no mark.
        EXPECT_EQ (lit (image, { strip.getCentreX(), strip.getY() + c.position * strip.getHeight() }), c.drawn);
        // Checks the whole picture, so stray ink away from the two sampled points fails too.
        EXPECT_EQ (vell::testkit::blank (image), ! c.drawn);
    }
}

TEST (WallFigures, HitFlashesStartOnAMovedCounterAndFadePerPaint)
{
    // Counters start at 0, so 4 and 2 both count as moved. The flash is 0.85 whatever the size of
    // the jump, then loses 15 % a call: 0.85, 0.7225, 0.614.
    std::array<int, 5> seen {};
    std::array<float, 5> flash {};
    const std::array<int, 5> first { 0, 4, 0, 0, 2 };
    stepHitFlashes (first, seen, flash);
    EXPECT_EQ (seen, first);
    EXPECT_EQ (flash, (std::array<float, 5> { 0.0f, 0.85f, 0.0f, 0.0f, 0.85f }));
    stepHitFlashes (first, seen, flash);
    EXPECT_FLOAT_EQ (flash[1], 0.85f * 0.85f);
    const std::array<int, 5> second { 0, 4, 1, 0, 2 };
    stepHitFlashes (second, seen, flash);
    EXPECT_FLOAT_EQ (flash[2], 0.85f);
    EXPECT_FLOAT_EQ (flash[4], 0.85f * 0.85f * 0.85f);
}

TEST (WallFigures, RingDotsSitOnTheirPulseSteps)
{
    const juce::Point<float> centre (150.0f, 100.0f);
    struct Case
    {
        int steps, pulses, rotate;
        std::vector<int> dots;
    };
    // Three pulses over 8 steps fall on 0, 3 and 6; rotate 1 moves each one step on. More pulses
    // than steps fill the ring once, as with 9 over 4.
    for (const auto& c : { Case { 8, 3, 0, { 0, 3, 6 } }, Case { 8, 3, 1, { 1, 4, 7 } }, Case { 8, 0, 0, {} }, Case { 4, 9, 0, { 0, 1, 2, 3 } } })
    {
        SCOPED_TRACE (testing::Message() << c.steps << "/" << c.pulses << " rotate " << c.rotate);
        const auto image = drawn (300, 200, [&] (juce::Graphics& g) {
            drawEuclidRing (g, centre, 0, { c.steps, c.pulses, c.rotate, 0.25 }, 0.0, 0.0f);
        });
        for (int j = 0; j < c.steps; ++j)
        {
            // A dot is brighter than the faint ring under it.
            const bool dot = std::find (c.dots.begin(), c.dots.end(), j) != c.dots.end();
            EXPECT_EQ (lit (image, ringStep (centre, j, c.steps), 60), dot) << j;
        }
    }
}

TEST (WallFigures, CurrentStepFollowsTheBeatAtTheRingsRate)
{
    const juce::Point<float> centre (150.0f, 100.0f);
    // Each step lasts 0.5 beats here, so beat 2.75 is 5.5 steps in, which is step 5.
    auto bigDotAt = [&] (double beat, int step)
    {
        const auto image = drawn (300, 200, [&] (juce::Graphics& g) { drawEuclidRing (g, centre, 0, { 4, 4, 0, 0.5 }, beat, 1.0f); });
        // Only the current dot (radius 5.2 with a full flash) reaches 4 pixels out.
        return lit (image, ringStep (centre, step, 4, 4.0f));
    };
    EXPECT_TRUE (bigDotAt (0.0, 0));
    EXPECT_FALSE (bigDotAt (0.0, 1));
    EXPECT_TRUE (bigDotAt (0.5, 1));
    EXPECT_TRUE (bigDotAt (2.75, 1)); // step 5 of 4 wraps to 1
    EXPECT_FALSE (bigDotAt (2.75, 2));
}

TEST (WallFigures, VortexSparkStartsAtTheTopOfItsPath)
{
    // One spark, no WILD, at beat 0: angle straight up, distance 40 + 90 x 0.6.
    const juce::Point<float> centre (200.0f, 150.0f);
    const auto image = drawn (400, 300, [&] (juce::Graphics& g) { drawVortex (g, centre, 1, 1.0f, 0.0f, 0.0, 0.0f); });
    // The path's height is flattened like the rings: 0.45 x 94 = 42.3 above the centre, in pixel
    // row 107. The box tested below starts at row 130, clear of the spark.
    const juce::Point<float> head (centre.x, centre.y - 0.45f * 94.0f);
    EXPECT_TRUE (vell::testkit::near (image.getPixelAt ((int) head.x, (int) head.y), auroraRamp (0.1), 12));
    EXPECT_TRUE (vell::testkit::blank (image, { (int) centre.x - 30, (int) centre.y - 20, 60, 40 }));
}
