// Mouse gestures on a real editor: what a right press opens, the undo step a
// plain press opens and how it is named, including changes that reach the
// parameter store only after the release.

#include "engine/BrisancaEngine.h"
#include "tests/EditorTestKit.h"
#include "tests/PageTestKit.h"
#include "tests/WallTestKit.h"
#include "ui/editor/GestureRules.h"
#include "ui/kit/ControlGeometry.h"
#include "ui/kit/Free.h"
#include "ui/views/ViewSupport.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using namespace vell::testkit;

namespace
{
using Values = std::array<float, numParams>;
using ui::liveValues;

// Names go through the history panel's own labelOf, so the tests compare the wording used in that
// list and not the raw transaction names the undo manager holds.
juce::StringArray stepLabels (VellBrisancaProcessor& p)
{
    juce::StringArray labels;
    for (const auto& name : p.undoManager.getUndoDescriptions())
        labels.add (ui::HistoryPanel::labelOf (name));
    return labels; // newest first
}

// A press and a release on `c` as the window delivers them: the control
// first, then the editor, which listens to every component in it.
struct Hands
{
    VellBrisancaEditor& editor;

    // With `control` false the event skips c.mouseDown and reaches the editor alone. Tests use
    // that where the control's own reaction is unwanted, or where a direct setValue, setPlainValue
    // or pick stands in for it.
    void press (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods = leftClick, bool control = true)
    {
        const auto e = mouseAt (c, at, mods);
        if (control)
            c.mouseDown (e);
        // The editor has to come second: a control that changes a parameter in its own mouseDown
        // has then already done so when the editor hears of the press. The switch and wall tests
        // below rest on this order.
        editor.mouseDown (e);
    }
    // Pass the same `control` as for the press, or the control gets a mouseUp without its
    // mouseDown. The event carries leftClick whichever button went down.
    void release (juce::Component& c, juce::Point<float> at, bool control = true)
    {
        const auto e = mouseAt (c, at, leftClick);
        if (control)
            c.mouseUp (e);
        editor.mouseUp (e);
    }
};

// Throws instead of returning null, so a renamed section fails the test with its title in the
// message. With two equal titles the first in page order wins.
ui::Section& sectionTitled (ui::Page& page, const juce::String& title)
{
    for (auto& entry : page.sections)
        if (entry.first->title == title)
            return *entry.first;
    throw std::runtime_error ("no section " + title.toStdString());
}

// The control of type W bound to `target` inside `root`, or null.
template <typename W>
W* bound (juce::Component& root, int target)
{
    // The root is tested before its children and the walk goes depth first, so the first match in
    // child order is returned. Both conditions must hold: a component with the right target but
    // another type is passed over, and the search goes on below it.
    if (auto* w = dynamic_cast<W*> (&root); w != nullptr && (int) root.getProperties()["midiTarget"] == target)
        return w;
    for (auto* child : root.getChildren())
        if (auto* found = bound<W> (*child, target))
            return found;
    return nullptr;
}

// For tests that cannot go on without the control: a miss throws with the target number, where
// bound would hand back null.
template <typename W>
W& find (juce::Component& root, int target)
{
    auto* found = bound<W> (root, target);
    if (found == nullptr)
        throw std::runtime_error ("no control for " + std::to_string (target));
    return *found;
}

// The host's own text for `param` at `plain`.
juce::String hostText (VellBrisancaProcessor& p, int param, float plain)
{
    // This moves the live parameter and leaves it at `plain`. Take any snapshot or "before" text
    // first, or call it with the value the parameter already has.
    p.setPlainValue (param, plain);
    return p.params[(size_t) param]->getCurrentValueAsText();
}
} // namespace

