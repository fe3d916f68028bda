/*
 * Turns control sizes into the positions of their parts by plain arithmetic, with no stored state,
 * so equal sizes give equal answers.
 */
#include "ui/kit/ControlGeometry.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
Lamp buttonLamp (int w, int h)
{
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, (float) w - 1.0f), std::max (0.0f, (float) h - 1.0f));
    if (r.getWidth() < 100.0f)
        return { { r.getCentreX(), r.getY() + 5.5f }, 4.0f };
    return { { r.getX() + 10.0f, r.getCentreY() }, 5.0f };
}

juce::Rectangle<int> buttonTextArea (int w, int h, bool hasLamp)
{
    if (! hasLamp)
        return { 3, 0, w - 6, h };
    if (w >= 100)
        return { 19, 0, w - 22, h };
    const int t = std::min (h, 6);
    return { 3, t, w - 6, h - t };
}

juce::Rectangle<int> knobDial (int w, int h)
{
    // The dial and 18 pixels below it are centred together: a 60 x 80 cell gives a 46 pixel dial
    // at (7, 8).
    const int s = std::min ({ 46, h - 24, w - 10 });
    return { w / 2 - s / 2, (h - s - 18) / 2, s, s };
}

int chipInset (int w) { return w < 80 ? 6 : 10; }

juce::Rectangle<int> dipSwitchArea (int w)
{
    const int b = std::max (w - 8, 0);
    return { b / 2 - 5, 18, 18, 32 };
}

juce::Rectangle<int> dipSliderArea (int w, int h)
{
    const int b = std::max (w - 8, 0);
    const int d = std::max (h - 8, 0);
    // The slider ends 4 pixels above the foot: a height of 120 puts it at y 98 to 116.
    const int s = std::min (d, 18);
    return { 4, d - s + 4, b, s };
}

juce::Rectangle<int> dipNameArea (int w)
{
    return { 5, dipSwitchArea (w).getBottom() + 5, std::max (w - 10, 0), 14 };
}

juce::String dipPercent (float depth)
{
    const auto p = (int) std::lround (depth * 100.0f);
    return (p > 0 ? "+" : "") + juce::String (p) + "%";
}

// DIPs 0 to 15 hold parameters 23 to 54 in on/depth pairs; DIP 16 jumps to 68, and DIP 17 ends at
// 71.
int dipOnParam (int d) { return d < 16 ? 23 + 2 * d : 36 + 2 * d; }

int dipDepthParam (int d) { return dipOnParam (d) + 1; }
} // namespace vell::brisanca::ui
