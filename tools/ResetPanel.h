#pragma once

// The RESET panel: a card over the whole canvas with one toggle per RESET
// part under its group title, four quick picks, RESET and CANCEL. The editor
// fills onReset (applyReset, then the close) and onCancel (the close).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vell::brisanca::ui
{
class ResetPanel : public juce::Component
{
public:
    struct Part
    {
        std::unique_ptr<juce::TextButton> button;
        juce::String name;
        juce::String group;
    };

    // Builds a toggle for every RESET part and ticks ALL BUT THE PLAYER.
    ResetPanel();
    ~ResetPanel() override;

    // The ticked names in part order.
    juce::StringArray ticked() const;
    // Enables RESET exactly when a part is ticked, and repaints.
    void refresh();

    // Ticks the parts of a stored "reset" value (names joined by "|"); an
    // empty value keeps the ticks there are.
    void restoreTicks (const juce::String& stored);
    // The "reset" value of the ticks.
    juce::String storedTicks() const;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    std::function<void (const juce::StringArray&)> onReset;
    std::function<void()> onCancel;

    std::vector<Part> parts;
    std::vector<std::pair<std::unique_ptr<juce::TextButton>, juce::StringArray>> quickRows;
    juce::TextButton resetButton { "RESET" };
    juce::TextButton cancelButton { "CANCEL" };
    juce::Rectangle<int> card;
    juce::StringArray groups;

private:
    void tickOnly (const juce::StringArray& names);
    void requestReset();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResetPanel)
};
} // namespace vell::brisanca::ui
