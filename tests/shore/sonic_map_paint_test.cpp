// The SHORE view's picture as a whole: without a folder only the backdrop and
// its word; the chips it draws are the chips it hits, none beyond two rows;
// the footer while listening and after; a hovered stone outside the filter is
// not marked.
#include "shore/ShoreMapGeometry.h"
#include "shore/SonicMap.h"
#include "shore/SonicMapDrawing.h"
#include "tests/SoundFixtures.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::fixtureFolder;

namespace
{
constexpr int W = 578, H = 414;

// One stone of each type in `types`, across the middle of the map.
juce::Array<Shore::Stone> stonesOf (std::initializer_list<int> types, const juce::File& folder)
{
    juce::Array<Shore::Stone> stones;
    int i = 0;
    for (const int type : types)
    {
        Shore::Stone stone;
        stone.path = folder.getChildFile ("s" + juce::String (i) + ".wav").getFullPathName();
        stone.type = type;
        stone.seconds = 2.0f;
        stone.x = 0.1f + 0.8f * (float) i / (float) std::max<size_t> (1, types.size());
        stone.y = 0.5f;
        stones.add (stone);
        ++i;
    }
    return stones;
}

// A view of a processor whose shore holds `stones` of `folder`, done listening
// unless `listened` says how far it got; the view has copied them.
struct MapFixture
{
    MapFixture (const juce::File& folder, const juce::Array<Shore::Stone>& stones, int width = W, int listened = -1)
    {
        auto& shore = p.shore;
        ++shore.generation;
        shore.pool.removeAllJobs (true, Shore::removeTimeoutMs);
        shore.folder = folder;
        {
            const juce::ScopedLock sl (shore.lock);
            shore.stones = stones;
        }
        shore.total.store (stones.size());
        shore.listened.store (listened < 0 ? stones.size() : listened);
        shore.done.store (listened < 0);
        map.setSize (width, H);
        map.setVisible (true);
        map.timerCallback();
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, map.getWidth(), map.getHeight(), true);
        juce::Graphics g (image);
        map.paint (g);
        return image;
    }

    VellBrisancaProcessor p;
    SonicMap map { p };
};

// Pixels of `area` where the two pictures differ.
int differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area,
                 const std::function<bool (int, int)>& skip = {})
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if ((! skip || ! skip (x, y)) && a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}

const juce::Rectangle<int> footerArea { 14, H - 24, W - 28, 16 };
} // namespace

TEST (SonicMapPaint, WithoutAFolderOnlyTheBackdropAndItsWord)
{
    const auto folder = fixtureFolder ("no-folder-map");
    MapFixture f (folder.getChildFile ("gone"), stonesOf ({ 1, 2, 11, 0 }, folder));
    ASSERT_EQ (f.map.stones.size(), 4);
    const auto picture = f.paint();
    EXPECT_TRUE (f.map.typeChips.isEmpty()) << "no chip to hit";

    juce::Image backdrop (juce::Image::ARGB, W, H, true);
    {
        juce::Graphics g (backdrop);
        ShoreSky sky;
        drawShoreSky (g, W, H, f.map.clock, sky);
        for (const auto& flake : f.map.flakes)
            drawFlake (g, W, H, flake.x, flake.y, flake.size, flake.alpha);
        drawMapFrame (g, W, H);
        drawNoFolder (g, W, H);
    }
    EXPECT_EQ (differences (picture, backdrop, { W, H }), 0) << "no stones, chips or footer";

    juce::Image plain (juce::Image::ARGB, W, H, true);
    {
        juce::Graphics g (plain);
        ShoreSky sky;
        drawShoreSky (g, W, H, f.map.clock, sky);
        for (const auto& flake : f.map.flakes)
            drawFlake (g, W, H, flake.x, flake.y, flake.size, flake.alpha);
        drawMapFrame (g, W, H);
    }
    EXPECT_GT (differences (picture, plain, mapArea (W, H).toNearestInt()), 100) << "CHOOSE A FOLDER OF SOUNDS";

    // The same shore in a folder that exists shows its chips and footer.
    MapFixture there (folder, stonesOf ({ 1, 2, 11, 0 }, folder));
    const auto shown = there.paint();
    EXPECT_EQ (there.map.typeChips.size(), 5);
    EXPECT_GT (differences (shown, picture, footerArea), 0);
}

