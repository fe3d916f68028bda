/*
 * Paints a 14-unit ring centred in the button, in the ink colour under the mouse and dim
 * otherwise.
 */
#include "ui/kit/SkinButton.h"

#include "ui/kit/Skin.h"

void SkinButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto& p = vell::brisanca::palette();
    const juce::Rectangle<float> circle (((float) getWidth() - 14.0f) / 2.0f, ((float) getHeight() - 14.0f) / 2.0f,
                                         14.0f, 14.0f);
    g.setColour (highlighted ? p.ink : p.dim);
    g.drawEllipse (circle, 1.3f);

    juce::Path half;
    // Angles run clockwise from twelve o'clock, so 0 to pi is the right half.
    half.addPieSegment (circle, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (half);
}
