// The SHORE map's geometry: map and buttons, stone hits, dot sizes, labels
// kept inside the view, and the type chips' two rows.
#include "shore/ShoreMapGeometry.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;

TEST (ShoreMapGeometry, MapAndButtonsOfTheEditorsView)
{
    // The map keeps 28 px free on the left and right, 102 above and 46 below: 578 - 56 = 522 wide
    // and 414 - 148 = 266 high.
    EXPECT_EQ (mapArea (578, 414), juce::Rectangle<float> (28, 102, 522, 266));
    // Those margins exceed this view both ways (40 - 56 and 100 - 148), so both sizes stop at 0
    // while the corner stays put.
    EXPECT_EQ (mapArea (40, 100), juce::Rectangle<float> (28, 102, 0, 0)) << "never negative";

    // The row ends 12 px short of the right edge, at 566, with 6 px between buttons.
    const auto b = shoreMapButtons (578, 414);
    EXPECT_EQ (b.current, juce::Rectangle<int> (320, 10, 92, 24));
    EXPECT_EQ (b.mine, juce::Rectangle<int> (418, 10, 64, 24));
    EXPECT_EQ (b.folder, juce::Rectangle<int> (488, 10, 78, 24));

    // Between 12 px margins 76 px are left. The folder button, wanting 78, takes them all, so the
    // current button gets no width.
    const auto small = shoreMapButtons (100, 30);
    EXPECT_EQ (small.folder, juce::Rectangle<int> (12, 10, 76, 10)) << "the row shrinks to what is left";
    EXPECT_EQ (small.current.getWidth(), 0);
}

TEST (ShoreMapGeometry, MapPointsAndTheirInverse)
{
    struct Case
    {
        float x, y;
        juce::Point<float> at;
    };
    // The map's y runs upwards: 0 is the bottom edge, 102 + 266 = 368. The last case gives 28 +
    // 0.5 * 522 = 289 and 368 - 0.25 * 266 = 301.5.
    const Case cases[] = { { 0, 0, { 28, 368 } }, { 1, 1, { 550, 102 } }, { 0.5f, 0.25f, { 289, 301.5f } } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (mapPoint (578, 414, c.x, c.y), c.at) << c.x << " " << c.y;
        EXPECT_EQ (mapPosition (578, 414, c.at), juce::Point<float> (c.x, c.y));
    }
    EXPECT_EQ (mapPosition (578, 414, { -50, 900 }), juce::Point<float> (0, 0)) << "limited to the map";
    EXPECT_EQ (mapPosition (578, 414, { 900, -50 }), juce::Point<float> (1, 1));

    // The pointer area is the map grown by 10 px on each side, 18 to 560 by 92 to 378. Left and
    // top edges belong to it, right and bottom edges do not.
    const std::pair<juce::Point<float>, bool> pointer[] = {
        { { 18, 92 }, true }, { { 17.9f, 200 }, false }, { { 559.9f, 377.9f }, true }, { { 560, 200 }, false },
        { { 200, 378 }, false },
    };
    for (auto [p, inside] : pointer)
        EXPECT_EQ (inPointerArea (578, 414, p), inside) << p.toString();
}

