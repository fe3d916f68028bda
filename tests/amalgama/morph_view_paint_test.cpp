// The AMALGAMA view's painting, checked at chosen pixels: the hint and the
// header line with and without others, the weights, the time point, the
// spokes, the sparks, a running render and the drop highlight.

#include "amalgama/MorphViewLayout.h"
#include "engine/BrisancaEngine.h"
#include "tests/MorphViewTestKit.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::analysedTone;
using vell::testkit::MorphRig;

namespace
{
// Pixels brighter than `threshold` in all three channels: snow and frost, not
// the dark scene nor the slot colours.
int bright (const juce::Image& image, juce::Rectangle<int> area, int threshold = 150)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) > threshold ? 1 : 0;
        }
    return n;
}

// The rightmost column of `area` with a pixel other than Fjord deep, or -1.
int inkRight (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int x = area.getRight() - 1; x >= area.getX(); --x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (! vell::testkit::near (image.getPixelAt (x, y), fjord().deep, 8))
                return x;
    return -1;
}

// The box around every pixel that differs (by more than `tolerance`) between two paints.
juce::Rectangle<int> changed (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 3)
{
    juce::Rectangle<int> box;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! vell::testkit::near (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
                box = box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : box.getUnion ({ x, y, 1, 1 });
    return box;
}

float textWidth (const juce::String& text) { return LookAndFeel::font (13.0f).getStringWidthFloat (text); }

const juce::Rectangle<int> hintBox { 700, 81, 150, 60 };
const juce::Rectangle<int> headerLine { 100, 344, 542, 18 };
const juce::Rectangle<int> weightA { 482, 4, 40, 38 };
const juce::Rectangle<int> strip { 0, 368, 966, 82 };
} // namespace

TEST (MorphViewPaint, EachModeWithNoneOneTwoAndEightSlots)
{
    for (int mode = 0; mode < 4; ++mode)
        for (int count : { 0, 1, 2, 8 })
        {
            SCOPED_TRACE (juce::String (morphModeNames[(size_t) mode]) + " " + juce::String (count));
            MorphRig rig;
            rig.fillTones (count);
            rig.processor.morphMode = mode;
            rig.ticks (1);
            const auto image = rig.paint();
            const bool others = count > 1;

            // Without others: the hint in the circle and "ADD A SECOND SOUND" over the strip.
            EXPECT_EQ (bright (image, hintBox) > 0, ! others);
            const auto line = others ? "MOVE THE POINT, LET GO: THE HYBRID IS MADE" : "ADD A SECOND SOUND";
            EXPECT_NEAR (inkRight (image, headerLine), 100.0f + textWidth (line), 4.0f);

            // A's weight (100% from the point at rest) in snow once A has a sound.
            EXPECT_EQ (bright (image, weightA) > 0, count > 0);

            // The mix band over the strip only with others.
            EXPECT_EQ (vell::testkit::near (image.getPixelAt (483, 365), fjord().deep), ! others);
        }
}

TEST (MorphViewPaint, TimePointAndSpokes)
{
    const MorphCircle circle ({ 668, 4, 214, 214 });
    const juce::Point<float> p (800.0f, 140.0f);
    const auto a = circle.toView (morphRestPoint);
    EXPECT_EQ (getMorphTimePoint (circle, p, true, MorphCurve::fixed, 0.0f), p);
    EXPECT_EQ (getMorphTimePoint (circle, p, false, MorphCurve::rise, 0.0f), p); // no others
    EXPECT_EQ (getMorphTimePoint (circle, p, true, MorphCurve::rise, 0.0f), a);
    EXPECT_EQ (getMorphTimePoint (circle, p, true, MorphCurve::arc, 0.5f), (a + p) * 0.5f);

    // In WEAVE only the slot of the moment carries dots; CROSS draws A as a
    // bare thick line; SWAP gives A many small dots and the others two big ones.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ (getMorphSpoke (MorphMode::weave, slot, 0.5f, 3, 0.0f).dots > 0, slot == 3) << slot;
    EXPECT_EQ (getMorphSpoke (MorphMode::weave, 2, 0.5f, 3, 0.0f).thickness, 0.8f);
    EXPECT_EQ (getMorphSpoke (MorphMode::cross, 0, 0.5f, -1, 0.0f).dots, 0);
    EXPECT_EQ (getMorphSpoke (MorphMode::cross, 0, 0.5f, -1, 0.0f).thickness, 5.0f);
    EXPECT_EQ (getMorphSpoke (MorphMode::swap, 0, 0.5f, -1, 0.0f).dots, 12);
    EXPECT_EQ (getMorphSpoke (MorphMode::swap, 4, 0.5f, -1, 0.0f).dots, 2);
    EXPECT_FLOAT_EQ (getMorphSpoke (MorphMode::blend, 4, 0.5f, -1, 0.0f).thickness, 3.5f);

    // Painted: with RISE and the head at the start the time point's frost
    // ring sits on A's anchor; with FIXED nothing bright is there.
    const auto nearA = juce::Rectangle<int> (14, 14).withCentre (a.toInt());
    for (int curve : { MorphCurve::fixed, MorphCurve::rise })
    {
        MorphRig rig;
        rig.fillTones (2);
        rig.processor.morphPoint = { 0.3f, 0.1f };
        rig.processor.morphCurve = curve;
        rig.processor.engine.headPosition.store (0.0f);
        rig.ticks (30);
        EXPECT_EQ (bright (rig.paint(), nearA) > 0, curve == MorphCurve::rise) << curve;
    }
}

