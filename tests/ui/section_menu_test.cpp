// The section menu: its lines, and what each choice does to the parameters,
// the undo history and the status line, on a real editor's sections.

#include "tests/EditorTestKit.h"
#include "tests/MenuOutline.h"
#include "ui/editor/SectionMenu.h"
#include "ui/views/ViewSupport.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
using Values = std::array<float, numParams>;
using ui::liveValues;

// The first section whose title matches exactly is returned as a reference into the page, so it
// must not outlive the rig's editor. A missing title throws, which ends the test with the title
// named instead of handing on a bad reference.
ui::Section& sectionTitled (ui::Page& page, const juce::String& title)
{
    for (auto& entry : page.sections)
        if (entry.first->title == title)
            return *entry.first;
    throw std::runtime_error ("no section " + title.toStdString());
}

// The parameters whose values differ between `a` and `b`.
std::vector<int> moved (const Values& a, const Values& b)
{
    std::vector<int> params;
    // Differences up to 1e-6 count as equal, so float rounding in a stored value is not reported
    // as a change. Indices come out in ascending order, which lets a test compare the result with
    // a literal vector.
    for (int i = 0; i < numParams; ++i)
        if (std::abs (a[(size_t) i] - b[(size_t) i]) > 1.0e-6f)
            params.push_back (i);
    return params;
}

// An editor rig that also collects the status texts a menu choice produces, so the tests can
// compare parameters, undo steps and messages after one call.
struct SectionRig : EditorRig
{
    SectionRig()
    {
        // The sink captures `this`, so a rig has to stay where it was built; a copy would go on
        // writing to the first rig's list.
        statusSink = [this] (const juce::String& text) { statuses.add (text); };
    }

    // Settles what the test set up into a step of its own, as a gesture would.
    void settle()
    {
        // Recording comes before the new transaction: in the other order the setup would land in
        // the same step as the menu choice, and step counts and undo would cover both.
        processor.recordParameterChanges();
        processor.undoManager.beginNewTransaction();
    }

    // `wasOn` is the state the menu showed when it opened, not the current one. It is passed
    // separately so that a test can let the two disagree.
    void choose (ui::Section* section, bool wasOn, int id)
    {
        ui::handleSectionMenu (processor, section, wasOn, id, statusSink);
    }

    // Counts the transactions that can be undone. The same list has the newest first, so its
    // element 0 is the label of the latest step.
    int steps() { return processor.undoManager.getUndoDescriptions().size(); }

    // Grows over the whole life of the rig, so an expected list must name the messages of all
    // earlier choices in the test too.
    juce::StringArray statuses;
    std::function<void (const juce::String&)> statusSink;
};
} // namespace

TEST (SectionMenu, Lines)
{
    SectionRig rig;
    auto& fx1 = sectionTitled (rig.editor->pages[2], "FX 1");
    auto& bank = sectionTitled (rig.editor->pages[1], "DIP BANK");

    EXPECT_EQ (outline (ui::sectionMenu (fx1, true)), "== FX 1 ==\n"
                                                      "[2] TURN OFF  (every setting stays)\n"
                                                      "[1] RESET FX 1  (back to the start; UNDO takes it back)\n");
    // FX 1 has not been switched off here. The wording follows the flag passed in, not the
    // parameter.
    EXPECT_EQ (outline (ui::sectionMenu (fx1, false)), "== FX 1 ==\n"
                                                       "[2] TURN ON\n"
                                                       "[1] RESET FX 1  (back to the start; UNDO takes it back)\n");
    // DIP BANK has no ON switch, so its menu has no power line even though the flag is true.
    EXPECT_EQ (outline (ui::sectionMenu (bank, true)), "== DIP BANK ==\n"
                                                       "[1] RESET DIP BANK  (back to the start; UNDO takes it back)\n");

    rig.processor.setPlainValue (P::fx1_on, 0.0f);
    EXPECT_FALSE (ui::sectionIsOn (rig.processor, fx1));
    // Setting the switch halfway, to 0.5, already reads as on.
    rig.processor.setPlainValue (P::fx1_on, 0.5f);
    EXPECT_TRUE (ui::sectionIsOn (rig.processor, fx1));
    EXPECT_TRUE (ui::sectionIsOn (rig.processor, bank)); // no ON switch: always on
}

