// The AMALGAMA view's layout and its buttons: the rows, take-out, USE and LISTEN.

#include "amalgama/MorphViewLayout.h"
#include "engine/BrisancaEngine.h"
#include "tests/MorphViewTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::analysedTone;
using vell::testkit::MorphRig;

// Pins the view's geometry to exact pixels, then drives its buttons and reads the results back
// from the processor and the posted lines. The tests that run a view build their own MorphRig, so
// no state passes between them. Control runs two ways: a click posts a message that takes effect
// in pumpMessages(), while values written into the processor reach the buttons on the next tick. A
// check made before the matching pump or tick would see the old state.
TEST (MorphView, LayoutAtTheEditorsWidth)
{
    const auto l = getMorphViewLayout (966);
    using R = juce::Rectangle<int>;
    // Row i starts at y = 4 + 42 * i and is 38 high, which leaves a gap of 4 between rows: row 7
    // starts at 4 + 294 = 298. A lane sits 2 px inside its row, so lane 3 starts at 4 + 126 + 2 =
    // 132.
    const std::pair<R, R> table[] {
        { l.circleBox, { 668, 4, 214, 214 } },
        { l.hybridStrip, { 0, 368, 966, 82 } },
        { l.dragZone, { 798, 340, 168, 22 } },
        { l.useButton, { 736, 338, 56, 26 } },
        { l.listenButton, { 652, 338, 78, 26 } },
        { l.slotRects[0], { 0, 4, 560, 38 } },
        { l.slotRects[7], { 0, 298, 560, 38 } },
        { l.laneRects[3], { 30, 132, 446, 34 } },
        { l.takeOutButtons[1], { 526, 53, 26, 22 } },
        { l.modeButtons[0], { 658, 228, 74, 24 } },
        { l.modeButtons[3], { 892, 228, 74, 24 } },
        { l.curveButtons[0], { 658, 260, 58, 24 } },
        { l.curveButtons[4], { 906, 260, 58, 24 } },
        { l.alignButtons[0], { 658, 292, 100, 24 } },
        { l.alignButtons[2], { 866, 292, 100, 24 } },
    };
    for (const auto& [got, want] : table)
        EXPECT_EQ (got, want);

    // The boxes keep 8 px off the circle's box: mode ends at 584 + 76 = 660 against 668, curve
    // starts at 890 against 882. Curve and align stack, meeting at the circle's centre height,
    // 111.
    const auto boxes = getMorphExplanationBoxes (l.circleBox, l.modeButtons[0].getX(), 966);
    EXPECT_EQ (boxes.mode, R (584, 10, 76, 101));
    EXPECT_EQ (boxes.curve, R (890, 10, 76, 101));
    EXPECT_EQ (boxes.align, R (890, 111, 76, 101));

    // A real view lays out the same.
    MorphRig rig;
    EXPECT_EQ (rig.view.modeButtons[3].getBounds(), l.modeButtons[3]);
    EXPECT_EQ (rig.view.useButton.getBounds(), l.useButton);
}

