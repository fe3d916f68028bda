#pragma once

// The square key with a die that opens the RANDOM dock. A right or ctrl click
// never presses it, so the editor can open its MIDI-learn menu instead.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vell::brisanca::ui
{
class IconKey : public juce::Button
{
public:
    explicit IconKey (const juce::String& name) : juce::Button (name) {}
    ~IconKey() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};
} // namespace vell::brisanca::ui
