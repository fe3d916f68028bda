#pragma once

// What the WALL lays over its scene from the engine and the built-in player:
// a band for every sounding voice, the EUCLID rings and the REMOLINO vortex
// circling the whirl, and the flashes the player's notes set off.

#include "ui/views/WallMaths.h"

#include <juce_graphics/juce_graphics.h>

#include <span>

namespace vell::brisanca::ui
{
// Voice `voice` at sound position `position` with envelope level `level`: a
// band across the wall and a mark on the strip, both only while the position
// lies on the (possibly zoomed) wall and the voice sounds.
void drawVoiceBand (juce::Graphics&, const WallGeometry&, int voice, float position, float level);

// Per player source: a counter that moved since the last paint flashes at
// 0.85, the others fade by 0.85 per paint.
void stepHitFlashes (std::span<const int> hits, std::span<int> seen, std::span<float> flash);

// One EUCLID ring k (0..3, A..D) about `centre`: its ellipse, a dot per pulse
// and a larger one on the current step when it is a pulse.
struct RingSettings
{
    int steps = 1, pulses = 0, rotate = 0;
    double rateBeats = 1.0; // beats per step
};
void drawEuclidRing (juce::Graphics&, juce::Point<float> centre, int ring, const RingSettings&, double beat, float flash);

// The REMOLINO's sparks about `centre`, each with a fading trail.
void drawVortex (juce::Graphics&, juce::Point<float> centre, int sparks, float spin, float wild, double beat, float flash);
} // namespace vell::brisanca::ui
