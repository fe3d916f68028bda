/*
 * Draws the chosen window of a sound twice over: on the wall, where positions go through wallY and
 * follow the zoom, and on the strip, where stripY maps the whole sound. The drawing functions hold
 * no sound state and take positions as fractions from 0 to 1. Labels, number strings and the rim
 * stroke live in one kept set per thread and are reused from frame to frame. Each label position
 * has its own KeptText, so different words don't share one.
 */
#include "ui/views/WallStrip.h"

#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"
#include "ui/views/KeptText.h"
#include "ui/views/Pen.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vell::brisanca::ui
{
namespace
{
// The cast picks withAlpha's 0 to 255 form; the float form reads 0 to 1.
juce::Colour alpha (juce::Colour c, int byte) { return c.withAlpha ((juce::uint8) byte); }

// What the window and the strip keep from frame to frame, so that drawing
// them again allocates nothing: one set for the thread that paints, as
// painting runs on one thread at a time.
struct KeptStrip
{
    KeptText startLine, endLine, startLetter, endLetter, caption;
    std::vector<juce::String> numbers; // "1", "2", ... as far as the most slices drawn yet
    std::vector<KeptText> sliceNumbers;
    KeptStroke rim;

    // Counts from 1, so n must be at least 1. Growing the list can move its strings, so a returned
    // reference is good only until a later call with a larger number.
    const juce::String& number (int n)
    {
        while ((int) numbers.size() < n)
            numbers.emplace_back ((int) numbers.size() + 1);
        return numbers[(size_t) n - 1];
    }
};

KeptStrip& keptStrip()
{
    thread_local KeptStrip strip;
    return strip;
}

// The fixed words, made once: a string made from a literal allocates.
const juce::String startWord ("START"), endWord ("END"), startLetter ("S"), endLetter ("E"), sampleWord ("SAMPLE");

// The label is centred on y and ends 24 units left of the wall, 4 short of the line's own start.
void windowLine (juce::Graphics& g, const WallGeometry& geometry, float y, const juce::String& word, KeptText& label)
{
    const auto& area = geometry.wallArea;
    g.setColour (alpha (fjord().ice, 0xd9));
    Pen::ofThisThread().drawLine (g, { area.getX() - 20.0f, y, area.getRight() + 20.0f, y }, 1.4f);
    label.draw (g, word, LookAndFeel::font (10.5f), { area.getX() - 70.0f, y - 8.0f, 46.0f, 16.0f }, juce::Justification::centredRight, false);
}

// Draws in whatever colour the caller has set. One flag hangs below its line and the other stands
// above, so the two stay apart even when START and END meet.
void handle (juce::Graphics& g, juce::Rectangle<float> strip, float y, bool flagBelow, const juce::String& letter, KeptText& label)
{
    auto& pen = Pen::ofThisThread();
    pen.drawLine (g, { strip.getX() - 4.0f, y, strip.getRight() + 4.0f, y }, 1.6f);
    const auto x = strip.getX();
    if (flagBelow)
        pen.fillTriangle (g, { x - 4.0f, y }, { x - 12.0f, y }, { x - 12.0f, y + 9.0f });
    else
        pen.fillTriangle (g, { x - 4.0f, y }, { x - 12.0f, y - 9.0f }, { x - 12.0f, y });
    label.draw (g, letter, LookAndFeel::font (10.0f), { x - 26.0f, flagBelow ? y : y - 12.0f, 12.0f, 12.0f }, juce::Justification::centred, false);
}
} // namespace

float stripY (juce::Rectangle<float> strip, float u) { return strip.getY() + u * strip.getHeight(); }

// Expects lo no greater than hi. Shading is clipped to the wall's outline, while the lines and
// numbers come after the clip is lifted because they reach past it.
void drawWallWindow (juce::Graphics& g, const WallGeometry& geometry, const juce::Path& wallPath, float lo, float hi, int slices)
{
    const auto& f = fjord();
    const auto& area = geometry.wallArea;
    const auto top = area.getY(), bottom = area.getBottom();
    const auto yLo = wallY (geometry, lo), yHi = wallY (geometry, hi);
    auto& k = keptStrip();
    if (yLo > top || yHi < bottom) // only then: saving the state and clipping allocate
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (wallPath);
        g.setColour (alpha (f.black, 0x99));
        if (yLo > top)
            g.fillRect (area.getX() - 30.0f, top, area.getWidth() + 60.0f, std::max (yLo - top, 0.0f));
        if (yHi < bottom)
            g.fillRect (area.getX() - 30.0f, yHi, area.getWidth() + 60.0f, std::max (bottom - yHi, 0.0f));
    }

    // When zoomed, a window end can lie outside the view; onWall then leaves out its line and
    // label.
    if (lo > 0.001f && onWall (geometry, yLo))
        windowLine (g, geometry, yLo, startWord, k.startLine);
    if (hi < 0.999f && onWall (geometry, yHi))
        windowLine (g, geometry, yHi, endWord, k.endLine);

    const auto font = LookAndFeel::font (9.5f);
    // Only ever grows, so a lower slice count keeps the labels already made for later use.
    if ((int) k.sliceNumbers.size() < slices)
        k.sliceNumbers.resize ((size_t) slices);
    for (int i = 0; i < slices; ++i)
    {
        // Slices start at lo and are evenly spaced: 0.2 to 0.8 in 3 gives 0.2, 0.4 and 0.6, with
        // no line at hi. With 0 slices the loop doesn't run, so nothing is divided by 0.
        const auto u = lo + (float) i * (hi - lo) / (float) slices;
        const auto y = wallY (geometry, u);
        if (! onWall (geometry, y))
            continue;
        g.setColour (alpha (f.mint, 0x38));
        // Truncating y puts the one-unit line on a whole coordinate, so it isn't smeared over two
        // rows at a scale of 1.
        g.fillRect (area.getX() - 12.0f, std::trunc (y), area.getWidth() + 24.0f, 1.0f);
        g.setColour (alpha (f.mint, 0xb2));
        k.sliceNumbers[(size_t) i].draw (g, k.number (i + 1), font, { area.getX() - 34.0f, y, 20.0f, 12.0f }, juce::Justification::centredRight,
                                         false);
        const auto& strip = geometry.stripArea;
        g.fillRect (strip.getX() - 3.0f, std::trunc (stripY (strip, u)), strip.getWidth() + 6.0f, 1.0f);
    }
}

