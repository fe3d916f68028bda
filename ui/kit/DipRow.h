#pragma once

// One DIP of the DIPS page: its number, a slide switch like a hardware DIP
// switch, the name of the setting the wind moves, the depth as a signed
// percentage and the depth slider. A click above the slider flips the switch;
// the slider works only while the switch is on.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vell::brisanca
{
class ControlPort;
}

namespace vell::brisanca::ui
{
class DipRow : public juce::Component
{
public:
    DipRow (ControlPort& port, int dip);
    ~DipRow() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    const int dip;

private:
    bool on = false;
    juce::ParameterAttachment onAttachment;

public:
    juce::Slider depth;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> depthAttachment;
    juce::Rectangle<int> switchArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DipRow)
};
} // namespace vell::brisanca::ui
