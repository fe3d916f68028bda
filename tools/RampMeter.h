#pragma once

// The DIPS page's wind meter: a bar that follows the wind's position while a
// RAMP SHAPE is on, "STILL AIR" while it is OFF.

#include <juce_gui_basics/juce_gui_basics.h>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
// The meter's track in a w x h meter (never negative in size).
juce::Rectangle<float> rampTrack (int w, int h);
// Where the wind's bar ends for a wind position 0..1.
float rampBarEnd (juce::Rectangle<float> track, float rampValue);

class RampMeter : public juce::Component,
                  private juce::Timer
{
public:
    explicit RampMeter (VellBrisancaProcessor& processor);
    ~RampMeter() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override { repaint(); }

    VellBrisancaProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RampMeter)
};
} // namespace vell::brisanca::ui
