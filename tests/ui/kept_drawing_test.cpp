// The texts, strokes and outlines the views keep between frames draw exactly
// what the framework's own calls draw, follow what they are given, and are
// not made again while it stays the same.

#include "tests/AllocationCounter.h"
#include "tests/KitTestKit.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/views/KeptText.h"
#include "ui/views/Pen.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vell::brisanca;
using namespace vell::brisanca::ui;
using vell::testkit::allocationsDuring;

namespace
{
// `draw` into a cleared 160 x 60 image at `scale`, in opaque white.
juce::Image drawnWhite (float scale, const std::function<void (juce::Graphics&)>& draw)
{
    return vell::testkit::drawn (160, 60, [&] (juce::Graphics& g) {
        // Set before the callback runs, so the framework's drawing and the kept one start from the
        // same colour and neither has to choose one.
        g.setColour (juce::Colours::white);
        draw (g);
    }, scale);
}

// The number of pixels that differ.
int differences (const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    // Walking the bounds of a is enough, because both images come from drawnWhite at the same
    // scale and so have the same size.
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt (x, y) == b.getPixelAt (x, y) ? 0 : 1;
    return n;
}

using Drawing = std::function<void (juce::Graphics&)>;

// One case: two ways to draw the same thing. The callables capture the test's objects by
// reference, so a kept object lives through every call and carries its state from one drawing to
// the next, and from one list of cases to a later one.
struct SameDrawing
{
    const char* name;
    Drawing framework, kept;
};

// Each kept drawing matches the framework's, at 1x and through a scale that
// puts its edges between pixels, and again when drawn a second time.
void expectSameDrawings (std::initializer_list<SameDrawing> cases)
{
    // Cases run in list order, and each kept drawing runs four times on the same object: twice at
    // 1x, then twice at 1.8x. The third run therefore meets a new scale while still holding what
    // was made for the old one.
    for (const auto& drawing : cases)
        for (const float scale : { 1.0f, 1.8f })
        {
            const auto expected = drawnWhite (scale, drawing.framework);
            // Two blank images would also match, so a case counts only if the framework's drawing
            // lit at least one pixel.
            int lit = 0;
            for (int y = 0; y < expected.getHeight(); ++y)
                for (int x = 0; x < expected.getWidth(); ++x)
                    lit += expected.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            ASSERT_GT (lit, 0) << drawing.name;
            // The first comparison covers what is drawn when something may have to be made; the
            // next covers drawing from what was kept.
            EXPECT_EQ (differences (drawnWhite (scale, drawing.kept), expected), 0) << drawing.name << " at " << scale;
            EXPECT_EQ (differences (drawnWhite (scale, drawing.kept), expected), 0) << drawing.name << " again at " << scale;
        }
}
} // namespace

