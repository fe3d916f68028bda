// Discs blended from coverage masks: the coverage itself, the picture against
// the framework's own filled ellipses at quarter-pixel offsets and two
// scales, clipping, and when the masks and the layer are made again.

#include "tests/AllocationCounter.h"
#include "ui/views/DiscLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace vell::brisanca::ui;

namespace
{
// The loops follow a's size, so both pictures must be of the same size for the result to speak for
// all of b. The result is the worst single channel, not a sum: a pixel off by 3 in red and 5 in
// alpha gives 5.
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int worst = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            worst = std::max ({ worst, std::abs (p.getAlpha() - q.getAlpha()), std::abs (p.getRed() - q.getRed()),
                                std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
        }
    return worst;
}

// The opaque fill matters: translucent discs then blend with a known colour and show up as colour
// differences. At 1.8 the picture is 108 by 72 pixels.
juce::Image canvas (float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (60 * scale), juce::roundToInt (40 * scale), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff10201c));
    return image;
}
} // namespace

TEST (DiscLayer, CoverageIsWholeInsideEmptyOutsideAndAddsUpToTheArea)
{
    struct Case
    {
        float diameter, cx, cy;
    };
    // The side leaves room for the disc at its offset, e.g. 15.6 gives 16 + 4 = 20 pixels while
    // the disc runs from 1.2 to 16.8. The 0.8 disc straddles four pixels and fills none, so it
    // exercises partial coverage alone.
    for (const auto& c : { Case { 6.0f, 3.5f, 3.5f }, Case { 2.5f, 2.25f, 2.75f }, Case { 15.6f, 9.0f, 9.5f }, Case { 0.8f, 1.0f, 1.0f } })
    {
        const int side = (int) std::ceil (c.diameter) + 4;
        const auto mask = discCoverage (c.diameter, c.cx, c.cy, side);
        ASSERT_EQ (mask.size(), (size_t) (side * side));
        // The int start value makes the sum run in int, which a byte-sized total would overflow at
        // once. Dividing by 255 turns it into an area in whole pixels, e.g. about 28.27 for the
        // diameter of 6, with 0.23 allowed either way.
        const float area = (float) std::accumulate (mask.begin(), mask.end(), 0) / 255.0f;
        const float r = 0.5f * c.diameter;
        EXPECT_NEAR (area, juce::MathConstants<float>::pi * r * r, 0.02f * r * r + 0.05f) << c.diameter;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                // Distance from the disc's centre to the nearest point of the pixel's square, zero
                // along an axis on which the centre lies within the pixel. If even that point is
                // at or beyond the radius, the disc can't touch the pixel.
                const float far = std::hypot (std::max (std::abs ((float) x + 0.5f - c.cx) - 0.5f, 0.0f),
                                              std::max (std::abs ((float) y + 0.5f - c.cy) - 0.5f, 0.0f));
                // Distance to the square's farthest corner, so a value within the radius means the
                // whole pixel is covered. For the diameter of 6 at 3.5, pixel (6, 3) has 2.5 and
                // 3.54 against a radius of 3: a rim pixel, which neither check below pins down and
                // the area sum has to cover.
                const float nearCorner = std::hypot (std::abs ((float) x + 0.5f - c.cx) + 0.5f, std::abs ((float) y + 0.5f - c.cy) + 0.5f);
                if (far >= r)
                {
                    EXPECT_EQ (mask[(size_t) (y * side + x)], 0) << x << "," << y;
                }
                if (nearCorner <= r)
                {
                    EXPECT_EQ (mask[(size_t) (y * side + x)], 255) << x << "," << y;
                }
            }
    }
}

