// The three panels of the top row: HISTORY, the RANDOM dock and RESET. Each
// closes itself through a call posted to the message loop, so a panel is never
// destroyed inside its own button, key or mouse callback.

#include "tools/RandomDockHandlers.h"
#include "tools/ResetParts.h"
#include "ui/editor/VellBrisancaEditor.h"

namespace
{
// Builds the close callback for one panel from pointers to its member and its toggle, so one
// function serves all three. The panel is tested when the posted message runs: if two closes are
// queued, the first destroys the panel and the second finds null. Without that test the second
// would toggle the panel open again.
template <typename Panel>
std::function<void()> closeLater (VellBrisancaEditor& editor, std::unique_ptr<Panel> VellBrisancaEditor::*panel,
                                  void (VellBrisancaEditor::*toggle)())
{
    return [safe = juce::Component::SafePointer<VellBrisancaEditor> (&editor), panel, toggle] {
        juce::MessageManager::callAsync ([safe, panel, toggle] {
            if (safe != nullptr && ((*safe).*panel) != nullptr)
                ((*safe).*toggle)();
        });
    };
}
} // namespace

// Opens the panel when there is none and destroys it otherwise; the pointer itself is the open or
// closed state, and the button is set to match.
void VellBrisancaEditor::toggleHistory()
{
    if (historyPanel == nullptr)
    {
        historyPanel = std::make_unique<vell::brisanca::ui::HistoryPanel> (
            processor.undoManager, [this] { return processor.undoStep(); }, [this] { return processor.redoStep(); });
        historyPanel->onStatus = [this] (const juce::String& text) { setStatus (text); };
        historyPanel->onClose = closeLater (*this, &VellBrisancaEditor::historyPanel, &VellBrisancaEditor::toggleHistory);
        content.addAndMakeVisible (*historyPanel);
        historyButton.setToggleState (true, juce::dontSendNotification);
        // The new panel has no bounds yet; resized() places it now that the pointer is set.
        resized();
        return;
    }
    historyPanel.reset();
    historyButton.setToggleState (false, juce::dontSendNotification);
}

void VellBrisancaEditor::toggleRandomDock()
{
    using vell::brisanca::ui::RandomDock;
    if (randomDock == nullptr)
    {
        randomDock = std::make_unique<RandomDock> (RandomDock::partChips(), RandomDock::quickPicks(),
                                                   juce::StringArray { "DEPTH", "GRAIN", "DIPS", "FX" });
        // Restored before the handlers are connected, so they are not yet attached while the
        // stored choice is put in. With nothing stored, the text is empty.
        if (settings != nullptr)
            vell::brisanca::ui::restoreRandomDock (*randomDock, settings->getValue ("random"));
        vell::brisanca::ui::connectRandomDock (*randomDock, processor, rng,
                                               [this] (const juce::String& text) { setStatus (text); });
        // Gives the dock its state at once; after this the timer repeats the call at every tick.
        randomDock->setOriginal (processor.hasBeforeRandom, processor.showingOriginal);
        randomDock->onClose = closeLater (*this, &VellBrisancaEditor::randomDock, &VellBrisancaEditor::toggleRandomDock);
        content.addAndMakeVisible (*randomDock);
        randomKey.setToggleState (true, juce::dontSendNotification);
        resized();
        // Comes after the dock is visible and placed, because JUCE gives the keyboard only to a
        // component that is showing.
        randomDock->grabKeyboardFocus();
        return;
    }
    if (settings != nullptr)
    {
        // Must come before reset(), as the choice is read from the dock itself. Closing by the key
        // or from inside the dock passes through here alike.
        settings->setValue ("random", vell::brisanca::ui::storedRandomDock (*randomDock));
        settings->saveIfNeeded();
    }
    randomDock.reset();
    randomKey.setToggleState (false, juce::dontSendNotification);
}

// Opens or closes the panel over the whole canvas. The ticks are restored on opening and stored on
// closing, after a cancel as well as a reset, since both end in this toggle.
void VellBrisancaEditor::toggleResetPanel()
{
    if (resetPanel == nullptr)
    {
        resetPanel = std::make_unique<vell::brisanca::ui::ResetPanel>();
        if (settings != nullptr)
            resetPanel->restoreTicks (settings->getValue ("reset"));
        auto close = closeLater (*this, &VellBrisancaEditor::resetPanel, &VellBrisancaEditor::toggleResetPanel);
        resetPanel->onCancel = close;
        // The reset is applied while the panel still exists; close() only posts the toggle, so
        // `names` and this callback are not destroyed under the running call.
        resetPanel->onReset = [this, close] (const juce::StringArray& names) {
            vell::brisanca::applyReset (processor, names);
            close();
        };
        content.addAndMakeVisible (*resetPanel);
        // Placed here and not in resized(): the canvas keeps its own units while the window
        // scales.
        resetPanel->setBounds (content.getLocalBounds());
        resetButton.setToggleState (true, juce::dontSendNotification);
        resetPanel->grabKeyboardFocus();
        return;
    }
    if (settings != nullptr)
    {
        settings->setValue ("reset", resetPanel->storedTicks());
        settings->saveIfNeeded();
    }
    resetPanel.reset();
    resetButton.setToggleState (false, juce::dontSendNotification);
}
