/*
 * Checks the arithmetic behind the wall without drawing a view: mapping between sound positions
 * and pixels, the outline, hashes and noise, strata colours, strip peaks, slices, hit areas and
 * the weather. Most tests start from one 578 x 414 geometry and compare against tables or formulas
 * written out again here, so a constant changed in the wall's code must be changed here too. The
 * later parts lean on the first: outline and hit areas both use the mapping from position to
 * height. The weather alone keeps state between calls, so its steps must run in order.
 */
#include "ui/views/WallMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace vell::brisanca::ui;

// 578 x 414: wall (127.16, 49.68, 323.68, 281.52), strip x 480.84 width 83.16, water at 331.2.
namespace
{
WallGeometry view() { return wallGeometry (578.0f, 414.0f); }
} // namespace

TEST (WallMaths, Mapping)
{
    struct Case
    {
        float viewStart, viewEnd, u, y;
    };
    const auto g = view();
    const auto top = g.wallArea.getY(), height = g.wallArea.getHeight();
    // The height is top + (u - viewStart) / (viewEnd - viewStart) x height, with no clamping: 0 in
    // a view of 0.25 to 0.75 gives -0.5, half a wall above the top. The floor on the range keeps
    // an empty view from dividing by zero.
    const Case cases[] {
        { 0, 1, 0, top },
        { 0, 1, 1, top + height },
        { 0, 1, 0.5f, top + 0.5f * height },
        { 0.25f, 0.75f, 0.5f, top + 0.5f * height },
        { 0.25f, 0.75f, 0.0f, top - 0.5f * height },
        { 0.5f, 0.50005f, 0.5001f, top + height }, // a range under 0.0001 counts as 0.0001
        { 0.5f, 0.5f, 0.50005f, top + 0.5f * height },
    };
    for (const auto& c : cases)
    {
        auto z = g;
        z.viewStart = c.viewStart;
        z.viewEnd = c.viewEnd;
        EXPECT_NEAR (wallY (z, c.u), c.y, 0.05f) << c.viewStart << ".." << c.viewEnd << " at " << c.u;
    }
    // The wall reaches one pixel past each edge, with that pixel's limit included.
    EXPECT_TRUE (onWall (g, top - 1.0f));
    EXPECT_FALSE (onWall (g, top - 1.1f));
    EXPECT_TRUE (onWall (g, g.wallArea.getBottom() + 1.0f));
    EXPECT_FALSE (onWall (g, g.wallArea.getBottom() + 1.1f));
    // There and back: wallPosition must undo wallY.
    EXPECT_NEAR (wallPosition (g, wallY (g, 0.3f)), 0.3f, 1e-5f);
}

TEST (WallMaths, ProfileFollowsTheEnvelope)
{
    const auto g = view();
    const std::vector<float> none;
    const std::vector<float> envelope { 0.0f, 1.0f };
    const auto half = 0.5f * g.wallArea.getWidth();
    // The roughness of the edge, written out again as three sine waves, at most 0.035 together.
    // The side s is -1 for left and 1 for right, which makes the two edges differ.
    const auto wobble = [] (float v, float s)
    { return 0.006f * std::sin (167 * v + s * 0.7f) + 0.018f * std::sin (23 * v + s * 1.3f) + 0.011f * std::sin (71 * v + s * 2.9f); };

    EXPECT_NEAR (halfLeft (g, none, 0.3f), half * (0.86f + wobble (0.3f, -1)), 1e-3f);
    EXPECT_NEAR (halfRight (g, none, 0.3f), half * (0.86f + wobble (0.3f, 1)), 1e-3f);
    // Without an envelope the base is 0.86; with one it runs from 0.84 in silence to 1.0 at full
    // level. Frames are picked, not blended: 0.3 x 2 falls in frame 0, 0.7 x 2 in frame 1. At -3
    // the frame is clamped to 0 while the wobble still uses -3.
    EXPECT_NEAR (halfLeft (g, envelope, 0.3f), half * (0.84f + wobble (0.3f, -1)), 1e-3f);
    EXPECT_NEAR (halfLeft (g, envelope, 0.7f), half * (1.0f + wobble (0.7f, -1)), 1e-3f);
    EXPECT_NEAR (halfLeft (g, envelope, 1.0f), half * (1.0f + wobble (1.0f, -1)), 1e-3f); // the last frame, clamped
    EXPECT_NEAR (halfLeft (g, envelope, -3.0f), half * (0.84f + wobble (-3.0f, -1)), 1e-3f);
}

