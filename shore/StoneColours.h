#pragma once

// The colours of stones: one per sound type, and for untyped stones a colour
// from their place on the map.

#include "shore/Shore.h"

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
// The colour of sound type 1..15; every other value gets the colour of an
// unknown type.
juce::Colour typeColour (int type);

// A stone's colour as the take bar shows it: its type colour, or for an
// untyped stone the aurora ramp at three quarters of its map x.
juce::Colour plainStoneColour (const Shore::Stone& stone);

// A stone's colour as the SHORE map shows it: untyped stones are drawn a
// fifth of the way toward frost.
juce::Colour stoneColour (const Shore::Stone& stone);
} // namespace vell::brisanca::ui
