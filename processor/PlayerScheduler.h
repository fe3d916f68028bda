#pragma once

// The built-in player's scheduler: for the span of beats one audio block
// covers, it starts the notes of the CHORDS loop, the four Euclid rings and
// the REMOLINO sparks, and ends the ones that are due. Audio thread only; it
// never allocates.

#include "engine/EngineTypes.h"
#include "processor/BrisancaPlayer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace vell::brisanca
{
// A repeatable hash of two coordinates into [0, 1): the player's only source
// of randomness, so a loop humanises the same way on every pass.
float playerNoise (std::uint32_t a, std::uint32_t b) noexcept;

// The chord of `clip` sounding at beat `beat` of the loop (the first chord
// before the first start), or null without a clip or chords.
const ChordClip::Chord* chordAt (const ChordClip* clip, double beat) noexcept;

// One block of the player: adds its note-ons and note-offs to `midi`.
void schedulePlayer (BrisancaPlayer& player, const std::array<float, numParams>& params, juce::MidiBuffer& midi,
                     int numSamples, const Transport& transport) noexcept;
} // namespace vell::brisanca
