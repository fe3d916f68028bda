// The RANDOM dock on its own: layout at the editor's size and narrower,
// picks, the stored choice, the ORIGINAL toggle, keys and paint.

#include "tests/KitTestKit.h"
#include "tools/RandomDock.h"
#include "tools/RandomDockHandlers.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::brisanca::ui::RandomDock;

namespace
{
// Builds the dock without an editor or processor and checks its geometry, its choice of parts and
// what it sends out. The ticked chips and the amount are the state at the centre: picks and clicks
// change them, a roll hands them to onRoll, and the store and restore helpers turn them into text
// and back. The ORIGINAL button instead follows the two flags given to setOriginal. Clicks made
// with triggerClick arrive through the message loop, so they are pumped before their effect is
// checked.
std::unique_ptr<RandomDock> makeDock (int w = 578, int h = 214)
{
    auto dock = std::make_unique<RandomDock> (RandomDock::partChips(), RandomDock::quickPicks(),
                                              juce::StringArray { "DEPTH", "GRAIN", "DIPS", "FX" });
    dock->setBounds (0, 0, w, h);
    return dock;
}
} // namespace

TEST (RandomDock, LayoutAtTheEditorsSize)
{
    auto dock = makeDock();
    // An assertion, because the checks below index chips up to 18.
    ASSERT_EQ (dock->chips.size(), 19u);
    // Each name whole in its chip, as the look draws it: the button face,
    // narrowed to no less than 0.7 of its width.
    const auto namesFit = [&dock]
    {
        // Reads the present sizes, so the same check can run again once the dock is narrower.
        for (const auto& chip : dock->chips)
        {
            const auto area = ui::buttonTextArea (chip->getWidth(), chip->getHeight(), true);
            // The unsqueezed width is scaled by 0.7, so a name 90 pixels wide needs an area of at
            // least 63.
            EXPECT_LE (0.7f * LookAndFeel::heading (12.0f).getStringWidthFloat (chip->getButtonText()),
                       (float) area.getWidth())
                << chip->getButtonText() << " in " << dock->getWidth();
        }
    };
    namesFit();
    // Seven chips share a row, 72 wide with gaps of 6, which makes the step 78. Rows are 30 apart.
    EXPECT_EQ (dock->chips[0]->getBounds(), juce::Rectangle<int> (16, 38, 72, 24));
    EXPECT_EQ (dock->chips[6]->getBounds(), juce::Rectangle<int> (16 + 6 * 78, 38, 72, 24));
    EXPECT_EQ (dock->chips[7]->getBounds(), juce::Rectangle<int> (16, 68, 72, 24));
    // Chip 18 is 2 * 7 + 4: third row, fifth column, so y is 38 + 2 * 30 = 98.
    EXPECT_EQ (dock->chips[18]->getBounds(), juce::Rectangle<int> (16 + 4 * 78, 98, 72, 24));

    EXPECT_EQ (dock->quickRows[0].first->getBounds(), juce::Rectangle<int> (16, 132, 66, 24));
    EXPECT_EQ (dock->quickRows[3].first->getBounds(), juce::Rectangle<int> (16 + 3 * 72, 132, 66, 24));
    EXPECT_EQ (dock->amount.getBounds(), juce::Rectangle<int> (374, 132, 108, 24));
    EXPECT_TRUE (dock->wide);

    // The bottom buttons are laid from the right: ROLL ends at 562, 16 short of the dock's edge,
    // and the close button ends 6 before it.
    EXPECT_EQ (dock->rollButton.getBounds(), juce::Rectangle<int> (474, 178, 88, 24));
    EXPECT_EQ (dock->closeButton.getBounds(), juce::Rectangle<int> (392, 178, 76, 24));
    EXPECT_FALSE (dock->originalButton.isVisible());
    dock->setOriginal (true, false);
    EXPECT_EQ (dock->originalButton.getBounds(), juce::Rectangle<int> (294, 178, 92, 24));
    dock->setOriginal (true, true);
    // The longer text widens the button to the left only: 258 + 128 and 294 + 92 both end at 386.
    EXPECT_EQ (dock->originalButton.getBounds(), juce::Rectangle<int> (258, 178, 128, 24));

    // Narrower than 540: smaller quick picks, no room for the AMOUNT label, and
    // the chips as wide as at the editor's size, in four closer rows that
    // still let the quick picks clear the bottom row.
    dock->setSize (500, 214);
    EXPECT_FALSE (dock->wide);
    // Six chips now share a row. The inner width is 500 - 32 = 468, less five gaps of 6 leaves
    // 438, and a sixth of that is 73.
    EXPECT_EQ (dock->chips[0]->getBounds(), juce::Rectangle<int> (16, 38, (468 - 36 + 6) / 6, 22));
    // Chip 18 is 3 * 6, so it stands alone at the start of the fourth row, at y 38 + 78 = 116.
    EXPECT_EQ (dock->chips[18]->getBounds(), juce::Rectangle<int> (16, 38 + 3 * 26, 73, 22));
    // Four rows of 26 and a gap of 4 put the picks at 146, ending at 170. At the usual 30 per row
    // they would start at 162 and end at 186, past the top of the bottom row at 178.
    EXPECT_EQ (dock->quickRows[1].first->getBounds(), juce::Rectangle<int> (78, 38 + 4 * 26 + 4, 56, 24));
    EXPECT_LT (dock->quickRows[1].first->getBottom(), dock->rollButton.getY());
    EXPECT_EQ (dock->amount.getX(), 16 + 4 * 62 + 4);
    namesFit();

    // A taller dock keeps the wider chips.
    dock->setSize (500, 300);
    EXPECT_EQ (dock->chips[0]->getWidth(), (468 - 36 + 6) / 6);
    // With the extra height the rows are 30 apart again: 38 + 4 * 30 + 4 = 162.
    EXPECT_EQ (dock->quickRows[1].first->getY(), 162);
}