TEST (SectionMenu, ResetPutsEverySettingBackAndTurnsTheSectionOnAsOneStep)
{
    SectionRig rig;
    auto& p = rig.processor;
    auto& fx1 = sectionTitled (rig.editor->pages[2], "FX 1");
    const auto defaults = defaultValues();

    // The section starts switched off, so that the reset turning it on shows up as a change. The
    // mix of FX 2 is moved as well, to prove that the reset stays inside its own section.
    p.setPlainValue (P::fx1_on, 0.0f);
    p.setPlainValue (P::fx1_type, 14.0f);
    // Moves the value off its default: a default of 0.5 gives 0.55, and one between 0 and 1 gives
    // 0.3 to 0.8. Only a default of exactly 0.6 would come out unchanged.
    p.setPlainValue (P::fx1_a, defaults[P::fx1_a] * 0.5f + 0.3f);
    p.setPlainValue (P::fx1_mix, 0.25f);
    p.setPlainValue (P::fx2_mix, 0.25f); // another section's: stays
    rig.settle();
    const auto before = liveValues (p);
    const int stepsBefore = rig.steps();

    rig.choose (&fx1, false, ui::SectionMenuItem::reset);

    // The expectation starts from every live value and replaces just those of FX 1, so the
    // comparison also catches a change to a parameter outside the section.
    auto expected = before;
    for (const int param : { (int) P::fx1_type, (int) P::fx1_a, (int) P::fx1_b, (int) P::fx1_mix })
        expected[(size_t) param] = defaults[(size_t) param];
    // The switch is expected at 1 explicitly, apart from the loop over the defaults.
    expected[P::fx1_on] = 1.0f;
    EXPECT_EQ (moved (liveValues (p), expected), std::vector<int> {});
    EXPECT_FLOAT_EQ (p.rawValues[P::fx2_mix]->load(), 0.25f);
    EXPECT_EQ (rig.statuses, juce::StringArray ("RESET  FX 1   (UNDO TAKES IT BACK)"));
    // Several parameters changed, yet the history grows by one, so a single undo covers them all.
    EXPECT_EQ (rig.steps(), stepsBefore + 1);
    EXPECT_EQ (ui::HistoryPanel::labelOf (p.undoManager.getUndoDescriptions()[0]), "RESET  FX 1");

    // `before` was taken with FX 1 off, so this undo has to bring back the off switch as well as
    // the settings.
    p.undoManager.undo();
    EXPECT_EQ (moved (liveValues (p), before), std::vector<int> {});
}

TEST (SectionMenu, TurnOffAndOnMoveOnlyTheSwitch)
{
    SectionRig rig;
    auto& p = rig.processor;
    auto& fx1 = sectionTitled (rig.editor->pages[2], "FX 1");
    // A mix moved before the choice would give away a TURN OFF or TURN ON that also touched the
    // settings.
    p.setPlainValue (P::fx1_mix, 0.25f);
    rig.settle();
    const auto before = liveValues (p);

    rig.choose (&fx1, true, ui::SectionMenuItem::power);
    EXPECT_EQ (moved (before, liveValues (p)), std::vector<int> { P::fx1_on });
    EXPECT_EQ (p.rawValues[P::fx1_on]->load(), 0.0f);
    EXPECT_EQ (ui::HistoryPanel::labelOf (p.undoManager.getUndoDescriptions()[0]), "FX 1  OFF");

    rig.choose (&fx1, false, ui::SectionMenuItem::power);
    // After off and on again nothing differs from the start, the moved mix included.
    EXPECT_EQ (moved (before, liveValues (p)), std::vector<int> {});
    EXPECT_EQ (ui::HistoryPanel::labelOf (p.undoManager.getUndoDescriptions()[0]), "FX 1  ON");
    EXPECT_EQ (rig.statuses, juce::StringArray ("FX 1  OFF   (EVERY SETTING STAYS)", "FX 1  ON   (UNDO TAKES IT BACK)"));

    // The menu acts on what it showed: TURN OFF chosen after the section was
    // switched off meanwhile leaves it off, with no step.
    p.setPlainValue (P::fx1_on, 0.0f);
    // The switch-off from outside becomes a step of its own here, so the count taken next can only
    // grow through the menu choice.
    rig.settle();
    const int steps = rig.steps();
    // The flag says on while the switch is already at 0. The choice sets the opposite of what the
    // menu showed; flipping the current value would turn the section back on.
    rig.choose (&fx1, true, ui::SectionMenuItem::power);
    EXPECT_EQ (p.rawValues[P::fx1_on]->load(), 0.0f);
    EXPECT_EQ (rig.steps(), steps);
}