TEST (EditorGestures, DescribeChangeNamesWhatMoved)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& e = *rig.editor;
    // Taken before hostText moves SIZE, so `start` keeps the value a new editor has, the one whose
    // text the rows expect on the left of the arrow.
    const Values start = liveValues (p);

    // Size is skewed (5 .. 1000 ms around 120); the text is what a host shows.
    const auto sizeBefore = hostText (p, P::grain_size, 140.0f), sizeAfter = hostText (p, P::grain_size, 733.0f);
    // If both values gave the same text, a label with before and after swapped would pass
    // unnoticed.
    ASSERT_NE (sizeBefore, sizeAfter);

    struct Row
    {
        // Each pair is a parameter and the plain value it gets on top of `start`; an empty list
        // leaves the two snapshots equal.
        std::vector<std::pair<int, float>> moves;
        juce::String label;
    };
    // A difference of 0.000001 does not count as a move, so FX 1 MIX drops out of the third row
    // and SIZE is named alone. With three real moves one is named and the other two are counted.
    // The last row asks for 5000 ms, past the 1000 ms end, and must read as 1000.
    const Row rows[] {
        { {}, "CHANGE" },
        { { { P::grain_size, 733.0f } }, "SIZE  " + sizeBefore + " > " + sizeAfter },
        { { { P::fx1_mix, start[P::fx1_mix] + 1.0e-6f }, { P::grain_size, 733.0f } },
          "SIZE  " + sizeBefore + " > " + sizeAfter },
        { { { P::fx1_mix, 0.1f }, { P::grain_size, 300.0f }, { P::echo_mix, 0.9f } }, "SIZE + 2 MORE" },
        { { { P::grain_size, start[P::grain_size] + 1.0e-6f } }, "CHANGE" },
        { { { P::grain_size, 5000.0f } }, "SIZE  " + sizeBefore + " > " + hostText (p, P::grain_size, 1000.0f) },
    };
    for (const auto& row : rows)
    {
        // A fresh copy for each row keeps the moves of one row out of the next. Since they land in
        // an array, the order they are listed in cannot affect the label.
        Values after = start;
        for (const auto& [param, value] : row.moves)
            after[(size_t) param] = value;
        EXPECT_EQ (e.describeChange (start, after), row.label);
    }
}

TEST (EditorGestures, ValueTextFollowsASymmetricSkewLikeTheHost)
{
    // A symmetric skew bends both halves around the middle: 0 sits at 0.5, and 7.25 at about 0.83,
    // where an unskewed range would put it at about 0.65. Text worked out with a one-sided skew
    // would therefore disagree with the host's.
    const juce::NormalisableRange<float> range (-24.0f, 24.0f, 0.0f, 0.35f, true);
    juce::AudioParameterFloat parameter ("tune", "Tune", range, 0.0f,
                                         juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                             [] (float v, int) { return juce::String (v, 3) + " st"; }));
    for (const float plain : { -24.0f, -3.0f, 0.0f, 0.5f, 7.25f, 24.0f })
    {
        // The parameter takes a value from 0 to 1, so the plain value goes through the range here
        // and back again inside the parameter. The text has three decimals, so a conversion error
        // of a thousandth shows.
        parameter.setValueNotifyingHost (range.convertTo0to1 (plain));
        EXPECT_EQ (ui::changeValueText (parameter, range, plain), parameter.getCurrentValueAsText()) << plain;
    }
    // Outside the range it reads as the nearest end.
    EXPECT_EQ (ui::changeValueText (parameter, range, 40.0f), ui::changeValueText (parameter, range, 24.0f));
}

