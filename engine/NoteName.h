#pragma once

// The one way the instrument writes a MIDI note as a name: the nearest note,
// sharps only, octave number after it, middle C (60) being C4 and 69 A4.

#include <juce_core/juce_core.h>

namespace vell::brisanca
{
// The name of the note nearest `note` (halves away from zero), or an empty
// string when that note lies outside 0..127.
juce::String noteName (float note);
} // namespace vell::brisanca