void drawStripPeaks (juce::Graphics& g, juce::Rectangle<float> strip, std::span<const float> peaks, float lo, float hi, float viewStart,
                     float viewEnd)
{
    const auto& f = fjord();
    const juce::Rectangle<float> panel (strip.getX() - 3.0f, strip.getY() - 3.0f, std::max (strip.getWidth() + 6.0f, 0.0f),
                                        std::max (strip.getHeight() + 6.0f, 0.0f));
    g.setColour (alpha (f.black, 0xd9));
    Pen::ofThisThread().fillRoundedRectangle (g, panel, 3.0f);
    g.setColour (f.rim);
    keptStrip().rim.drawRoundedRectangle (g, panel, 3.0f, 1.0f);

    // Peaks are scaled to the loudest, but never to less than 0.05: a loudest peak of 0.02 fills
    // 40% of the width instead of all of it, and silence doesn't divide by 0.
    const auto U = std::max (peaks.empty() ? 0.0f : *std::max_element (peaks.begin(), peaks.end()), 0.05f);
    const auto n = (float) peaks.size();
    const auto inside = alpha (f.frost, 0xbf), outside = alpha (f.mist, 0x40);
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        const auto half = peaks[i] / U * strip.getWidth() * 0.5f;
        // Row i stands for i / n of the sound, so row 50 of 200 is 0.25. Rows are one unit apart,
        // so the peaks line up with stripY only when there are as many as the strip is units tall.
        const auto u = (float) i / n;
        g.setColour (u >= lo && u <= hi ? inside : outside);
        // The least width of 0.5 leaves a thin centre line through silence.
        g.fillRect (strip.getCentreX() - half, strip.getY() + (float) i, std::max (2.0f * half, 0.5f), 1.0f);
    }

    // The same 0.995 limit as in Wall::easeZoom, so a view that is all but whole gets no
    // highlight.
    if (viewEnd - viewStart < 0.995f)
    {
        g.setColour (alpha (f.mint, 0x1f));
        g.fillRect (strip.getX(), stripY (strip, viewStart), strip.getWidth(), stripY (strip, viewEnd) - stripY (strip, viewStart));
    }
}

void drawStripTick (juce::Graphics& g, juce::Rectangle<float> strip, float pos, float age)
{
    // Fades from 0.8 at age 0 through 0.4 at 0.6 s to nothing at 1.2 s, the age past which
    // Wall::step drops a tick; the two must change together.
    g.setColour (fjord().mint.withAlpha (juce::jlimit (0.0f, 1.0f, (1.0f - age / 1.2f) * 0.8f)));
    g.fillRect (strip.getRight() - 5.5f, stripY (strip, pos) - 1.5f, 3.0f, 3.0f);
}

// The read head goes down first, so the handles stay visible where they cross it.
void drawStripHandles (juce::Graphics& g, juce::Rectangle<float> strip, float lo, float hi, float head, bool freeze)
{
    const auto& f = fjord();
    auto& k = keptStrip();
    g.setColour (freeze ? f.ice : f.mint);
    Pen::ofThisThread().drawLine (g, { strip.getX() - 3.0f, stripY (strip, head), strip.getRight() + 3.0f, stripY (strip, head) }, 1.6f);

    // Set once here for both handles, as handle sets no colour itself.
    g.setColour (f.ice);
    handle (g, strip, stripY (strip, lo), true, startLetter, k.startLetter);
    handle (g, strip, stripY (strip, hi), false, endLetter, k.endLetter);

    g.setColour (legible::reach (f.mist, f.deep, 5.0f));
    k.caption.draw (g, sampleWord, LookAndFeel::font (10.5f), { strip.getX(), strip.getBottom() + 4.0f, strip.getWidth(), 12.0f },
                    juce::Justification::centred, false);
}
} // namespace vell::brisanca::ui
