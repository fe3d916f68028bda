/*
 * Measures contrast and searches for a readable lightness. `contrast` builds on `luminance`, and
 * `reach` uses both: one to test candidates, the other to choose the direction.
 */
#include "ui/kit/Legible.h"

#include <algorithm>
#include <cmath>

namespace vell::legible
{
namespace
{
double linear (juce::uint8 channel)
{
    const double v = channel / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
}
} // namespace

double luminance (juce::Colour colour)
{
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const double la = luminance (a), lb = luminance (b);
    // Sorting the two makes the argument order irrelevant; white on black gives 1.05 / 0.05 = 21.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

juce::Colour reach (juce::Colour fg, juce::Colour bg, float ratio)
{
    // Alpha plays no part in the measurement, so the colour is returned opaque, as it was
    // measured.
    if (contrast (fg, bg) >= ratio)
        return fg.withAlpha ((juce::uint8) 255);

    const int hi = std::max ({ fg.getRed(), fg.getGreen(), fg.getBlue() });
    const int lo = std::min ({ fg.getRed(), fg.getGreen(), fg.getBlue() });
    const float hue = fg.getHue();
    const float saturation = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
    const float lightness = (float) (hi + lo) / 2.0f / 255.0f;
    // Near 0.18 white and black contrast about equally, 1.05 / 0.23 against 0.23 / 0.05, both
    // close to 4.6.
    const bool darkBacking = luminance (bg) < 0.18;

    for (int i = 1; i <= 100; ++i)
    {
        const float step = (float) i / 100.0f;
        const float l = darkBacking ? lightness + (1.0f - lightness) * step : lightness * (1.0f - step);
        const auto candidate = juce::Colour::fromHSL (hue, saturation, l, 1.0f);
        if (contrast (candidate, bg) >= ratio)
            return candidate;
    }
    return darkBacking ? juce::Colour (0xffffffff) : juce::Colour (0xff000000);
}
} // namespace vell::legible
