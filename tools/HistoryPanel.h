#pragma once

// The HISTORY panel over the right-hand page. For now an empty panel; `name`
// already gives undo steps their names.

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
class HistoryPanel : public juce::Component
{
public:
    explicit HistoryPanel (juce::UndoManager& undoManager);
    ~HistoryPanel() override;

    void paint (juce::Graphics&) override;

    // The undo step name for `label`: the label, U+001F, the time in milliseconds.
    static juce::String name (const juce::String& label);
};
} // namespace vell::brisanca::ui
