/*
 * Draws the wall's light into a buffer of floats and checks which rows and pixels it reaches and
 * in what colour. The order is the same throughout: begin sizes the light, a WallLightPass is made
 * over it with a scale, the pass draws in view coordinates, and the test reads the light back.
 * Only the last test goes on to finish, since it counts the allocations of a full pass. The plain
 * colour and fade functions are checked by value, without a buffer.
 */
#include "tests/AllocationCounter.h"
#include "tests/LightRows.h"
#include "ui/kit/Skin.h"
#include "ui/views/WallLight.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::litRowRange;
using vell::testkit::litRows;

namespace
{
// Pixels lie row after row with four floats each: red, green, blue and intensity. Nothing checks
// the bounds, and the pointer holds only while the buffer keeps its storage.
const float* pixel (const vell::anima::Light& light, int x, int y) { return light.pixels.data() + ((size_t) y * (size_t) light.width + (size_t) x) * 4; }

// A strata picture of `rows` rows in one colour.
juce::Image strataOf (int rows, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 128, rows, true);
    image.clear (image.getBounds(), colour);
    return image;
}

} // namespace

TEST (WallLight, StrokesLandAtTheLightScaleWithTheirColourTimesIntensity)
{
    vell::anima::Light light;
    light.begin (100, 60);
    WallLightPass pass (light, 2.0f);
    const juce::Colour c (0xff804020);
    // At scale 2 the stroke covers x 20 to 40 on row 20. Column 30 is its middle, and 45 lies far
    // enough past the end to be dark.
    pass.stroke ({ 10.0f, 10.0f }, { 20.0f, 10.0f }, c, 0.5f);

    EXPECT_EQ (litRowRange (light), std::make_pair (20, 20));
    const auto* p = pixel (light, 30, 20);
    // The colour is stored already multiplied by the intensity: red 0x80 at 0.5 gives 128 / 255 x
    // 0.5 = 0.251.
    EXPECT_NEAR (p[0], c.getFloatRed() * 0.5f, 1e-5f);
    EXPECT_NEAR (p[1], c.getFloatGreen() * 0.5f, 1e-5f);
    EXPECT_NEAR (p[2], c.getFloatBlue() * 0.5f, 1e-5f);
    EXPECT_NEAR (p[3], 0.5f, 1e-5f);
    EXPECT_EQ (pixel (light, 45, 20)[3], 0.0f);
}

TEST (WallLight, ScaleAndColourRules)
{
    // The scale is held between 1 and 2, and passes through unchanged in between.
    EXPECT_EQ (lightScale (0.5f), 1.0f);
    EXPECT_EQ (lightScale (1.8f), 1.8f);
    EXPECT_EQ (lightScale (3.0f), 2.0f);

    const auto& f = fjord();
    EXPECT_EQ (crackColour (true), f.ice);
    EXPECT_EQ (crackColour (false), f.mint.interpolatedWith (juce::Colour (0xffe8a456), 0.35f));
    EXPECT_EQ (sparkColour (true, 40.0f, 0.5f, 3.0f), juce::Colour (0xffd9b98a));

    // A spark fades in over 0.12 s and out over its last 1.5 s.
    EXPECT_NEAR (sparkIntensity (7.0f, 7.0f, 1.0f), 0.0f, 1e-5f);
    // The first argument is the time left, not the age: 6.94 of 7 s left means 0.06 s old, half
    // way through the fade-in. With 0.75 s left it is half way through the fade-out. The peak is
    // 0.85 times the last argument.
    EXPECT_NEAR (sparkIntensity (7.0f - 0.06f, 7.0f, 1.0f), 0.5f * 0.85f, 1e-5f);
    EXPECT_NEAR (sparkIntensity (3.0f, 7.0f, 0.5f), 0.5f * 0.85f, 1e-5f);
    EXPECT_NEAR (sparkIntensity (0.75f, 7.0f, 1.0f), 0.5f * 0.85f, 1e-5f);

    // The sky glows more with a louder sound and a lower pitch.
    EXPECT_GT (skyGlow (0.26f, 1.0f).getBrightness(), skyGlow (0.86f, 1.0f).getBrightness());
    EXPECT_GT (skyGlow (0.5f, 1.0f).getBrightness(), skyGlow (0.5f, 0.0f).getBrightness());
}

TEST (WallLight, AuroraHangsFromTheTopToJustAboveTheWall)
{
    const auto g = wallGeometry (578.0f, 414.0f);
    vell::anima::Light light;
    light.begin (578, 414);
    WallLightPass (light, 1.0f).aurora (578.0f, g, 3.0f, 0.2f, 0.5f, 0.8f);
    const auto [first, last] = litRowRange (light);
    ASSERT_LE (first, last);
    EXPECT_GE (first, 5);
    // The wall's top is at 49.68, so row 48 is the last that may be lit.
    EXPECT_LT (last, (int) g.wallArea.getY());
}

TEST (WallLight, ZoomedWallLightsOnlyRowsOnTheWall)
{
    const auto strata = strataOf (256, juce::Colour (0xff406080));
    const std::vector<float> envelope (256, 0.5f);
    const std::vector<bool> edges (256, false);

    // Half the sound lies off the wall, above or below it; the water is cut
    // off just under the water line so that no reflection is drawn.
    for (const auto half : { 0.0f, 0.5f })
    {
        SCOPED_TRACE (half);
        auto g = wallGeometry (578.0f, 414.0f);
        g.viewStart = half;
        g.viewEnd = half + 0.5f;
        vell::anima::Light light;
        light.begin (578, 414);
        WallLightPass (light, 1.0f).wall (g, { strata, envelope, edges, half + 0.25f, 0.0f, false }, 2.0f, g.floorY + 1.0f);
        const auto rows = litRows (light);
        // Fatal because front and back of an empty list are undefined. It also keeps a dark
        // picture from passing the bounds below.
        ASSERT_FALSE (rows.empty());
        EXPECT_GE ((float) rows.front(), g.wallArea.getY() - 5.0f);
        EXPECT_LE ((float) rows.back(), g.wallArea.getBottom() + 5.0f);
    }
}

