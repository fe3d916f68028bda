// The SHORE map's layers drawn alone into an image: dot sizes, twinkle and
// marking under a type filter, the HUELLA path past a mark off the map, a label kept in
// the view, chips left out, the CURRENT cursor and trail, the footer, and
// layers that allocate nothing of their own once drawn.
#include "amalgama/MorphView.h"
#include "shore/ShoreMapGeometry.h"
#include "shore/SonicMapDrawing.h"
#include "shore/StoneColours.h"
#include "tests/AllocationCounter.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

namespace
{
// Pixel size of the view handed to the draw calls, and of the canvas unless a test asks for
// another. The tests read fixed pixels, so a smaller view would move their sample points off the
// image.
constexpr int W = 578, H = 414;

// A stone whose map point is the centre of pixel (px, py).
Shore::Stone stoneAtPixel (int px, int py, float seconds, int type, const juce::String& path = "/s/a.wav")
{
    // Drawing turns the map position back into this pixel, so tests can place a stone by pixel and
    // read the same pixel afterwards. The added half aims at the pixel's centre: a small round dot
    // centred on a corner would cover four pixels only in part, and exact colour checks would
    // fail.
    const auto at = mapPosition (W, H, { (float) px + 0.5f, (float) py + 0.5f });
    Shore::Stone stone;
    stone.path = path;
    stone.seconds = seconds;
    stone.x = at.x;
    stone.y = at.y;
    stone.type = type;
    return stone;
}

// The last argument clears the image to transparent, which inked relies on: without it leftover
// memory could count as drawing.
juce::Image blankCanvas (int w = W, int h = H) { return juce::Image (juce::Image::ARGB, w, h, true); }

// Any alpha above zero counts, so faint halos and the soft edges of lines are seen as well as
// solid dots. Use an exact colour comparison where coverage matters.
bool inked (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() > 0; }
} // namespace

TEST (SonicMapDrawing, MarkedDotsAre2Point5PxAt0SecondsAnd6PxAt8)
{
    const auto& f = fjord();
    struct Case
    {
        float seconds;
        bool snowTwoPxOut;
    };
    const Case cases[] = { { 0.0f, false }, { 8.0f, true }, { 30.0f, true } };
    // One layer serves the three cases, so the dot sizes must also come out right when a layer is
    // reused from an earlier paint.
    DiscLayer layer;
    for (const auto& c : cases)
    {
        juce::Array<Shore::Stone> stones;
        stones.add (stoneAtPixel (200, 200, c.seconds, 1));
        auto image = blankCanvas();
        juce::Graphics g (image);
        // Clock 0, no type filter and stone 0 under the mouse: the hover is what marks the dot,
        // and a marked dot is drawn in full snow, which makes its coverage readable from colour.
        drawStones (g, W, H, stones, { 0.0f, 0u, 0, -1, false, {} }, layer);

        EXPECT_EQ (image.getPixelAt (200, 200), f.snow) << c.seconds;
        // This pixel spans 1.5 to 2.5 px from the centre. A dot 6 px across has radius 3 and
        // covers it wholly, while one 2.5 px across has radius 1.25 and does not touch it.
        EXPECT_EQ (image.getPixelAt (202, 200) == f.snow, c.snowTwoPxOut) << c.seconds;
        // Three pixels up spans 2.5 to 3.5 px, which radius 3 covers only in part, so the colour
        // cannot be full snow. The 30 s case meets the same bound, which shows that growth stops
        // instead of following the length.
        EXPECT_EQ (image.getPixelAt (200, 197) == f.snow, false) << c.seconds;
        EXPECT_TRUE (inked (image, 200, 195)) << "the halo reaches twice the dot";
    }
}