TEST (SonicMapPaint, ChipsDrawnAreTheChipsHitAndATwoRowLimit)
{
    // Every type once: find a width at which one chip finds no room while a
    // later, narrower one still fits into the second row.
    const auto folder = fixtureFolder ("chip-map");
    const auto stones = stonesOf ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0 }, folder);
    std::array<int, 16> counts {};
    counts.fill (1);

    int width = 0;
    size_t dropped = 0, later = 0;
    for (int w = W; w > 150 && width == 0; --w)
    {
        ShoreMapPaintCache cache;
        cache.layChips (counts, 0u, w);
        const auto& boxes = cache.chipBoxes();
        for (size_t i = 0; i < boxes.size() && width == 0; ++i)
            for (size_t j = i + 1; j < boxes.size() && width == 0; ++j)
                if (boxes[i].isEmpty() && ! boxes[j].isEmpty())
                {
                    width = w;
                    dropped = i;
                    later = j;
                }
    }
    ASSERT_GT (width, 0) << "no width drops a chip before a narrower one";

    MapFixture f (folder, stones, width);
    const auto picture = f.paint();
    ShoreMapPaintCache cache;
    cache.layChips (counts, 0u, width);
    const auto& chips = cache.chips();

    juce::Array<int> hitTypes, wanted;
    for (const auto& [box, type] : f.map.typeChips)
    {
        hitTypes.add (type);
        EXPECT_LE (box.getBottom(), 80.0f) << "two rows at most";
    }
    for (size_t i = 0; i < chips.size(); ++i)
        if (! cache.chipBoxes()[i].isEmpty())
            wanted.add (chips[i].type);
    EXPECT_EQ (hitTypes, wanted);
    EXPECT_FALSE (hitTypes.contains (chips[dropped].type)) << chips[dropped].label;
    EXPECT_TRUE (hitTypes.contains (chips[later].type)) << chips[later].label;

    // Drawn only in the boxes that are hit: elsewhere across the chips' band
    // the picture is that of the same view without chips.
    MapFixture bare (folder, {}, width);
    const auto without = bare.paint();
    const auto inAChip = [&] (int x, int y)
    {
        for (const auto& chip : bare.map.typeChips)
            if (chip.first.expanded (1.0f).contains ((float) x, (float) y))
                return true;
        for (const auto& chip : f.map.typeChips)
            if (chip.first.expanded (1.0f).contains ((float) x, (float) y))
                return true;
        return false;
    };
    EXPECT_EQ (differences (picture, without, { 0, 36, width, 54 }, inAChip), 0);
    const auto laterBox = cache.chipBoxes()[later].toNearestInt();
    EXPECT_GT (differences (picture, without, laterBox), 0) << "the later chip is drawn";
}

TEST (SonicMapPaint, FooterWhileListeningAndAfter)
{
    const auto a = fixtureFolder ("footer-a"), b = fixtureFolder ("footer-b");
    const auto stones = stonesOf ({ 1, 8 }, a);

    // While listening the footer tells only how far it got.
    MapFixture listeningA (a, stones, W, 1), listeningB (b, stones, W, 1);
    EXPECT_EQ (differences (listeningA.paint(), listeningB.paint(), footerArea), 0);

    // After, it names the folder.
    MapFixture doneA (a, stones), doneB (b, stones);
    const auto afterA = doneA.paint();
    EXPECT_GT (differences (afterA, doneB.paint(), footerArea), 0);
    EXPECT_GT (differences (afterA, listeningA.paint(), footerArea), 0);
}

TEST (SonicMapPaint, AHoveredStoneOutsideTheFilterIsNeitherMarkedNorLabelled)
{
    const auto folder = fixtureFolder ("hover-map");
    MapFixture f (folder, stonesOf ({ 1, 11 }, folder));
    const auto pad = mapPoint (W, H, f.map.stones[1].x, f.map.stones[1].y).toInt();
    const auto none = f.paint();

    f.map.hover = 1;
    const auto hovered = f.paint();
    EXPECT_EQ (hovered.getPixelAt (pad.x, pad.y), fjord().snow);
    EXPECT_GT (differences (hovered, none, labelArea (W, H, pad.toFloat()).toNearestInt()), 0) << "labelled";

    f.p.shoreTypes = 1 << 1; // KICK only
    f.map.hover = -1;
    const auto filtered = f.paint();
    f.map.hover = 1;
    EXPECT_EQ (differences (f.paint(), filtered, { W, H }), 0);
}