TEST (DiscLayer, LooksLikeTheFrameworksFilledEllipses)
{
    // Translucent and opaque discs of several sizes at quarter-pixel offsets,
    // overlapping, at 1x and 1.8x: within a few levels of the framework's
    // own ellipses (whose edges are approximated differently).
    const float diameters[] { 2.5f, 6.0f, 15.6f, 24.0f };
    for (const float scale : { 1.0f, 1.8f })
    {
        // Both pictures start from the same fill, so what differs at the end comes from the discs.
        auto expected = canvas (scale), drawn = canvas (scale);
        DiscLayer layer;
        juce::Graphics mine (drawn);
        mine.addTransform (juce::AffineTransform::scale (scale));
        // The masks are prepared for the same scale as the context's transform, while the area and
        // the centres stay in unscaled units. The order is prepare, begin, the discs, then draw,
        // which puts the layer on the picture.
        layer.prepare (diameters, scale);
        layer.begin (mine, { 0.0f, 0.0f, 60.0f, 40.0f });

        juce::Graphics theirs (expected);
        theirs.addTransform (juce::AffineTransform::scale (scale));
        for (int k = 0; k < 12; ++k)
        {
            // Each diameter comes up three times in the twelve discs, once opaque and twice
            // translucent, because the opaque ones are every third. An example of a centre: k = 1
            // at 1.8 has x = 12.1 * 7.2 = 87.12, rounded to 87, which is 21.75 device pixels.
            const int d = k % 4;
            // Centres on whole quarters of a device pixel, as the layer places them.
            const juce::Point<float> centre (std::round ((8.0f + 4.1f * (float) k) * scale * 4.0f) / (4.0f * scale),
                                             std::round ((12.0f + 1.7f * (float) k) * scale * 4.0f) / (4.0f * scale));
            const auto colour = juce::Colour (0xff7f9cf5).withAlpha (k % 3 == 0 ? 1.0f : 0.12f + 0.05f * (float) k);
            layer.disc (d, centre, colour);
            theirs.setColour (colour);
            theirs.fillEllipse (juce::Rectangle<float> (diameters[d], diameters[d]).withCentre (centre));
        }
        layer.draw (mine);
        // This bounds the single worst pixel; the count below bounds how many may be off at all.
        EXPECT_LE (largestDifference (expected, drawn), 40) << scale;

        // Nearly every pixel agrees to a few levels; a rim pixel of the
        // smallest discs may differ more, the framework's ellipse being a
        // coarse polygon at that size.
        int close = 0;
        // Cutting both pictures down to one pixel lets the same helper judge each pixel by itself.
        // At 1x more than 2280 of the 2400 must agree, and the untouched background counts among
        // them.
        for (int y = 0; y < drawn.getHeight(); ++y)
            for (int x = 0; x < drawn.getWidth(); ++x)
                close += largestDifference (drawn.getClippedImage ({ x, y, 1, 1 }), expected.getClippedImage ({ x, y, 1, 1 })) <= 3;
        EXPECT_GT (close, 0.95 * drawn.getWidth() * drawn.getHeight()) << scale;
    }
}

TEST (DiscLayer, DiscsOutsideTheClipOrTheAreaAreLeftOut)
{
    const float diameters[] { 10.0f };
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (image);
    // The clip ends at x = 30 while the layer's area runs on to x = 50, so the second disc lies
    // inside the area and can be left out on account of the clip alone.
    g.reduceClipRegion (0, 0, 30, 40);
    DiscLayer layer;
    layer.prepare (diameters, 1.0f);
    layer.begin (g, { 10.0f, 10.0f, 40.0f, 20.0f });
    layer.disc (0, { 20.0f, 20.0f }, juce::Colours::white); // inside
    layer.disc (0, { 45.0f, 20.0f }, juce::Colours::white); // outside the clip
    layer.disc (0, { 12.0f, 12.0f }, juce::Colours::white); // cut by the area's corner
    layer.draw (g);

    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colours::white);
    // The layer's picture starts at the area's corner (10, 10), so canvas point (45, 20) is (35,
    // 10) in it. Reading the layer rather than the canvas shows that the disc was skipped at
    // blending, not merely hidden by the clip.
    EXPECT_EQ (layer.image().getPixelAt (45 - 10, 10).getAlpha(), 0) << "nothing blended beyond the clip";
    EXPECT_EQ (image.getPixelAt (12, 12), juce::Colours::white);
    // The disc at 12 with a radius of 5 reaches back to x = 7, so pixel 8 would be inked if the
    // area didn't cut it.
    EXPECT_EQ (image.getPixelAt (8, 12).getAlpha(), 0) << "nothing beyond the layer's area";
}

