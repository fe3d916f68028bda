// The wall as a component: its layout, the empty-wall card's buttons, the
// take drop and the grain queue drained on showing.

#include "tests/EngineTestKit.h"
#include "tests/ViewTestKit.h"
#include "tests/WallTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// Only the description varies between tests. There is no source component, and the position is
// fixed.
juce::DragAndDropTarget::SourceDetails dragOf (const juce::String& description)
{
    return { description, nullptr, { 100, 100 } };
}
} // namespace

TEST (WallView, LayoutAtTheEditorsSize)
{
    WallRig rig;
    auto& wall = rig.wall;
    EXPECT_EQ (wall.wallArea, juce::Rectangle<float> (0.22f * 578, 0.12f * 414, 0.56f * 578, 0.68f * 414));
    // The strip starts at 480.84 and is 83.16 wide, so it ends at 564 and leaves 14 pixels to the
    // editor's right edge. The zoom button's 481 and 83 are the same two numbers rounded.
    EXPECT_EQ (wall.stripArea, juce::Rectangle<float> (0.78f * 578 + 30, 0.12f * 414, 0.22f * 578 - 44, 0.68f * 414));
    // 0.12 + 0.68 = 0.8, so the floor is the wall area's bottom edge.
    EXPECT_FLOAT_EQ (wall.floorY, 0.8f * 414);
    EXPECT_EQ (wall.whirlCentre, wall.wallArea.getCentre());
    EXPECT_EQ (wall.zoomButton.getBounds(), juce::Rectangle<int> (481, 24, 83, 20));
    EXPECT_TRUE (wall.zoomButton.isVisible());
    EXPECT_TRUE (wall.zoomButton.getClickingTogglesState());
    EXPECT_EQ (wall.zoomButton.getComponentID(), "zoom");
    EXPECT_TRUE (wall.isOpaque());

    EXPECT_EQ (wall.card.getWidth(), 330.0f);
    EXPECT_EQ (wall.card.getHeight(), 168.0f);
    EXPECT_EQ (wall.card.getCentre(), wall.wallArea.getCentre());
    // The card is centred on (289, 190.44), so its corner is near (124, 106.44). That puts x at
    // 148 and y0 at 164, and the buttons at y 168, 200 and 232: rows of 32 with a 24 pixel button
    // and 4 pixels above and below. The width 282 is the card's 330 less 24 on each side.
    const int x = juce::roundToInt (wall.card.getX()) + 24, y0 = juce::roundToInt (wall.card.getY() + 58.0f);
    int k = 0;
    for (auto* button : { &wall.openButton, &wall.browseButton, &wall.takeButton })
    {
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (x, y0 + 32 * k++ + 4, 282, 24)) << button->getButtonText();
        EXPECT_EQ (button->getProperties()["style"].toString(), "pill");
    }
    EXPECT_EQ (wall.openButton.getButtonText(), "OPEN A SOUND");
    EXPECT_EQ (wall.browseButton.getButtonText(), "BROWSE THE SHORE");
    EXPECT_EQ (wall.takeButton.getButtonText(), "TAKE YOUR VOICE");
}

TEST (WallView, TheCardButtonsCallTheirCallbacks)
{
    WallRig rig;
    auto& wall = rig.wall;
    rig.frame();
    for (auto* button : { &wall.openButton, &wall.browseButton, &wall.takeButton })
        button->triggerClick(); // no callbacks set: nothing happens
    // triggerClick() posts a message instead of clicking at once, so the clicks only take effect
    // while messages are pumped.
    pumpMessages();

    juce::StringArray called;
    wall.onOpen = [&] { called.add ("open"); };
    wall.onBrowse = [&] { called.add ("browse"); };
    wall.onTake = [&] { called.add ("take"); };
    for (auto* button : { &wall.openButton, &wall.browseButton, &wall.takeButton })
        button->triggerClick();
    pumpMessages();
    EXPECT_EQ (called.joinIntoString (" "), "open browse take");
}

TEST (WallView, OnlyATakeDragIsAcceptedAndItsDropBecomesTheWallSound)
{
    WallRig rig;
    auto& wall = rig.wall;
    EXPECT_TRUE (wall.isInterestedInDragSource (dragOf ("take")));
    // The description has to match exactly: another case, a longer word, an empty string or a file
    // path is refused.
    for (const auto* other : { "", "Take", "takes", "file", "/tmp/a.wav" })
        EXPECT_FALSE (wall.isInterestedInDragSource (dragOf (other))) << other;

    wall.itemDragEnter (dragOf ("take"));
    EXPECT_TRUE (wall.dragOver);
    wall.itemDragExit (dragOf ("take"));
    EXPECT_FALSE (wall.dragOver);

    const auto take = wallSound (2.0);
    // The drag carries only the word "take". The sound that lands on the wall is the processor's
    // lastTake, so it must be set before the drop.
    rig.processor.lastTake = take;
    wall.itemDragEnter (dragOf ("take"));
    wall.itemDropped (dragOf ("take"));
    EXPECT_FALSE (wall.dragOver);
    EXPECT_EQ (rig.processor.root, take);
    EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "New sound");
    // The drop changes the processor's root at once, but the wall's own sound is checked only
    // after a frame has run.
    rig.frame();
    EXPECT_EQ (wall.sound, take);
}

TEST (WallView, GrainsMadeWhileHiddenMakeNoSparks)
{
    WallRig rig;
    auto& p = rig.processor;
    p.prepareToPlay (44100.0, 512);
    rig.install (vell::brisanca::testkit::makeTone (2.0));
    // Plays 20 blocks of 512 samples, 10,240 in all or about 0.23 s at 44.1 kHz. The note-on is
    // sent in the first block only: without midi.clear() each block would start the note again.
    const auto play = [&]
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        juce::AudioBuffer<float> buffer (2, 512);
        for (int block = 0; block < 20; ++block)
        {
            buffer.clear();
            p.processBlock (buffer, midi);
            midi.clear();
        }
    };

    rig.wall.setVisible (false);
    play();
    rig.wall.setVisible (true); // drains the queue
    rig.frame();
    EXPECT_TRUE (rig.wall.sparks.empty());
    EXPECT_TRUE (rig.wall.ticks.empty());

    // The counterpart to the hidden case: the same playing with the wall showing does leave ticks,
    // so the empty lists above are due to hiding and not to a silent rig.
    play();
    rig.frame();
    EXPECT_FALSE (rig.wall.ticks.empty());
    p.releaseResources();
}
