// How the look draws sliders: a flat track with a value bar for linear ones,
// and the knob (ticks, value arc, modulation dot, knurled body, cap, pointer)
// for rotary ones.
#include "ui/kit/LookAndFeel.h"

#include <cmath>

namespace vell::brisanca
{
namespace
{
// Angles run clockwise from twelve o'clock and y grows downwards: angle 0 gives the point straight
// above `c`, pi / 2 the one to its right.
juce::Point<float> onCircle (juce::Point<float> c, float radius, float angle)
{
    return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
}

void fillDot (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
}

// `from` and `to` are distances from the centre `c` along `angle`.
void drawRay (juce::Graphics& g, juce::Point<float> c, float angle, float from, float to, float thickness)
{
    g.drawLine ({ onCircle (c, from, angle), onCircle (c, to, angle) }, thickness);
}
} // namespace

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float pos, float, float,
                                    juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto& p = palette();
    const bool enabled = slider.isEnabled();
    const float xf = (float) x, wf = (float) width;
    const float yc = (float) y + (float) height / 2.0f;

    g.setColour (p.track.brighter (0.2f));
    g.fillRect (xf, yc - 0.5f, wf, 1.0f);

    float anchor = xf;
    // A range that reaches below zero has its bar grow from the middle of the track, marked with a
    // tick. That is where zero lies for an even range such as -12 to 12.
    if (slider.getMinimum() < 0.0)
    {
        anchor = xf + wf / 2.0f;
        g.setColour (p.dim);
        g.fillRect (anchor - 0.5f, yc - 4.0f, 1.0f, 8.0f);
    }

    g.setColour (enabled ? p.accent : p.dim);
    // The bar runs either way from the anchor: with the anchor at 50 and `pos` at 30 it starts at
    // 30 and is 20 wide.
    g.fillRect (std::min (pos, anchor), yc - 1.0f, std::abs (pos - anchor), 2.0f);

    // The handle's shadow, one unit lower than the handle and drawn first so that the handle
    // covers the rest of it.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillRect (pos - 2.5f, yc - 5.0f, 5.0f, 12.0f);
    g.setColour (enabled ? p.ink : p.dim);
    g.fillRect (pos - 2.5f, yc - 6.0f, 5.0f, 12.0f);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                    float startAngle, float endAngle, juce::Slider& slider)
{
    const auto& p = palette();
    // Set as a property on the slider and false when absent; the range is not looked at, unlike in
    // the linear slider.
    const bool bipolar = (bool) slider.getProperties().getWithDefault ("bipolar", false);
    const juce::Rectangle<float> box ((float) x + 1.0f, (float) y + 1.0f, std::max (0.0f, (float) width - 2.0f),
                                      std::max (0.0f, (float) height - 2.0f));
    const auto c = box.getCentre();
    const float R = std::min (box.getWidth(), box.getHeight()) / 2.0f;
    const bool hover = slider.isMouseOverOrDragging();
    const float span = endAngle - startAngle;

    g.setColour (p.dim.withAlpha ((juce::uint8) 0xbf));
    for (int i = 0; i <= 10; ++i)
    {
        // Eleven dots cut the span into ten equal steps. The two ends are larger, and on a bipolar
        // knob the middle one too.
        const bool large = i == 0 || i == 10 || (bipolar && i == 5);
        fillDot (g, onCircle (c, R - 1.5f, startAngle + (float) i * span / 10.0f), large ? 2.2f : 1.4f);
    }

    const float a = startAngle + position * span;
    const float anchor = bipolar ? (startAngle + endAngle) / 2.0f : startAngle;
    // At the anchor the arc would have no length, for example a bipolar knob at position 0.5, so
    // it is left out.
    if (slider.isEnabled() && std::abs (a - anchor) > 0.01f)
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, R - 5.0f, R - 5.0f, 0.0f, std::min (a, anchor), std::max (a, anchor), true);
        g.setColour (p.accent);
        g.strokePath (arc, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    }

    // A position on the same scale as `position`, 0 at the start angle and 1 at the end; -1, the
    // default, means no dot.
    const double modPos = slider.getProperties().getWithDefault ("modPos", -1.0);
    if (modPos >= 0.0)
    {
        g.setColour (p.accent2);
        fillDot (g, onCircle (c, R - 5.0f, startAngle + (float) modPos * span), 3.5f);
    }

    // The body stays 9 units inside the box's radius, which leaves a ring for the ticks (at R -
    // 1.5) and the arc (at R - 5).
    const float R2 = R - 9.0f;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse (c.x - R2 - 1.0f, c.y - R2 + 0.5f, 2.0f * R2 + 2.0f, 2.0f * R2 + 2.0f);
    g.setGradientFill (juce::ColourGradient (p.face.brighter (hover ? 0.25f : 0.15f), c.x - R2, c.y - R2, p.background,
                                             c.x - R2, c.y + R2, false));
    g.fillEllipse (c.x - R2, c.y - R2, 2.0f * R2, 2.0f * R2);

    const int knurls = R2 > 18.0f ? 28 : 20;
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
    for (int i = 0; i < knurls; ++i)
        drawRay (g, c, (float) i * juce::MathConstants<float>::twoPi / (float) knurls, R2 - 2.5f, R2, 0.8f);

    const float rc = 0.68f * R2;
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd9d6cf), c.x - rc, c.y - rc, juce::Colour (0xff6f6c66),
                                             c.x + rc, c.y + rc, false));
    g.fillEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1f));
    // Fine rings two units apart: a cap radius of 14 gives six, from 3.5 to 13.5.
    for (float ring = 0.25f * rc; ring < rc; ring += 2.0f)
        g.drawEllipse (c.x - ring, c.y - ring, 2.0f * ring, 2.0f * ring, 0.5f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
    g.drawEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc, 0.8f);

    g.setColour (p.ink.withAlpha ((juce::uint8) (slider.isEnabled() ? 0xf2 : 0x59)));
    // The pointer starts on the cap and runs out over the body: with R2 = 20 the cap radius is
    // 13.6 and the pointer goes from 7.48 to 19.
    drawRay (g, c, a, 0.55f * rc, 0.95f * R2, R2 > 18.0f ? 2.2f : 1.8f);

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    // A dark groove that stays on the cap, from 2.72 to 11.56 in the same example, and lies over
    // the pointer's inner end.
    drawRay (g, c, a, 0.2f * rc, 0.85f * rc, 1.2f);
}
} // namespace vell::brisanca
