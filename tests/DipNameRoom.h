#pragma once

// Whether a DIP row's name keeps clear of the card's outline, read from the
// row's pixels: the test of the row and the kit gallery ask the same.

#include "ui/kit/ControlGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <optional>

namespace vell::testkit
{
// `image` holds a DIP row w units wide painted at `scale` pixels a unit. Across
// the band of its name, the columns from each side of the row to one unit
// inside the outline (drawn 2 to 3 units in) must be as they are two units
// above the band, where only the card and its outline are drawn. Returns the
// first pixel there that the name changed, or nothing when it kept clear.
inline std::optional<juce::Point<int>> nameOnOutline (const juce::Image& image, int w, float scale)
{
    const auto band = vell::brisanca::ui::dipNameArea (w).toFloat();
    const int clear = (int) std::floor ((band.getY() - 2.0f) * scale);
    const int top = (int) std::floor (band.getY() * scale);
    const int bottom = std::min ((int) std::ceil (band.getBottom() * scale), image.getHeight());
    const int margin = (int) std::ceil (4.0f * scale);
    const int width = image.getWidth();
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (x == margin)
                x = std::max (margin, width - margin);
            if (image.getPixelAt (x, y) != image.getPixelAt (x, clear))
                return juce::Point<int> { x, y };
        }
    return std::nullopt;
}
} // namespace vell::testkit