// Four separate kept texts go through the first list, one for each way of fitting. The second list
// goes back to the first of them, which by then holds "VOICES 4" at 1.8x and has to notice each
// change.
TEST (KeptText, DrawsWhatTheFrameworksTextCallsDraw)
{
    const auto font = LookAndFeel::font (13.0f);
    const juce::String shortText ("VOICES 4"), longText ("A LINE FAR TOO LONG FOR THE ROOM IT IS GIVEN HERE");
    // The fractional corner puts the text between pixels even at 1x, so a kept text that rounded
    // its place would differ. The fitted cases round the area because drawFittedText takes whole
    // numbers.
    const juce::Rectangle<float> area (6.5f, 4.25f, 120.0f, 18.0f);
    KeptText line, curtailed, fitted, squeezed;
    expectSameDrawings ({
        { "a line at the right",
          [&] (juce::Graphics& g)
          {
              g.setFont (font);
              g.drawText (shortText, area, juce::Justification::centredRight, false);
          },
          [&] (juce::Graphics& g) { line.draw (g, shortText, font, area, juce::Justification::centredRight, false); } },
        { "a long line cut with an ellipsis",
          [&] (juce::Graphics& g)
          {
              g.setFont (font);
              g.drawText (longText, area, juce::Justification::topLeft, true);
          },
          [&] (juce::Graphics& g) { curtailed.draw (g, longText, font, area, juce::Justification::topLeft, true); } },
        { "a fitted line",
          [&] (juce::Graphics& g)
          {
              g.setFont (font);
              g.drawFittedText (shortText, area.toNearestInt(), juce::Justification::centred, 1, 0.7f);
          },
          [&] (juce::Graphics& g) { fitted.drawFitted (g, shortText, font, area.toNearestInt(), juce::Justification::centred, 1, 0.7f); } },
        { "a long fitted text on two lines",
          [&] (juce::Graphics& g)
          {
              g.setFont (font);
              g.drawFittedText (longText, { 4, 4, 150, 40 }, juce::Justification::topLeft, 2, 0.9f);
          },
          [&] (juce::Graphics& g) { squeezed.drawFitted (g, longText, font, { 4, 4, 150, 40 }, juce::Justification::topLeft, 2, 0.9f); } },
    });

    // Given another text, place or font, the same kept text follows it.
    expectSameDrawings ({
        { "another text",
          [&] (juce::Graphics& g)
          {
              // Only the text differs from what the kept line last drew; area, font and
              // justification are the same.
              g.setFont (font);
              g.drawText ("WIND 30", area, juce::Justification::centredRight, false);
          },
          [&] (juce::Graphics& g) { line.draw (g, "WIND 30", font, area, juce::Justification::centredRight, false); } },
        { "another place and font",
          [&] (juce::Graphics& g)
          {
              // Here the text stays "WIND 30" while the font, the place and the justification
              // change, so comparing the text alone would not be enough.
              g.setFont (LookAndFeel::heading (12.0f));
              g.drawText ("WIND 30", area.translated (20.0f, 20.0f), juce::Justification::centredLeft, false);
          },
          [&] (juce::Graphics& g)
          { line.draw (g, "WIND 30", LookAndFeel::heading (12.0f), area.translated (20.0f, 20.0f), juce::Justification::centredLeft, false); } },
    });
}