TEST (ShoreMapGeometry, StoneAtHitsTheNearestWithin22Px)
{
    // Two stones at the map's left edge, y 0.5 (view y 235), and one far right.
    juce::Array<Shore::Stone> stones;
    // The last three values are x, y and type. The first two stones share a place, so only type or
    // index can tell them apart.
    stones.add ({ "a.wav", 0, 0, 1, 0.0f, 0.5f, 1 });
    stones.add ({ "b.wav", 0, 0, 1, 0.0f, 0.5f, 11 });
    stones.add ({ "c.wav", 0, 0, 1, 1.0f, 0.5f, 0 });

    struct Case
    {
        const char* name;
        unsigned int mask;
        juce::Point<float> p;
        int want;
    };
    // Bit n of the mask lets type n through, and a mask of 0 lets all through. With mask 1 the two
    // stones 12 px away are filtered out, and the type 0 stone is 510 px off.
    const Case cases[] = {
        { "22 px away is missed", 0, { 50.0f, 235.0f }, -1 },
        { "21.9 px away is hit; the tie keeps the lower index", 0, { 49.9f, 235.0f }, 0 },
        { "a filtered-out type is never hit", 1u << 11 | 1u << 0, { 28.0f, 235.0f }, 1 },
        { "only type 0", 1u, { 40.0f, 235.0f }, -1 },
        { "the far stone", 0, { 545.0f, 240.0f }, 2 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stoneAt (stones, 578, 414, c.mask, c.p), c.want) << c.name;

    EXPECT_EQ (stoneAt ({}, 578, 414, 0, { 28, 235 }), -1);
}

TEST (ShoreMapGeometry, DotsGrowWithLengthUpTo8Seconds)
{
    // Growth is not linear: a quarter of the 8 seconds already gives half of the 3.5 px range, 2.5
    // + 1.75 = 4.25. Lengths outside 0 to 8 get the nearest end's size.
    const std::pair<float, float> cases[] = { { 0.0f, 2.5f }, { 2.0f, 4.25f }, { 8.0f, 6.0f }, { 30.0f, 6.0f }, { -1.0f, 2.5f } };
    for (auto [seconds, d] : cases)
        EXPECT_FLOAT_EQ (dotDiameter (seconds), d) << seconds;
}

TEST (ShoreMapGeometry, LabelsStayInsideTheView)
{
    struct Case
    {
        const char* name;
        int w, h;
        juce::Point<float> p;
        juce::Rectangle<float> want;
    };
    // A label wants to start 10 px right of the point and 20 px above it, then is pushed back
    // inside: 510 becomes 578 - 300 = 278, and 410 becomes 414 - 16 = 398.
    const Case cases[] = {
        { "room enough", 578, 414, { 100, 200 }, { 110, 180, 300, 16 } },
        { "near the right edge", 578, 414, { 500, 200 }, { 278, 180, 300, 16 } },
        { "near the top", 578, 414, { 100, 10 }, { 110, 0, 300, 16 } },
        { "near the bottom", 578, 414, { 100, 430 }, { 110, 398, 300, 16 } },
        { "a view narrower than a label", 200, 10, { 150, 5 }, { 0, 0, 200, 10 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (labelArea (c.w, c.h, c.p), c.want) << c.name;
}

TEST (ShoreMapGeometry, ChipsWrapIntoTwoRowsAndLaterNarrowChipsStillFit)
{
    // At 200 px a row ends at 186; a chip is its label rounded up plus 12.
    const std::vector<float> widths { 88.0f, 60.0f, 40.0f, 100.5f, 20.0f, 1.0f };
    // Chips stand 4 px apart, so the second would start at 14 + 100 + 4 = 118. A chip left out
    // keeps an empty box, so box k still belongs to label k.
    const juce::Rectangle<float> want[] = {
        { 14, 40, 100, 18 }, // the first row
        { 14, 62, 72, 18 },  // 118 + 72 passes 186: the second row
        { 90, 62, 52, 18 },
        {},                  // 113 wide: no room and no third row, so left out
        { 146, 62, 32, 18 }, // a later, narrower chip still fits
        {},                  // 182 + 13 passes 186
    };
    const auto boxes = chipBoxes (widths, 200);
    // This must stop the test on a mismatch, as the loop indexes the expected boxes by the
    // result's size.
    ASSERT_EQ (boxes.size(), widths.size());
    for (size_t k = 0; k < boxes.size(); ++k)
        EXPECT_EQ (boxes[k], want[k]) << k;

    EXPECT_EQ (chipBoxes ({ 20.0f }, 578).front(), juce::Rectangle<float> (14, 40, 32, 18));
}
