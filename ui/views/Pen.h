#pragma once

// Draws the shapes that the framework's Graphics draws through a new path on
// every call (ellipses, thick lines, rounded rectangles, outlines and
// strokes) through one path it keeps, so that drawing them allocates nothing once the
// path has grown. The shapes are the framework's own; a circle's or a
// rounded rectangle's outline is the ring between the shape grown and shrunk
// by half the thickness, as the framework draws a circle's outline.

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
class Pen
{
public:
    // The pen of the calling thread: painting runs on one thread at a time,
    // so the views share it.
    static Pen& ofThisThread();

    void fillEllipse (juce::Graphics&, juce::Rectangle<float>);
    void drawEllipse (juce::Graphics&, juce::Rectangle<float>, float thickness);
    void drawLine (juce::Graphics&, juce::Line<float>, float thickness);
    void fillRoundedRectangle (juce::Graphics&, juce::Rectangle<float>, float corner);
    void drawRoundedRectangle (juce::Graphics&, juce::Rectangle<float>, float corner, float thickness);
    void fillTriangle (juce::Graphics&, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c);
    // The outline inside `area`, as Graphics::drawRect draws it: four
    // rectangles filled as one.
    void drawRect (juce::Graphics&, juce::Rectangle<float> area, float thickness);
    // The framework's stroke of `source`, made into the kept path, and only
    // when it can touch the clip (the stroker itself takes two blocks of
    // scratch memory per call). For a line that moves on every frame; a line
    // that stands still is a KeptStroke.
    void strokePath (juce::Graphics&, const juce::Path& source, const juce::PathStrokeType&);

private:
    juce::Path path;
    juce::RectangleList<float> sides;
};

// The framework's stroke of a path kept from frame to frame: stroked again
// only when the path, the stroke or the pixel scale change, so drawing a line
// that stands still allocates nothing.
class KeptStroke
{
public:
    // As Graphics::strokePath, the stroke then moved by `placed`: a shape
    // that only moves is stroked once, about a fixed point.
    void draw (juce::Graphics&, const juce::Path& source, const juce::PathStrokeType&, const juce::AffineTransform& placed = {});
    // As Graphics::drawRoundedRectangle: the stroke of the rounded rectangle.
    void drawRoundedRectangle (juce::Graphics&, juce::Rectangle<float> area, float corner, float thickness);

private:
    juce::Path stroked, outline;
    juce::Path shape; // the shape asked for, before it is compared
    juce::PathStrokeType type { 0.0f };
    float scale = 0.0f;
};
} // namespace vell::brisanca::ui