TEST (EditorGestures, WhatARightPressOpens)
{
    EditorRig rig;
    auto& e = *rig.editor;
    auto& fx1 = sectionTitled (e.pages[2], "FX 1");
    auto& sizeKnob = knobFor (e, P::grain_size);
    auto& dip = find<ui::DipRow> (e.pages[1], ui::dipOnParam (4));
    // The scope has no target of its own, so it shows that a press on a child without one falls
    // back to the section around it.
    auto* scope = fx1.rows[1][0];

    // A component with a negative target stops the first walk; its section still answers.
    juce::Label note;
    note.getProperties().set ("midiTarget", -1);
    fx1.addChildComponent (note);

    // What menuPressFor must answer for a press on `hit`. In this table a row with a target
    // expects no section, and -1 with a null section means that there is nothing to open.
    struct Row
    {
        juce::Component* hit;
        int target;
        ui::Section* section;
    };
    // The nearest target wins: the depth control inside the dip row answers with its own
    // parameter, while the row itself answers with its on switch. Canvas and keyboard have neither
    // target nor section above them, which makes a press there a plain one.
    const Row rows[] {
        { &sizeKnob.slider, P::grain_size, nullptr },
        { &sizeKnob, P::grain_size, nullptr },
        { &dip.depth, ui::dipDepthParam (4), nullptr },
        { &dip, ui::dipOnParam (4), nullptr },
        { e.newButton, 100005, nullptr },
        { &e.randomKey, 100001, nullptr },
        { &fx1, -1, &fx1 },
        { scope, -1, &fx1 },
        { &note, -1, &fx1 },
        { &e.content, -1, nullptr },
        { &e.keyboard, -1, nullptr },
    };
    for (const auto& row : rows)
    {
        const auto press = ui::menuPressFor (*row.hit, &e);
        EXPECT_EQ (press.target, row.target) << row.hit->getName();
        EXPECT_EQ (press.section, row.section) << row.hit->getName();
    }
    // The label is a local of this test, not owned by the section, and is taken out again once the
    // table has been checked.
    fx1.removeChildComponent (&note);

    EXPECT_TRUE (ui::isMenuPress (rightClick));
    EXPECT_TRUE (ui::isMenuPress (ctrlClick));
    EXPECT_FALSE (ui::isMenuPress (leftClick));
}

TEST (EditorGestures, AMenuPressOpensAMenuAndNoStep)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& e = *rig.editor;
    Hands hands { e };
    auto& sizeKnob = knobFor (e, P::grain_size);
    auto& dip = find<ui::DipRow> (e.pages[1], ui::dipOnParam (4));
    auto& fx1 = sectionTitled (e.pages[2], "FX 1");

    // One named step to build on.
    hands.press (e.content, { 10.0f, 10.0f }, leftClick, false);
    // A change between press and release belongs to that gesture; setting the value directly
    // stands in for a control.
    p.setPlainValue (P::fx1_mix, 0.2f);
    hands.release (e.content, { 10.0f, 10.0f }, false);
    ASSERT_EQ (stepLabels (p).size(), 1);

    // A knob, a control nested in a row, a button and a bare section: the targets and the section
    // menu are both covered.
    const std::initializer_list<juce::Component*> hits { &sizeKnob.slider, &dip.depth, e.newButton, &fx1 };
    for (auto* hit : hits)
    {
        for (const auto mods : { rightClick, ctrlClick })
        {
            hands.press (*hit, { 2.0f, 2.0f }, mods, false);
            // dismissAllActiveMenus returns true when a menu was open, so this checks that one
            // appeared and closes it in the same call.
            EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << hit->getName();
            // Closing a menu finishes through the message queue; pumping keeps one menu from
            // running into the next press.
            pumpMessages();
        }
    }
    // Four components with two kinds of press make eight menu presses, and the count still stands
    // at the one canvas press made before them.
    EXPECT_EQ (e.gestureCount, 1);

    // No step was opened: a change now still joins the step before.
    p.setPlainValue (P::fx1_mix, 0.3f);
    // Recording by hand shows where the change goes: had a menu press begun a new transaction,
    // there would be two steps here.
    p.recordParameterChanges();
    EXPECT_EQ (stepLabels (p).size(), 1);

    // On the canvas a right press is a plain press.
    hands.press (e.content, { 10.0f, 10.0f }, rightClick, false);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_EQ (e.gestureCount, 2);
    p.setPlainValue (P::fx1_mix, 0.4f);
    hands.release (e.content, { 10.0f, 10.0f }, false);
    EXPECT_EQ (stepLabels (p).size(), 2);
}

