#pragma once

// The SHORE view. For now a plain field.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class SonicMap : public juce::Component
{
public:
    explicit SonicMap (VellBrisancaProcessor&);
    ~SonicMap() override;

    void paint (juce::Graphics&) override;

    std::function<void (const juce::String&)> onStatus;
};
} // namespace vell::brisanca::ui
