#pragma once

// The AMALGAMA view. For now a plain field.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class MorphView : public juce::Component
{
public:
    explicit MorphView (VellBrisancaProcessor&);
    ~MorphView() override;

    void paint (juce::Graphics&) override;

    std::function<void (const juce::String&)> onStatus;
};
} // namespace vell::brisanca::ui
