#pragma once

// The RESET card over the whole canvas. For now an empty veil.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
class ResetPanel : public juce::Component
{
public:
    ResetPanel();
    ~ResetPanel() override;

    void paint (juce::Graphics&) override;
};
} // namespace vell::brisanca::ui
