// The RANDOM key, the skin switch and the left-view tabs that spring open
// under a held take.
#include "tests/KitTestKit.h"
#include "ui/kit/IconKey.h"
#include "ui/kit/SkinButton.h"
#include "ui/kit/SpringTab.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
// A tab that is off, with a counter of its clicks, for drags simulated by calling the drag methods
// directly.
struct Tab
{
    Tab()
    {
        // A click must leave the on/off state alone, so that the tests alone decide whether the
        // tab is on.
        tab.setClickingTogglesState (false);
        tab.onClick = [this] { ++clicks; };
        tab.setSize (96, 22);
        tab.setVisible (true);
    }

    // The description is what tells one kind of drag from another. There is no source component,
    // so the tab has to manage with a null one.
    juce::DragAndDropTarget::SourceDetails drag (const char* description = "take")
    {
        return { juce::var (description), nullptr, { 10, 10 } };
    }

    SpringTab tab { "SHORE" };
    int clicks = 0;
};

// Where the key's pressed backing would be, away from the die.
const juce::Rectangle<int> backingArea { 3, 3, 4, 4 };
} // namespace

TEST (SpringTab, HoldingATakeOverAnOffTabClicksItAfterTheDelay)
{
    Tab t;
    EXPECT_TRUE (t.tab.isInterestedInDragSource (t.drag()));
    EXPECT_FALSE (t.tab.isInterestedInDragSource (t.drag ("stone")));

    t.tab.itemDragEnter (t.drag());
    EXPECT_TRUE (t.tab.isTimerRunning());
    EXPECT_EQ (t.tab.getTimerInterval(), 350);
    EXPECT_EQ (t.tab.getState(), juce::Button::buttonOver);
    // Clicks arrive through the message loop, so a zero count means something only after pending
    // messages have run.
    pumpMessages();
    EXPECT_EQ (t.clicks, 0);

    // The callback is called by hand instead of waiting out the delay. It must also stop the
    // timer, or the tab would click again every 350 ms for as long as the take is held.
    t.tab.timerCallback(); // 350 ms have passed
    EXPECT_FALSE (t.tab.isTimerRunning());
    pumpMessages();
    EXPECT_EQ (t.clicks, 1);
}

TEST (SpringTab, LeavingEarlyOrATabAlreadyOnNeverClicks)
{
    Tab t;
    t.tab.itemDragEnter (t.drag());
    t.tab.itemDragExit (t.drag()); // left at 300 ms
    EXPECT_FALSE (t.tab.isTimerRunning());
    EXPECT_EQ (t.tab.getState(), juce::Button::buttonNormal);

    Tab on;
    // With the tab already on, entering starts no timer, and the drop further down has nothing to
    // switch.
    on.tab.setToggleState (true, juce::dontSendNotification);
    on.tab.itemDragEnter (on.drag());
    EXPECT_FALSE (on.tab.isTimerRunning());
    EXPECT_EQ (on.tab.getState(), juce::Button::buttonOver); // highlighted all the same
    on.tab.itemDropped (on.drag());
    EXPECT_EQ (on.tab.getState(), juce::Button::buttonNormal);

    // A click wrongly posted by either tab would be delivered here, before both counts are
    // checked.
    pumpMessages();
    EXPECT_EQ (t.clicks, 0);
    EXPECT_EQ (on.clicks, 0);
}

TEST (SpringTab, DroppingOnAnOffTabClicksAtOnce)
{
    Tab t;
    t.tab.itemDragEnter (t.drag());
    t.tab.itemDropped (t.drag());
    // The drop has to end the pending timer as well as click; otherwise a second click would
    // follow, and the count must be exactly 1.
    EXPECT_FALSE (t.tab.isTimerRunning());
    pumpMessages();
    EXPECT_EQ (t.clicks, 1);
}

TEST (IconKey, RightAndCtrlClicksNeitherPressNorDrawTheBacking)
{
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        // Read after the scope has set the skin, since both the accent and the alpha depend on it:
        // 0x24 of 255 is about 14 percent, 0x33 is 20 percent.
        const auto backing = palette().accent.withAlpha ((juce::uint8) (palette().spaceStyle ? 0x24 : 0x33));
        for (const auto mods : { rightClick, ctrlClick })
        {
            // A new key for each modifier, so no pressed state carries over.
            ui::IconKey key ("random");
            key.setSize (30, 30);
            key.setVisible (true);
            int clicks = 0;
            key.onClick = [&clicks] { ++clicks; };
            key.mouseDown (mouseAt (key, { 15.0f, 15.0f }, mods));
            EXPECT_FALSE (key.isDown());
            EXPECT_EQ (count (drawn (key), backing, backingArea, 3), 0);
            // The click would come on release, so the press needs its matching release before the
            // count says anything.
            key.mouseUp (mouseAt (key, { 15.0f, 15.0f }, mods));
            EXPECT_EQ (clicks, 0);
        }

        // The counterpart with a plain left press: finding the backing here shows that the zero
        // above was not due to a wrong colour or area.
        ui::IconKey key ("random");
        key.setSize (30, 30);
        // A button of this framework goes down only while it is visible and enabled.
        key.setVisible (true);
        key.mouseDown (mouseAt (key, { 15.0f, 15.0f }, leftClick));
        EXPECT_TRUE (key.isDown());
        EXPECT_GT (count (drawn (key), backing, backingArea, 3), 0);
    }
}

TEST (IconKey, DieColourFollowsStateAndSkin)
{
    for (const auto skin : bothSkins)
    {
        SkinScope scope (skin);
        const auto& p = palette();
        ui::IconKey key ("random");
        key.setSize (30, 30);
        // Covers pixels 14 to 16 in both directions, around the centre of the 30 by 30 key.
        const auto dieCentre = juce::Rectangle<int> (14, 14, 3, 3); // the middle pip

        EXPECT_GT (count (drawn (key), p.dim, dieCentre, 20), 0);
        key.setToggleState (true, juce::dontSendNotification); // the dock is open
        const auto open = drawn (key);
        EXPECT_GT (count (open, p.accent, dieCentre, 20), 0);
        // The backing: a rounded square (radius 3) in SPACE, a pill (radius h / 2) in VELL.
        EXPECT_EQ (open.getPixelAt (2, 2).getAlpha() > 0, p.spaceStyle);

        // Switched off again first, so that the disabled key is compared with the dim colour and
        // not the accent; 0x59 of 255 is about 35 percent.
        key.setToggleState (false, juce::dontSendNotification);
        key.setEnabled (false);
        EXPECT_GT (count (drawn (key), p.dim.withAlpha ((juce::uint8) 0x59), dieCentre, 20), 0);
    }
}

TEST (SkinButton, RightHalfFilled)
{
    SkinScope scope (Skin::vell);
    SkinButton button ("skin");
    button.setSize (30, 30);
    const auto image = drawn (button);
    // The key is 30 wide, so x = 19 lies right of the middle at 15. The blank area covers x = 11
    // and 12, left of it, which checks that just the one half is filled.
    EXPECT_TRUE (near (image.getPixelAt (19, 15), palette().dim, 10));
    EXPECT_TRUE (blank (image, { 11, 14, 2, 2 }));
}
