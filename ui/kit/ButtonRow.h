#pragma once

// Text buttons side by side at equal widths.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace vell::brisanca::ui
{
class ButtonRow : public juce::Component
{
public:
    ButtonRow() = default;
    ~ButtonRow() override;

    void resized() override;

    juce::TextButton& add (const juce::String& text, const juce::String& tooltip);

    std::vector<std::unique_ptr<juce::TextButton>> buttons;
};
} // namespace vell::brisanca::ui
