/*
 * Turns each shape into a path that is kept between calls and fills it in one go. The Pen methods
 * share one path, or one rectangle list, which they clear and refill, so nothing in it survives to
 * the next call. Outlines are two nested shapes filled by the even-odd rule. KeptStroke instead
 * holds on to a finished stroke and remakes it only when its inputs differ.
 */
#include "ui/views/Pen.h"

#include <algorithm>

namespace vell::brisanca::ui
{
Pen& Pen::ofThisThread()
{
    // One pen per thread, made on first use, so two threads never write into the same path.
    thread_local Pen pen;
    return pen;
}

void Pen::fillEllipse (juce::Graphics& g, juce::Rectangle<float> area)
{
    path.clear();
    path.addEllipse (area);
    g.fillPath (path);
}

void Pen::drawEllipse (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
{
    path.clear();
    path.addEllipse (area.expanded (0.5f * thickness));
    path.addEllipse (area.reduced (0.5f * thickness));
    // Both ellipses run the same way round, so non-zero winding would fill the hole. Thickness 2
    // on a 20 px circle gives a ring between diameters 22 and 18.
    path.setUsingNonZeroWinding (false);
    g.fillPath (path);
    // clear() does not reset the winding rule, so it is put back for the other methods that fill
    // this path.
    path.setUsingNonZeroWinding (true);
}

void Pen::drawLine (juce::Graphics& g, juce::Line<float> line, float thickness)
{
    path.clear();
    path.addLineSegment (line, thickness);
    g.fillPath (path);
}

void Pen::fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner)
{
    path.clear();
    path.addRoundedRectangle (area, corner);
    g.fillPath (path);
}

void Pen::drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    const float half = 0.5f * thickness;
    path.clear();
    path.addRoundedRectangle (area.expanded (half), corner + half);
    // A shape no wider or higher than the line has no hole and is filled solid. Otherwise the
    // corners follow the line: corner 3 with thickness 2 gives 4 outside and 2 inside.
    if (area.getWidth() > thickness && area.getHeight() > thickness)
        path.addRoundedRectangle (area.reduced (half), std::max (corner - half, 0.0f));
    path.setUsingNonZeroWinding (false);
    g.fillPath (path);
    path.setUsingNonZeroWinding (true);
}

void Pen::fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    path.clear();
    path.addTriangle (a, b, c);
    g.fillPath (path);
}

void Pen::drawRect (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
{
    // `area` is a copy that shrinks with each cut, so the sides never overlap: 100 by 50 with
    // thickness 2 gives two strips of 100 by 2 and two of 2 by 46.
    sides.clear();
    sides.addWithoutMerging (area.removeFromTop (thickness));
    sides.addWithoutMerging (area.removeFromBottom (thickness));
    sides.addWithoutMerging (area.removeFromLeft (thickness));
    sides.addWithoutMerging (area.removeFromRight (thickness));
    g.getInternalContext().fillRectList (sides);
}

void Pen::strokePath (juce::Graphics& g, const juce::Path& source, const juce::PathStrokeType& type)
{
    // A mitred corner reaches out at most three thicknesses.
    const auto reach = source.getBounds().expanded (3.0f * type.getStrokeThickness() + 1.0f);
    if (! g.clipRegionIntersects (reach.getSmallestIntegerContainer()))
        return;
    type.createStrokedPath (path, source, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath (path);
}

void KeptStroke::draw (juce::Graphics& g, const juce::Path& source, const juce::PathStrokeType& strokeType, const juce::AffineTransform& placed)
{
    const float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The scale starts at 0, which no real context has, so the first call strokes.
    if (source != stroked || strokeType != type || s != scale)
    {
        stroked = source;
        type = strokeType;
        scale = s;
        strokeType.createStrokedPath (outline, source, {}, s);
    }
    // `placed` is not part of the comparison, so a moving shape keeps its outline. A transform
    // that scales would thicken the line too.
    g.fillPath (outline, placed);
}

void KeptStroke::drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float corner, float thickness)
{
    shape.clear();
    shape.addRoundedRectangle (area, corner);
    draw (g, shape, juce::PathStrokeType (thickness));
}
} // namespace vell::brisanca::ui
