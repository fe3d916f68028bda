#pragma once

// A small picture drawn stretched over an area, kept at the device
// resolution the area covers so that a frame copies it pixel for pixel
// instead of resampling it. It is stretched again only when the picture (a
// new image object), the area's size or the pixel scale changes. Each device
// pixel takes the nearest picture pixel, as the framework's low resampling
// quality does.

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
class StretchedPicture
{
public:
    // Draws `picture` over `area` (view units); an invalid picture draws nothing.
    void draw (juce::Graphics&, const juce::Image& picture, juce::Rectangle<float> area);

    // The stretched copy and what it was made from.
    const juce::Image& stretched() const { return copy; }

private:
    juce::Image source, copy;
    float scale = 0.0f;
};
} // namespace vell::brisanca::ui
