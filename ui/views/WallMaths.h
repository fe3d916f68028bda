#pragma once

// Maths of the WALL view: where the wall, the strip and the water line are,
// the wall mapping and profile, the hashes behind the strata and the crack,
// the strip's peaks and slices, the five touch zones' hit areas and the
// weather of the light pass.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vell::brisanca::ui
{
struct WallGeometry
{
    juce::Rectangle<float> wallArea, stripArea;
    float floorY = 0.0f;             // the water line
    float viewStart = 0.0f, viewEnd = 1.0f; // the part of the sound on the wall, top to bottom
};

// The geometry of a view of width w and height h, showing the whole sound.
WallGeometry wallGeometry (float w, float h);

// The y of sound position u on the wall (zoomed by the view range, which
// counts as at least 0.0001).
float wallY (const WallGeometry&, float u);

// The sound position at y on the wall (the mapping's inverse, not clamped).
float wallPosition (const WallGeometry&, float y);

// Whether y lies on the wall (one pixel of slack at both ends).
bool onWall (const WallGeometry&, float y);

float centreX (const WallGeometry&);

// The wall's left and right half-widths at sound position v: the smoothed
// level from `envelope` (0.86 without one) and three small sines.
float halfLeft (const WallGeometry&, std::span<const float> envelope, float v);
float halfRight (const WallGeometry&, std::span<const float> envelope, float v);

// 97 points down the left edge, then 97 up the right edge; none for a wall
// without area.
std::vector<juce::Point<float>> wallOutlinePoints (const WallGeometry&, std::span<const float> envelope);

// The closed outline through those points with corners rounded by 3.
juce::Path wallOutline (const WallGeometry&, std::span<const float> envelope);

// A hash of n in [0, 1).
float noiseHash (std::uint32_t n);

// The strata's row hash, in [0, 1].
float strataHash (std::uint32_t n);

// The rock layer of strata row r (one of four rock colours, seven rows a layer)
// and that colour shaded for the row.
juce::Colour rockLayer (int row);
juce::Colour rockColour (int row);

// The strata colour of band value e (0..1) at band b of row `row` of `rows`.
juce::Colour strataColour (int row, int rows, int band, float e, float clock);

// Repaints `image` (128 wide, one row per frame) from `spectrum`: band b goes
// to the columns 63 - b and 64 + b.
void paintStrataImage (juce::Image& image, const std::vector<std::array<float, 64>>& spectrum, float clock);

// The crack's vertical wobble at point k (0..40) of its polyline, 0..1: value
// noise over the line and the clock (the clock stands still with FREEZE),
// seeded by the head's frame.
float crackNoise (int k, float clock, bool freeze, float head);

// One peak (largest absolute sample) per pixel row of a strip `height` high;
// none below 4 pixels.
std::vector<float> stripPeaks (std::span<const float> samples, float height);

// Where the `count` slices of the window lo..hi start.
std::vector<float> sliceStarts (float lo, float hi, int count);

// The slice count of a SLICES choice.
int sliceCount (float slicesChoice);

// The touch zones' hit areas (the view checks that there is a sound).
bool crackHit (const WallGeometry&, std::span<const float> envelope, float head, juce::Point<float>);
bool snowHit (const WallGeometry&, juce::Point<float>);
bool auroraHit (const WallGeometry&, juce::Point<float>);
bool whirlHit (const WallGeometry&, std::span<const float> envelope, juce::Point<float>);
bool waterHit (const WallGeometry&, juce::Point<float>);

// Threads of the whirl at a normalised DENSITY.
int whirlThreads (float density);

// The sky's weather, stepped once per light pass.
struct Weather
{
    float pitchShade = 0.5f;   // rises as GRAIN PITCH goes down
    float levelAverage = 0.0f; // running average of the level
    float strike = 0.0f;       // above 0.5: the light layer is drawn dark
    int paintCount = 0;
    juce::Random random { 7 };
};

// Where pitchShade glides to at GRAIN PITCH `semitones`.
float pitchShadeTarget (float semitones);

// One pass: glides pitchShade, may strike on a sudden rise of `level` (never
// in the first two passes or with FREEZE) and fades the strike. Returns whether
// this pass is dark.
bool stepWeather (Weather&, float level, float semitones, bool freeze);
} // namespace vell::brisanca::ui
