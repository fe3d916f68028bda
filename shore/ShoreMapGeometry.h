#pragma once

// The SHORE map's geometry: where the map and its buttons sit in a W x H view,
// where a stone lies, which stone a point hits, how big a stone's dot is,
// where a stone's label goes, and how the type chips fill their two rows.

#include "shore/Shore.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vell::brisanca::ui
{
// The map rectangle: (28, 102) and the view less 56 x 148 px, never negative.
juce::Rectangle<float> mapArea (int w, int h);

// Where map coordinates x, y (0..1, y upward) lie in the view.
juce::Point<float> mapPoint (int w, int h, float x, float y);

// The map coordinates under a view point, each limited to 0..1.
juce::Point<float> mapPosition (int w, int h, juce::Point<float> p);

// Whether a view point lies in the map grown by 10 px, where the pointer acts.
bool inPointerArea (int w, int h, juce::Point<float> p);

struct ShoreMapButtons
{
    juce::Rectangle<int> current, mine, folder;
};

// CURRENT, MINE and FOLDER at the right end of the top row.
ShoreMapButtons shoreMapButtons (int w, int h);

// Whether a stone of `type` passes the type filter `typeMask` (0 = every type).
bool passesTypeFilter (unsigned int typeMask, int type);

// The stone nearest to `p` closer than 22 px, or -1; stones whose type is not
// in a non-zero `typeMask` are never hit, and a tie keeps the lower index.
int stoneAt (const juce::Array<Shore::Stone>& stones, int w, int h, unsigned int typeMask, juce::Point<float> p);

// A stone's dot diameter: 2.5 px at 0 s, growing to 6 px at 8 s and longer.
float dotDiameter (float seconds);

// The label box of a stone drawn at `p`, kept inside the view.
juce::Rectangle<float> labelArea (int w, int h, juce::Point<float> p);

// The chips' boxes for labels `labelWidths` px wide, from (14, 40) in at most
// two rows; a chip that finds no room gets an empty box (it is neither drawn
// nor hit), and later, narrower chips may still fit.
std::vector<juce::Rectangle<float>> chipBoxes (const std::vector<float>& labelWidths, int w);
} // namespace vell::brisanca::ui
