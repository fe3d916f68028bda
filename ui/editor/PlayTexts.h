#pragma once

// The value texts of the PLAY page and its tempo note.

#include "engine/WarpInfo.h"

#include <juce_core/juce_core.h>

namespace vell::brisanca::ui
{
// The note name with sharps, 60 being C3; empty outside 0..127.
juce::String noteName (float value);

// 0.05 gives "5 %".
juce::String percentText (float value);

// Seconds as "250 ms"; below 0.001 "OFF".
juce::String glideText (float value);

// The sound's length in beats for the WARP BARS choice `bars` (AUTO takes the
// tempo analysis, when there is one); 0 when unknown.
double warpBeats (float bars, const WarpInfo* analysis);

// "1 BAR  120 BPM" for `beats` over `seconds`; empty when either is not above 0.
juce::String warpNoteText (double beats, double seconds);
} // namespace vell::brisanca::ui
