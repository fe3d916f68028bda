#pragma once

// The WALL view. For now a plain field; its buttons and touch zones come later.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class Wall : public juce::Component
{
public:
    explicit Wall (VellBrisancaProcessor&);
    ~Wall() override;

    void paint (juce::Graphics&) override;

    std::function<void()> onOpen, onBrowse, onTake;
};
} // namespace vell::brisanca::ui
