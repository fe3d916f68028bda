#pragma once

// HISTORY: the undo manager's steps as a list, the current one marked NOW; a
// click on a row undoes or redoes to that step.

#include "tools/UndoStepNames.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vell::brisanca::ui
{
class HistoryPanel : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::Timer
{
public:
    // `undoOne` and `redoOne` take one step back or forward (the undo
    // manager's own undo and redo when not given).
    explicit HistoryPanel (juce::UndoManager& undoManager, std::function<bool()> undoOne = {},
                           std::function<bool()> redoOne = {});
    ~HistoryPanel() override;

    // The undo transaction name for `label`: label, U+001F, the time in ms.
    static juce::String name (const juce::String& label) { return undoStepName (label); }
    // The label part of a transaction name ("CHANGE" when empty).
    static juce::String labelOf (const juce::String& transactionName) { return undoStepLabel (transactionName); }

    // Re-reads the undo manager; touches the list only when the steps changed.
    void reload();
    // The row's label as shown ("NOW   " first on the current step) and its time.
    juce::String rowLabel (int row) const;
    juce::String rowTime (int row) const;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    void timerCallback() override { reload(); }

    std::function<void()> onClose;
    std::function<void (const juce::String&)> onStatus;

    juce::UndoManager& undoManager;
    std::function<bool()> undoOne, redoOne;
    juce::ListBox list;
    juce::TextButton closeButton { "CLOSE" };
    juce::StringArray undoLabels; // newest first
    juce::StringArray redoLabels; // next redo first

private:
    // Brings the NOW row into view, or owes that until the list can show a row.
    void showNow();
    bool nowOwed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};
} // namespace vell::brisanca::ui
