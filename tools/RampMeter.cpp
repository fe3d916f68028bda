/*
 * Draws the wind's position as a bar and repaints only when the picture would differ. Each tick
 * turns the processor's current values into a whole-number reading and compares it with the last
 * one; paint() then loads the values afresh and uses the same geometry functions, so reading and
 * picture agree on where the bar ends.
 */
#include "tools/RampMeter.h"

#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

namespace vell::brisanca::ui
{
juce::Rectangle<float> rampTrack (int w, int h)
{
    return { 4.0f, 8.0f, (float) juce::jmax (w - 8, 0), (float) juce::jmax (h - 16, 0) };
}

float rampBarEnd (juce::Rectangle<float> track, float rampValue) { return 4.0f + rampValue * track.getWidth(); }

// On a track 92 wide, a wind position of 0.5 ends the bar at 50 and reads 100. A moving wind reads
// 8 or more for positions from 0 up, so it can't be mistaken for -1.
int rampMeterStep (juce::Rectangle<float> track, bool windMoves, float rampValue)
{
    return windMoves ? juce::roundToInt (2.0f * rampBarEnd (track, rampValue)) : -1;
}

RampMeter::RampMeter (VellBrisancaProcessor& owner) : processor (owner) {}

RampMeter::~RampMeter() { stopTimer(); }

void RampMeter::timerCallback()
{
    const int step = rampMeterStep (rampTrack (getWidth(), getHeight()), processor.rawValues[P::ramp_shape]->load() >= 0.5f,
                                    processor.engine.rampValue.load());
    if (step == shownStep)
        return;
    shownStep = step;
    repaint();
}

void RampMeter::paint (juce::Graphics& g)
{
    const auto& f = fjord();
    const auto track = rampTrack (getWidth(), getHeight());
    g.setColour (f.rim);
    g.fillRoundedRectangle (track, 3.0f);
    g.setColour (f.deep);
    g.drawRoundedRectangle (track, 3.0f, 1.0f);

    if (processor.rawValues[P::ramp_shape]->load() >= 0.5f)
    {
        const float end = rampBarEnd (track, processor.engine.rampValue.load());
        g.setGradientFill (juce::ColourGradient (f.frost.withAlpha ((juce::uint8) 0), 4.0f, 0.0f,
                                                 f.sea.withAlpha ((juce::uint8) 0x80), end, 0.0f, false));
        g.fillRoundedRectangle ({ 4.0f, 8.0f, end - 4.0f, track.getHeight() }, 3.0f);
        g.setColour (f.mist);
        // The marker is centred on the bar's end and stands 3 pixels out above and below the
        // track.
        g.fillRect (end - 1.0f, 5.0f, 2.0f, track.getHeight() + 6.0f);
        return;
    }

    g.setFont (LookAndFeel::font (13.0f));
    g.setColour (vell::legible::reach (f.well, f.night, 5.0f));
    g.drawText ("STILL AIR", track, juce::Justification::centred, false);
}
} // namespace vell::brisanca::ui