TEST (RandomDock, PicksTooltipsAndTheRollButton)
{
    auto dock = makeDock();
    EXPECT_EQ (dock->ticked(), juce::StringArray ({ "DEPTH", "GRAIN", "DIPS", "FX" }));
    EXPECT_EQ (dock->quickRows[3].first->getTooltip(), "Tick everything");
    EXPECT_EQ (dock->quickRows[1].first->getTooltip(), "Tick DIPS, SHORE, CHOP");
    EXPECT_EQ (dock->chips[2]->getTooltip(), "START / END: a new part of the sound to read from");
    EXPECT_EQ (dock->amount.getValue(), 60.0);

    dock->quickRows[3].first->triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_EQ (dock->ticked().size(), 19);

    // A pick replaces the ticks instead of adding to them, so all 19 go.
    dock->pick ({ "NONE" });
    EXPECT_TRUE (dock->ticked().isEmpty());
    EXPECT_FALSE (dock->rollButton.isEnabled());

    int rolls = 0;
    dock->onRoll = [&rolls] (const juce::StringArray&, float) { ++rolls; };
    dock->roll();
    // Return is still reported as handled with nothing ticked; it just starts no roll.
    EXPECT_TRUE (dock->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rolls, 0) << "nothing ticked: no roll";

    dock->chips[4]->triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_TRUE (dock->rollButton.isEnabled());
    juce::StringArray rolled;
    float amount = -1.0f;
    // Replaces the counting handler, so from here on the names and amount sent out are recorded.
    dock->onRoll = [&] (const juce::StringArray& names, float a) {
        rolled = names;
        amount = a;
    };
    dock->amount.setValue (37.0);
    EXPECT_TRUE (dock->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rolled, juce::StringArray ({ "GRAIN" }));
    // The control works in percent while onRoll gets a fraction, so 37 arrives as 0.37.
    EXPECT_FLOAT_EQ (amount, 0.37f);

    int closes = 0;
    dock->onClose = [&closes] { ++closes; };
    EXPECT_TRUE (dock->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    dock->closeButton.triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_EQ (closes, 2);
    // A plain letter is not taken and stays free for other handlers.
    EXPECT_FALSE (dock->keyPressed (juce::KeyPress ('r')));
}

TEST (RandomDock, ChoiceSurvivesCloseAndReopen)
{
    // Declared outside the block because this text is all that is carried from the first dock to
    // the second.
    juce::String stored;
    {
        auto dock = makeDock();
        dock->quickRows[0].first->triggerClick();
        vell::testkit::pumpMessages();
        dock->amount.setValue (30.0);
        stored = ui::storedRandomDock (*dock);
    }
    // The percent comes first, then a bar, then the ticked names in chip order, separated by
    // spaces.
    EXPECT_EQ (stored, "30|DEPTH GRAIN VOICE FX ECHO SPACE TONE");

    auto dock = makeDock();
    // The new dock starts with four other ticks and 60 percent, so the values found below can only
    // have come from the text.
    ui::restoreRandomDock (*dock, stored);
    EXPECT_EQ (dock->amount.getValue(), 30.0);
    EXPECT_EQ (dock->ticked(), juce::StringArray ({ "DEPTH", "GRAIN", "VOICE", "FX", "ECHO", "SPACE", "TONE" }));

    // A name with spaces comes back too; a value without a bar changes nothing.
    dock->pick ({ "START / END", "CHOP" });
    dock->amount.setValue (72.9);
    ui::restoreRandomDock (*dock, ui::storedRandomDock (*dock));
    // The name itself contains spaces, the same character that separates names, so restoring
    // cannot simply split at them.
    EXPECT_EQ (dock->ticked(), juce::StringArray ({ "START / END", "CHOP" }));
    ui::restoreRandomDock (*dock, "15");
    // The 72.9 set above has become a whole 73 on its way through, and the text without a bar did
    // not turn it into 15.
    EXPECT_EQ (dock->amount.getValue(), 73.0);
}

TEST (RandomDock, OriginalToggleFollowsItsFlags)
{
    auto dock = makeDock();
    // The first flag decides whether the button shows at all, the second whether it is toggled and
    // offers the way back to the roll.
    dock->setOriginal (false, false);
    EXPECT_FALSE (dock->originalButton.isVisible());
    EXPECT_EQ (dock->originalState, 0);

    dock->setOriginal (true, true);
    EXPECT_TRUE (dock->originalButton.isVisible());
    EXPECT_TRUE (dock->originalButton.getToggleState());
    EXPECT_EQ (dock->originalButton.getButtonText(), "BACK TO RANDOM");
    EXPECT_EQ (dock->originalButton.getTooltip(), "BACK TO RANDOM: the last roll again (one undo step)");

    // Clearing the second flag after it was set checks that text and toggle both return, not just
    // that they start out right.
    dock->setOriginal (true, false);
    EXPECT_EQ (dock->originalButton.getButtonText(), "ORIGINAL");
    EXPECT_FALSE (dock->originalButton.getToggleState());

    int originals = 0;
    dock->onOriginal = [&originals] { ++originals; };
    dock->originalButton.triggerClick();
    vell::testkit::pumpMessages();
    EXPECT_EQ (originals, 1);
}

TEST (RandomDock, AmountWords)
{
    // Both ends of each word's span are listed, so a limit moved by one fails: 24 is SUBTLE and 25
    // is MILD.
    const std::pair<int, const char*> cases[] { { 0, "SUBTLE" }, { 24, "SUBTLE" }, { 25, "MILD" }, { 49, "MILD" },
                                                { 50, "BOLD" },  { 79, "BOLD" },   { 80, "WILD" }, { 100, "WILD" } };
    for (const auto& [percent, word] : cases)
        EXPECT_EQ (ui::amountWord (percent), word) << percent;
}

TEST (RandomDock, PaintsPanelLabelAndHint)
{
    for (const auto skin : vell::testkit::bothSkins)
    {
        vell::testkit::SkinScope scope (skin);
        // Declared before the dock and detached at the end of the pass, since a component does not
        // own its look.
        LookAndFeel look;
        auto dock = makeDock();
        dock->setLookAndFeel (&look);
        const auto& p = palette();
        const auto soft = vell::legible::reach (p.dim, p.panel, 5.0f);

        auto image = vell::testkit::drawn (*dock);
        // Counts pixels close to the label's colour in the gap between the quick picks, which end
        // at 298, and the amount control at 374.
        EXPECT_GT (vell::testkit::count (image, soft, { 310, 132, 58, 24 }, 30), 3) << "the AMOUNT label";
        EXPECT_GT (vell::testkit::count (image, p.ink, { 490, 132, 80, 24 }, 30), 3) << "BOLD  60%";
        // The default hint's own pixel count is the baseline, so the later check needs no fixed
        // number for a font.
        const int defaultHint = vell::testkit::count (image, soft, { 16, 178, 360, 24 }, 30);
        EXPECT_GT (defaultHint, 10);

        dock->hint = "GRAIN + FX";
        image = vell::testkit::drawn (*dock);
        // A hint that has been set is not drawn in the soft colour, so few such pixels may remain
        // where the default text stood.
        EXPECT_LT (vell::testkit::count (image, soft, { 16, 178, 360, 24 }, 30), defaultHint / 4);
        dock->setLookAndFeel (nullptr);
    }
}
