#pragma once

// Text that fits its box: one of the look's faces at the largest size, and
// if need be narrowed a little, at which a line of text is no wider than the
// box, before anything is cut.

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
// The font for `text` to be no wider than `width`: `face` at `size`, or at the
// first smaller size, in steps of half a unit, at which it fits. The steps
// stop where the face grows no smaller; there the font is narrowed as far as
// it needs, but not below `narrowest` of its width. When even that is too wide
// the caller draws with an ellipsis. `face` is one of the look's faces,
// `LookAndFeel::font` or `LookAndFeel::heading`.
juce::Font fittedFont (const juce::String& text, float width, juce::Font (*face) (float), float size, float narrowest);

// A line too wide for its place is cut where it is read last. The framework
// cuts a line from the glyphs at its right end, which for a line read right
// to left (a Hebrew or Arabic name) are its first letters. So such a line,
// when it does not fit `width` in `font` even squeezed to
// `minimumHorizontalScale` of its width (1: not squeezed, as drawText; the
// framework's fitted text squeezes), comes back as its longest start in
// reading order followed by "...", which then stands where the line is read
// last (its left end when it runs right to left), and fits. A line that fits,
// or has nothing written right to left, comes back as it is: the framework
// cuts it from its end itself, which is where it is read last. Lines cut
// lately are remembered, so that a line painted again is not measured again.
juce::String cutInReadingOrder (const juce::String& text, const juce::Font& font, float width,
                                float minimumHorizontalScale = 1.0f);

// `text` drawn on one line in `area` in the context's font, cut with an
// ellipsis where it is read last when it is too long (as drawText with
// ellipses, for a line of any direction).
void drawCutText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification);
} // namespace vell::brisanca::ui
