// The header's controls and the callbacks the editor installs on its views,
// the processor and the take bar.

#include "engine/BrisancaEngine.h"
#include "tests/EditorTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

// Checks what the editor's construction connects: the header buttons' text, style and tooltips,
// and the callbacks that lead from the views, the processor and the take bar back into the editor.
// Callbacks are mostly called directly, as the view itself would call them, and the result is read
// from the editor's page, left view, status line or panels. Where a test uses triggerClick
// instead, the click arrives as a message, so pumpMessages has to run before the result can be
// checked. Each test, and each half of the take test, starts from a fresh EditorRig.
TEST (EditorWiring, EveryHeaderControlAsTheTableSays)
{
    EditorRig rig;
    auto& e = *rig.editor;
    struct Row
    {
        juce::Button* button;
        const char* text;
        const char* style;
        bool toggles;
        int radio;
        // -1 means the button carries no such property. In the table just the two preset arrows
        // and RANDOM have a target.
        int midiTarget;
        const char* tooltip;
    };
    const char* const amalgama = "AMALGAMA: up to eight sounds fused into one new sound (A is the sound in the wall); "
                                 "drag it into the DAW. Hold the TAKE over it to drop the take on a slot";
    // Serves twice in RANDOM's row, as the button's text and as its tooltip.
    const char* const random = "RANDOM: pick what changes (DEPTH, GRAIN, DIPS, FX ...) and how much, then ROLL. Undo takes it back";
    // Radio group 1 ties the seven page tabs together and group 2 the three left tabs, so picking
    // a page cannot switch off a left view. Group 0 is no group: those buttons stand alone.
    const Row rows[] {
        { &e.pageTabs[0], "PLAY", "tab", true, 1, -1, "" },
        { &e.pageTabs[1], "DIPS", "tab", true, 1, -1, "" },
        { &e.pageTabs[2], "FX", "tab", true, 1, -1, "" },
        { &e.pageTabs[3], "VOC", "tab", true, 1, -1, "" },
        { &e.pageTabs[4], "OUT", "tab", true, 1, -1, "" },
        { &e.pageTabs[5], "PLAYER", "tab", true, 1, -1, "" },
        { &e.pageTabs[6], "GRAIN", "tab", true, 1, -1, "" },
        { &e.leftTabs[0], "WALL", "tab", true, 2, -1, "" },
        { &e.leftTabs[1], "SHORE", "tab", true, 2, -1, "" },
        { &e.leftTabs[2], "AMALGAMA", "tab", true, 2, -1, amalgama },
        { &e.presetDisplay, "INIT", "preset", false, 0, -1, "Presets: ways through the sound (the sound stays)" },
        { &e.prevPreset, "<", "icon", false, 0, 100003, "" },
        { &e.nextPreset, ">", "icon", false, 0, 100002, "" },
        { &e.loadButton, "LOAD", "pill", false, 0, -1,
          "LOAD: a sound file into the wall (or drop one anywhere), one you used lately, or DETECT its ROOT KEY" },
        { &e.midiButton, "MIDI", "pill", false, 0, -1,
          "MIDI: what your controller is linked to. Right-click any knob, switch or button > MIDI LEARN; PROGRAM "
          "CHANGE picks a preset" },
        { &e.resetButton, "RESET", "pill", true, 0, -1,
          "RESET: tick what goes back to how it starts (DEPTH, GRAIN, DIPS, FX ... the PLAYER). AMALGAMA empties only "
          "when ticked. The sound in the wall, the SHORE, the TAKE and MIDI stay. Undo takes it back" },
        { &e.randomKey, random, "", true, 0, 100001, random },
        { &e.undoButton, "UNDO", "pill", false, 0, -1, "" },
        { &e.redoButton, "REDO", "pill", false, 0, -1, "" },
        { &e.historyButton, "HISTORY", "pill", true, 0, -1,
          "HISTORY: every change, newest at the top; click one to go back to it" },
        { &e.skinButton, "skin", "", false, 0, -1, "Skin: VELL / SPACE" },
    };
    for (const auto& row : rows)
    {
        // Names the row in a failure message, since the checks below are the same lines for every
        // button.
        SCOPED_TRACE (row.text);
        EXPECT_EQ (row.button->getButtonText(), row.text);
        // A property that was never set turns into an empty string, so "" in the table also covers
        // a button with no style.
        EXPECT_EQ (row.button->getProperties()["style"].toString(), row.style);
        EXPECT_EQ (row.button->getClickingTogglesState(), row.toggles);
        EXPECT_EQ (row.button->getRadioGroupId(), row.radio);
        EXPECT_EQ ((int) row.button->getProperties().getWithDefault ("midiTarget", -1), row.midiTarget);
        EXPECT_EQ (row.button->getTooltip(), row.tooltip);
    }
    EXPECT_EQ (e.nameSpot.getTooltip(), "THANK YOU: the people behind this");
    EXPECT_EQ (e.nameSpot.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
}

TEST (EditorWiring, TabsSwitchPagesAndLeftViews)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Both clicks are queued before the messages run. The page and the left view have to change
    // independently, with neither click undoing the other.
    e.pageTabs[VellBrisancaEditor::PageId::grain].triggerClick();
    e.leftTabs[VellBrisancaEditor::LeftView::shore].triggerClick();
    pumpMessages();
    EXPECT_EQ (e.page, VellBrisancaEditor::PageId::grain);
    EXPECT_TRUE (e.pages[5].isVisible());
    EXPECT_FALSE (e.pages[0].isVisible());
    // PLAY's tab goes dark through the radio group, without being clicked itself.
    EXPECT_FALSE (e.pageTabs[0].getToggleState());
    EXPECT_EQ (e.left, VellBrisancaEditor::LeftView::shore);
    EXPECT_TRUE (e.sonicMap.isVisible());
    EXPECT_FALSE (e.wall.isVisible());
}