TEST (SectionMenu, ResetAtDefaultsMakesNoStepButStillSaysSo)
{
    SectionRig rig;
    auto& p = rig.processor;
    auto& fx1 = sectionTitled (rig.editor->pages[2], "FX 1");
    // A reset sets the switch to 1, so the test for no step holds only if the section is on to
    // begin with.
    ASSERT_TRUE (ui::sectionIsOn (p, fx1));
    const auto before = liveValues (p);

    rig.choose (&fx1, true, ui::SectionMenuItem::reset);
    // Nothing was changed or settled before the choice, so the history is compared with zero and
    // not with an earlier count.
    EXPECT_EQ (rig.steps(), 0);
    EXPECT_EQ (moved (before, liveValues (p)), std::vector<int> {});
    EXPECT_EQ (rig.statuses, juce::StringArray ("RESET  FX 1   (UNDO TAKES IT BACK)"));
}

TEST (SectionMenu, DismissedOrGoneDoesNothing)
{
    SectionRig rig;
    auto& p = rig.processor;
    auto& fx1 = sectionTitled (rig.editor->pages[2], "FX 1");
    p.setPlainValue (P::fx1_mix, 0.25f);
    rig.settle();
    const auto before = liveValues (p);

    // A popup menu reports 0 when it is dismissed without a choice.
    rig.choose (&fx1, true, 0);
    // A null section stands for one that went away while its menu was open. Both ids must cope
    // with it, and the moved mix would reveal a reset that ran anyway.
    rig.choose (nullptr, true, ui::SectionMenuItem::reset);
    rig.choose (nullptr, true, ui::SectionMenuItem::power);
    EXPECT_EQ (moved (before, liveValues (p)), std::vector<int> {});
    EXPECT_TRUE (rig.statuses.isEmpty());
}

TEST (SectionMenu, ResetReachesNestedControlsAndSkipsMidiActions)
{
    SectionRig rig;
    auto& p = rig.processor;
    auto& chords = sectionTitled (rig.editor->playerPage, "CHORDS");
    const auto defaults = defaultValues();

    // The CHORDS body nests its chips and knobs in a cell, beside NEW (a MIDI
    // action).
    p.setPlainValue (P::chord_voicing, defaults[P::chord_voicing] + 1.0f);
    p.setPlainValue (P::chord_bright, 0.05f);
    p.setPlainValue (P::chords_on, 0.0f);
    rig.settle();

    // Only the values a reset would set are computed here, without applying them. The array is
    // indexed by parameter, and each of the three was moved beforehand, so a control the walk
    // missed would keep its moved value.
    const auto values = ui::sectionResetValues (p, chords);
    EXPECT_FLOAT_EQ (values[P::chord_voicing], defaults[P::chord_voicing]);
    EXPECT_FLOAT_EQ (values[P::chord_bright], defaults[P::chord_bright]);
    EXPECT_FLOAT_EQ (values[P::chords_on], 1.0f);
}

TEST (SectionMenu, ARightPressOnASectionOpensItsMenu)
{
    SectionRig rig;
    auto& e = *rig.editor;
    auto& fx1 = sectionTitled (e.pages[2], "FX 1");

    e.mouseDown (mouseAt (fx1, { 5.0f, 5.0f }, rightClick));
    // Returns true only if a menu was open, which makes this the proof that the right press opened
    // one.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // The menu reports its dismissal through the message loop, so the checks below wait until that
    // has been delivered.
    pumpMessages();
    EXPECT_EQ (e.gestureCount, 0);
    EXPECT_TRUE (e.status.isEmpty()); // dismissed: nothing done
}
