#pragma once

// Maths the player's pictures share: which steps of a Euclid ring are hits,
// where a REMOLINO spark is at a beat, and the names of notes.

#include <juce_graphics/juce_graphics.h>

namespace vell::brisanca::ui
{
// Whether step `step` (0..steps - 1) of a ring is a hit. `steps`, `pulses` and
// `rotate` are the rounded STEPS, PULSES and ROTATE: fewer than 2 steps count
// as one, pulses beyond the steps light every step, and under 1 pulse none.
bool euclidHit (int step, int steps, int pulses, int rotate);

// The REMOLINO's settings one spark path needs.
struct SparkSettings
{
    int sparks = 1;
    float spin = 1.0f; // turns per bar of four beats
    float wild = 0.0f;
};

// Where spark `i` is at beat `beat`, on a vortex of radius `radius` about
// `centre`: its angle runs with SPIN (each spark a little faster or slower with
// WILD), its distance from the centre wobbles with WILD.
juce::Point<float> sparkPosition (int i, const SparkSettings& settings, double beat, juce::Point<float> centre,
                                  float radius);

// "C4" for MIDI note 60, with sharps ("C#4" for 61).
juce::String noteName (int note);
} // namespace vell::brisanca::ui
