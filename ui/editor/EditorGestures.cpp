// Mouse gestures: every plain press in the window opens an undo step, which
// is named after what changed at the release, 300 ms later, and on the timer
// for changes that come later still (a choice picked from a chip's menu). A
// right press opens the MIDI-learn menu of the control under it, or the menu
// of the section it lies in.

#include "engine/Capitals.h"
#include "tools/HistoryPanel.h"
#include "ui/editor/GestureRules.h"
#include "ui/editor/SectionMenu.h"
#include "ui/editor/VellBrisancaEditor.h"
#include "ui/kit/MidiMenu.h"
#include "ui/kit/ShowMenu.h"
#include "ui/views/ViewSupport.h"

using namespace vell::brisanca;

namespace
{
using SafeEditor = juce::Component::SafePointer<VellBrisancaEditor>;

bool differs (float a, float b) { return std::abs (a - b) > 1.0e-6f; }
} // namespace

void VellBrisancaEditor::mouseDown (const juce::MouseEvent& e)
{
    auto& hit = e.originalComponent != nullptr ? *e.originalComponent : *this;
    if (ui::isMenuPress (e.mods))
    {
        const auto press = ui::menuPressFor (hit, this);
        if (press.target >= 0)
        {
            ui::showMidiMenu (processor, press.target, hit,
                              [safe = SafeEditor (this)] (const juce::String& text) {
                                  if (safe != nullptr)
                                      safe->setStatus (text);
                              });
            return;
        }
        if (press.section != nullptr)
        {
            showSectionMenu (*press.section);
            return;
        }
    }

    // Changes still waiting in the parameter store belong to the step before,
    // and the gesture starts from the values as they are now. A control that
    // opened its own step at this press (a DIP switch, a slider jumping to the
    // pointer) has its change waiting in that step: recorded now, it would
    // fall apart from the gesture, so the gesture takes it and starts from the
    // values the editor saw last.
    auto& undo = processor.undoManager;
    if (undo.getNumActionsInCurrentTransaction() > 0)
    {
        processor.recordParameterChanges();
        gestureSeen = ui::liveValues (processor);
    }
    gestureStart = gestureSeen;
    ++gestureCount;
    gestureHeld = true;
    undo.beginNewTransaction();
}

void VellBrisancaEditor::mouseUp (const juce::MouseEvent&)
{
    gestureHeld = false;
    nameGesture();
    juce::Timer::callAfterDelay (300, [safe = SafeEditor (this),
                                       count = gestureCount] {
        if (safe != nullptr)
            safe->nameGestureAfter (count);
    });
}

void VellBrisancaEditor::nameGestureAfter (int count)
{
    if (count == gestureCount)
        nameGesture();
}

void VellBrisancaEditor::nameLateGesture()
{
    const auto now = ui::liveValues (processor);
    if (now == gestureSeen)
        return;
    if (gestureCount > 0 && ! gestureHeld)
        nameGesture();
    else
        gestureSeen = now;
}

void VellBrisancaEditor::nameGesture()
{
    processor.recordParameterChanges();
    gestureSeen = ui::liveValues (processor);

    // A step is named once: a name given at the release, or by a menu's own
    // action, stays.
    auto& undo = processor.undoManager;
    if (undo.getNumActionsInCurrentTransaction() == 0 || undo.getCurrentTransactionName().isNotEmpty())
        return;
    undo.setCurrentTransactionName (ui::HistoryPanel::name (describeChange (gestureStart, gestureSeen)));
}

juce::String VellBrisancaEditor::describeChange (const std::array<float, numParams>& before,
                                                 const std::array<float, numParams>& after) const
{
    int first = -1, changed = 0;
    for (int i = 0; i < numParams; ++i)
        if (differs (before[(size_t) i], after[(size_t) i]))
        {
            if (first < 0)
                first = i;
            ++changed;
        }

    if (changed == 0)
        return "CHANGE";
    const auto name = inCapitals (specs()[(size_t) first].name);
    if (changed > 1)
        return name + " + " + juce::String (changed - 1) + " MORE";

    const auto& parameter = *processor.params[(size_t) first];
    const auto& range = getRange (first);
    return name + "  " + ui::changeValueText (parameter, range, before[(size_t) first]) + " > "
           + ui::changeValueText (parameter, range, after[(size_t) first]);
}

void VellBrisancaEditor::showSectionMenu (ui::Section& section)
{
    const bool isOn = ui::sectionIsOn (processor, section);
    ui::showMenu (ui::sectionMenu (section, isOn), juce::PopupMenu::Options().withTargetComponent (&section), section,
                  [safe = SafeEditor (this), safeSection = juce::Component::SafePointer<ui::Section> (&section),
                   isOn] (int id) {
                      if (safe != nullptr)
                          ui::handleSectionMenu (safe->processor, safeSection.getComponent(), isOn, id,
                                                 [&editor = *safe] (const juce::String& text) { editor.setStatus (text); });
                  });
}