TEST (MorphView, SlotAtAndCircle)
{
    MorphRig rig;
    struct Case
    {
        int x, y, slot;
    };
    // Edges are half-open: row 0 holds y 4 to 41 and x up to 559. The gap from 42 to 45 belongs to
    // no slot, and row 1 begins at 46.
    const Case cases[] { { 10, 4, 0 },   { 10, 3, -1 },  { 559, 41, 0 }, { 560, 20, -1 }, { 10, 42, -1 },
                         { 10, 45, -1 }, { 10, 46, 1 },  { 10, 335, 7 }, { 10, 336, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (rig.view.slotAt ({ c.x, c.y }), c.slot) << c.x << ", " << c.y;

    const MorphCircle circle ({ 668, 4, 214, 214 });
    EXPECT_EQ (circle.centre, juce::Point<float> (775.0f, 111.0f));
    EXPECT_EQ (circle.toView (getMorphAnchor (0)), juce::Point<float> (775.0f, 111.0f - 0.82f * 107.0f));
    // The reach goes 10 px past the radius of 107 and excludes its own limit: 116.9 from the
    // centre counts, 117.0 does not.
    EXPECT_TRUE (circle.reaches ({ 775.0f + 116.9f, 111.0f }));
    EXPECT_FALSE (circle.reaches ({ 775.0f + 117.0f, 111.0f }));
}

TEST (MorphView, RowPicks)
{
    MorphRig rig;
    rig.fill (0, analysedTone (220.0, "rain"));

    // Only A: the setting changes and the line is posted, but nothing renders.
    const int generation = rig.processor.morphGeneration.load();
    rig.view.modeButtons[2].triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_EQ (rig.processor.morphMode, MorphMode::swap);
    EXPECT_EQ (rig.lines, juce::StringArray ("AMALGAMA  |  SWAP"));
    EXPECT_FALSE (rig.processor.morphRendering.load());
    EXPECT_EQ (rig.processor.morphGeneration.load(), generation);

    // With others, a pick renders and announces. The render may already have
    // ended (and raised the version again) by the time the messages are done.
    rig.fill (1, analysedTone (440.0, "bell"));
    rig.processor.morphPoint = { 0.3f, -0.4f };
    const int version = rig.processor.morphVersion;
    rig.view.modeButtons[0].triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_GE (rig.processor.morphVersion, version + 1);
    EXPECT_GT (rig.processor.morphGeneration.load(), generation);
    EXPECT_TRUE (rig.processor.morphRendering.load() || rig.processor.hybrid != nullptr);
    // The lines accumulate, so the first entry is still the one from the pick made with A alone.
    EXPECT_EQ (rig.lines, juce::StringArray ({ "AMALGAMA  |  SWAP", "AMALGAMA  |  BLEND" }));
}

TEST (MorphView, RowsFollowTheProcessorAndReadOutOfTableValuesSafely)
{
    MorphRig rig;
    // Set directly on the processor without a click, so the toggle states below can only come from
    // the tick.
    rig.processor.morphMode = 2;
    rig.processor.morphCurve = 40;  // never stored by the view, yet read safely
    rig.processor.morphAlign = -7;
    rig.ticks (1);
    EXPECT_TRUE (rig.view.modeButtons[2].getToggleState());
    EXPECT_FALSE (rig.view.modeButtons[0].getToggleState());
    const auto image = rig.paint(); // the explanations are looked up too
    EXPECT_EQ (image.getWidth(), 966);
}

TEST (MorphView, TakeOut)
{
    MorphRig rig;
    rig.fillTones (3);
    rig.processor.morphRegions[2] = { 0.2f, 0.6f };
    rig.ticks (1);
    // Slots 0 to 2 are filled, yet A's row shows no take-out button; only filled slots after A do.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (rig.view.takeOutButtons[(size_t) i].isVisible(), i == 1 || i == 2) << i;

    rig.view.takeOutButtons[2].triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_EQ (rig.processor.morphSlots[2], nullptr);
    EXPECT_EQ (rig.processor.morphRegions[2], std::make_pair (0.2f, 0.6f)); // the region stays
    EXPECT_EQ (rig.lines, juce::StringArray ("C  |  OUT"));
    rig.ticks (1);
    EXPECT_FALSE (rig.view.takeOutButtons[2].isVisible());

    // A later sound in that slot starts with the whole of itself.
    ASSERT_TRUE (rig.processor.loadMorphSlot (2, vell::testkit::toneFile ("drum.wav")));
    // Loading replaces the region of 0.2 to 0.6 that the take-out left behind, so the old cut does
    // not carry over to the new sound.
    EXPECT_EQ (rig.processor.morphRegions[2], std::make_pair (0.0f, 1.0f));
}

TEST (MorphView, UseAndListen)
{
    MorphRig rig;
    rig.fillTones (2);
    juce::StringArray processorLines;
    // The processor's status lines are collected apart from the view's own in rig.lines, to show
    // which of the two announces USE.
    rig.processor.onStatus = [&] (const juce::String& s) { processorLines.add (s); };

    // Without a hybrid both do nothing and are off.
    rig.ticks (1);
    EXPECT_FALSE (rig.view.useButton.isEnabled());
    EXPECT_FALSE (rig.view.listenButton.isEnabled());

    const auto hybrid = analysedTone (330.0, "a 50 b 50");
    rig.processor.hybrid = hybrid;
    rig.ticks (1);
    EXPECT_TRUE (rig.view.useButton.isEnabled());
    EXPECT_TRUE (rig.view.listenButton.isEnabled());

    rig.view.listenButton.triggerClick();
    vell::testkit::pumpMessages();
    // Compared by address: LISTEN must hand over this very sound object, which the local pointer
    // keeps alive.
    EXPECT_EQ (rig.processor.engine.previewPending.load(), hybrid.get());

    rig.view.useButton.triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_EQ (rig.processor.root, hybrid);
    EXPECT_EQ (processorLines,
               juce::StringArray ("AMALGAMA  |  A 50 B 50 IS THE SOUND IN THE WALL   (UNDO TAKES IT BACK)"));
    EXPECT_TRUE (rig.lines.isEmpty());
    rig.ticks (1);
    // Lit and disabled together mean that the hybrid is already the wall sound.
    EXPECT_TRUE (rig.view.useButton.getToggleState());
    EXPECT_FALSE (rig.view.useButton.isEnabled());

    // Already in the wall: nothing happens, nothing is posted.
    const int undoSteps = rig.processor.undoManager.getUndoDescriptions().size();
    // JUCE ignores a triggered click on a disabled button, so it is enabled by hand to reach the
    // click handler's own check.
    rig.view.useButton.setEnabled (true);
    rig.view.useButton.triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_EQ (processorLines.size(), 1);
    EXPECT_EQ (rig.processor.undoManager.getUndoDescriptions().size(), undoSteps);

    // Undo takes it back.
    rig.processor.undoManager.undo();
    EXPECT_NE (rig.processor.root, hybrid);
}