TEST (SonicMapDrawing, StonesOutsideTheFilterHoldStillAndAreNotMarkedByHover)
{
    juce::Array<Shore::Stone> stones;
    stones.add (stoneAtPixel (100, 200, 8.0f, 1)); // KICK: in the filter
    stones.add (stoneAtPixel (300, 200, 8.0f, 11)); // PAD: filtered out
    // Bit n of the mask stands for type n, so bit 1 lets the first stone through and leaves out
    // the one of type 11. A mask of 0 means no filter.
    const unsigned int kicksOnly = 1u << 1;
    DiscLayer layer;

    // Each call paints on a fresh canvas with the same stones and mask, so a difference between
    // two results comes from the clock or the hover.
    const auto paintAt = [&] (float clock, int hover)
    {
        auto image = blankCanvas();
        juce::Graphics g (image);
        drawStones (g, W, H, stones, { clock, kicksOnly, hover, -1, false, {} }, layer);
        return image;
    };

    // Hover is -1 in both paints because a marked centre is solid snow and would hide the twinkle.
    const auto early = paintAt (0.0f, -1), later = paintAt (1.3f, -1);
    EXPECT_NE (early.getPixelAt (100, 200), later.getPixelAt (100, 200)) << "a stone in the filter twinkles";
    EXPECT_EQ (early.getPixelAt (300, 200), later.getPixelAt (300, 200)) << "a filtered-out stone holds still";
    // A second pixel, off the centre, so that whatever surrounds the dot has to hold still too.
    EXPECT_EQ (early.getPixelAt (300, 206), later.getPixelAt (300, 206));

    EXPECT_EQ (paintAt (0.0f, 0).getPixelAt (100, 200), fjord().snow);
    // Index 1 is the filtered-out stone. Its hovered pixel must equal the one painted without
    // hover, not merely differ from snow.
    EXPECT_EQ (paintAt (0.0f, 1).getPixelAt (300, 200), early.getPixelAt (300, 200)) << "no mark under a filter";
}

TEST (SonicMapDrawing, LoadedStonesShowFullyOnlyWithCurrentOn)
{
    juce::Array<Shore::Stone> stones;
    stones.add (stoneAtPixel (200, 200, 8.0f, 8));
    DiscLayer layer;
    // The clock stays at 0, so a change in alpha cannot be twinkle. The last scene field is asked
    // by stone index whether that stone's sound is loaded, and the switch before it decides
    // whether the answer counts.
    const auto paint = [&] (bool currentOn, bool loaded)
    {
        auto image = blankCanvas();
        juce::Graphics g (image);
        drawStones (g, W, H, stones, { 0.0f, 0u, -1, -1, currentOn, [loaded] (int) { return loaded; } }, layer);
        return image.getPixelAt (200, 200);
    };
    // This also needs the unloaded dot to be translucent: if both were opaque, the comparison
    // would fail.
    EXPECT_GT (paint (true, true).getAlpha(), paint (true, false).getAlpha());
    EXPECT_EQ (paint (false, true), paint (true, false)) << "CURRENT off: no stone counts as loaded";
}

TEST (SonicMapDrawing, HuellaPathSkipsAMarkNotOnTheMap)
{
    juce::Array<Shore::Stone> stones;
    stones.add (stoneAtPixel (100, 150, 1.0f, 1, "/s/kick.wav"));
    stones.add (stoneAtPixel (300, 150, 1.0f, 11, "/s/pad.wav"));
    stones.add (stoneAtPixel (500, 150, 1.0f, 8, "/s/bass.wav"));

    // Kick, pad, a mark whose file left the map, bass, and an index past the stones.
    auto image = blankCanvas();
    juce::Graphics g (image);
    // With three stones the valid indices are 0 to 2, so 3 must be passed over just as -1 is. The
    // -1 also breaks the line: stones 1 and 2 are both on the map, yet are not joined across it.
    drawHuella (g, W, H, stones, { 0, 1, -1, 2, 3 });

    // The ring's stroke may fall on either of two neighbouring pixels, so ink in one of them is
    // enough.
    for (int x : { 100, 300, 500 })
        EXPECT_TRUE (inked (image, x + 5, 150) || inked (image, x + 6, 150)) << "a ring on the stone at " << x;
    // Halfway between the stones at 100 and 300. The next check reads 400, halfway between 300 and
    // 500.
    EXPECT_TRUE (inked (image, 200, 150)) << "kick to pad";
    EXPECT_FALSE (inked (image, 400, 150)) << "no line through the missing mark";
    // Read above the centre because the path runs along row 150 and may ink the centre itself.
    // Three pixels up lies inside the ring and clear of the line.
    EXPECT_FALSE (inked (image, 300, 147)) << "a ring, not a dot";
}

