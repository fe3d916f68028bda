// Chips, pills and learnable buttons: the choice menu, picks as undo steps,
// and right or ctrl clicks that are left to the MIDI-learn menu.
#include "tests/KitTestKit.h"
#include "ui/kit/Chip.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/Pill.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;
using ui::Chip;

namespace
{
// Copies of the item fields, so the entries stay usable after the menu they were read from is
// gone.
struct MenuEntry
{
    int id;
    juce::String text;
    bool ticked;
};

std::vector<MenuEntry> entries (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> found;
    // The iterator does not go into submenus here, so the entries are those of the top level, in
    // menu order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        found.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });
    return found;
}

// The value in the parameter's own units, not the 0 to 1 form the host sees: for P::read, 2.0 is
// the choice with index 2.
float plain (VellBrisancaProcessor& p, int param) { return p.rawValues[(size_t) param]->load(); }
} // namespace

TEST (Chip, MenuHasOneItemPerChoiceWithTheCurrentTicked)
{
    VellBrisancaProcessor p;
    Chip chip (p, P::read, "READ");
    EXPECT_EQ ((int) chip.getProperties()["midiTarget"], (int) P::read);
    EXPECT_EQ (chip.getTooltip(), "Read");

    auto items = entries (chip.menu());
    ASSERT_EQ (items.size(), 3u);
    const char* names[] { "LIGHT", "PASS", "SAMPLE" };
    for (int i = 0; i < 3; ++i)
    {
        // Ids start at 1 because JUCE uses 0 for a dismissed menu; choice i therefore has id i +
        // 1.
        EXPECT_EQ (items[(size_t) i].id, i + 1);
        EXPECT_EQ (items[(size_t) i].text, names[i]);
        EXPECT_EQ (items[(size_t) i].ticked, i == 0);
    }

    // The chip follows its parameter, whoever changes it.
    p.params[P::read]->setValueNotifyingHost (p.params[P::read]->convertTo0to1 (2.0f));
    // The entries are a snapshot, so they must be read again to show the new tick.
    items = entries (chip.menu());
    EXPECT_TRUE (items[2].ticked);
    EXPECT_FALSE (items[0].ticked);
}

TEST (Chip, APickIsOneUndoStepAndRepickingOpensNone)
{
    VellBrisancaProcessor p;
    Chip chip (p, P::read, "READ");
    // Pending changes are flushed before the history is cleared; otherwise one left from the
    // set-up could turn up later and be taken for the pick's own step.
    flushUndo (p);
    p.undoManager.clearUndoHistory();

    chip.pick (1); // LIGHT again: nothing to do
    flushUndo (p);
    EXPECT_FALSE (p.undoManager.canUndo());

    // Id 3 is choice index 2, so the parameter has to read 2.0 afterwards.
    chip.pick (3); // SAMPLE
    flushUndo (p);
    EXPECT_FLOAT_EQ (plain (p, P::read), 2.0f);
    EXPECT_TRUE (p.undoManager.canUndo());
    EXPECT_TRUE (entries (chip.menu())[2].ticked);

    p.undoManager.undo();
    EXPECT_FLOAT_EQ (plain (p, P::read), 0.0f);
    EXPECT_TRUE (entries (chip.menu())[0].ticked);
    EXPECT_FALSE (p.undoManager.canUndo()); // the pick was the only step

    chip.pick (0); // dismissed
    flushUndo (p);
    EXPECT_FLOAT_EQ (plain (p, P::read), 0.0f);
    EXPECT_FALSE (p.undoManager.canUndo());
}

// With onPick set, the handler gets the choice in place of the parameter. It receives the index
// and not the menu id, so pick (5) reports 4.
TEST (Chip, OnPickLeavesTheParameter)
{
    VellBrisancaProcessor p;
    Chip chip (p, P::chord_style, "");
    int picked = -1;
    chip.onPick = [&picked] (int index) { picked = index; };
    const float before = plain (p, P::chord_style);
    chip.pick (5);
    EXPECT_EQ (picked, 4);
    EXPECT_FLOAT_EQ (plain (p, P::chord_style), before);
}

