#pragma once

// Colours one chord by the twelve mood values: each mood adds, removes or
// replaces tones with a chance that grows with its distance from neutral.

#include "padgen/ChordNotes.h"

namespace padgen
{
class PyRandom;
struct Settings;
struct Style;

// `chord` arrives sorted without duplicates; the result is too. Draws from
// `rng` in a fixed order (neutral moods still take the draws their chord
// conditions call for). A result of fewer than two notes gives back the
// chord as it came in. `seventh` is not used by any mood.
Chord applyMood (Chord chord, int root, int seventh, const Settings& settings, const Style& style, PyRandom& rng);
} // namespace padgen
