// The wall's touch zones and mouse: zone gestures as one named undo step
// each, the read head and the START/END handles, MIDI learn, FREEZE, the
// wheel, and a wall without a sound.

#include "engine/BrisancaEngine.h"
#include "tests/ViewTestKit.h"
#include "tests/WallTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Points of the zones at 578 x 414 with the read head at 0.5: the wall spans
// x 127..451, y 50..331, the strip x 481..564.
const juce::Point<float> onCrack { 289.0f, 190.0f }, inSnow { 289.0f, 35.0f }, inAurora { 200.0f, 10.0f },
    inWhirl { 60.0f, 200.0f }, onWater { 200.0f, 380.0f }, onWallZone { 289.0f, 100.0f };

// Registers in the constructor and deregisters in the destructor, so a counter must die before its
// parameter. The tests declare it after the rig, and reverse destruction order sees to that.
// Begins and ends are counted apart, so a gesture left open or opened twice shows up.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (juce::AudioProcessorParameter* p) : parameter (p) { parameter->addListener (this); }
    ~GestureCounter() override { parameter->removeListener (this); }
    void parameterValueChanged (int, float) override {}
    // The conditional yields the counter itself, not a copy, so the increment lands in begins or
    // ends.
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }
    juce::AudioProcessorParameter* parameter;
    int begins = 0, ends = 0;
};

// A rig with a sound in the wall and the read head at 0.5.
struct SoundRig : WallRig
{
    SoundRig()
    {
        install (wallSound());
        // Halfway down the wall is about y = 50 + 0.5 * 281.5 = 191, which puts onCrack at y 190
        // on the crack.
        processor.engine.headPosition = 0.5f;
    }

    // Turns a place in the sound, 0 at the top of the strip and 1 at its bottom, into a y in the
    // wall's coordinates.
    float stripY (float u) const { return wall.stripArea.getY() + u * wall.stripArea.getHeight(); }

    void wheel (juce::Point<float> at, float deltaY, juce::ModifierKeys mods = {})
    {
        // The braces zero every other field, so only the vertical step can have an effect.
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        wall.mouseWheelMove (mouseAt (wall, at, mods), details);
    }
};
} // namespace

// With no sound the same six points that hit zones or the wall elsewhere in these tests must all
// lead to the chooser, and a click must leave neither a head drag nor an active zone behind.
TEST (WallPointer, WithoutASoundNoZoneHitsAndAClickOpensTheChooser)
{
    WallRig rig;
    rig.frame();
    auto& wall = rig.wall;
    int opened = 0;
    wall.onOpen = [&] { ++opened; };

    for (const auto p : { onCrack, inSnow, inAurora, inWhirl, onWater, onWallZone })
    {
        EXPECT_EQ (wall.touch.zoneAt (p), nullptr);
        wall.mouseDown (mouseAt (wall, p, leftClick));
        wall.mouseUp (mouseAt (wall, p, leftClick));
    }
    // One call per click: six points, six openings.
    EXPECT_EQ (opened, 6);
    EXPECT_EQ (wall.headDrag, 0);
    EXPECT_EQ (wall.touch.active, nullptr);

    // A double click on the strip still resets START and END.
    setPlain (rig.processor, P::start, 0.3f);
    setPlain (rig.processor, P::end, 0.6f);
    GestureCounter start (rig.processor.params[P::start]), end (rig.processor.params[P::end]);
    wall.mouseDoubleClick (mouseAt (wall, { 520.0f, 150.0f }, leftClick, 2));
    EXPECT_EQ (rig.plain (P::start), 0.0f);
    EXPECT_EQ (rig.plain (P::end), 1.0f);
    // One gesture for START and one for END make two begins, and two ends below.
    EXPECT_EQ (start.begins + end.begins, 2);
    EXPECT_EQ (start.ends + end.ends, 2);
}

