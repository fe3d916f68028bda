#pragma once

// The clickable spot over the product name in the header; it paints nothing.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vell::thanks
{
class NameSpot : public juce::Component,
                 public juce::SettableTooltipClient
{
public:
    NameSpot() = default;
    ~NameSpot() override = default;

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (onClick != nullptr && ! (e.mods.isRightButtonDown() || e.mods.isCtrlDown()))
            onClick();
    }

    std::function<void()> onClick;
};
} // namespace vell::thanks
