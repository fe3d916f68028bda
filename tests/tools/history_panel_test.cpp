// The HISTORY panel on an undo manager: rows, clicks that travel, the
// unchanged reload, keys and the NOW row's paint.

#include "tests/EditorTestKit.h"
#include "tools/HistoryPanel.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::brisanca::ui::HistoryPanel;

namespace
{
// Runs the panel against a real undo manager whose steps only move a number up and down, so the
// number tells how many steps are applied at that moment. Each step gets its own named transaction
// and so its own row; redo steps sit above the NOW row and older states below it. The tests change
// the history directly, then call the panel's click handler, reload or timer callback by hand,
// which keeps them independent of a running timer. The undo manager is declared ahead of the panel
// in these tests because the panel works on it by reference.
struct Counter
{
    int value = 0;
};

// Keeps no state besides the shared counter, so perform and undo are exact opposites: after four
// steps and three undos the counter reads 1.
class Step : public juce::UndoableAction
{
public:
    explicit Step (Counter& c) : counter (c) {}
    // The comma expression changes the counter and then yields true. A false here would keep the
    // step out of the history, and a false from undo would make the manager clear it.
    bool perform() override { return ++counter.value, true; }
    bool undo() override { return --counter.value, true; }

private:
    // Not owned: the counter must still exist whenever a step is performed or undone.
    Counter& counter;
};

void addStep (juce::UndoManager& undo, Counter& counter, const juce::String& name)
{
    // Without a new transaction before each perform, consecutive steps would join into one and
    // undo together. The name belongs to the transaction opened here, so this must come first.
    undo.beginNewTransaction (name);
    // The manager takes ownership of the raw pointer and performs the step at once, which also
    // drops whatever could still be redone.
    undo.perform (new Step (counter));
}

// Whether the NOW row lies wholly inside the list's visible area.
bool nowInView (HistoryPanel& panel)
{
    // One row per redo step lies above NOW, so their count is NOW's index: 14 undone steps put it
    // at row 14. Passing true gives a position relative to the list box with scrolling counted in,
    // the same space as the viewport's bounds.
    const auto row = panel.list.getRowPosition (panel.redoLabels.size(), true);
    return panel.list.getViewport()->getBounds().contains (row);
}

// The tests pass the row to the handler themselves, so the event only has to be a left click and
// keeps a default position.
juce::MouseEvent click (HistoryPanel& panel)
{
    return vell::testkit::mouseAt (panel, {}, vell::testkit::leftClick);
}
} // namespace

TEST (HistoryPanel, EmptyHistoryIsOneNowOpenedRow)
{
    juce::UndoManager undo;
    HistoryPanel panel (undo);
    panel.setBounds (0, 0, 320, 400);
    juce::String status;
    panel.onStatus = [&status] (const juce::String& s) { status = s; };

    ASSERT_EQ (panel.getNumRows(), 1);
    EXPECT_EQ (panel.rowLabel (0), "NOW   OPENED");
    EXPECT_EQ (panel.rowTime (0), "");
    // The row clicked is already NOW, so there is nothing to travel and no status may be sent.
    panel.listBoxItemClicked (0, click (panel));
    EXPECT_TRUE (status.isEmpty());
    // At 320 by 400 the list keeps 12 pixels on both sides (320 - 24 = 296) and ends at 356, 8
    // above the close button.
    EXPECT_EQ (panel.list.getBounds(), juce::Rectangle<int> (12, 40, 296, 316));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (228, 364, 76, 24));
}