TEST (EditorGestures, APillClickAndAKnobDragSoonAfterAreTwoNamedSteps)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& e = *rig.editor;
    Hands hands { e };
    auto& fx1 = sectionTitled (e.pages[2], "FX 1");
    auto& onPill = find<ui::Pill> (fx1, P::fx1_on);
    // Gives the pill a known size, so that the press and release at (30, 12) fall inside it.
    onPill.setBounds (0, 0, 64, 24);
    auto& mixKnob = knobFor (e, P::fx1_mix);
    // Read before the drag, because the label and the undo check both need the old text.
    const auto mixBefore = p.params[P::fx1_mix]->getCurrentValueAsText();

    // The store records changes on its own timer, which never runs here:
    // whatever the editor does not record itself is missing from the steps.
    hands.press (onPill, { 30.0f, 12.0f });
    hands.release (onPill, { 30.0f, 12.0f });
    // The pill starts on and the click turns it off. Without that change there would be no first
    // step to compare.
    ASSERT_EQ (p.rawValues[P::fx1_on]->load(), 0.0f);

    // The clock is moved by hand, and by little: the second press comes while the first gesture is
    // still recent.
    rig.now += 100.0;
    hands.press (mixKnob.slider, { 20.0f, 20.0f }, leftClick, false);
    // The synchronous notification carries the new value to the parameter before the call returns,
    // so it is there when the release is handled.
    mixKnob.slider.setValue (0.9, juce::sendNotificationSync);
    hands.release (mixKnob.slider, { 20.0f, 20.0f }, false);

    // Newest first, so the knob stands above the pill. hostText writes 0.9 once more, which the
    // drag has already set.
    EXPECT_EQ (stepLabels (p), juce::StringArray ("FX 1 MIX  " + mixBefore + " > " + hostText (p, P::fx1_mix, 0.9f),
                                                  "FX 1 ON  On > Off"));
    // One undo takes back the knob and leaves the pill off, which proves that the two gestures did
    // not share a step.
    p.undoManager.undo();
    EXPECT_EQ (p.rawValues[P::fx1_on]->load(), 0.0f);
    EXPECT_EQ (p.params[P::fx1_mix]->getCurrentValueAsText(), mixBefore);
}

TEST (EditorGestures, ASwitchFlippedAtThePressIsOneNamedStep)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& e = *rig.editor;
    Hands hands { e };
    auto& dip = find<ui::DipRow> (e.pages[1], ui::dipOnParam (2));
    dip.setBounds (0, 0, 90, 60);
    const bool wasOn = p.rawValues[(size_t) ui::dipOnParam (2)]->load() >= 0.5f;

    // A step before it, so that the switch has something to fall into.
    hands.press (e.content, { 10.0f, 10.0f }, leftClick, false);
    p.setPlainValue (P::fx1_mix, 0.2f);
    hands.release (e.content, { 10.0f, 10.0f }, false);

    // The row flips its switch in its own mouseDown, before the editor hears of the press. That
    // change must still go to the new step and not to the FX 1 MIX step before it.
    hands.press (dip, { 30.0f, 2.0f });
    hands.release (dip, { 30.0f, 2.0f });
    ASSERT_NE (p.rawValues[(size_t) ui::dipOnParam (2)]->load() >= 0.5f, wasOn);

    const auto labels = stepLabels (p);
    ASSERT_EQ (labels.size(), 2);
    // Dips count from 0 in code and from 1 in labels, so dipOnParam (2) reads as DIP 3.
    EXPECT_EQ (labels[0], wasOn ? "DIP 3 SPRAY  On > Off" : "DIP 3 SPRAY  Off > On");
    p.undoManager.undo();
    EXPECT_EQ (p.rawValues[(size_t) ui::dipOnParam (2)]->load() >= 0.5f, wasOn);
    // Had the flip joined the earlier step, this undo would have taken FX 1 MIX back as well.
    EXPECT_FLOAT_EQ (p.rawValues[P::fx1_mix]->load(), 0.2f);
}

