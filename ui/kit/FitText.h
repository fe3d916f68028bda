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
} // namespace vell::brisanca::ui
