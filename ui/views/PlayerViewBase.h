#pragma once

// What the player views share. For now each draws a plain field.

#include <juce_gui_basics/juce_gui_basics.h>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class PlayerViewBase : public juce::Component,
                       public juce::SettableTooltipClient
{
public:
    explicit PlayerViewBase (VellBrisancaProcessor& processor);
    ~PlayerViewBase() override;

    void paint (juce::Graphics&) override;

protected:
    VellBrisancaProcessor& processor;
};
} // namespace vell::brisanca::ui
