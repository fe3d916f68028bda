#pragma once

// The VOC page's input meter: "INPUT", a bar of the input's peak level after
// INPUT GAIN on a -60 .. 0 dB scale, and that level in dB when there is room.

#include "ui/views/TickWhileVisible.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VellBrisancaProcessor;

namespace vell::brisanca::ui
{
// A linear peak in dB, never below -60.
float inputDb (float level);
// How much of the bar a level in dB fills, 0..1.
float inputFill (float db);
// "SILENCE" at -59 dB and below, else the level with one decimal and " dB".
juce::String inputLevelText (float db);
// The meter's reading in tenths of a dB: the picture changes only with it.
int inputMeterStep (float db);

class InputMeter : public juce::Component,
                   private juce::Timer
{
public:
    explicit InputMeter (VellBrisancaProcessor& processor);
    ~InputMeter() override;

    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    VellBrisancaProcessor& processor;
    int shownStep = -1000; // the reading last drawn
    TickWhileVisible ticking { *this, *this, 33 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputMeter)
};
} // namespace vell::brisanca::ui