TEST (WallMaths, Outline)
{
    const std::vector<float> envelope (256, 0.5f);
    const auto g = view();
    const auto points = wallOutlinePoints (g, envelope);
    // 97 points go down the left side and 97 come back up the right, so 96 and 97 are the two
    // bottom corners and 193 ends at the top. Fatal, as those indices are read next.
    ASSERT_EQ (points.size(), 194u);
    EXPECT_FLOAT_EQ (points[0].y, g.wallArea.getY());
    EXPECT_FLOAT_EQ (points[96].y, g.wallArea.getBottom());
    EXPECT_FLOAT_EQ (points[97].y, g.wallArea.getBottom());
    EXPECT_FLOAT_EQ (points[193].y, g.wallArea.getY());
    EXPECT_LT (points[10].x, centreX (g));
    EXPECT_GT (points[150].x, centreX (g));

    const auto path = wallOutline (g, envelope);
    EXPECT_TRUE (path.contains (centreX (g), g.wallArea.getCentreY()));
    EXPECT_FALSE (path.contains (g.wallArea.getX() - 30, g.wallArea.getCentreY()));

    auto empty = g;
    empty.viewStart = empty.viewEnd = 0.4f; // every point on the top edge: no area
    EXPECT_FLOAT_EQ (wallOutline (empty, envelope).getBounds().getHeight(), 0.0f);

    // A geometry without size gives no points at all, so callers must cope with an empty list.
    EXPECT_TRUE (wallOutlinePoints (wallGeometry (0, 0), envelope).empty());
    EXPECT_TRUE (wallOutline (wallGeometry (0, 0), envelope).isEmpty());
}

TEST (WallMaths, Hashes)
{
    // The samples include both ends of the 32-bit range. noiseHash must stay below 1, whereas
    // strataHash may reach it.
    for (const std::uint32_t n : { 0u, 1u, 101u, 0xdeadbeefu, 0xffffffffu })
    {
        EXPECT_GE (noiseHash (n), 0.0f);
        EXPECT_LT (noiseHash (n), 1.0f);
        EXPECT_GE (strataHash (n), 0.0f);
        EXPECT_LE (strataHash (n), 1.0f);
    }
    // Worked by hand: n = 1 → h = 0x4bf19f61, (0xf19f61 ^ 0x4bf1) / 2^24.
    EXPECT_FLOAT_EQ (noiseHash (1), (float) (0xf19f61u ^ 0x4bf1u) / 16777216.0f);
    EXPECT_NE (noiseHash (1), noiseHash (2));
}

TEST (WallMaths, StrataRowsComeInLayersOfSeven)
{
    const std::set<juce::uint32> rocks { 0xff17262a, 0xff23292b, 0xff3b5659, 0xff8ea3a8 };
    std::set<juce::uint32> seen;
    for (int r = 0; r < 256; ++r)
    {
        // r - r % 7 is the first row of the layer: row 16 belongs with row 14.
        EXPECT_EQ (rockLayer (r), rockLayer (r - r % 7)) << r;
        seen.insert (rockLayer (r).getARGB());
    }
    // Comparing whole sets works both ways: no other colour turns up, and each of the four is
    // used.
    EXPECT_EQ (seen, rocks);

    // A silent sound shows nothing but rock.
    juce::Image image (juce::Image::ARGB, 128, 256, true);
    const std::vector<std::array<float, 64>> silent (256, std::array<float, 64> {});
    paintStrataImage (image, silent, 3.0f);
    // Steps of 5 and 9 sample the picture thinly, yet land on different rows within the layers.
    // The fatal check avoids a flood of failures.
    for (int r = 0; r < 256; r += 5)
        for (int c = 0; c < 128; c += 9)
            ASSERT_EQ (image.getPixelAt (c, r), rockColour (r)) << c << ", " << r;

    // A loud band reaches both mirrored columns, away from the rock.
    std::vector<std::array<float, 64>> loud (256, std::array<float, 64> {});
    loud[20][5] = 1.0f;
    paintStrataImage (image, loud, 3.0f);
    // Bands run outwards from the middle of 128 columns: band 5 is at 63 - 5 = 58 on the left and
    // 64 + 5 = 69 on the right.
    EXPECT_EQ (image.getPixelAt (58, 20), image.getPixelAt (69, 20));
    EXPECT_EQ (image.getPixelAt (58, 20), strataColour (20, 256, 5, 1.0f, 3.0f));
    EXPECT_NE (image.getPixelAt (58, 20), rockColour (20));
}

