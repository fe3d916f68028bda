#pragma once

// The continuous control: a dial bound to one parameter with its caption
// below. Hovering or dragging shows the value in the caption and writes the
// shared readout; a waiting MIDI learn shows "MOVE A CONTROL"; a linked
// controller shows as a small CC badge.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace vell::brisanca
{
class ControlPort;
}

namespace vell::brisanca::ui
{
class Knob : public juce::Component
{
public:
    Knob (ControlPort& port, int param, const juce::String& label);
    ~Knob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Writes the shared readout with this knob's caption and value.
    void report();

    // Replaces the parameter's own value text in the caption and the readout.
    std::function<juce::String (float)> textFromValue;

    // The caption; a new one repaints the knob.
    const juce::String& caption() const { return label; }
    void setCaption (const juce::String& text);

    // What the caption reads while a MIDI learn waits for this knob: "MOVE A
    // CONTROL", or "LEARNING" where that does not fit the knob's width.
    const juce::String& learnLabel() const;

private:
    ControlPort& port;

public:
    const int param;
    juce::Slider slider;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    juce::String label;

public:
    const int modSlot;

private:
    juce::String valueText() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

// The DIP slot 0..17 that moves parameter `param`, or -1.
int modSlotOf (int param);

// The text of the lowest controller slot linked to `target` ("CC74"), or empty.
juce::String ccBadge (const ControlPort& port, int target);
} // namespace vell::brisanca::ui