TEST (HistoryPanel, RowsAndClicksTravelThroughTheSteps)
{
    juce::UndoManager undo;
    Counter counter;
    addStep (undo, counter, HistoryPanel::name ("RANDOM  GRAIN"));
    // Named without HistoryPanel::name: the label is still shown in capitals, but the row has no
    // time.
    addStep (undo, counter, "Preset Breath");
    // An empty name must still give a readable row, shown as CHANGE.
    addStep (undo, counter, HistoryPanel::name (""));
    addStep (undo, counter, HistoryPanel::name ("dips  flock"));

    HistoryPanel panel (undo);
    panel.setBounds (0, 0, 320, 400);
    juce::StringArray statuses;
    panel.onStatus = [&statuses] (const juce::String& s) { statuses.add (s); };

    // Four steps plus the opened state, newest first.
    ASSERT_EQ (panel.getNumRows(), 5);
    EXPECT_EQ (panel.rowLabel (0), "NOW   DIPS  FLOCK");
    EXPECT_EQ (panel.rowLabel (1), "CHANGE");
    EXPECT_EQ (panel.rowLabel (2), "PRESET BREATH");
    EXPECT_EQ (panel.rowTime (2), "");
    EXPECT_EQ (panel.rowLabel (3), "RANDOM  GRAIN");
    EXPECT_FALSE (panel.rowTime (3).isEmpty());
    EXPECT_EQ (panel.rowLabel (4), "OPENED");

    // From NOW at row 0 to row 3 is three undos, so the counter falls from 4 to 1. The undone
    // steps stay as redo rows, so there are still five rows.
    panel.listBoxItemClicked (3, click (panel));
    EXPECT_EQ (counter.value, 1);
    EXPECT_EQ (statuses.strings.getLast(), "UNDO  |  BACK 3 STEPS");
    ASSERT_EQ (panel.getNumRows(), 5);
    EXPECT_EQ (panel.rowLabel (0), "DIPS  FLOCK") << "the farthest redo on top";
    EXPECT_EQ (panel.rowLabel (2), "PRESET BREATH");
    EXPECT_EQ (panel.rowLabel (3), "NOW   RANDOM  GRAIN");

    panel.listBoxItemClicked (4, click (panel));
    EXPECT_EQ (counter.value, 0);
    EXPECT_EQ (statuses.strings.getLast(), "UNDO  |  BACK 1 STEP");
    EXPECT_EQ (panel.rowLabel (4), "NOW   OPENED");

    // NOW is at row 4, so row 1 lies three redos ahead and the counter goes from 0 to 3.
    panel.listBoxItemClicked (1, click (panel));
    EXPECT_EQ (counter.value, 3);
    EXPECT_EQ (statuses.strings.getLast(), "REDO  |  FORWARD 3 STEPS");
    panel.listBoxItemClicked (0, click (panel));
    EXPECT_EQ (statuses.strings.getLast(), "REDO  |  FORWARD 1 STEP");
    EXPECT_EQ (counter.value, 4);
    EXPECT_EQ (statuses.size(), 4);
}

TEST (HistoryPanel, UnchangedReloadKeepsTheScrollAndNewStepsShowNow)
{
    juce::UndoManager undo;
    Counter counter;
    for (int i = 0; i < 25; ++i)
        addStep (undo, counter, HistoryPanel::name ("STEP " + juce::String (i)));

    HistoryPanel panel (undo);
    panel.setBounds (0, 0, 320, 400);
    auto* view = panel.list.getViewport();
    // Moves NOW, row 0, out of sight, so a reload that scrolled back to it would show up as a
    // position other than 200.
    view->setViewPosition (0, 200);
    panel.reload();
    EXPECT_EQ (view->getViewPositionY(), 200) << "an unchanged history touches nothing";

    addStep (undo, counter, HistoryPanel::name ("NEW"));
    panel.timerCallback();
    EXPECT_EQ (panel.rowLabel (0), "NOW   NEW");
    EXPECT_EQ (view->getViewPositionY(), 0) << "the NOW row scrolled into view";

    // Undo done elsewhere shows at the next poll, scrolling only as far as needed.
    view->setViewPosition (0, 0);
    // NOW moves down to row 1, which can already be seen from the top, so the position must stay
    // 0.
    undo.undo();
    panel.timerCallback();
    EXPECT_EQ (panel.rowLabel (1), "NOW   STEP 24");
    EXPECT_EQ (view->getViewPositionY(), 0);
}

TEST (HistoryPanel, OpensWithTheNowRowInView)
{
    // Built first and given its size afterwards, as the editor opens it.
    struct Case
    {
        int steps, undone;
    };
    // Runs from a short list to 41 rows, with NOW at the top, in between and, for 40 steps all
    // undone, on the last row.
    for (const auto c : { Case { 5, 0 }, Case { 13, 0 }, Case { 14, 0 }, Case { 20, 0 }, Case { 40, 0 }, Case { 20, 3 },
                          Case { 40, 14 }, Case { 40, 30 }, Case { 40, 40 } })
    {
        SCOPED_TRACE (juce::String (c.steps) + " steps, " + juce::String (c.undone) + " undone");
        juce::UndoManager undo;
        Counter counter;
        for (int i = 0; i < c.steps; ++i)
            addStep (undo, counter, HistoryPanel::name ("STEP " + juce::String (i)));
        for (int i = 0; i < c.undone; ++i)
            undo.undo();

        HistoryPanel panel (undo);
        panel.setBounds (664, 86, 320, 400);
        const int now = c.undone;
        // An assertion, since the view check below means nothing if NOW is on another row.
        ASSERT_TRUE (panel.rowLabel (now).startsWith ("NOW   "));
        EXPECT_TRUE (nowInView (panel)) << "view at " << panel.list.getViewport()->getViewPositionY();
        if (c.undone == 0)
        {
            EXPECT_EQ (panel.list.getViewport()->getViewPositionY(), 0) << "NOW at the top, nothing above it";
        }
    }
}

