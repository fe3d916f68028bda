#pragma once

// The WALL's light pass: the strokes of the night scene that add up in the
// float light buffer (aurora, the whirl's threads, the wall's scanlines, the
// crack, the reflections, sparks, snow and the ripples on the water), and the
// colours they take. None of it allocates once the buffer has its size.

#include "ui/views/Light.h"
#include "ui/views/WallMaths.h"

#include <juce_graphics/juce_graphics.h>

#include <span>
#include <vector>

namespace vell::brisanca::ui
{
// What the wall's body is drawn from: the strata picture (one row per
// spectrum frame), the smoothed level per frame, the frames where the level
// crosses the silence threshold, and the crack's settings.
struct WallBody
{
    const juce::Image& strata;
    std::span<const float> envelope;
    const std::vector<bool>& edges;
    float head = 0.0f;  // read head 0..1
    float spray = 0.0f; // SPRAY, widens the crack
    bool freeze = false;
};

// The light buffer's scale for a context's physical pixel scale: 1..2.
float lightScale (float physicalScale);

// The sky's colour at the water line.
juce::Colour skyGlow (float pitchShade, float level);

// The crack's colour: ice while frozen, a warm mint otherwise.
juce::Colour crackColour (bool freeze);

// A spark's colour and intensity.
juce::Colour sparkColour (bool hot, float phase, float tone, float clock);
float sparkIntensity (float life, float lifeMax, float brightness);

// Strokes of light in view pixels into a buffer `scale` times the view's size.
class WallLightPass
{
public:
    WallLightPass (vell::anima::Light&, float scale);

    // A line from a to b in colour c with intensity i.
    void stroke (juce::Point<float> a, juce::Point<float> b, juce::Colour c, float i);

    // The curtain of 46 strands from the top of a view `width` wide down to
    // just above the wall.
    void aurora (float width, const WallGeometry&, float clock, float sway, float pitchShade, float level);

    // The threads spiralling up around the whirl (normalised DENSITY and SIZE).
    void whirl (const WallGeometry&, juce::Point<float> whirlCentre, float clock, float density, float size);

    // The wall's scanlines and seams, the crack and the reflections in the
    // water of a view `height` high.
    void wall (const WallGeometry&, const WallBody&, float clock, float height);

    // A spark's short streak back along its velocity.
    void spark (juce::Point<float> at, juce::Point<float> velocity, juce::Colour, float intensity);

    // A snow flake (`near`: one of the large ones in front).
    void snowFlake (juce::Point<float> at, float size, float brightness, bool near, float sway);

    // The ring a spark left on the water at `floorY`, `age` seconds ago:
    // widening and fading out over 1.8 s.
    void splash (float floorY, float x, float age, float tint);

private:
    // A stroke of a scanline and its fainter double 1.1 pixels below.
    void scanline (juce::Point<float> a, juce::Point<float> b, juce::Colour c, float i);
    void crack (const WallGeometry&, const WallBody&, float clock);

    vell::anima::Light& light;
    float scale;
};
} // namespace vell::brisanca::ui