TEST (EditorWiring, UndoAndRedoPostTheirWordEvenWithNothingToDo)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Makes sure the history is empty, or the word below could come from a real undo.
    ASSERT_FALSE (rig.processor.undoManager.canUndo());
    // Called directly because the editor's tick disables both buttons while there is nothing to
    // undo or redo.
    e.undoButton.onClick();
    EXPECT_EQ (e.status, "UNDO");
    e.redoButton.onClick();
    EXPECT_EQ (e.status, "REDO");
    // The line is stamped with the rig's clock, not with the real time.
    EXPECT_EQ (e.statusTime, rig.now);
}

TEST (EditorWiring, TakeYourVoiceStartsAnInputTakeOnlyWhenNoneRuns)
{
    const juce::String line = "TAKE YOUR VOICE  |  SING, SPEAK OR HUM: IT STARTS WHEN SOUND ARRIVES, TAKE AGAIN TO END";
    {
        EditorRig rig;
        // Set to out first, so that the change to input can be seen.
        rig.processor.takeSource = VellBrisancaProcessor::TakeSource::out;
        rig.editor->wall.onTake();
        EXPECT_EQ (rig.processor.takeSource, VellBrisancaProcessor::TakeSource::input);
        EXPECT_EQ (rig.editor->status, line);
    }
    {
        EditorRig rig;
        auto& engine = rig.processor.engine;
        rig.processor.takeSource = VellBrisancaProcessor::TakeSource::out;
        // With both kinds of take running, the callback may not switch the source, change either
        // state or ask the input take to stop. The status line is posted all the same.
        engine.outTakeState = CaptureState::recording;
        engine.inputTakeState = InputTakeState::recording;
        rig.editor->wall.onTake();
        EXPECT_EQ (rig.processor.takeSource, VellBrisancaProcessor::TakeSource::out);
        EXPECT_EQ (engine.outTakeState.load(), CaptureState::recording);
        EXPECT_EQ (engine.inputTakeState.load(), InputTakeState::recording);
        EXPECT_FALSE (engine.inputTakeStop.load()) << "a running take is left alone";
        EXPECT_EQ (rig.editor->status, line);
    }
}

