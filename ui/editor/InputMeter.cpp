/*
 * Shows the engine's input peak as a small bar with a reading in dB, on a scale that starts at -60
 * dB. A timer polls the level and asks for a redraw only when the reading changes in its rounded
 * tenth of a dB. paint then reads the level again and runs it through the same conversion.
 */
#include "ui/editor/InputMeter.h"

#include "processor/VellBrisancaProcessor.h"
#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <cmath>

namespace vell::brisanca::ui
{
// Zero, negative and NaN levels fail the test and give -60, so log10 never sees them. A peak of
// 0.5 gives about -6.0 dB, which fills 0.9 of the bar.
float inputDb (float level) { return level > 0.0f ? juce::jmax (-60.0f, 20.0f * std::log10 (level)) : -60.0f; }

float inputFill (float db) { return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f); }

juce::String inputLevelText (float db) { return db <= -59.0f ? "SILENCE" : juce::String (db, 1) + " dB"; }

int inputMeterStep (float db) { return juce::roundToInt (db * 10.0f); }

InputMeter::InputMeter (VellBrisancaProcessor& owner) : processor (owner)
{
    setInterceptsMouseClicks (false, false);
}

InputMeter::~InputMeter() { stopTimer(); }

void InputMeter::timerCallback()
{
    const int step = inputMeterStep (inputDb (processor.engine.inputLevel.load()));
    // Steps run from -600 up, so the initial -1000 matches none of them and the first tick draws.
    if (step == shownStep)
        return;
    shownStep = step;
    repaint();
}

void InputMeter::paint (juce::Graphics& g)
{
    const auto& f = fjord();
    const auto ink = vell::legible::reach (f.mist, f.deep, 5.0f);
    g.setFont (LookAndFeel::font (12.0f));
    auto area = juce::Rectangle<float> (4.0f, 4.0f, (float) juce::jmax (getWidth() - 8, 0),
                                        (float) juce::jmax (getHeight() - 8, 0));

    g.setColour (ink);
    g.drawText ("INPUT", area.removeFromTop (juce::jmin (area.getHeight(), 14.0f)),
                juce::Justification::centredLeft, true);

    const auto bar = area.removeFromTop (juce::jmin (area.getHeight(), 6.0f));
    g.setColour (f.well);
    g.fillRoundedRectangle (bar, 2.0f);

    const float db = inputDb (processor.engine.inputLevel.load());
    g.setColour (db > -3.0f ? f.amber : f.mint);
    g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * inputFill (db)), 2.0f);

    // Margins take 8 pixels, the label 14 and the bar 6, so the text appears only above 28 pixels
    // of height.
    if (area.getHeight() > 0.0f)
    {
        g.setColour (ink);
        g.drawText (inputLevelText (db), area, juce::Justification::centredLeft, true);
    }
}
} // namespace vell::brisanca::ui