TEST (SonicMapDrawing, GatherRingsTakeTheirSlotsColours)
{
    juce::Array<Shore::Stone> stones;
    stones.add (stoneAtPixel (100, 200, 1.0f, 1));
    stones.add (stoneAtPixel (300, 200, 1.0f, 1));
    auto image = blankCanvas();
    juce::Graphics g (image);
    // The two lists are paired by position: stone 1 takes slot 2 and stone 0 takes slot 4. Slot 5
    // has no stone and is left over, so more free slots than stones is a normal input.
    drawGather (g, W, H, stones, { 1, 0 }, { 2, 4, 5 });

    // Nine pixels right of the centre falls on the ring. Its edge is translucent, so alpha is
    // forced to 255 and the colours alone are compared.
    EXPECT_EQ (image.getPixelAt (309, 200).withAlpha ((juce::uint8) 255), MorphView::slotColour (2)) << "first stone, first empty slot";
    EXPECT_EQ (image.getPixelAt (109, 200).withAlpha ((juce::uint8) 255), MorphView::slotColour (4));
    EXPECT_TRUE (inked (image, 200, 200)) << "joined in order";
}

TEST (SonicMapDrawing, LabelNearTheEdgesStaysInsideTheView)
{
    const juce::String text = "PAD   a rather long name of a sound   12.5 s";
    // One point close to the right edge, one close to the bottom, and one close to both, where the
    // label has to be moved in two directions at once.
    for (const auto at : { juce::Point<float> (570, 200), juce::Point<float> (300, 412), juce::Point<float> (575, 410) })
    {
        // The canvas is larger than the view so that a label running over the right or bottom edge
        // leaves ink to count. On a canvas of W by H it would be clipped and go unnoticed.
        auto image = blankCanvas (W + 200, H + 100);
        juce::Graphics g (image);
        drawStoneLabel (g, W, H, text, at);

        int inside = 0, outside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (inked (image, x, y))
                    ++(x < W && y < H ? inside : outside);
        // Guards the next check, which a label that drew nothing would pass.
        EXPECT_GT (inside, 50) << at.toString();
        EXPECT_EQ (outside, 0) << at.toString();
    }
}

TEST (SonicMapDrawing, StoneLabelsTellTypeNameAndLength)
{
    Shore::Stone stone;
    stone.path = "/s/Deep Kick.wav";
    stone.seconds = 1.26f;
    stone.type = 1;
    // The length is rounded to one decimal, 1.26 to 1.3, and the name loses its folder and
    // extension.
    EXPECT_EQ (stoneLabel (stone), "KICK   Deep Kick   1.3 s");
    stone.type = 0;
    // Type 0 has no name to show, so the gap after the type goes with it.
    EXPECT_EQ (stoneLabel (stone), "Deep Kick   1.3 s");
}

TEST (SonicMapDrawing, ChipsWithoutABoxAreLeftOut)
{
    const std::vector<TypeChip> chips { { "ALL", -1, fjord().frost, true }, { "KICK 3", 1, typeColour (1), false },
                                        { "PAD 1", 11, typeColour (11), true } };
    // Boxes are matched to chips by index. An empty rectangle means there was no room, so the
    // vectors keep equal length and KICK 3 still has an entry.
    const std::vector<juce::Rectangle<float>> boxes { { 14, 40, 40, 18 }, {}, { 14, 62, 50, 18 } };
    auto image = blankCanvas();
    juce::Graphics g (image);
    drawTypeChips (g, chips, boxes);

    EXPECT_EQ (image.getPixelAt (14, 50), fjord().frost) << "the outline of an on chip";
    EXPECT_EQ (image.getPixelAt (14, 70), typeColour (11));
    int ink = 0;
    // Counts ink outside the two real boxes. It would catch a chip drawn at the empty rectangle's
    // origin as well as text spilling out of its neighbours.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            ink += inked (image, x, y) && ! (boxes[0].contains ((float) x, (float) y) || boxes[2].contains ((float) x, (float) y));
    EXPECT_EQ (ink, 0) << "nothing drawn for the chip left out";
}