TEST (WallLight, FrozenCrackIsIceAndItsReflectionShowsIt)
{
    const auto strata = strataOf (256, juce::Colour (0xff203040));
    const std::vector<float> envelope;
    const std::vector<bool> edges (256, false);
    const auto g = wallGeometry (578.0f, 414.0f);
    // The reflection is squashed to 0.8 of the height above the water: 0.9 lies 28.15 above the
    // line, so its image is 22.5 below it, in row 354.
    const auto mirrored = (int) std::round (g.floorY + (g.floorY - wallY (g, 0.9f)) * 0.8f);

    auto blueOverGreen = [&] (bool freeze)
    {
        vell::anima::Light light;
        light.begin (578, 414);
        WallLightPass (light, 1.0f).wall (g, { strata, envelope, edges, 0.9f, 0.2f, freeze }, 5.0f, 414.0f);
        float best = 0.0f, ratio = 0.0f;
        // Takes the brightest of three rows, since rounding may put the reflection one row off.
        // The small floor under green avoids a division by zero.
        for (int y = mirrored - 1; y <= mirrored + 1; ++y)
        {
            const auto* p = pixel (light, (int) centreX (g), y);
            if (p[3] > best)
            {
                best = p[3];
                ratio = p[2] / std::max (p[1], 1e-6f);
            }
        }
        return ratio;
    };
    // Ice has more blue than green, and the unfrozen mix more green than blue, so the ratio tells
    // them apart at any brightness.
    EXPECT_GT (blueOverGreen (true), 1.0f);
    EXPECT_LT (blueOverGreen (false), 1.0f);
}

TEST (WallLight, SplashIsARingOnTheWaterThatFades)
{
    vell::anima::Light light;
    light.begin (200, 100);
    WallLightPass pass (light, 1.0f);
    pass.splash (50.0f, 100.0f, 0.5f, 1.0f); // radius 14, 3 below the water line
    // The ring is centred on (100, 53), so its sides are at x 114 and 86. Either of two
    // neighbouring columns may hold the light, hence the sums.
    EXPECT_GT (pixel (light, 114, 53)[3] + pixel (light, 113, 53)[3], 0.0f);
    EXPECT_GT (pixel (light, 86, 53)[3] + pixel (light, 87, 53)[3], 0.0f);
    // A dark centre tells a ring from a filled disc.
    EXPECT_EQ (pixel (light, 100, 53)[3], 0.0f);
    const auto [first, last] = litRowRange (light);
    EXPECT_GE (first, 49);
    EXPECT_LE (last, 57);

    vell::anima::Light faded;
    faded.begin (200, 100);
    WallLightPass (faded, 1.0f).splash (50.0f, 100.0f, 1.8f, 1.0f);
    EXPECT_TRUE (litRows (faded).empty());
}

TEST (WallLight, NoStrataLightsNothing)
{
    // A null image and empty lists together: the wall must return without reading a row.
    const juce::Image none;
    const std::vector<float> envelope;
    const std::vector<bool> edges;
    vell::anima::Light light;
    light.begin (100, 100);
    WallLightPass (light, 1.0f).wall (wallGeometry (100.0f, 100.0f), { none, envelope, edges, 0.5f, 0.0f, false }, 0.0f, 100.0f);
    EXPECT_TRUE (litRows (light).empty());
}

TEST (WallLight, APassAllocatesNothingOnceTheBufferHasItsSize)
{
    const auto strata = strataOf (256, juce::Colour (0xff406080));
    const std::vector<float> envelope (256, 0.7f);
    std::vector<bool> edges (256, false);
    edges[40] = true;
    const auto g = wallGeometry (578.0f, 414.0f);
    vell::anima::Light light;
    // One sky pixel for each of the 745 rows of the light. 1040 x 745 is the 578 x 414 view at
    // scale 1.8.
    const std::vector<juce::PixelRGB> sky (745, vell::anima::opaquePixel (fjord().black));
    auto pass = [&]
    {
        light.begin (1040, 745);
        WallLightPass p (light, 1.8f);
        p.aurora (578.0f, g, 4.0f, 0.3f, 0.5f, 0.6f);
        p.whirl (g, { 300.0f, 250.0f }, 4.0f, 1.0f, 1.0f);
        p.wall (g, { strata, envelope, edges, 0.4f, 0.5f, false }, 4.0f, 414.0f);
        for (int i = 0; i < 200; ++i)
        {
            p.spark ({ 100.0f + (float) i, 200.0f }, { 20.0f, -30.0f }, sparkColour (i % 8 == 0, (float) i, 0.5f, 4.0f), 0.6f);
            p.snowFlake ({ 3.0f * (float) i, 100.0f }, 2.0f, 0.4f, i < 36, 0.3f);
        }
        light.finish (false, fjord().black, sky);
    };
    // The first pass lets the buffers grow to their size; the count covers the second, including
    // its begin and finish.
    pass();
    EXPECT_EQ (vell::testkit::allocationsDuring (pass), 0);
}
