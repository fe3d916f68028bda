// The three panels of the top row: HISTORY, the RANDOM dock and RESET.

#include "ui/editor/VellBrisancaEditor.h"

void VellBrisancaEditor::toggleHistory()
{
    if (historyPanel == nullptr)
    {
        historyPanel = std::make_unique<vell::brisanca::ui::HistoryPanel> (processor.undoManager);
        content.addAndMakeVisible (*historyPanel);
        historyButton.setToggleState (true, juce::dontSendNotification);
        resized();
        return;
    }
    historyPanel.reset();
    historyButton.setToggleState (false, juce::dontSendNotification);
}

void VellBrisancaEditor::toggleRandomDock()
{
    if (randomDock == nullptr)
    {
        randomDock = std::make_unique<vell::brisanca::ui::RandomDock> (
            std::vector<vell::brisanca::ui::RandomDock::Chip> {}, std::vector<vell::brisanca::ui::RandomDock::Quick> {},
            juce::StringArray { "DEPTH", "GRAIN", "DIPS", "FX" });
        randomDock->setOriginal (processor.hasBeforeRandom, processor.showingOriginal);
        content.addAndMakeVisible (*randomDock);
        randomKey.setToggleState (true, juce::dontSendNotification);
        resized();
        return;
    }
    randomDock.reset();
    randomKey.setToggleState (false, juce::dontSendNotification);
}

void VellBrisancaEditor::toggleResetPanel()
{
    if (resetPanel == nullptr)
    {
        resetPanel = std::make_unique<vell::brisanca::ui::ResetPanel>();
        resetPanel->setBounds (content.getLocalBounds());
        content.addAndMakeVisible (*resetPanel);
        resetButton.setToggleState (true, juce::dontSendNotification);
        return;
    }
    resetPanel.reset();
    resetButton.setToggleState (false, juce::dontSendNotification);
}