TEST (SonicMapDrawing, CurrentCursorReachAndTrail)
{
    const auto& f = fjord();
    auto image = blankCanvas();
    juce::Graphics g (image);
    // (0.25, 0.5) carried up to 0.2 right and 0.1 down: the box spans both points.
    drawCurrentCursor (g, W, H, 0.25f, 0.5f, 0.2f, -0.1f);
    // Map y grows upward, so the reach of -0.1 takes 0.5 to 0.4, lower on the screen; x goes from
    // 0.25 to 0.45.
    const auto p = mapPoint (W, H, 0.25f, 0.5f), q = mapPoint (W, H, 0.45f, 0.4f);
    // Read to the left of the cursor, because the reach extends right and down and its fill would
    // otherwise answer for the circle.
    EXPECT_TRUE (inked (image, (int) p.x - 6, (int) p.y)) << "the cursor's circle";
    EXPECT_TRUE (inked (image, (int) ((p.x + q.x) / 2), (int) ((p.y + q.y) / 2))) << "inside the reach";
    EXPECT_FALSE (inked (image, (int) q.x + 5, (int) q.y + 5)) << "beyond the reach";

    auto trail = blankCanvas();
    juce::Graphics t (trail);
    const std::vector<juce::Point<float>> points { { 0.1f, 0.1f }, { 0.5f, 0.5f }, { 0.9f, 0.5f } };
    const auto target = mapPoint (W, H, 0.9f, 0.9f);
    drawTrail (t, W, H, points, 0.0f, target);
    const auto head = mapPoint (W, H, 0.9f, 0.5f);
    EXPECT_EQ (trail.getPixelAt ((int) head.x, (int) head.y), f.snow);
    // The head and the target share x 0.9, so the line between them is vertical. Its midpoint lies
    // away from the last trail segment, which runs level at 0.5.
    EXPECT_TRUE (inked (trail, (int) head.x, (int) (head.y + target.y) / 2)) << "a line to the CURRENT stone";
    const auto mid = mapPoint (W, H, 0.3f, 0.3f);
    EXPECT_TRUE (inked (trail, (int) mid.x, (int) mid.y)) << "the oldest segment, faint";
}