TEST (DiscLayer, MasksAreMadeAgainOnlyForNewDiametersOrANewScale)
{
    // The two sets share their length and first diameter, so telling them apart takes a look at
    // every value.
    const float some[] { 3.0f, 7.0f }, others[] { 3.0f, 8.0f };
    DiscLayer layer;
    layer.prepare (some, 1.0f);
    // One mask for each pair of horizontal and vertical sub-pixel phases, for each of the two
    // diameters.
    EXPECT_EQ (layer.maskCount(), 2 * DiscLayer::phases * DiscLayer::phases);
    EXPECT_EQ (vell::testkit::allocationsDuring ([&] { layer.prepare (some, 1.0f); }), 0) << "the same set and scale";
    EXPECT_GT (vell::testkit::allocationsDuring ([&] { layer.prepare (some, 1.8f); }), 0) << "a new scale";
    EXPECT_FLOAT_EQ (layer.pixelScale(), 1.8f);
    EXPECT_GT (vell::testkit::allocationsDuring ([&] { layer.prepare (others, 1.8f); }), 0) << "new diameters";
}

TEST (DiscLayer, TheLayerFollowsTheAreaAndBlendingAllocatesNothing)
{
    const float diameters[] { 6.0f, 15.6f };
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    juce::Graphics g (image);
    DiscLayer layer;
    layer.prepare (diameters, 1.0f);

    // One whole frame in the required order. Passing 0 discs runs begin and draw alone, which
    // shows what begin does to the previous picture.
    const auto frame = [&] (juce::Rectangle<float> area, int discs = 20)
    {
        layer.begin (g, area);
        for (int k = 0; k < discs; ++k)
            layer.disc (k % 2, { area.getX() + 3.0f * (float) k, area.getCentreY() }, juce::Colours::orange.withAlpha (0.3f));
        layer.draw (g);
    };
    frame ({ 5.0f, 5.0f, 80.0f, 40.0f });
    // A juce::Image is a handle to shared pixels and == compares the handles, so this tests
    // identity, not content. Holding it also keeps the old pixels alive, so a new picture can't
    // turn up at the same address.
    const auto made = layer.image();
    EXPECT_EQ (vell::testkit::allocationsDuring ([&]
                                                 {
                                                     layer.begin (g, { 5.0f, 5.0f, 80.0f, 40.0f });
                                                     for (int k = 0; k < 20; ++k)
                                                         layer.disc (k % 2, { 5.0f + 3.0f * (float) k, 25.0f }, juce::Colours::orange);
                                                 }),
               0)
        << "only the framework's blit of the layer allocates";
    EXPECT_EQ (layer.image(), made) << "the same size keeps the picture";
    EXPECT_EQ (layer.origin(), juce::Point<int> (5, 5));

    frame ({ 10.0f, 20.0f, 80.0f, 40.0f }, 0);
    EXPECT_EQ (layer.image(), made) << "moved, not resized";
    EXPECT_EQ (layer.origin(), juce::Point<int> (10, 20));
    // Row 20 is where the first frame's discs were centred: y = 25 on the canvas less the origin's
    // 5.
    for (int x = 0; x < 80; ++x)
        ASSERT_EQ (layer.image().getPixelAt (x, 20).getAlpha(), 0) << "the last frame's discs are cleared";

    frame ({ 10.0f, 20.0f, 60.0f, 40.0f });
    EXPECT_NE (layer.image(), made) << "a new size makes a new picture";
    EXPECT_EQ (layer.image().getWidth(), 60);
}
