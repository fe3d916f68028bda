#pragma once

// A part of a view drawn into a picture at the device resolution and copied
// from it on the frames in between, until what it shows changes. The
// picture and the context that draws into it are made again only when the
// part's size or place or the pixel scale changes, so drawing it again
// allocates nothing of its own.

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace vell::brisanca::ui
{
class CachedLayer
{
public:
    // For the part over `area` (view units) of `g`: a cleared context in
    // view units to draw it again with, when `changed`, when nothing is
    // drawn yet or when the area's pixels or the scale are new; otherwise
    // null, and the picture from before stands.
    juce::Graphics* redraw (juce::Graphics& g, juce::Rectangle<float> area, bool changed);

    // Copies the picture into `g`.
    void draw (juce::Graphics& g) const;
    // Copies it without saving g's state, which allocates: g's colour is
    // left opaque black.
    void drawLeavingBlack (juce::Graphics& g) const;

    const juce::Image& picture() const { return image; }

private:
    juce::Image image;
    std::unique_ptr<juce::Graphics> context;
    juce::Rectangle<int> pixels; // device pixels of the area
    float scale = 0.0f;
};
} // namespace vell::brisanca::ui
