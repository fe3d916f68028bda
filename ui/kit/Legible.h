#pragma once

// Contrast of text on a coloured backing (relative luminance and contrast
// ratio as WCAG 2.0 defines them), and the rule that lifts a colour until it
// reads on its backing.

#include <juce_graphics/juce_graphics.h>

namespace vell::legible
{
// Relative luminance 0..1 of a colour; alpha is ignored.
double luminance (juce::Colour colour);

// Contrast ratio 1..21 of two colours.
double contrast (juce::Colour a, juce::Colour b);

// An opaque colour close to `fg` whose contrast on `bg` is at least `ratio`:
// `fg` itself when it already reads, else the first step of its lightness
// toward white (dark backing) or black (light backing) that does.
juce::Colour reach (juce::Colour fg, juce::Colour bg, float ratio);
} // namespace vell::legible
