#pragma once

// Texts the views keep from frame to frame, so that painting them again
// allocates nothing: a string made again only when what it shows changes,
// and a laid-out text drawn from its glyphs.

#include "ui/kit/FitText.h"

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
// A text made again only when what it shows changes: paint asks for it on
// every frame, and making a string allocates.
template <typename Key>
class CachedText
{
public:
    template <typename Make>
    const juce::String& get (const Key& key, Make&& make)
    {
        if (! made || ! (key == shown))
        {
            shown = key;
            text = make();
            made = true;
        }
        return text;
    }

private:
    Key shown {};
    bool made = false;
    juce::String text;
};

// A text laid out once and drawn from its glyphs, as Graphics::drawText or
// drawFittedText draw it: laid out again only when the text, the font, the
// area or the placement change. (The framework's own calls lay a text out
// again whenever it has dropped out of the one small cache every component
// shares.) Both leave `font` set in the context, as a text drawn after
// setFont would.
class KeptText
{
public:
    // As Graphics::drawText.
    void draw (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipses)
    {
        g.setFont (font);
        if (text.isEmpty() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
            return;
        if (lay ({ text, font, area, justification.getFlags(), 0, 0.0f, useEllipses }))
        {
            glyphs.addCurtailedLineOfText (font, useEllipses ? cutInReadingOrder (text, font, area.getWidth()) : text, 0.0f,
                                           0.0f, area.getWidth(), useEllipses);
            glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification);
        }
        glyphs.draw (g);
    }

    // As Graphics::drawFittedText.
    void drawFitted (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                     juce::Justification justification, int maximumLines, float minimumHorizontalScale)
    {
        g.setFont (font);
        if (text.isEmpty() || area.isEmpty() || ! g.clipRegionIntersects (area))
            return;
        if (lay ({ text, font, area.toFloat(), justification.getFlags(), maximumLines, minimumHorizontalScale, false }))
            glyphs.addFittedText (font,
                                  maximumLines > 1 || text.containsAnyOf ("\r\n")
                                      ? text
                                      : cutInReadingOrder (text.trim(), font, (float) area.getWidth(),
                                                           minimumHorizontalScale > 0.0f
                                                               ? minimumHorizontalScale
                                                               : juce::Font::getDefaultMinimumHorizontalScaleFactor()),
                                  (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                                  justification, maximumLines, minimumHorizontalScale);
        glyphs.draw (g);
    }

private:
    struct Layout
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> area;
        int justification = 0;
        int maximumLines = 0; // 0 for a single curtailed line
        float minimumHorizontalScale = 0.0f;
        bool useEllipses = false;

        bool operator== (const Layout& other) const
        {
            return text == other.text && font == other.font && area == other.area && justification == other.justification
                   && maximumLines == other.maximumLines && minimumHorizontalScale == other.minimumHorizontalScale
                   && useEllipses == other.useEllipses;
        }
    };

    // True, with the glyphs cleared, when `wanted` differs from the text laid out.
    bool lay (Layout&& wanted)
    {
        if (laidOut && wanted == laid)
            return false;
        laid = std::move (wanted);
        laidOut = true;
        glyphs.clear();
        return true;
    }

    Layout laid;
    bool laidOut = false;
    juce::GlyphArrangement glyphs;
};
} // namespace vell::brisanca::ui
