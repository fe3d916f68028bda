// The editor's three panels: their stored choices, their closes on the next
// message-loop turn, RESET's apply, and the timer's MIDI RANDOM.

#include "tests/EditorTestKit.h"
#include "tools/UndoStepNames.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
juce::String stored (VellBrisancaEditor& e, const char* key) { return e.settings->getValue (key); }
} // namespace

TEST (EditorPanels, RandomDockChoiceSurvivesCloseAndReopen)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.settings->removeValue ("random");
    e.toggleRandomDock();
    ASSERT_NE (e.randomDock, nullptr);
    EXPECT_EQ (e.randomDock->ticked(), juce::StringArray ({ "DEPTH", "GRAIN", "DIPS", "FX" }));
    e.randomDock->quickRows[0].first->triggerClick();
    pumpMessages();
    e.randomDock->amount.setValue (30.0);

    // ESC asks; the dock goes on the next turn of the message loop.
    EXPECT_TRUE (e.randomDock->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_NE (e.randomDock, nullptr);
    pumpMessages();
    EXPECT_EQ (e.randomDock, nullptr);
    EXPECT_FALSE (e.randomKey.getToggleState());
    EXPECT_EQ (stored (e, "random"), "30|DEPTH GRAIN VOICE FX ECHO SPACE TONE");

    e.toggleRandomDock();
    EXPECT_EQ (e.randomDock->amount.getValue(), 30.0);
    EXPECT_EQ (e.randomDock->ticked(), juce::StringArray ({ "DEPTH", "GRAIN", "VOICE", "FX", "ECHO", "SPACE", "TONE" }));
    EXPECT_TRUE (e.randomKey.getToggleState());
}

TEST (EditorPanels, RollsFromTheDockAndFromMidi)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // Without the dock (and nothing stored) a MIDI RANDOM rolls DEPTH, GRAIN, DIPS and FX at 50.
    e.settings->removeValue ("random");
    rig.processor.randomRequested = true;
    e.timerCallback();
    EXPECT_FALSE (rig.processor.randomRequested);
    EXPECT_TRUE (e.status.startsWith ("RANDOM (MIDI)  |  DEPTH + GRAIN + DIPS (")) << e.status;
    EXPECT_TRUE (undoStepLabel (rig.processor.undoManager.getUndoDescription()).startsWith ("RANDOM  DEPTH + GRAIN"))
        << rig.processor.undoManager.getUndoDescription();

    // With the dock open it rolls through the dock.
    e.toggleRandomDock();
    e.randomDock->pick ({ "ECHO" });
    rig.processor.randomRequested = true;
    e.timerCallback();
    EXPECT_EQ (e.status, "RANDOM  |  ECHO   (UNDO TAKES IT BACK)");
    EXPECT_EQ (e.randomDock->hint, "ECHO");
    EXPECT_TRUE (e.randomDock->originalButton.isVisible());

    // The timer follows the processor's flags: a preset load hides ORIGINAL.
    rig.processor.hasBeforeRandom = false;
    e.timerCallback();
    EXPECT_FALSE (e.randomDock->originalButton.isVisible());
}

TEST (EditorPanels, HistoryClosesOnTheNextTurnAndPostsToTheStatusLine)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto values = defaultValues();
    values[P::grain_size] = 300.0f;
    rig.processor.setValues (values, true);
    rig.processor.undoManager.setCurrentTransactionName (undoStepName ("SIZE"));

    e.toggleHistory();
    ASSERT_NE (e.historyPanel, nullptr);
    ASSERT_EQ (e.historyPanel->getNumRows(), 2);
    e.historyPanel->listBoxItemClicked (1, mouseAt (*e.historyPanel, {}, leftClick));
    EXPECT_EQ (e.status, "UNDO  |  BACK 1 STEP");
    EXPECT_NEAR (rig.processor.rawValues[P::grain_size]->load(), 140.0f, 1.0e-3f);

    e.historyPanel->closeButton.triggerClick();
    pumpMessages();
    EXPECT_EQ (e.historyPanel, nullptr);
    EXPECT_FALSE (e.historyButton.getToggleState());
}

TEST (EditorPanels, EscapeClosesHistoryAsSoonAsItOpens)
{
    EditorRig rig;
    auto& e = *rig.editor;

    // The editor in a window of its own; keys arrive through the window at
    // the editor, where the keyboard focus stays after a click on HISTORY.
    e.setBounds (0, 0, 1000, 640);
    e.addToDesktop (0);
    e.setVisible (true);

    e.historyButton.triggerClick();
    pumpMessages();
    ASSERT_NE (e.historyPanel, nullptr);
    e.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages();
    EXPECT_EQ (e.historyPanel, nullptr);
    EXPECT_FALSE (e.historyButton.getToggleState());
    e.removeFromDesktop();
}

TEST (EditorPanels, ResetAppliesClosesAndRemembersItsTicks)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto values = defaultValues();
    values[P::grain_size] = 300.0f;
    values[P::player_key] = 2.0f;
    rig.processor.setValues (values, true);

    e.settings->removeValue ("reset");
    e.toggleResetPanel();
    ASSERT_NE (e.resetPanel, nullptr);
    EXPECT_EQ (e.resetPanel->ticked().size(), 13) << "ALL BUT THE PLAYER at first";
    EXPECT_TRUE (e.resetPanel->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_NEAR (rig.processor.rawValues[P::grain_size]->load(), 140.0f, 1.0e-3f);
    EXPECT_EQ (rig.processor.rawValues[P::player_key]->load(), 2.0f) << "the player stays";
    EXPECT_TRUE (e.status.startsWith ("RESET  |  PLAY, DEPTH, GRAIN")) << e.status;
    EXPECT_NE (e.resetPanel, nullptr);
    pumpMessages();
    EXPECT_EQ (e.resetPanel, nullptr);
    EXPECT_FALSE (e.resetButton.getToggleState());
    EXPECT_EQ (stored (e, "reset"), "PLAY|DEPTH|GRAIN|VOICE|START / END|DIPS|SHORE|FX|ECHO|SPACE|MASTER|VOCODER|INPUT");

    // Stored ticks come back; a click on the veil cancels and stores them.
    e.settings->setValue ("reset", "EUCLID|CHORDS");
    e.toggleResetPanel();
    EXPECT_EQ (e.resetPanel->ticked(), juce::StringArray ({ "CHORDS", "EUCLID" }));
    e.resetPanel->mouseDown (mouseAt (*e.resetPanel, { 10.0f, 10.0f }, leftClick));
    pumpMessages();
    EXPECT_EQ (e.resetPanel, nullptr);
    EXPECT_EQ (stored (e, "reset"), "CHORDS|EUCLID");
    EXPECT_EQ (rig.processor.rawValues[P::player_key]->load(), 2.0f);
}