// Each case presses at one point, drags by a fixed offset and compares the change of the
// normalised value with the pixels moved. The scales follow from the table: 32 px for 0.2 is 160
// px for the full range of PITCH and DENSITY, 14 px for 0.1 is 140 px for LEVEL, 52 px for 0.2 is
// 260 px for SIZE, and 60 px for 0.2 is 300 px for SCAN.
TEST (WallPointer, EachZoneGestureIsOneUndoStepNamedByItsWord)
{
    struct Case
    {
        juce::Point<float> at, by;
        const char* word;
        int param;
        float change; // of the normalised value
    };
    // The crack and the whirl appear twice because the direction of the drag picks the parameter:
    // down on the crack moves POSITION, sideways SPRAY. Upward offsets are negative in y yet raise
    // the value.
    const Case cases[] = {
        { onCrack, { 0.0f, 30.0f }, "POSITION", P::position, 30.0f / (0.68f * 414.0f) },
        { onCrack, { 40.0f, 0.0f }, "SPRAY", P::spray, 40.0f / 250.0f },
        { inSnow, { 0.0f, -32.0f }, "PITCH", P::grain_pitch, 0.2f },
        { inAurora, { 0.0f, -14.0f }, "LEVEL", P::level, 0.1f },
        { inWhirl, { 0.0f, -32.0f }, "DENSITY", P::grain_density, 0.2f },
        { inWhirl, { -52.0f, 0.0f }, "SIZE", P::grain_size, 0.2f },
        { onWater, { 60.0f, 0.0f }, "SCAN", P::scan, 0.2f },
    };
    for (const auto& c : cases)
    {
        SoundRig rig;
        setPlain (rig.processor, P::position, 0.5f); // the head's place
        auto& um = rig.processor.undoManager;
        // Flushing and then opening a new transaction keeps the setup of POSITION out of the
        // gesture's step. Otherwise the undo at the end could take the setup back too and miss the
        // starting value.
        flushUndo (rig.processor);
        um.beginNewTransaction();
        const auto before = rig.normalised (c.param);
        // Attached after the setup, so only the drag's own gestures are counted.
        GestureCounter gestures (rig.processor.params[(size_t) c.param]);

        rig.wall.mouseDown (mouseAt (rig.wall, c.at, leftClick));
        ASSERT_NE (rig.wall.touch.active, nullptr) << c.word;
        // Both drags are given from the same press point, first half the way and then all of it. A
        // handler that added up these distances would end at 1.5 times the change, 0.3 instead of
        // 0.2 for PITCH.
        rig.wall.mouseDrag (dragEvent (rig.wall, c.at, c.at + c.by * 0.5f));
        // Only the start is compared while dragging, since the label may carry more than the
        // parameter's word. The undo description below must be the bare word.
        EXPECT_TRUE (rig.wall.touch.word.startsWith (c.word)) << rig.wall.touch.word;
        rig.wall.mouseDrag (dragEvent (rig.wall, c.at, c.at + c.by));
        rig.wall.mouseUp (dragEvent (rig.wall, c.at, c.at + c.by));
        flushUndo (rig.processor);

        EXPECT_NEAR (rig.normalised (c.param) - before, c.change, 2e-3f) << c.word;
        EXPECT_EQ (gestures.begins, 1) << c.word;
        EXPECT_EQ (gestures.ends, 1) << c.word;
        EXPECT_EQ (um.getUndoDescription(), c.word);
        EXPECT_TRUE (rig.wall.touch.word.isEmpty());
        // Checked for every zone, though only the crack has a scrub to end.
        EXPECT_FALSE (rig.processor.engine.scrubActive.load()) << c.word;

        // A single undo must restore the starting value, which fails if the two drags were
        // recorded as separate steps.
        EXPECT_TRUE (um.undo());
        EXPECT_NEAR (rig.normalised (c.param), before, 1e-4f) << c.word;
    }
}

// FREEZE goes from 0 to 1 on the crack and back to 0 in the snow, so different zones share one
// toggle. The third double click must leave it at 0; a toggle there would read 1.
TEST (WallPointer, ADoubleClickOnAZoneTogglesFreezeAsItsOwnStep)
{
    SoundRig rig;
    auto& um = rig.processor.undoManager;
    rig.wall.mouseDoubleClick (mouseAt (rig.wall, onCrack, leftClick, 2));
    flushUndo (rig.processor);
    EXPECT_EQ (rig.plain (P::freeze), 1.0f);
    EXPECT_EQ (um.getUndoDescription(), "FREEZE");

    rig.wall.mouseDoubleClick (mouseAt (rig.wall, inSnow, leftClick, 2));
    flushUndo (rig.processor);
    EXPECT_EQ (rig.plain (P::freeze), 0.0f);

    rig.wall.mouseDoubleClick (mouseAt (rig.wall, onWallZone, leftClick, 2)); // no zone there
    flushUndo (rig.processor);
    EXPECT_EQ (rig.plain (P::freeze), 0.0f);
}

