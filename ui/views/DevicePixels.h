#pragma once

// Pictures the views keep at the device resolution of the context they are
// drawn into: which device pixels an area covers, and how such a picture is
// drawn back so that it lands on whole device pixels (with the context's
// resampling quality low, when the view itself sits between two).

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace vell::brisanca::ui
{
// The whole device pixels that `area` (view units) touches at `scale` device
// pixels per unit; never empty.
inline juce::Rectangle<int> devicePixels (juce::Rectangle<float> area, float scale)
{
    const int x0 = (int) std::floor (area.getX() * scale), y0 = (int) std::floor (area.getY() * scale);
    return { x0, y0, std::max (1, (int) std::ceil (area.getRight() * scale) - x0), std::max (1, (int) std::ceil (area.getBottom() * scale) - y0) };
}

// Draws a picture of device pixels whose top left pixel is `origin`, at full
// strength whatever colour the context was last given (an image is drawn at
// the opacity of the current colour), leaving the context's colour opaque
// black: unlike saving the context's state, this allocates nothing.
inline void drawDevicePictureLeavingBlack (juce::Graphics& g, const juce::Image& picture, juce::Point<int> origin, float scale)
{
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (picture, juce::AffineTransform::translation ((float) origin.x, (float) origin.y).scaled (1.0f / scale));
}

// The same, the context's colour kept.
inline void drawDevicePicture (juce::Graphics& g, const juce::Image& picture, juce::Point<int> origin, float scale)
{
    const juce::Graphics::ScopedSaveState saved (g);
    drawDevicePictureLeavingBlack (g, picture, origin, scale);
}
} // namespace vell::brisanca::ui