TEST (HistoryPanel, TheEditorOpensItWithTheNowRowInView)
{
    vell::testkit::EditorRig rig;
    auto& e = *rig.editor;
    Counter counter;
    for (int i = 0; i < 20; ++i)
        addStep (rig.processor.undoManager, counter, HistoryPanel::name ("STEP " + juce::String (i)));

    e.toggleHistory();
    // The first toggle creates the panel, the second closes it and the third opens it again, so
    // the pointer is read afresh from the editor after each.
    ASSERT_NE (e.historyPanel, nullptr);
    EXPECT_EQ (e.historyPanel->rowLabel (0), "NOW   STEP 19");
    EXPECT_EQ (e.historyPanel->list.getViewport()->getViewPositionY(), 0);

    // Reopened after undoing past a screenful: NOW further down, still in view.
    e.toggleHistory();
    for (int i = 0; i < 16; ++i)
        rig.processor.undoManager.undo();
    e.toggleHistory();
    // Sixteen undone steps put NOW at row 16, and the newest step still applied is 19 - 16 = 3.
    EXPECT_EQ (e.historyPanel->rowLabel (16), "NOW   STEP 3");
    EXPECT_TRUE (nowInView (*e.historyPanel));
}

TEST (HistoryPanel, ResizedAfterOpeningOrChangedWhileOpenKeepsNowInView)
{
    juce::UndoManager undo;
    Counter counter;
    for (int i = 0; i < 40; ++i)
        addStep (undo, counter, HistoryPanel::name ("STEP " + juce::String (i)));
    for (int i = 0; i < 25; ++i)
        undo.undo();

    // A first size too small for a row, then the real one.
    HistoryPanel panel (undo);
    panel.setBounds (0, 0, 320, 90);
    panel.setBounds (0, 0, 320, 400);
    EXPECT_TRUE (nowInView (panel));

    // The user scrolls NOW out of view; an undo elsewhere brings it back.
    auto* view = panel.list.getViewport();
    view->setViewPosition (0, 0);
    // Proves the row really is out of view, otherwise the check after the undo could pass without
    // any scrolling.
    ASSERT_FALSE (nowInView (panel));
    undo.undo();
    panel.reload();
    // 26 of 40 steps are now undone, so the newest one applied is 39 - 26 = 13.
    EXPECT_EQ (panel.rowLabel (26), "NOW   STEP 13");
    EXPECT_TRUE (nowInView (panel));

    // A new step clears the redo rows: NOW is row 0 again and at the top.
    addStep (undo, counter, HistoryPanel::name ("NEW"));
    panel.reload();
    EXPECT_EQ (panel.rowLabel (0), "NOW   NEW");
    EXPECT_EQ (view->getViewPositionY(), 0);
}

TEST (HistoryPanel, EscapeAndCloseAskToClose)
{
    juce::UndoManager undo;
    HistoryPanel panel (undo);
    int closes = 0;
    panel.onClose = [&closes] { ++closes; };
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // With Ctrl held the key is not taken, so returning false leaves it, like Ctrl+Z, to other
    // handlers.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    panel.closeButton.triggerClick();
    // triggerClick only posts the click, so the message loop must run before the count is read.
    vell::testkit::pumpMessages();
    EXPECT_EQ (closes, 2);
    EXPECT_EQ (panel.closeButton.getTooltip(), "Close HISTORY (ESC)");
}

TEST (HistoryPanel, NowRowIsHighlightedWithABar)
{
    for (const auto skin : vell::testkit::bothSkins)
    {
        // The skin must be set before palette() is read, as the expected colours come from it.
        vell::testkit::SkinScope scope (skin);
        juce::UndoManager undo;
        Counter counter;
        addStep (undo, counter, HistoryPanel::name ("A"));
        addStep (undo, counter, HistoryPanel::name ("B"));
        // Undoing B leaves it as the redo row 0 and makes A the NOW row 1.
        undo.undo();
        HistoryPanel panel (undo);
        const auto& p = palette();

        auto row = [&panel] (int r) {
            return vell::testkit::drawn (296, 24, [&panel, r] (juce::Graphics& g) { panel.paintListBoxItem (r, g, 296, 24, false); });
        };
        const auto now = row (1), redo = row (0);
        // Three pixels in from the left, halfway down, lies inside the bar.
        EXPECT_TRUE (vell::testkit::near (now.getPixelAt (3, 12), p.accent, 2));
        // The alphas are out of 255: 0x29 is 41, about 16 percent, and 0x38 is 56, about 22
        // percent.
        const auto wash = juce::Colour (p.accent.withAlpha ((juce::uint8) (p.spaceStyle ? 0x29 : 0x38)));
        // A faint wash: unpremultiplying so little alpha loses precision in the colour.
        EXPECT_TRUE (vell::testkit::near (now.getPixelAt (150, 3), wash, 12));
        // Alpha is stored directly and loses nothing, so unlike the colour it is compared exactly.
        EXPECT_EQ (now.getPixelAt (150, 3).getAlpha(), wash.getAlpha());
        EXPECT_EQ (redo.getPixelAt (3, 12).getAlpha(), 0);
        EXPECT_EQ (redo.getPixelAt (150, 3).getAlpha(), 0);
    }
}