// While the crack is held the engine gets the scrub flag, the place and the sound to play from;
// the release must clear the flag in both the engine and the wall.
TEST (WallPointer, ACrackDragScrubsUntilTheRelease)
{
    SoundRig rig;
    auto& engine = rig.processor.engine;
    rig.wall.mouseDown (mouseAt (rig.wall, onCrack, leftClick));
    rig.wall.mouseDrag (dragEvent (rig.wall, onCrack, onCrack + juce::Point<float> (0.0f, 28.0f)));
    EXPECT_TRUE (engine.scrubActive.load());
    EXPECT_TRUE (engine.headMoved.load());
    EXPECT_TRUE (rig.wall.scrubbing);
    // The place counts from the head at 0.5, not from the pointer: 28 px of a wall about 281.5 px
    // high gives 0.5 + 0.0995 = 0.5995.
    EXPECT_NEAR (engine.scrubPosition.load(), 0.5f + 28.0f / rig.wall.wallArea.getHeight(), 1e-4f);
    EXPECT_EQ (rig.processor.scrubSound, rig.processor.root);

    rig.wall.mouseUp (dragEvent (rig.wall, onCrack, onCrack + juce::Point<float> (0.0f, 28.0f)));
    EXPECT_FALSE (engine.scrubActive.load());
    EXPECT_FALSE (rig.wall.scrubbing);
}

// A wheel step has no release to follow it, so the one call must both open and close the scrub
// while the new POSITION stays.
TEST (WallPointer, AWheelStepOnTheCrackEndsItsScrubAndKeepsTheHead)
{
    SoundRig rig;
    rig.wheel (onCrack, -0.1f); // down: the head moves 6 pixels down the wall
    EXPECT_FALSE (rig.processor.engine.scrubActive.load());
    EXPECT_FALSE (rig.wall.scrubbing);
    // A wheel delta of 0.1 counts as 0.1 * 60 = 6 px, so POSITION ends near 0.5 + 6 / 281.5 =
    // 0.521.
    EXPECT_NEAR (rig.plain (P::position), 0.5f + 6.0f / rig.wall.wallArea.getHeight(), 1e-4f);
}

TEST (WallPointer, TheWheelOverTheWaterMovesScan)
{
    struct Case
    {
        float deltaY;
        bool shift;
        float change;
    };
    // A delta of 0.1 is worth 6 px, and 300 px span the range, so SCAN moves by 0.02. With shift
    // held it moves a quarter of that, 0.005.
    const Case cases[] = { { 0.1f, false, 0.1f * 60.0f / 300.0f },
                           { -0.1f, false, -0.1f * 60.0f / 300.0f },
                           { 0.1f, true, 0.25f * 0.1f * 60.0f / 300.0f } };
    for (const auto& c : cases)
    {
        // A new rig for each case, so the undo description read below can only come from this
        // wheel step.
        SoundRig rig;
        const auto before = rig.normalised (P::scan);
        rig.wheel (onWater, c.deltaY, c.shift ? juce::ModifierKeys::shiftModifier : 0);
        flushUndo (rig.processor);
        EXPECT_NEAR (rig.normalised (P::scan) - before, c.change, 1e-5f);
        EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "SCAN");
    }
}

// The sign of the horizontal drag depends on the side of the wall where the press began: outward
// raises SIZE, inward lowers it, by 52 / 260 = 0.2 either way.
TEST (WallPointer, WhirlSizeWidensAwayFromTheWall)
{
    struct Case
    {
        juce::Point<float> at;
        float dx, change;
    };
    const Case cases[] = {
        { inWhirl, -52.0f, 0.2f },                  // left of the wall, dragged left
        { inWhirl, 52.0f, -0.2f },                  // left of the wall, dragged right
        { { 460.0f, 200.0f }, 52.0f, 0.2f },        // right of the wall, dragged right
        { { 460.0f, 200.0f }, -52.0f, -0.2f },
    };
    for (const auto& c : cases)
    {
        SoundRig rig;
        auto& touch = rig.wall.touch;
        const auto before = rig.normalised (P::grain_size);
        // Stops the test on a miss, because the next check dereferences the zone.
        ASSERT_NE (touch.zoneAt (c.at), nullptr);
        ASSERT_EQ (touch.zoneAt (c.at)->name, "whirl");
        // Drives the touch object directly, past the wall's own mouse handlers. The point at x 460
        // is only 9 px right of the wall, and a press 12 px left of it is shown further down to
        // move the head instead.
        touch.down (c.at);
        touch.dragTo (dragEvent (rig.wall, c.at, c.at + juce::Point<float> (c.dx, 0.0f)));
        touch.up (c.at);
        EXPECT_NEAR (rig.normalised (P::grain_size) - before, c.change, 1e-4f) << c.at.x << " " << c.dx;
    }

    // At SIZE 0 a press left of the wall still widens to the left.
    SoundRig rig;
    // A plain value of 5 is the bottom of the range, so the normalised value has to rise from 0 to
    // 0.2. A drag taken with the wrong sign would stay at 0.
    setPlain (rig.processor, P::grain_size, 5.0f);
    dragAcross (rig.wall, inWhirl, { -52.0f, 0.0f });
    EXPECT_NEAR (rig.normalised (P::grain_size), 0.2f, 1e-4f);
}

