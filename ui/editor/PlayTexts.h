#pragma once

// The value texts of the PLAY and PLAYER pages and the PLAY page's tempo note.

#include "engine/WarpInfo.h"

#include <juce_core/juce_core.h>

namespace vell::brisanca::ui
{
// 0.05 gives "5 %".
juce::String percentText (float value);

// A scale step with its sign: "+2", "0", "-3".
juce::String signedStepText (float value);

// Turns per bar: "0.50 / BAR" below 1, "1.5 / BAR" from 1 on.
juce::String spinText (float value);

// Seconds as "250 ms"; below 0.001 "OFF".
juce::String glideText (float value);

// The sound's length in beats for the WARP BARS choice `bars` (AUTO takes the
// tempo analysis, when there is one); 0 when unknown.
double warpBeats (float bars, const WarpInfo* analysis);

// "1 BAR  120 BPM" for `beats` over `seconds`; empty when either is not above 0.
juce::String warpNoteText (double beats, double seconds);
} // namespace vell::brisanca::ui
