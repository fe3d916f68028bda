#pragma once

// The AMALGAMA model: up to eight sounds in slots A..H, a point inside a circle
// whose nearness to each slot's anchor gives that slot's weight, and the three
// rows MODE, OVER TIME (the curve) and ALIGN. Everything here is pure: no
// state, no allocation, callable from any thread.

#include "engine/RootSample.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <utility>

namespace vell::brisanca
{
// What the renderer and the view are handed: plain values, copied freely.
struct MorphSettings
{
    struct Slot
    {
        const RootSample* sound = nullptr; // not owned; null = empty slot
        float start = 0.0f;                // region, 0..1 of the sound; the two
        float end = 1.0f;                  // are not kept ordered
    };

    std::array<Slot, 8> slots {};
    juce::Point<float> point;
    int mode = 0;
    int curve = 0;
    int align = 0;
};

struct MorphMode
{
    enum Id : int
    {
        blend = 0,
        cross = 1,
        swap = 2,
        weave = 3,
    };
};

struct MorphCurve
{
    enum Id : int
    {
        fixed = 0,
        rise = 1,
        fall = 2,
        arc = 3,
        wave = 4,
    };
};

struct MorphAlign
{
    enum Id : int
    {
        stretch = 0,
        attack = 1,
        real = 2,
    };
};

inline constexpr int morphSlotCount = 8;
inline constexpr float morphRadius = 0.82f;
inline constexpr int morphWeaveSlots = 24;

// The words of the three rows, in value order.
inline constexpr std::array<const char*, 4> morphModeNames { "BLEND", "CROSS", "SWAP", "WEAVE" };
inline constexpr std::array<const char*, 5> morphCurveNames { "FIXED", "RISE", "FALL", "ARC", "WAVE" };
inline constexpr std::array<const char*, 3> morphAlignNames { "STRETCH", "ATTACK", "REAL" };

// Where the point rests: on slot A's anchor.
inline const juce::Point<float> morphRestPoint { 0.0f, -morphRadius };

// Slot i's anchor on the circle, clockwise from A at the top (y grows downwards).
juce::Point<float> getMorphAnchor (int slot);

// The curve's factor at time t (clamped to 0..1) along the hybrid; an unknown curve is FIXED.
float morphCurveFactor (int curve, float t);

// Effective weights at curve factor f: between A alone (f = 0) and the point's weights (f = 1).
std::array<float, 8> getMorphEffectiveWeights (const std::array<float, 8>& pointWeights, float f);

// The point's slot weights (summing to 1), or eight zeros when no slot has a sound.
std::array<float, 8> getMorphWeights (const MorphSettings& settings);

// The source of each of the 24 WEAVE time slots, spread by error diffusion.
std::array<int, morphWeaveSlots> getMorphWeavePicks (const MorphSettings& settings);

// The slot WEAVE plays at time t (0..1 of the hybrid).
int getMorphWeaveSlotAt (const MorphSettings& settings, float t);

// Where (0..1 of its length) slot n's source plays at time t of the hybrid, or -1 for nowhere.
float getMorphSourcePosition (const MorphSettings& settings, int slot, float t);

// Bounds for values read from a saved state or a preset, applied before any use:
// rows out of their tables are clamped into them; a point that is not finite
// becomes the rest point, one outside the circle is pulled onto it; a region
// bound that is not finite becomes 0 (start) or 1 (end), each held to 0..1.
int clampMorphMode (int mode);
int clampMorphCurve (int curve);
int clampMorphAlign (int align);
juce::Point<float> clampMorphPoint (juce::Point<float> point);
std::pair<float, float> clampMorphRegion (float start, float end);
} // namespace vell::brisanca