TEST (WallMaths, CrackNoise)
{
    for (int k = 0; k <= 40; k += 7)
    {
        // Frozen noise must not depend on time at all, so two times have to give exactly equal
        // values. The last argument still changes it, as the final check shows.
        EXPECT_EQ (crackNoise (k, 0.0f, true, 0.3f), crackNoise (k, 17.3f, true, 0.3f));
        EXPECT_GE (crackNoise (k, 5.5f, false, 0.3f), 0.0f);
        EXPECT_LE (crackNoise (k, 5.5f, false, 0.3f), 1.0f);
    }
    // Lattice points give the hash itself.
    EXPECT_FLOAT_EQ (crackNoise (0, 0.0f, false, 0.0f), noiseHash (0));
    EXPECT_NE (crackNoise (3, 1.0f, false, 0.3f), crackNoise (3, 2.0f, false, 0.3f));
    EXPECT_NE (crackNoise (3, 1.0f, true, 0.3f), crackNoise (3, 1.0f, true, 0.7f));
}

TEST (WallMaths, StripPeaks)
{
    struct Case
    {
        std::vector<float> samples;
        float height;
        std::vector<float> peaks;
    };
    // Rows are the whole part of the height, and fewer than 4 give nothing. Row i holds samples
    // from floor (i x n / rows) up to the next row's start: 10 over 4 starts at 0, 2, 5 and 7. The
    // peak is the largest absolute value, so -4 counts as 4; a row without samples is 0.
    const Case cases[] {
        { { 0.1f, -0.5f, 0.2f, 0.3f, -0.1f, 0.4f, 0.0f, 0.6f }, 4.0f, { 0.5f, 0.3f, 0.4f, 0.6f } },
        // 10 samples over 4 rows: 0..1, 2..4, 5..6, 7..9
        { { 1, 0, 0, 0, 2, 0, 3, 0, 0, -4 }, 4.9f, { 1, 2, 3, 4 } },
        // more rows than samples: some rows are empty
        { { 0.5f, -0.25f }, 4.0f, { 0.0f, 0.5f, 0.0f, 0.25f } },
        { { 1, 1, 1, 1 }, 3.9f, {} },
        { {}, 100.0f, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stripPeaks (c.samples, c.height), c.peaks) << c.samples.size() << " over " << c.height;
}

TEST (WallMaths, Slices)
{
    // Starts are spaced by (0.85 - 0.25) / 3 = 0.2, and the end itself is not a start.
    const auto s = sliceStarts (0.25f, 0.85f, 3);
    ASSERT_EQ (s.size(), 3u);
    EXPECT_FLOAT_EQ (s[0], 0.25f);
    EXPECT_FLOAT_EQ (s[1], 0.45f);
    EXPECT_FLOAT_EQ (s[2], 0.65f);
    EXPECT_EQ (sliceCount (1.0f), 3);
    // Out-of-range values are held to between 2 and 32 slices.
    EXPECT_EQ (sliceCount (-3.0f), 2);
    EXPECT_EQ (sliceCount (20.0f), 32);
}

TEST (WallMaths, HitAreas)
{
    const auto g = view();
    const std::vector<float> envelope (256, 0.5f);
    const auto headY = wallY (g, 0.5f); // 190.44
    const auto cx = centreX (g);        // 289
    struct Case
    {
        const char* zone;
        juce::Point<float> p;
        bool hit;
    };
    // Cases come in pairs on either side of a limit. The crack reaches less than 8 pixels up or
    // down and about 10 past the outline. At 0.45 of the wall's top the sky changes hands: that
    // line is snow and no longer aurora. Water begins more than 2 pixels below the floor line.
    const Case cases[] {
        { "crack", { cx, headY + 7.9f }, true },
        { "crack", { cx, headY + 8.0f }, false },
        { "crack", { cx - halfLeft (g, envelope, 0.5f) - 9.5f, headY }, true },
        { "crack", { cx - halfLeft (g, envelope, 0.5f) - 10.5f, headY }, false },
        { "snow", { cx, 0.45f * g.wallArea.getY() }, true },
        { "snow", { cx, g.wallArea.getY() - 2.0f }, false },
        { "snow", { g.wallArea.getX() - 23.0f, 40.0f }, true },
        { "snow", { g.wallArea.getX() - 25.0f, 40.0f }, false },
        { "aurora", { 50, 10 }, true },
        { "aurora", { 50, 0.45f * g.wallArea.getY() }, false },
        { "aurora", { g.stripArea.getCentreX(), 21 }, false }, // kept free for ZOOM
        { "aurora", { g.stripArea.getCentreX(), 19 }, true },
        { "whirl", { 30, 200 }, true },
        { "whirl", { cx, 200 }, false },
        { "whirl", { 30, g.floorY - 2.0f }, false },
        { "whirl", { g.stripArea.getCentreX(), 200 }, false },
        { "whirl", { g.wallArea.getRight() + 1.0f, 200 }, false }, // within 12 px of the edge
        { "water", { 100, g.floorY + 2.5f }, true },
        { "water", { 100, g.floorY + 2.0f }, false },
        { "water", { g.stripArea.getCentreX(), g.stripArea.getBottom() + 3.0f }, false },
    };
    for (const auto& c : cases)
    {
        const juce::String zone (c.zone);
        // Any name not listed falls through to waterHit, so a new zone needs its own branch here.
        const bool hit = zone == "crack"    ? crackHit (g, envelope, 0.5f, c.p)
                         : zone == "snow"   ? snowHit (g, c.p)
                         : zone == "aurora" ? auroraHit (g, c.p)
                         : zone == "whirl"  ? whirlHit (g, envelope, c.p)
                                            : waterHit (g, c.p);
        EXPECT_EQ (hit, c.hit) << c.zone << " at " << c.p.toString();
    }
}

TEST (WallMaths, Weather)
{
    // The shade is linear in pitch, 0.56 at 0 and 0.3 either way at 24; lower is darker in sound
    // but higher in value.
    EXPECT_FLOAT_EQ (pitchShadeTarget (-24.0f), 0.86f);
    EXPECT_FLOAT_EQ (pitchShadeTarget (24.0f), 0.26f);
    EXPECT_FLOAT_EQ (pitchShadeTarget (0.0f), 0.56f);
    EXPECT_EQ (whirlThreads (0.0f), 10);
    EXPECT_EQ (whirlThreads (1.0f), 50);

    Weather glide;
    stepWeather (glide, 0.0f, -24.0f, false);
    // Each pass covers 2 % of the way to the target: from 0.5 towards 0.86 that is 0.5072.
    EXPECT_FLOAT_EQ (glide.pitchShade, 0.5f + 0.36f * 0.02f);

    // Silence then a sudden full level: sometimes a strike, never in the first
    // two passes and never with FREEZE; a strike darkens exactly one pass.
    Weather w;
    EXPECT_FALSE (stepWeather (w, 0.0f, 0.0f, false));
    EXPECT_FALSE (stepWeather (w, 1.0f, 0.0f, false)); // a rise, but it only seeds the average
    int strikes = 0;
    for (int onset = 0; onset < 400; ++onset)
    {
        // The quiet passes make each onset a rise from silence again. The first of them also shows
        // that a strike is over after one pass.
        for (int quiet = 0; quiet < 80; ++quiet)
            EXPECT_FALSE (stepWeather (w, 0.0f, 0.0f, false));
        // A copy, so that trying FREEZE leaves the state of w as it was for the real onset.
        Weather frozen = w;
        EXPECT_FALSE (stepWeather (frozen, 1.0f, 0.0f, true));
        if (stepWeather (w, 1.0f, 0.0f, false))
            ++strikes;
    }
    // About 25 strikes are expected; the wide limits allow for chance.
    EXPECT_GT (strikes, 5);  // about 6.25 % of 400
    EXPECT_LT (strikes, 60);
}
