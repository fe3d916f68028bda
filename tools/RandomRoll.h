#pragma once

// What a RANDOM roll does to the processor: new values for the chosen parts as
// one undo step (moving AMALGAMA too when chosen), the ORIGINAL switch between
// the sound before the rolls and the last roll, and the MIDI RANDOM roll.

#include "tools/RandomSetting.h"

#include <juce_core/juce_core.h>

class VellBrisancaProcessor;

namespace vell::brisanca
{
// The note a roll with AMALGAMA carries when slots B..H hold no sound.
inline const char* const amalgamaNeedsSound = "   (AMALGAMA: ADD A SECOND SOUND FIRST)";

// Rolls the named parts by `amount` (0..1) as one undo step "RANDOM  " +
// description. With AMALGAMA it also moves the morph point and may draw a new
// mode, curve and alignment within the same step. Returns the description
// (with `amalgamaNeedsSound` appended when there was nothing to move).
juce::String rollRandom (VellBrisancaProcessor& processor, const juce::StringArray& names, float amount,
                         juce::Random& rng);

// ORIGINAL / BACK TO RANDOM: shows the values before the first roll, or the
// last roll again, as one undo step. Changes nothing without a roll. Returns
// whether the original is shown now.
bool switchOriginal (VellBrisancaProcessor& processor);

// The MIDI RANDOM roll from the stored choice (the morph stays); returns its
// status line.
juce::String rollMidiRandom (VellBrisancaProcessor& processor, const RandomChoice& choice, juce::Random& rng);
} // namespace vell::brisanca