TEST (SonicMapDrawing, FooterWhileListeningAndAfter)
{
    struct Case
    {
        FooterState state;
        const char* want;
    };
    // After the folder come CURRENT on, gathering, stones gathered, slots free and names skipped.
    // Listening outranks the rest: the first case is also gathering with CURRENT on, and shows
    // progress alone. Gathering replaces the hint, and the skipped count changes between NAME and
    // NAMES.
    const Case cases[] = {
        { { true, 12, 40, 9, juce::File ("/sounds/Drums"), true, true, 1, 3 }, "LISTENING  12 / 40" },
        { { false, 40, 40, 40, juce::File ("/sounds/Drums"), false, false, 0, 0 }, "40 SOUNDS  |  Drums  |  SHIFT-DRAG: GATHER INTO AMALGAMA" },
        { { false, 40, 40, 40, juce::File ("/sounds/Drums"), true, false, 0, 0 },
          "40 SOUNDS  |  Drums  |  CURRENT: CLICK TO PLACE, DIPS 17 / 18 CARRY IT  |  SHIFT-DRAG: GATHER INTO AMALGAMA" },
        { { false, 40, 40, 40, juce::File ("/sounds/Drums"), false, true, 2, 5 }, "40 SOUNDS  |  Drums  |  GATHERING 2 / 5" },
        { { false, 40, 40, 40, juce::File ("/sounds/Drums"), false, true, 2, 5, 1 },
          "40 SOUNDS  |  Drums  |  1 NAME NOT UTF-8, SKIPPED  |  GATHERING 2 / 5" },
        { { true, 12, 40, 9, juce::File ("/sounds/Drums"), false, false, 0, 0, 3 }, "LISTENING  12 / 40" },
        { { false, 40, 40, 40, juce::File ("/sounds/Drums"), false, false, 0, 0, 3 },
          "40 SOUNDS  |  Drums  |  3 NAMES NOT UTF-8, SKIPPED  |  SHIFT-DRAG: GATHER INTO AMALGAMA" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (footerText (c.state), c.want);
}

TEST (SonicMapDrawing, PaintCacheFollowsWhatItShows)
{
    ShoreMapPaintCache cache;
    Shore::Stone kick { "/s/kick.wav", 0, 0, 1.0f, 0, 0, 1 }, pad { "/s/pad.wav", 0, 0, 2.0f, 0, 0, 11 };
    EXPECT_EQ (cache.label (0, kick), "KICK   kick   1.0 s");
    // The index alone cannot be the cache's key, since after a new listening it may stand for
    // another stone.
    EXPECT_EQ (cache.label (0, pad), "PAD   pad   2.0 s") << "the shore listened again: same index, other stone";
    EXPECT_EQ (cache.label (1, kick), "KICK   kick   1.0 s");

    FooterState state { true, 1, 9, 0, {}, false, false, 0, 0 };
    EXPECT_EQ (cache.footer (state), "LISTENING  1 / 9");
    state.listened = 2;
    EXPECT_EQ (cache.footer (state), "LISTENING  2 / 9");

    std::array<int, 16> counts {};
    counts[1] = 3;
    cache.layChips (counts, 0u, 578);
    // ALL plus the one type with a count; types with no sounds get no chip.
    ASSERT_EQ (cache.chips().size(), 2u);
    EXPECT_TRUE (cache.chips()[0].on);
    cache.layChips (counts, 1u << 1, 578);
    EXPECT_FALSE (cache.chips()[0].on) << "a filter change lays the chips again";
    EXPECT_TRUE (cache.chips()[1].on);
    cache.layChips (counts, 1u << 1, 30);
    // The chip stays in the list with an empty box, the form drawTypeChips leaves out, so chips
    // and boxes still match by index.
    EXPECT_TRUE (cache.chipBoxes()[1].isEmpty()) << "a narrow view has no room for KICK 3";
}

TEST (SonicMapDrawing, SkyBandsAreTheGradientsAndAreMadeOncePerSizeAndScale)
{
    // At 0 s the aurora's band lies at the left edge, so in the middle and
    // at the right only sky, glow and water are drawn.
    constexpr float clockWithoutAurora = 0.0f;
    // The fractional scale checks that the bands follow physical pixels: bands made at scale 1 and
    // stretched would differ from the gradients.
    for (const float scale : { 1.0f, 1.8f })
    {
        auto image = blankCanvas (juce::roundToInt (W * scale), juce::roundToInt (H * scale));
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        ShoreSky sky;
        drawShoreSky (g, W, H, clockWithoutAurora, sky);

        auto gradients = blankCanvas (image.getWidth(), image.getHeight());
        {
            juce::Graphics r (gradients);
            r.addTransform (juce::AffineTransform::scale (scale));
            // The reference is painted with plain gradients: the sky over the full height, then a
            // frost glow that fades out at 0.6 of it.
            r.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0d1b1f), 0.0f, juce::Colour (0xff04100e), (float) H));
            r.fillAll();
            r.setGradientFill (juce::ColourGradient::vertical (fjord().frost.withAlpha ((juce::uint8) 0x1a), 0.0f,
                                                                fjord().frost.withAlpha ((juce::uint8) 0), 0.6f * (float) H));
            r.fillAll();
        }
        // Stops 60 units above the bottom, because the reference has no water. Sampling one row in
        // seven keeps the loop short, and the assertion ends the test at the first mismatch.
        for (int y = 0; y < juce::roundToInt ((H - 60) * scale); y += 7)
            for (int x : { image.getWidth() / 2, image.getWidth() - 1 })
                ASSERT_EQ (image.getPixelAt (x, y), gradients.getPixelAt (x, y)) << scale << " " << x << "," << y;

        // The buffer's address and length stand for the bands' identity; the next call changes the
        // clock alone, which must not replace them.
        const auto* bands = sky.bands.data();
        const auto count = sky.bands.size();
        drawShoreSky (g, W, H, clockWithoutAurora + 1.0f, sky);
        EXPECT_EQ (sky.bands.data(), bands) << "the same size and scale keep the bands";

        drawShoreSky (g, W + 10, H, clockWithoutAurora, sky);
        EXPECT_EQ (sky.bandsSize, juce::Point<int> (W + 10, H)) << "a new size makes them again";
        juce::Graphics other (image);
        other.addTransform (juce::AffineTransform::scale (scale + 0.5f));
        drawShoreSky (other, W, H, clockWithoutAurora, sky);
        EXPECT_FLOAT_EQ (sky.bandsScale, scale + 0.5f) << "and so does a new scale";
        // A larger scale has more physical pixels to cover, so the number of bands changes with
        // it.
        EXPECT_NE (sky.bands.size(), count);
    }
}