// The value of headDrag tells what is held: 0 nothing, 1 the read head, 2 START, 3 END. The strip
// maps the whole sound over its own height, the wall over the wall area.
TEST (WallPointer, TheWallAndTheStripMoveTheHeadAndTheHandles)
{
    struct Case
    {
        float start, end;
        float pressU; // on the strip; the press is 3 px below it
        float dragToU;
        int headDrag;
    };
    const Case cases[] = {
        { 0.5f, 0.52f, 0.5f, 0.7f, 2 }, // START and END within 7 px: START wins
        { 0.2f, 0.8f, 0.8f, 0.6f, 3 },  // on the END line
        { 0.2f, 0.8f, 0.4f, 0.5f, 1 },  // elsewhere: the head
    };
    for (const auto& c : cases)
    {
        SoundRig rig;
        setPlain (rig.processor, P::start, c.start);
        setPlain (rig.processor, P::end, c.end);
        // The 3 px offset also shows that a handle goes to the pointer and does not keep its grab
        // distance: 3 px is at least 3 / 414 = 0.007 of the strip, more than the tolerance of
        // 1e-3.
        const juce::Point<float> at (520.0f, rig.stripY (c.pressU) + 3.0f), to (520.0f, rig.stripY (c.dragToU));
        const auto moved = c.headDrag == 2 ? P::start : c.headDrag == 3 ? P::end : P::position;
        GestureCounter gestures (rig.processor.params[(size_t) moved]);

        rig.wall.mouseDown (mouseAt (rig.wall, at, leftClick));
        EXPECT_EQ (rig.wall.headDrag, c.headDrag);
        // A drag that leaves the strip keeps the strip's mapping.
        rig.wall.mouseDrag (dragEvent (rig.wall, at, { 300.0f, to.y }));
        rig.wall.mouseUp (dragEvent (rig.wall, at, { 300.0f, to.y }));
        EXPECT_EQ (rig.wall.headDrag, 0);
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);

        if (c.headDrag == 1)
        {
            // POSITION is relative to the window between START and END: (0.5 - 0.2) / (0.8 - 0.2)
            // = 0.5.
            EXPECT_NEAR (rig.plain (P::position), (c.dragToU - c.start) / (c.end - c.start), 1e-3f);
            EXPECT_FALSE (rig.processor.engine.scrubActive.load());
        }
        else
        {
            EXPECT_NEAR (rig.plain (moved), c.dragToU, 1e-3f);
            // The handle that is not held stays exactly where it was. In the first case START is
            // dragged to 0.7, past END at 0.52, without pushing it.
            EXPECT_EQ (rig.plain (c.headDrag == 2 ? P::end : P::start), c.headDrag == 2 ? c.end : c.start);
        }
    }

    // On the wall (the whirl's part inside the wall's grab area included) the head follows the wall mapping.
    for (const auto at : { onWallZone, juce::Point<float> (115.0f, 200.0f) })
    {
        SoundRig rig;
        // Makes sure the second point really lies in a zone; otherwise it would not show that the
        // wall's grab area goes before the whirl.
        ASSERT_TRUE (at == onWallZone || rig.wall.touch.zoneAt (at) != nullptr);
        rig.wall.mouseDown (mouseAt (rig.wall, at, leftClick));
        EXPECT_EQ (rig.wall.headDrag, 1);
        // The press alone moves the head, with no drag: y 100 gives about 50 / 281.5 = 0.178 and y
        // 200 about 0.533.
        EXPECT_NEAR (rig.plain (P::position), (at.y - rig.wall.wallArea.getY()) / rig.wall.wallArea.getHeight(), 1e-4f);
        rig.wall.mouseUp (mouseAt (rig.wall, at, leftClick));
    }
}

