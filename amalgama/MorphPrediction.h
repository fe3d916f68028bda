#pragma once

// What the AMALGAMA view shows of a hybrid before it is rendered: pictures and
// level tracks predicted from the sounds' analysis (256 frames x 64 bands and
// the level curve) and the morph settings. Pure functions of their inputs,
// message thread (they allocate the pictures they return).

#include "amalgama/MorphModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vell::brisanca
{
inline constexpr int morphPictureWidth = 256;  // analysis frames / hybrid columns
inline constexpr int morphPictureHeight = 64;  // bands, low ones at the bottom
inline constexpr int morphTrackLength = 160;   // level track points along the hybrid

using MorphTrack = std::array<float, morphTrackLength>;
using MorphSlotValues = std::array<float, morphSlotCount>;

// The colour of slot A..H (index limited to 0..7).
juce::Colour getMorphSlotColour (int slot);

// The slot colours summed by `weights`, each channel limited to 0..1 (no
// division by the total). `fallBackToA`: a mix whose channels sum to 0 is A's colour.
juce::Colour sumMorphSlotColours (const MorphSlotValues& weights, bool fallBackToA);

// The slot colours mixed in proportion to `shares`; A's colour when they sum to 1e-4 or less.
juce::Colour shareMorphSlotColours (const MorphSlotValues& shares);

// Black lit toward `colour` (and a little toward frost) by a band value 0..1.
juce::Colour litMorphColour (juce::Colour colour, float value);

// A region on the 256-frame grid of the analysis.
struct MorphFrameGrid
{
    int lo = 0, hi = 0;
};

MorphFrameGrid getMorphFrameGrid (float start, float end);

// The first frame of the grid whose level exceeds a tenth of the grid's loudest,
// counted from lo; 0 when there is none.
int getMorphOnsetFrame (const RootSample& sound, MorphFrameGrid grid);

// The per-slot values a prediction needs once: grids, onsets and frame lengths.
struct MorphPredictionSlots
{
    explicit MorphPredictionSlots (const MorphSettings& settings);

    const MorphSettings& settings;
    std::array<MorphFrameGrid, morphSlotCount> grids {};
    std::array<int, morphSlotCount> onsets {};
    std::array<double, morphSlotCount> secondsPerFrame {};
    double secondsA = 0.0;
};

// The analysis frame slot `slot` sounds at hybrid time t (0..1), or -1 when silent.
int getMorphPredictedFrame (const MorphPredictionSlots& slots, int slot, float t);

// One band of one hybrid column: its value and each slot's share of it.
struct MorphBand
{
    float value = 0.0f;
    MorphSlotValues shares {};
};

// The band from the slots' band values `s` (0 where silent) and time weights
// `wt`; in WEAVE only `weaveSlot` sounds.
MorphBand getMorphBand (int mode, const MorphSlotValues& s, const MorphSlotValues& wt, int weaveSlot);

// The shares that colour a band: CROSS leaves A's colour out, SWAP always keeps it.
MorphSlotValues getMorphColourShares (int mode, MorphSlotValues shares);

// The spectrum picture of one sound (256 x 64, cleared; empty sound: cleared).
juce::Image makeMorphLanePicture (const RootSample* sound, juce::Colour colour);

// The predicted spectrum of the hybrid (256 x 64); cleared when slot A has no sound.
juce::Image makeMorphPreview (const MorphSettings& settings);

// Each slot's level along the hybrid's time (-1 where silent) and the
// point-weighted mean of B..H.
void makeMorphLevelTracks (const MorphSettings& settings, std::array<MorphTrack, morphSlotCount>& levelTracks,
                           MorphTrack& othersTrack);
} // namespace vell::brisanca
