#pragma once

// A text button that ignores right and ctrl clicks, leaving them to the
// editor's MIDI-learn menu, so such a click never presses or toggles it.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
class LearnableButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    ~LearnableButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
};
} // namespace vell::brisanca::ui
