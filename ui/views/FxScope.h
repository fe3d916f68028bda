#pragma once

// The live picture of one effect section. For now it draws an empty scope
// panel; it ignores mouse clicks, so presses fall through to the section.

#include <juce_gui_basics/juce_gui_basics.h>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
class FxScope : public juce::Component
{
public:
    enum class Kind : int
    {
        fx1 = 0,
        fx2 = 1,
        echo = 2,
        space = 3,
        master = 4,
        vocoder = 5,
    };

    FxScope (VellBrisancaProcessor& processor, Kind kind);
    ~FxScope() override;

    void paint (juce::Graphics&) override;

    const Kind kind;
};
} // namespace vell::brisanca::ui