TEST (EditorGestures, ANewPressSoonAfterKeepsTheFirstNameAndWaitsForItsOwnRelease)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& e = *rig.editor;
    Hands hands { e };

    hands.press (e.content, { 10.0f, 10.0f }, leftClick, false);
    p.setPlainValue (P::echo_mix, 0.9f);
    hands.release (e.content, { 10.0f, 10.0f }, false);
    // The number of the first gesture, kept so that its late naming can be asked for once the
    // second has begun.
    const int first = e.gestureCount;
    const auto firstLabel = stepLabels (p)[0];
    EXPECT_TRUE (firstLabel.startsWith ("ECHO  ")) << firstLabel;

    // Within 300 ms a second gesture starts and is still held.
    hands.press (e.content, { 10.0f, 10.0f }, leftClick, false);
    p.setPlainValue (P::fx1_mix, 0.1f);
    p.setPlainValue (P::fx2_mix, 0.1f);
    // Stands for a late naming of the first gesture. It must neither rename that step nor give its
    // name to the one still held, so after recording the new step reads plain CHANGE.
    e.nameGestureAfter (first);
    e.timerCallback();
    p.recordParameterChanges();
    EXPECT_EQ (stepLabels (p), juce::StringArray ("CHANGE", firstLabel));

    hands.release (e.content, { 10.0f, 10.0f }, false);
    // The second gesture gets its name at its own release: two parameters moved, so one is named
    // and the other counted as 1 MORE.
    EXPECT_EQ (stepLabels (p), juce::StringArray ("FX 1 MIX + 1 MORE", firstLabel));
}

TEST (EditorGestures, AChipPickedLongAfterTheReleaseIsNamed)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& e = *rig.editor;
    Hands hands { e };
    auto& readChip = find<ui::Chip> (e.pages[0], P::read);
    ASSERT_EQ (juce::roundToInt (p.rawValues[P::read]->load()), 0);

    // The chip's own press would open its menu; the editor sees the press and the release.
    hands.press (readChip, { 10.0f, 10.0f }, leftClick, false);
    hands.release (readChip, { 10.0f, 10.0f }, false);
    e.timerCallback();
    // Press, release and a tick without any change leave no empty step behind.
    EXPECT_TRUE (stepLabels (p).isEmpty());

    // Far beyond the 300 ms in which a gesture counts as recent, as when a menu stays open for a
    // while.
    rig.now += 2000.0;
    readChip.pick (2);
    // No release follows the pick, so the tick has to find the change and name it.
    e.timerCallback();
    EXPECT_EQ (stepLabels (p), juce::StringArray ("READ  LIGHT > PASS"));

    // Named once: a later tick leaves it, and a press that changes nothing adds no step.
    p.setPlainValue (P::read, 2.0f);
    e.timerCallback();
    hands.press (e.content, { 10.0f, 10.0f }, leftClick, false);
    hands.release (e.content, { 10.0f, 10.0f }, false);
    EXPECT_EQ (stepLabels (p), juce::StringArray ("READ  LIGHT > PASS"));
}

TEST (EditorGestures, UndoTakesBackAChangeStillWaitingInTheStore)
{
    EditorRig rig;
    auto& p = rig.processor;
    auto& e = *rig.editor;
    Hands hands { e };
    auto& readChip = find<ui::Chip> (e.pages[0], P::read);
    // Gives the button a size that holds the press at (30, 12).
    e.undoButton.setBounds (0, 0, 60, 24);

    hands.press (e.content, { 10.0f, 10.0f }, leftClick, false);
    p.setPlainValue (P::echo_mix, 0.9f);
    hands.release (e.content, { 10.0f, 10.0f }, false);
    e.timerCallback(); // the tick that lights UNDO for the first step

    // A choice picked from the chip's menu and, before the next tick, UNDO.
    hands.press (readChip, { 10.0f, 10.0f }, leftClick, false);
    hands.release (readChip, { 10.0f, 10.0f }, false);
    // No tick runs after this, so the pick has reached the parameter but is not yet a step when
    // UNDO is pressed.
    readChip.pick (3);
    hands.press (e.undoButton, { 30.0f, 12.0f });
    hands.release (e.undoButton, { 30.0f, 12.0f });

    EXPECT_EQ (juce::roundToInt (p.rawValues[P::read]->load()), 0);
    // UNDO must take the waiting pick and not the ECHO step below it; skipping the pick would have
    // moved ECHO MIX instead.
    EXPECT_FLOAT_EQ (p.rawValues[P::echo_mix]->load(), 0.9f);
    // Recording again after the undo must find no difference. A new action in the undo manager
    // would drop the redo list, and canRedo would turn false.
    p.recordParameterChanges();
    EXPECT_TRUE (p.undoManager.canRedo());
    EXPECT_EQ (stepLabels (p).size(), 1);
}

