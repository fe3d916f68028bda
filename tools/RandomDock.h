#pragma once

// The RANDOM dock: chips for the parts a roll may change, quick picks, the
// AMOUNT, ROLL, CLOSE and the ORIGINAL / BACK TO RANDOM toggle. The editor
// fills the handlers (connectRandomDock gives the standard ones).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vell::brisanca::ui
{
class RandomDock : public juce::Component
{
public:
    struct Chip
    {
        juce::String name;
        juce::String tooltip;
    };

    struct Quick
    {
        juce::String label;
        juce::StringArray names;
    };

    struct ChipButton : public juce::TextButton
    {
        explicit ChipButton (const Chip& chip);
        juce::String name;
    };

    RandomDock (const std::vector<Chip>& chips, const std::vector<Quick>& quicks, const juce::StringArray& ticked);
    ~RandomDock() override;

    // One chip per RANDOM part, and the dock's four quick picks.
    static std::vector<Chip> partChips();
    static std::vector<Quick> quickPicks();

    // Calls onRoll with the ticked names and the amount / 100, when a chip is ticked.
    void roll();
    // Ticks exactly the chips named in `names`.
    void pick (const juce::StringArray& names);
    // Shows the ORIGINAL toggle (visible) in its ORIGINAL or BACK TO RANDOM state (showing).
    void setOriginal (bool visible, bool showing);
    // The ticked names in chip order.
    juce::StringArray ticked() const;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    std::function<void (const juce::StringArray&, float)> onRoll;
    std::function<void()> onClose;
    std::function<void()> onOriginal;

    std::vector<std::unique_ptr<ChipButton>> chips;
    std::vector<std::pair<std::unique_ptr<juce::TextButton>, juce::StringArray>> quickRows;
    juce::TextButton rollButton { "ROLL" };
    juce::TextButton closeButton { "CLOSE" };
    juce::TextButton originalButton { "ORIGINAL" };
    int originalState = -1;
    juce::Slider amount;
    juce::String hint;
    bool wide = true;

private:
    void updateRollButton();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
};

// The word for an amount in percent: SUBTLE, MILD, BOLD or WILD.
juce::String amountWord (int percent);
} // namespace vell::brisanca::ui
