#pragma once

// The clickable product name in the header: an invisible spot over the name
// the canvas paints, reporting left clicks released inside it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vell::thanks
{
class NameSpot : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    ~NameSpot() override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;
};
} // namespace vell::thanks
