#pragma once

// The DIPS page's wind meter: a bar that follows the wind's position while a
// RAMP SHAPE is on, "STILL AIR" while it is OFF.

#include "ui/views/TickWhileVisible.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
// The meter's track in a w x h meter (never negative in size).
juce::Rectangle<float> rampTrack (int w, int h);
// Where the wind's bar ends for a wind position 0..1.
float rampBarEnd (juce::Rectangle<float> track, float rampValue);
// The meter's reading: the bar's end in half pixels while the wind moves, -1
// for STILL AIR. The picture changes only with it.
int rampMeterStep (juce::Rectangle<float> track, bool windMoves, float rampValue);

class RampMeter : public juce::Component,
                  private juce::Timer
{
public:
    explicit RampMeter (VellBrisancaProcessor& processor);
    ~RampMeter() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    VellBrisancaProcessor& processor;
    int shownStep = -2; // the reading last drawn
    TickWhileVisible ticking { *this, *this, 33 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RampMeter)
};
} // namespace vell::brisanca::ui