TEST (MorphViewPaint, Sparks)
{
    const juce::Rectangle<int> laneA { 30, 6, 446, 34 };
    struct Case
    {
        juce::Rectangle<int> target;
        float pitch, age;
        juce::Point<float> centre;
    };
    const Case cases[] {
        { strip, 24.0f, 0.0f, { 483.0f, 409.0f - 36.9f } },
        { strip, -48.0f, 0.0f, { 483.0f, 409.0f + 36.9f } }, // limited to two octaves
        { strip, 0.0f, 1.0f, { 483.0f, 409.0f - 18.0f } },    // risen 18 px a second
        { laneA, 24.0f, 1.0f, { 253.0f, 23.0f - 15.3f - 18.0f * 34.0f / 82.0f } },
    };
    for (const auto& c : cases)
    {
        const auto got = getMorphSparkCentre (c.target, 82, 0.5f, c.pitch, c.age);
        EXPECT_NEAR (got.x, c.centre.x, 1e-3);
        EXPECT_NEAR (got.y, c.centre.y, 1e-3);
    }

    // Painted where they belong: the strip while the hybrid is in the wall,
    // A's lane while the wall sound is A's, and nowhere otherwise.
    // Only the spark's frost core changes a pixel by more than 80.
    const auto sparkChange = [] (MorphRig& rig, float pitch)
    {
        rig.ticks (1);
        rig.view.sparks.clearQuick();
        const auto before = rig.paint();
        rig.view.sparks.add ({ 0.5f, pitch, 1.0f, 0.0f });
        return changed (before, rig.paint(), { 0, 0, 966, 470 }, 80);
    };

    MorphRig rig;
    rig.fillTones (2);
    rig.processor.hybrid = analysedTone (300.0, "hybrid");
    rig.processor.root = rig.processor.hybrid;
    for (float pitch : { 24.0f, -24.0f })
    {
        const auto box = sparkChange (rig, pitch);
        EXPECT_NEAR (box.toFloat().getCentreX(), 483.0f, 1.0f) << pitch;
        EXPECT_NEAR (box.toFloat().getCentreY(), 409.0f - 0.45f * 82.0f * pitch / 24.0f, 1.0f) << pitch;
    }

    rig.processor.root = rig.processor.morphSlots[0];
    const auto onA = sparkChange (rig, 0.0f);
    EXPECT_FALSE (onA.isEmpty());
    EXPECT_TRUE (laneA.contains (onA)) << onA.toString();

    rig.processor.root = analysedTone (600.0, "another");
    EXPECT_TRUE (sparkChange (rig, 0.0f).isEmpty());
}

TEST (MorphViewPaint, RenderProgressAndDropHighlight)
{
    MorphRig rig;
    rig.fillTones (3);
    rig.processor.morphPoint = { 0.2f, 0.2f };
    rig.ticks (30);
    const auto idle = rig.paint();
    EXPECT_EQ (inkRight (idle, { 0, 453, 320, 16 }), -1);

    rig.processor.morphRendering.store (true);
    rig.processor.morphProgress.store (0.4f);
    const auto rendering = rig.paint();
    // The fill reaches 40% of the strip; the line says so below it.
    const auto fill = changed (idle, rendering, strip.withTrimmedTop (1).withTrimmedBottom (1));
    EXPECT_NEAR (fill.getRight(), 0.4f * 966.0f + 1.0f, 1.5f);
    EXPECT_NEAR (inkRight (rendering, { 0, 453, 320, 16 }), textWidth ("LAYING DOWN THE HYBRID  40%"), 4.0f);

    // A file dragged over row D tints the row, not its neighbours.
    rig.processor.morphRendering.store (false);
    rig.view.fileDragEnter ({}, 100, 150);
    rig.view.fileDragMove ({}, 100, 150);
    const auto over = changed (idle, rig.paint(), { 0, 0, 560, 340 });
    EXPECT_EQ (over, juce::Rectangle<int> (0, 130, 560, 38));
}
