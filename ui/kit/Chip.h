#pragma once

// A compact box showing the current choice of a choice parameter, with an
// optional caption at its left and a small triangle at its right; a left click
// opens a menu of every choice.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vell::brisanca
{
class ControlPort;
}

namespace vell::brisanca::ui
{
class Chip : public juce::Component,
             public juce::SettableTooltipClient
{
public:
    Chip (ControlPort& port, int param, const juce::String& label = {});
    ~Chip() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The choice menu: item index + 1 per choice, the current one ticked.
    juce::PopupMenu menu() const;

    // Acts on a menu result: 0 changes nothing; k >= 1 picks choice k - 1.
    void pick (int result);

    // When set, a pick calls it instead of setting the parameter.
    std::function<void (int)> onPick;

private:
    juce::RangedAudioParameter& parameter;
    juce::ParameterAttachment attachment;

public:
    const juce::StringArray choices;
    const juce::String label;

private:
    int current = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Chip)
};
} // namespace vell::brisanca::ui