// Covers two ways of stroking: a KeptStroke, which holds on to its outline, and the thread's Pen,
// which is handed a new shape at each call. The same wave goes through both, so both have to match
// the same framework drawing.
TEST (KeptStroke, DrawsWhatTheFrameworkStrokesAndTheRectanglesItOutlines)
{
    juce::Path wave, other;
    wave.startNewSubPath (4.0f, 30.0f);
    // The points run from x = 6.5 to 4 + 2.5 * 59 = 151.5 and stay between y = 10 and 50, inside
    // the 160 x 60 image.
    for (int i = 1; i < 60; ++i)
        wave.lineTo (4.0f + 2.5f * (float) i, 30.0f + 20.0f * std::sin (0.4f * (float) i));
    other.addEllipse (20.0f, 10.0f, 100.0f, 36.0f);
    // Fractional edges give partly covered pixels, where a slightly different outline would show.
    const juce::Rectangle<float> box (10.3f, 8.6f, 120.4f, 40.7f);
    const juce::PathStrokeType mitred (1.3f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    // Both are used again in the second list, which therefore starts with outlines that no longer
    // fit. There the path changes first and the stroke type after it, so line has to notice each
    // on its own.
    KeptStroke line, rim;
    auto& pen = Pen::ofThisThread();
    expectSameDrawings ({
        { "a stroke", [&] (juce::Graphics& g) { g.strokePath (wave, mitred); }, [&] (juce::Graphics& g) { line.draw (g, wave, mitred); } },
        { "a rounded rectangle's outline", [&] (juce::Graphics& g) { g.drawRoundedRectangle (box, 3.0f, 1.2f); },
          [&] (juce::Graphics& g) { rim.drawRoundedRectangle (g, box, 3.0f, 1.2f); } },
        { "a moving stroke", [&] (juce::Graphics& g) { g.strokePath (wave, mitred); }, [&] (juce::Graphics& g) { pen.strokePath (g, wave, mitred); } },
        { "a rectangle's outline", [&] (juce::Graphics& g) { g.drawRect (box, 1.5f); }, [&] (juce::Graphics& g) { pen.drawRect (g, box, 1.5f); } },
    });
    // A new path, corner or thickness is stroked again.
    expectSameDrawings ({
        { "another path", [&] (juce::Graphics& g) { g.strokePath (other, mitred); }, [&] (juce::Graphics& g) { line.draw (g, other, mitred); } },
        { "another stroke", [&] (juce::Graphics& g) { g.strokePath (other, juce::PathStrokeType (2.0f)); },
          [&] (juce::Graphics& g) { line.draw (g, other, juce::PathStrokeType (2.0f)); } },
        { "another corner and thickness", [&] (juce::Graphics& g) { g.drawRoundedRectangle (box, 6.0f, 2.0f); },
          [&] (juce::Graphics& g) { rim.drawRoundedRectangle (g, box, 6.0f, 2.0f); } },
    });
}

// Allocations stand in for stroking: building an outline needs memory, while drawing a kept one
// should need none. Each step changes one thing from the call before it, so the order of the steps
// matters.
TEST (KeptStroke, IsStrokedAgainOnlyForANewPathStrokeOrScale)
{
    juce::Image image (juce::Image::ARGB, 100, 60, true, juce::SoftwareImageType());
    juce::Graphics nowhere (image);
    // With an empty clip there is nothing to fill, so the allocations counted below come from
    // making the outline and not from painting it.
    nowhere.reduceClipRegion (juce::Rectangle<int>());
    juce::Path path;
    path.addEllipse (10.0f, 10.0f, 60.0f, 30.0f);
    KeptStroke stroke;
    // Makes the outline once, outside any count; without this the first check for zero would count
    // the initial stroking.
    stroke.draw (nowhere, path, juce::PathStrokeType (1.0f));

    EXPECT_EQ (allocationsDuring ([&] { stroke.draw (nowhere, path, juce::PathStrokeType (1.0f)); }), 0) << "the same path";
    // A translation only moves the finished outline, so it has to be applied when drawing and must
    // not count as a change.
    EXPECT_EQ (allocationsDuring ([&] { stroke.draw (nowhere, path, juce::PathStrokeType (1.0f), juce::AffineTransform::translation (3.0f, 4.0f)); }), 0)
        << "moved";
    // This call also leaves a thickness of 2 in the stroke, so that the next two checks, which use
    // the same thickness, differ only in path and in scale.
    EXPECT_GT (allocationsDuring ([&] { stroke.draw (nowhere, path, juce::PathStrokeType (2.0f)); }), 0) << "a new thickness";
    // Changes the same Path object in place, so a stroke that compared addresses instead of
    // contents would miss it.
    path.lineTo (90.0f, 50.0f);
    EXPECT_GT (allocationsDuring ([&] { stroke.draw (nowhere, path, juce::PathStrokeType (2.0f)); }), 0) << "a new path";
    // Path and thickness stay as they were. The outline still has to be made again, because its
    // curves are flattened to suit the pixel scale.
    nowhere.addTransform (juce::AffineTransform::scale (2.0f));
    EXPECT_GT (allocationsDuring ([&] { stroke.draw (nowhere, path, juce::PathStrokeType (2.0f)); }), 0) << "a new scale";

    // The pen strokes a moving line only where it can show.
    auto& pen = Pen::ofThisThread(); // (the thread's first use of its pen registers it)
    // The clip is still empty. The KeptStroke above made its outline regardless, while the pen has
    // to skip the work altogether.
    EXPECT_EQ (allocationsDuring ([&] { pen.strokePath (nowhere, path, juce::PathStrokeType (2.0f)); }), 0) << "nothing shown";
}