TEST (Chip, InsetAndLabelLayout)
{
    // The inset changes between 79 and 80 pixels: narrower chips get 6, and from 80 upwards it is
    // 10.
    const std::pair<int, int> insets[] { { 40, 6 }, { 79, 6 }, { 80, 10 }, { 200, 10 } };
    for (const auto& [w, inset] : insets)
        EXPECT_EQ (ui::chipInset (w), inset) << w;

    // Without a caption the value is centred; with one it sits right, before the triangle.
    SkinScope scope (Skin::vell);
    VellBrisancaProcessor p;
    Chip bare (p, P::read), labelled (p, P::read, "READ");
    for (auto* c : { &bare, &labelled })
        c->setSize (160, 24);
    const auto ink = palette().ink;
    // The images are drawn at three times the size, so a 160 x 24 chip is 480 x 72 pixels and the
    // areas below are chip coordinates times 3. The first, x from 60 to 100, lies around the
    // middle at 80; the second, from 110 to 140, lies towards the right end.
    const auto bareImage = drawn (bare, 3.0f), labelledImage = drawn (labelled, 3.0f);
    EXPECT_GT (count (bareImage, ink, { 60 * 3, 0, 40 * 3, 72 }, 10), 0);
    EXPECT_EQ (count (labelledImage, ink, { 60 * 3, 0, 40 * 3, 72 }, 10), 0);
    EXPECT_GT (count (labelledImage, ink, { 110 * 3, 0, 30 * 3, 72 }, 10), 0);
}

TEST (MenuClicks, RightAndCtrlClicksOnChipPillAndLearnableButtonDoNothing)
{
    VellBrisancaProcessor p;
    Chip chip (p, P::read, "READ");
    ui::Pill pill (p, P::loop_on, "LOOP");
    ui::LearnableButton button ("TAKE");
    int presses = 0;
    button.onClick = [&presses] { ++presses; };
    // The casts give the three classes one common pointer type, without which the braced list has
    // no type to deduce.
    for (juce::Component* c : { (juce::Component*) &chip, (juce::Component*) &pill, (juce::Component*) &button })
    {
        c->setSize (80, 24);
        c->setVisible (true);
    }
    const float loopBefore = plain (p, P::loop_on);

    for (const auto mods : { rightClick, ctrlClick })
    {
        chip.mouseDown (mouseAt (chip, { 40.0f, 12.0f }, mods));
        // dismissAllActiveMenus returns true if it found a menu to close, so false shows that the
        // click opened none.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()); // no menu was opened
        for (ui::LearnableButton* b : { (ui::LearnableButton*) &pill, &button })
        {
            b->mouseDown (mouseAt (*b, { 40.0f, 12.0f }, mods));
            // The button must not go down at all: a button that is down would take the release
            // that follows as a click.
            EXPECT_FALSE (b->isDown());
            b->mouseUp (mouseAt (*b, { 40.0f, 12.0f }, mods));
        }
    }
    // Anything the clicks may have posted has to arrive before the checks, or a late change would
    // go unseen.
    pumpMessages();
    EXPECT_FALSE (pill.getToggleState());
    EXPECT_FLOAT_EQ (plain (p, P::loop_on), loopBefore);
    EXPECT_EQ (presses, 0);

    // A plain click toggles the pill and sets its parameter.
    pill.mouseDown (mouseAt (pill, { 40.0f, 12.0f }, leftClick));
    EXPECT_TRUE (pill.isDown());
    // A release is sent with no modifiers because no mouse button is held any more by then.
    pill.mouseUp (mouseAt (pill, { 40.0f, 12.0f }, juce::ModifierKeys()));
    EXPECT_TRUE (pill.getToggleState());
    EXPECT_NE (plain (p, P::loop_on), loopBefore);
}

TEST (Pill, PropertiesAndTheLampFollowTheParameter)
{
    VellBrisancaProcessor p;
    ui::Pill pill (p, P::loop_on, "LOOP");
    EXPECT_EQ (pill.getButtonText(), "LOOP");
    EXPECT_EQ (pill.getProperties()["style"].toString(), "pill");
    EXPECT_EQ ((int) pill.getProperties()["midiTarget"], (int) P::loop_on);
    EXPECT_EQ (pill.getTooltip(), specs()[P::loop_on].name);
    EXPECT_TRUE (pill.getClickingTogglesState());

    // Here the change comes from the parameter and not from a click, and the lamp has to follow it
    // at once, without messages being pumped.
    p.params[P::loop_on]->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pill.getToggleState());
}