TEST (EditorGestures, AWallOrStripPressIsItsOwnStepAfterTheOneBefore)
{
    // The wall moves its read head at the press itself, before the editor hears of it.
    const std::pair<const char*, std::function<void (VellBrisancaEditor&, Hands&)>> before[] {
        { "a knob drag",
          [] (VellBrisancaEditor& e, Hands& hands) {
              auto& pitch = knobFor (e, P::grain_pitch);
              hands.press (pitch.slider, { 20.0f, 20.0f }, leftClick, false);
              pitch.slider.setValue (9.0, juce::sendNotificationSync);
              hands.release (pitch.slider, { 20.0f, 20.0f }, false);
          } },
        { "a drag in the snow",
          [] (VellBrisancaEditor& e, Hands& hands) {
              // Starts 8 above the top edge of the wall area and is dragged up in four moves of
              // 12, ending 48 higher, where the release follows.
              const juce::Point<float> inSnow { e.wall.wallArea.getCentreX(), e.wall.wallArea.getY() - 8.0f };
              hands.press (e.wall, inSnow);
              for (int k = 1; k <= 4; ++k)
                  e.wall.mouseDrag (dragEvent (e.wall, inSnow, inSnow + juce::Point<float> (0.0f, -12.0f * (float) k)));
              hands.release (e.wall, inSnow + juce::Point<float> (0.0f, -48.0f));
          } },
    };
    for (const auto& [what, gesture] : before)
    {
        // Two gestures before, each followed by a press on the wall and one on the strip, give
        // four runs, each with a new editor and an empty history.
        for (const bool onStrip : { false, true })
        {
            const auto context = juce::String (what) + (onStrip ? ", then the strip" : ", then the wall");
            EditorRig rig;
            auto& p = rig.processor;
            auto& e = *rig.editor;
            Hands hands { e };
            p.applyRoot (wallSound());
            e.setVisible (true); // the wall follows its sound only while it shows
            e.wall.step (1000.0);
            p.engine.headPosition = 0.1f; // the crack lies well above the presses below

            gesture (e, hands);
            const auto first = stepLabels (p);
            ASSERT_EQ (first.size(), 1) << context;
            const auto pitch = p.rawValues[P::grain_pitch]->load();
            // Both gestures must really move the pitch, or the check after the undo would hold
            // without proving anything.
            ASSERT_NE (pitch, specs()[P::grain_pitch].defaultValue) << context;

            const auto& strip = e.wall.stripArea;
            const auto& wallArea = e.wall.wallArea;
            const auto at = onStrip ? juce::Point<float> (strip.getCentreX(), strip.getY() + 0.6f * strip.getHeight())
                                    : juce::Point<float> (wallArea.getCentreX(), wallArea.getY() + 0.7f * wallArea.getHeight());
            // Must be read before the press, since the wall moves the head in its own mouseDown.
            const auto headBefore = p.params[P::position]->getCurrentValueAsText();
            hands.press (e.wall, at);
            hands.release (e.wall, at);
            const auto headAfter = p.params[P::position]->getCurrentValueAsText();
            ASSERT_NE (headAfter, headBefore) << context;

            EXPECT_EQ (stepLabels (p), juce::StringArray ("POSITION  " + headBefore + " > " + headAfter, first[0])) << context;
            ASSERT_TRUE (p.undoManager.undo());
            EXPECT_EQ (p.params[P::position]->getCurrentValueAsText(), headBefore) << context;
            // The undo takes back the head position alone; a changed pitch would mean that the
            // press had joined the gesture before it.
            EXPECT_EQ (p.rawValues[P::grain_pitch]->load(), pitch) << context;
            EXPECT_EQ (stepLabels (p), first) << context;
        }
    }
}
