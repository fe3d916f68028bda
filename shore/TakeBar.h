#pragma once

// The TAKE strip under the left view. For now a plain strip.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class TakeBar : public juce::Component
{
public:
    explicit TakeBar (VellBrisancaProcessor&);
    ~TakeBar() override;

    void paint (juce::Graphics&) override;

    std::function<void()> onShoreTake;
};
} // namespace vell::brisanca::ui
