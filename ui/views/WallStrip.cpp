#include "ui/views/WallStrip.h"

#include "ui/kit/Legible.h"
#include "ui/kit/LookAndFeel.h"
#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
juce::Colour alpha (juce::Colour c, int byte) { return c.withAlpha ((juce::uint8) byte); }

void windowLine (juce::Graphics& g, const WallGeometry& geometry, float y, const juce::String& word)
{
    const auto& area = geometry.wallArea;
    g.setColour (alpha (fjord().ice, 0xd9));
    g.drawLine (area.getX() - 20.0f, y, area.getRight() + 20.0f, y, 1.4f);
    g.setFont (LookAndFeel::font (10.5f));
    g.drawText (word, juce::Rectangle<float> (area.getX() - 70.0f, y - 8.0f, 46.0f, 16.0f), juce::Justification::centredRight, false);
}

void handle (juce::Graphics& g, juce::Rectangle<float> strip, float y, bool flagBelow, const juce::String& letter)
{
    g.drawLine (strip.getX() - 4.0f, y, strip.getRight() + 4.0f, y, 1.6f);
    juce::Path flag;
    const auto x = strip.getX();
    if (flagBelow)
        flag.addTriangle (x - 4.0f, y, x - 12.0f, y, x - 12.0f, y + 9.0f);
    else
        flag.addTriangle (x - 4.0f, y, x - 12.0f, y - 9.0f, x - 12.0f, y);
    g.fillPath (flag);
    g.setFont (LookAndFeel::font (10.0f));
    g.drawText (letter, juce::Rectangle<float> (x - 26.0f, flagBelow ? y : y - 12.0f, 12.0f, 12.0f), juce::Justification::centred, false);
}
} // namespace

float stripY (juce::Rectangle<float> strip, float u) { return strip.getY() + u * strip.getHeight(); }

void drawWallWindow (juce::Graphics& g, const WallGeometry& geometry, const juce::Path& wallPath, float lo, float hi, int slices)
{
    const auto& f = fjord();
    const auto& area = geometry.wallArea;
    const auto top = area.getY(), bottom = area.getBottom();
    const auto yLo = wallY (geometry, lo), yHi = wallY (geometry, hi);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (wallPath);
        g.setColour (alpha (f.black, 0x99));
        if (yLo > top)
            g.fillRect (area.getX() - 30.0f, top, area.getWidth() + 60.0f, std::max (yLo - top, 0.0f));
        if (yHi < bottom)
            g.fillRect (area.getX() - 30.0f, yHi, area.getWidth() + 60.0f, std::max (bottom - yHi, 0.0f));
    }

    if (lo > 0.001f && onWall (geometry, yLo))
        windowLine (g, geometry, yLo, "START");
    if (hi < 0.999f && onWall (geometry, yHi))
        windowLine (g, geometry, yHi, "END");

    g.setFont (LookAndFeel::font (9.5f));
    for (int i = 0; i < slices; ++i)
    {
        const auto u = lo + (float) i * (hi - lo) / (float) slices;
        const auto y = wallY (geometry, u);
        if (! onWall (geometry, y))
            continue;
        g.setColour (alpha (f.mint, 0x38));
        g.fillRect (area.getX() - 12.0f, std::trunc (y), area.getWidth() + 24.0f, 1.0f);
        g.setColour (alpha (f.mint, 0xb2));
        g.drawText (juce::String (i + 1), juce::Rectangle<float> (area.getX() - 34.0f, y, 20.0f, 12.0f), juce::Justification::centredRight,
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
    g.fillRoundedRectangle (panel, 3.0f);
    g.setColour (f.rim);
    g.drawRoundedRectangle (panel, 3.0f, 1.0f);

    const auto U = std::max (peaks.empty() ? 0.0f : *std::max_element (peaks.begin(), peaks.end()), 0.05f);
    const auto n = (float) peaks.size();
    const auto inside = alpha (f.frost, 0xbf), outside = alpha (f.mist, 0x40);
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        const auto half = peaks[i] / U * strip.getWidth() * 0.5f;
        const auto u = (float) i / n;
        g.setColour (u >= lo && u <= hi ? inside : outside);
        g.fillRect (strip.getCentreX() - half, strip.getY() + (float) i, std::max (2.0f * half, 0.5f), 1.0f);
    }

    if (viewEnd - viewStart < 0.995f)
    {
        g.setColour (alpha (f.mint, 0x1f));
        g.fillRect (strip.getX(), stripY (strip, viewStart), strip.getWidth(), stripY (strip, viewEnd) - stripY (strip, viewStart));
    }
}

void drawStripTick (juce::Graphics& g, juce::Rectangle<float> strip, float pos, float age)
{
    g.setColour (fjord().mint.withAlpha (juce::jlimit (0.0f, 1.0f, (1.0f - age / 1.2f) * 0.8f)));
    g.fillRect (strip.getRight() - 5.5f, stripY (strip, pos) - 1.5f, 3.0f, 3.0f);
}

void drawStripHandles (juce::Graphics& g, juce::Rectangle<float> strip, float lo, float hi, float head, bool freeze)
{
    const auto& f = fjord();
    g.setColour (freeze ? f.ice : f.mint);
    g.drawLine (strip.getX() - 3.0f, stripY (strip, head), strip.getRight() + 3.0f, stripY (strip, head), 1.6f);

    g.setColour (f.ice);
    handle (g, strip, stripY (strip, lo), true, "S");
    handle (g, strip, stripY (strip, hi), false, "E");

    g.setColour (legible::reach (f.mist, f.deep, 5.0f));
    g.setFont (LookAndFeel::font (10.5f));
    g.drawText ("SAMPLE", juce::Rectangle<float> (strip.getX(), strip.getBottom() + 4.0f, strip.getWidth(), 12.0f),
                juce::Justification::centred, false);
}
} // namespace vell::brisanca::ui