// The place t is first held between the smaller and the larger of START and END, then measured
// from the smaller one. With START 0.8 and END 0.2, t = 0.1 is held at 0.2 and gives POSITION 0,
// not 1.
TEST (WallPointer, TheHeadIsHeldBetweenStartAndEndInEitherOrder)
{
    struct Case
    {
        // position is the share of the window, scrubbed the place in the whole sound.
        float start, end, t, position, scrubbed;
    };
    const Case cases[] = {
        { 0.8f, 0.2f, 0.1f, 0.0f, 0.2f }, { 0.8f, 0.2f, 0.9f, 1.0f, 0.8f }, { 0.8f, 0.2f, 0.5f, 0.5f, 0.5f },
        { 0.2f, 0.8f, 0.1f, 0.0f, 0.2f }, { 0.4f, 0.4f, 0.7f, 0.0f, 0.4f }, // an empty window: no division by 0
    };
    for (const auto& c : cases)
    {
        SoundRig rig;
        setPlain (rig.processor, P::start, c.start);
        setPlain (rig.processor, P::end, c.end);
        // Cleared first, so the flag checked below was set by setHeadAt and not by the setup.
        rig.processor.engine.headMoved = false;
        rig.wall.setHeadAt (c.t);
        EXPECT_NEAR (rig.plain (P::position), c.position, 1e-4f);
        EXPECT_NEAR (rig.processor.engine.scrubPosition.load(), c.scrubbed, 1e-6f);
        EXPECT_TRUE (rig.processor.engine.headMoved.load());
    }
}

// A zone with two parameters offers the one of its main direction, POSITION rather than SPRAY on
// the crack. The bare wall answers -1, for nothing to learn.
TEST (WallPointer, APopupClickLearnsTheZonesFirstParameter)
{
    SoundRig rig;
    EXPECT_EQ (rig.wall.learnTarget (onCrack), P::position);
    EXPECT_EQ (rig.wall.learnTarget (inWhirl), P::grain_density);
    EXPECT_EQ (rig.wall.learnTarget (inSnow), P::grain_pitch);
    EXPECT_EQ (rig.wall.learnTarget (inAurora), P::level);
    EXPECT_EQ (rig.wall.learnTarget (onWater), P::scan);
    EXPECT_EQ (rig.wall.learnTarget (onWallZone), -1);

    // It starts no gesture and moves nothing.
    const auto position = rig.plain (P::position);
    for (const auto mods : { rightClick, ctrlClick })
        for (const auto at : { onCrack, onWallZone })
        {
            rig.wall.mouseDown (mouseAt (rig.wall, at, mods));
            rig.wall.mouseDrag (dragEvent (rig.wall, at, at + juce::Point<float> (0.0f, 40.0f), mods));
            EXPECT_EQ (rig.wall.touch.active, nullptr);
            EXPECT_EQ (rig.wall.headDrag, 0);
            rig.wall.mouseUp (dragEvent (rig.wall, at, at + juce::Point<float> (0.0f, 40.0f), mods));
            // Closes any menu the press opened, so that none is still active in the next pass.
            juce::PopupMenu::dismissAllActiveMenus();
        }
    // An ordinary 40 px drag would have moved POSITION by about 40 / 281.5 = 0.14; here it must be
    // exactly unchanged.
    EXPECT_EQ (rig.plain (P::position), position);
}

// Moving the mouse without a button sets the hovered zone and the cursor, and leaving the wall
// clears the zone.
TEST (WallPointer, HoverShowsTheZoneAndItsCursor)
{
    SoundRig rig;
    rig.wall.mouseMove (mouseAt (rig.wall, onWater, {}));
    ASSERT_NE (rig.wall.touch.hovered, nullptr);
    EXPECT_EQ (rig.wall.touch.hovered->hint, "ALONG THE WATERLINE: SCAN");
    EXPECT_EQ (rig.wall.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    rig.wall.mouseMove (mouseAt (rig.wall, onCrack, {}));
    // The hint holds middle dots as UTF-8 bytes, so the expected text must be built with fromUTF8;
    // the plain String constructor takes ASCII only.
    EXPECT_EQ (rig.wall.touch.hovered->hint,
               juce::String::fromUTF8 ("MOVE THE CRACK: POSITION  \xc2\xb7  WIDEN IT: SPRAY  \xc2\xb7  DOUBLE-CLICK: FREEZE"));
    rig.wall.mouseExit (mouseAt (rig.wall, { -5.0f, -5.0f }, {}));
    EXPECT_EQ (rig.wall.touch.hovered, nullptr);
}