TEST (SonicMapDrawing, LayersAllocateNothingOfTheirOwnAfterTheFirstFrame)
{
    // Into an empty clip the framework draws nothing, so what is counted is
    // the layers' own work. (The sky is left out: the framework copies every
    // gradient it is given and builds every stroke, clip or not.)
    auto image = blankCanvas();
    juce::Graphics g (image);
    g.reduceClipRegion (juce::Rectangle<int>());

    juce::Array<Shore::Stone> stones;
    // Lengths run from 0 to 9.5 s and types from 0 to 16, so the stones differ in size and colour
    // while x stays between 30 and 505, inside the view.
    for (int i = 0; i < 20; ++i)
        stones.add (stoneAtPixel (30 + 25 * i, 200, 0.5f * (float) i, i % 17, "/s/" + juce::String (i) + ".wav"));
    const std::vector<juce::Point<float>> trail (90, { 0.5f, 0.5f });
    std::array<int, 16> counts {};
    counts.fill (2);
    ShoreMapPaintCache cache;
    FooterState footer { false, 20, 20, 20, juce::File ("/s"), true, false, 0, 0 };
    // Stones 3 and 4 are singled out, CURRENT is on and the even stones count as loaded, so
    // several ways of drawing a stone are used in one frame.
    const StoneScene scene { 1.0f, 0u, 3, 4, true, [] (int i) { return i % 2 == 0; } };
    const juce::Array<int> marks { 1, 2, -1, 3 }, gathered { 1, 2 }, freeSlots { 3, 4 };

    const std::pair<const char*, std::function<void()>> layers[] = {
        { "frame", [&] { drawMapFrame (g, W, H); } },
        { "no folder", [&] { drawNoFolder (g, W, H); } },
        { "flake", [&] { drawFlake (g, W, H, 0.5f, 0.5f, 2.0f, 0.3f); } },
        { "cursor", [&] { drawCurrentCursor (g, W, H, 0.3f, 0.3f, 0.1f, 0.1f); } },
        { "stones", [&] { drawStones (g, W, H, stones, scene, cache.stoneLayer); } },
        { "huella", [&] { drawHuella (g, W, H, stones, marks); } },
        { "gather", [&] { drawGather (g, W, H, stones, gathered, freeSlots); } },
        { "trail", [&] { drawTrail (g, W, H, trail, 1.0f, juce::Point<float> (3, 3)); } },
        { "label", [&] { drawStoneLabel (g, W, H, cache.label (2, stones[2]), { 3, 3 }); } },
        { "chips", [&] { cache.layChips (counts, 1u << 2, W); drawTypeChips (g, cache.chips(), cache.chipBoxes()); } },
        { "footer", [&] { drawFooter (g, W, H, cache.footer (footer)); } },
    };
    for (const auto& [name, draw] : layers)
    {
        // The uncounted first draw lets caches and reused buffers fill. The second draws the same
        // thing, so an allocation there would recur on each frame.
        draw();
        EXPECT_EQ (vell::testkit::allocationsDuring (draw), 0) << name;
    }
}