TEST (EditorWiring, BrowseAndShoreTakeEndOnTheShore)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Both callbacks have the same signature, so one loop can hold the browse button's and the
    // take bar's to the same result.
    for (auto* callback : { &e.wall.onBrowse, &e.takeBar.onShoreTake })
    {
        // Goes back to AMALGAMA each round; otherwise the second callback would find the shore
        // already showing and prove nothing.
        e.showLeft (VellBrisancaEditor::LeftView::amalgama);
        (*callback)();
        EXPECT_EQ (e.left, VellBrisancaEditor::LeftView::shore);
        EXPECT_TRUE (e.leftTabs[1].getToggleState());
        EXPECT_FALSE (e.leftTabs[2].getToggleState());
        EXPECT_TRUE (e.sonicMap.isVisible());
    }
}

TEST (EditorWiring, StatusCallbacksOfProcessorAndViewsReachTheStatusLine)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // Each source sends a different text, so a check cannot pass on the line left by the one
    // before.
    rig.processor.onStatus ("MIDI  |  A");
    EXPECT_EQ (e.status, "MIDI  |  A");
    e.sonicMap.onStatus ("SHORE  |  B");
    EXPECT_EQ (e.status, "SHORE  |  B");
    e.morphView.onStatus ("AMALGAMA  |  C");
    EXPECT_EQ (e.status, "AMALGAMA  |  C");
}

TEST (EditorWiring, PanelsOpenPlaceAndCloseWithTheirButtons)
{
    EditorRig rig;
    auto& e = *rig.editor;
    e.toggleHistory();
    ASSERT_NE (e.historyPanel, nullptr);
    // In canvas units, on a canvas of 1000 by 640: the panel ends at 664 + 320 = 984, which leaves
    // 16 on the right.
    EXPECT_EQ (e.historyPanel->getBounds(), juce::Rectangle<int> (664, 86, 320, 400));
    EXPECT_TRUE (e.historyButton.getToggleState());
    // The last child is drawn on top, so the panel lies above the other views.
    EXPECT_EQ (e.content.getChildren().getLast(), e.historyPanel.get());
    // Called directly, the toggle removes the panel before it returns, so no messages need to run
    // here.
    e.toggleHistory();
    EXPECT_EQ (e.historyPanel, nullptr);
    EXPECT_FALSE (e.historyButton.getToggleState());

    e.randomKey.triggerClick();
    pumpMessages();
    ASSERT_NE (e.randomDock, nullptr);
    EXPECT_EQ (e.randomDock->getBounds(), juce::Rectangle<int> (17, 343, 578, 214));
    EXPECT_TRUE (e.randomKey.getToggleState());
    // A second click on the same button closes the dock, and the button's lit state has to follow
    // it both ways.
    e.randomKey.triggerClick();
    pumpMessages();
    EXPECT_EQ (e.randomDock, nullptr);
    EXPECT_FALSE (e.randomKey.getToggleState());

    e.resetButton.triggerClick();
    pumpMessages();
    ASSERT_NE (e.resetPanel, nullptr);
    // Unlike the other two panels, this one covers the whole canvas.
    EXPECT_EQ (e.resetPanel->getBounds(), juce::Rectangle<int> (0, 0, 1000, 640));
    EXPECT_TRUE (e.resetButton.getToggleState());
    // Opened by its button but closed by a direct call, so the editor itself has to put the
    // button's state back.
    e.toggleResetPanel();
    EXPECT_EQ (e.resetPanel, nullptr);
    EXPECT_FALSE (e.resetButton.getToggleState());

    e.toggleRandomDock(); // an open panel goes with the editor
}

TEST (EditorWiring, NameSpotShowsTheThanksPageOverTheCanvas)
{
    EditorRig rig;
    auto& e = *rig.editor;
    // The page opens on release, so a mouseUp inside the name is enough, with no press before it.
    e.nameSpot.mouseUp (mouseAt (e.nameSpot, { 5, 5 }, juce::ModifierKeys()));
    EXPECT_EQ (e.thanksPage.getParentComponent(), &e.content);
    // Filling the canvas and being its last child together mean that the page hides all the rest.
    EXPECT_EQ (e.thanksPage.getBounds(), e.content.getLocalBounds());
    EXPECT_EQ (e.content.getChildren().getLast(), &e.thanksPage);
}
