/*
 * Turns the night scene into coloured light lines, added to a shared light buffer. Callers give
 * positions in view units; `stroke` and `scanline` are the two ways into the buffer, and they
 * alone apply the scale and weight the colour by its intensity. The larger figures are chains of
 * short strokes whose shape follows from the clock and the index of the line, so they need no
 * state between frames. The wall also reads the strata picture for its colours and the envelope
 * for its width, and draws its crack and reflection itself.
 */
#include "ui/views/WallLight.h"

#include "ui/kit/Skin.h"
#include "ui/views/Aurora.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vell::brisanca::ui
{
namespace
{
const juce::Colour ember { 0xffd9b98au }; // the warm threads and sparks
const juce::Colour fire { 0xffe8a456u };  // warms the crack

float brightest (juce::Colour c) { return (float) std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) / 255.0f; }
} // namespace

// A scale that is NaN or infinite counts as 1. The limit of 2 bounds the cost: a display at 3
// still gets a buffer at twice the view's size.
float lightScale (float physicalScale) { return juce::jlimit (1.0f, 2.0f, std::isfinite (physicalScale) ? physicalScale : 1.0f); }

juce::Colour skyGlow (float pitchShade, float level)
{
    const auto& f = fjord();
    const auto haze = f.well.interpolatedWith (f.sea, 0.3f);
    // The haze stays faint: its share is 0.125 in silence and reaches 0.175 at full level with a
    // pitch shade of 0. A pitch shade of 1 cancels the effect of the level.
    return f.black.interpolatedWith (haze, 0.1f + 0.1f * (0.25f + (1.0f - pitchShade) * 0.5f * level));
}

juce::Colour crackColour (bool freeze) { return freeze ? fjord().ice : fjord().mint.interpolatedWith (fire, 0.35f); }

juce::Colour sparkColour (bool hot, float phase, float tone, float clock)
{
    if (hot)
        return ember;
    return auroraRamp (0.01 * phase + 0.03 * clock).interpolatedWith (fjord().frost, 0.45f + 0.3f * tone);
}

float sparkIntensity (float life, float lifeMax, float brightness)
{
    // `life` counts down from `lifeMax`, so the spark fades in over its first 0.12 and out over
    // its last 1.5. With `lifeMax` 3 and `life` 2.94 the fade-in is 0.5, which at brightness 1
    // gives 0.425.
    const auto fadeOut = std::min (life / 1.5f, 1.0f);
    const auto fadeIn = std::min ((lifeMax - life) / 0.12f, 1.0f);
    return fadeIn * fadeOut * brightness * 0.85f;
}

WallLightPass::WallLightPass (vell::anima::Light& target, float s) : light (target), scale (s) {}

void WallLightPass::stroke (juce::Point<float> a, juce::Point<float> b, juce::Colour c, float i)
{
    // The colour is multiplied by the intensity here, and the intensity itself goes along as the
    // fourth value, so callers pass the plain colour.
    light.line (a.x * scale, a.y * scale, b.x * scale, b.y * scale, c.getFloatRed() * i, c.getFloatGreen() * i,
                c.getFloatBlue() * i, i);
}

void WallLightPass::scanline (juce::Point<float> a, juce::Point<float> b, juce::Colour c, float i)
{
    // The second line lies 1.1 view units below the first at 45 percent of its light: 0.5 above
    // gives 0.225 below. Both share the same x positions, which lets one call draw the pair.
    const auto dimmed = 0.45f * i;
    light.linePair (a.x * scale, b.x * scale, a.y * scale, b.y * scale, (a.y + 1.1f) * scale, (b.y + 1.1f) * scale,
                    { c.getFloatRed() * i, c.getFloatGreen() * i, c.getFloatBlue() * i, i },
                    { c.getFloatRed() * dimmed, c.getFloatGreen() * dimmed, c.getFloatBlue() * dimmed, dimmed });
}

void WallLightPass::aurora (float width, const WallGeometry& g, float clock, float sway, float pitchShade, float level)
{
    for (int l = 0; l < 46; ++l)
    {
        // The 46 strands stand evenly from 6 to 94 percent of the width, 60 to 940 in a view 1000
        // wide, before the slow swing and the sway move them.
        const auto x0 = width * (0.06f + 0.88f * (float) l / 45.0f) + 10.0f * std::sin (0.2f * clock + (float) l) + 20.0f * sway;
        const auto colour = auroraRamp (0.02 * clock + 0.013 * l);
        // The sine is brought into 0 to 1 so that a strand's light cannot turn negative, and the
        // added 0.03 keeps the aurora faintly visible in silence.
        const auto strand = (1.0f - 0.4f * pitchShade) * (0.5f + 0.5f * std::sin (0.7f * (float) l + 0.3f * clock))
                            * (0.1f * level + 0.03f);
        juce::Point<float> previous (x0, 6.0f);
        for (int m = 1; m <= 10; ++m)
        {
            const auto t = (float) m / 10.0f;
            // The swing grows with `t`, so a strand hangs from a fixed top and moves most at its
            // lower end, where its light has dropped to 40 percent.
            const juce::Point<float> point (x0 + 14.0f * t * std::sin (3.0f * t + 0.3f * clock + (float) l),
                                            6.0f + 0.85f * g.wallArea.getY() * t);
            stroke (previous, point, colour, (1.0f - 0.6f * t) * strand);
            previous = point;
        }
    }
}

void WallLightPass::whirl (const WallGeometry& g, juce::Point<float> whirlCentre, float clock, float density, float size)
{
    const auto threads = whirlThreads (density);
    const auto len = 100.0f + 170.0f * size;
    const auto top = g.wallArea.getY() - 30.0f;
    const auto span = std::max (g.floorY - g.wallArea.getY(), 1.0f);
    const auto cx = centreX (g);
    for (int m = 0; m < threads; ++m)
    {
        // Each thread draws its traits from its own number, so they are the same in every frame
        // and nothing has to be stored. The unsigned arithmetic may wrap, which is well defined.
        const auto K = (std::uint32_t) m * 0x165667b1u;
        const auto phase = noiseHash (K + 0x94220f2u) * juce::MathConstants<float>::twoPi;
        const auto rise = noiseHash (K - 0x48fd2968u) * 60.0f;
        const auto speed = 0.5f + 0.3f * noiseHash (K + 0x128441e4u);
        const auto bright = 0.6f + 0.4f * noiseHash (K + 0x64c38c3eu);
        const auto colour = m % 6 == 0 ? ember : fjord().frost;

        juce::Point<float> previous;
        for (int k = 0; k <= 72; ++k)
        {
            const auto y = g.floorY - 4.0f - (3.6f * (float) k + rise);
            if (y < top)
                break;
            const auto f = (g.floorY - y) / span;
            // The radius widens with the square of the height, giving a funnel: with size 0.5
            // `len` is 185, and halfway up the radius is 22 + 0.25 * 185 = 68.25.
            const auto r = 22.0f + f * f * len;
            const auto a = speed * clock + phase + 0.16f * (float) k;
            // The axis starts at the whirl's own centre on the floor and leans toward the wall,
            // covering half the distance by the wall's top.
            const auto axis = whirlCentre.x + (cx - whirlCentre.x) * 0.5f * f;
            const juce::Point<float> point (axis + r * std::cos (a) + 10.0f * std::sin (0.3f * clock + 3.0f * f),
                                            y + 0.12f * r * std::sin (a));
            // A positive sine puts the point lower on the screen, which reads as the near side of
            // the turn, so it is drawn brighter than the far side.
            if (k > 0)
                stroke (previous, point, colour, bright * (std::sin (a) > 0.0f ? 0.14f : 0.04f));
            previous = point;
        }
    }
}

void WallLightPass::wall (const WallGeometry& g, const WallBody& body, float clock, float height)
{
    const auto rows = body.strata.getHeight();
    const auto cols = body.strata.getWidth();
    // Without pixels there is nothing to read, and the row count is a divisor below.
    if (rows <= 0 || cols <= 0)
        return;
    const auto& f = fjord();
    const juce::Image::BitmapData pixels (body.strata, juce::Image::BitmapData::readOnly);
    const auto headY = wallY (g, body.head);
    const auto cx = centreX (g);

    // Each scanline wobbles by sin (0.1 clock + m + 9 k / 24): the row's and
    // the point's angles are taken apart so that a row needs one sine and
    // one cosine.
    std::array<float, 25> sinK, cosK;
    for (size_t k = 0; k < sinK.size(); ++k)
    {
        sinK[k] = std::sin (9.0f * (float) k / 24.0f);
        cosK[k] = std::cos (9.0f * (float) k / 24.0f);
    }

    float rightBefore = 0.0f; // the right half-width of the row before, when it was drawn
    bool rowBefore = false;
    for (int m = 0; m < rows; ++m)
    {
        // Takes the middle of the row, so with 200 rows the first stands at 0.0025 and the last at
        // 0.9975.
        const auto v = ((float) m + 0.5f) / (float) rows;
        const auto y = wallY (g, v);
        if (! onWall (g, y))
        {
            // The next visible row then has no drawn neighbour and has to work out the width
            // before it from the envelope.
            rowBefore = false;
            continue;
        }
        const auto A = pixels.getPixelColour (cols / 2, m);
        const auto B = pixels.getPixelColour (std::max (cols / 8, 0), m);
        const auto base = A.interpolatedWith (B, 0.4f).interpolatedWith (f.frost, 0.35f);
        const auto near = (y - headY) / 14.0f;
        // A bell curve round the read head: 1 at the head, about 0.37 at a distance of 14 and 0.02
        // at 28. It both brightens the rows and tints them with mint.
        const auto glow = std::exp (-near * near);
        const auto i = 0.35f * glow + 0.1f + 0.5f * brightest (A);
        const auto colour = glow > 0.3f ? base.interpolatedWith (f.mint, 0.5f * glow) : base;
        const auto hl = halfLeft (g, body.envelope, v), hr = halfRight (g, body.envelope, v);
        const auto rowAngle = 0.1f * clock + (float) m;
        const auto sinRow = 0.6f * std::sin (rowAngle), cosRow = 0.6f * std::cos (rowAngle);

        juce::Point<float> previous;
        for (size_t k = 0; k <= 24; ++k)
        {
            // Uses sin (a + b) = sin a cos b + cos a sin b with the tables above; the amplitude of
            // 0.6 is already in the row's two factors.
            const juce::Point<float> point (cx - hl + ((float) k / 24.0f) * (hl + hr), y + sinRow * cosK[k] + cosRow * sinK[k]);
            if (k > 0)
                scanline (previous, point, colour, i);
            previous = point;
        }

        // A seam where the level crosses the silence threshold or the right
        // edge steps outward.
        const bool edge = (size_t) m < body.edges.size() && body.edges[(size_t) m];
        if (m > 0)
        {
            // When the row before was not drawn, its width is read at `m - 0.5`, the middle of
            // that row, so a seam at the edge of a zoomed view does not depend on what was
            // visible.
            const auto before = rowBefore ? rightBefore : halfRight (g, body.envelope, ((float) m - 0.5f) / (float) rows);
            if (edge || hr > before + 1.2f)
                stroke ({ cx - 0.9f * hl, y - 1.6f }, { cx + 0.8f * hr, y - 2.0f }, f.frost, 0.4f);
        }
        rightBefore = hr;
        rowBefore = true;
    }

    crack (g, body, clock);

    for (int m = 0; m < rows; m += 2)
    {
        const auto v = ((float) m + 0.5f) / (float) rows;
        const auto y = wallY (g, v);
        if (y < g.wallArea.getY() || y > g.wallArea.getBottom())
            continue;
        // The reflection is squashed to 0.8: a row 50 above the water line appears 40 below it.
        // Every second row is enough for it.
        const auto mirrored = g.floorY + (g.floorY - y) * 0.8f;
        if (mirrored >= height)
            continue;
        // The ripple is zero at the water line and reaches full strength for rows 40 or more above
        // it, so the reflection stays joined to the wall's foot.
        const auto dx = juce::jlimit (0.0f, 1.0f, (g.floorY - y) / 40.0f)
                        * (0.9f * std::sin (0.35f * mirrored + 1.6f * clock) + 1.4f * std::sin (0.11f * mirrored - 0.7f * clock));
        stroke ({ cx - halfLeft (g, body.envelope, v) + dx, mirrored }, { cx + halfRight (g, body.envelope, v) + dx, mirrored }, f.frost,
                0.05f + 0.06f * brightest (pixels.getPixelColour (cols / 2, m)));
    }

    const auto crackMirror = g.floorY + (g.floorY - headY) * 0.8f;
    if (crackMirror < height)
        stroke ({ cx - halfLeft (g, body.envelope, body.head), crackMirror }, { cx + halfRight (g, body.envelope, body.head), crackMirror },
                crackColour (body.freeze), 0.35f);
}

void WallLightPass::crack (const WallGeometry& g, const WallBody& body, float clock)
{
    const auto colour = crackColour (body.freeze);
    const auto headY = wallY (g, body.head);
    // This is the distance between the crack's five lines, so more spray spreads them: 1 at spray
    // 0, 4 at 0.5, 7 at 1.
    const auto thick = 6.0f * body.spray + 1.0f;
    const auto hl = halfLeft (g, body.envelope, body.head), hr = halfRight (g, body.envelope, body.head);
    const auto xs = centreX (g) - hl - 4.0f;
    const auto length = hl + hr + 8.0f;

    // Forty segments need 41 points. The wobble is worked out once and shared, so the five lines
    // run parallel.
    float wobble[41];
    for (int k = 0; k <= 40; ++k)
        wobble[k] = (crackNoise (k, clock, body.freeze, body.head) - 0.5f) * 4.0f;

    for (int j = -2; j <= 2; ++j)
    {
        const auto y = headY + (float) j * thick;
        // The middle line carries the crack at 0.95; its neighbours get about 0.147 and the outer
        // pair 0.11.
        const auto i = j == 0 ? 0.95f : 0.22f / (0.5f * (float) std::abs (j) + 1.0f);
        for (int k = 1; k <= 40; ++k)
            stroke ({ xs + (float) (k - 1) / 40.0f * length, y + wobble[k - 1] }, { xs + (float) k / 40.0f * length, y + wobble[k] },
                    colour, i);
    }
}

void WallLightPass::spark (juce::Point<float> at, juce::Point<float> velocity, juce::Colour c, float intensity)
{
    // The tail points back along the path and grows with speed: a velocity of 100 leaves a streak
    // 5 long.
    stroke (at, at - velocity * 0.05f, c, intensity);
}

void WallLightPass::snowFlake (juce::Point<float> at, float size, float brightness, bool near, float sway)
{
    // The streak rises from the flake and leans against the sway; the 1.5 keeps even a flake of
    // size 0 visible as a short line.
    stroke (at, { at.x - 2.0f * sway, at.y - 1.5f - size }, fjord().frost, brightness * (near ? 0.25f : 0.35f));
}
void WallLightPass::splash (float floorY, float x, float age, float tint)
{
    // A thin ring drawn additively: a 0.6 pixel outline of this alpha carries
    // 0.6 of it per column, a light line spreads its whole intensity over two
    // pixels.
    const auto alpha = std::max (0.0f, (1.0f - age / 1.8f) * tint * 0.35f);
    if (alpha <= 0.0f)
        return;
    // The unit circle is made once, on the first visible splash. Its 25th point falls on the first
    // again, so the 24 strokes close the ring.
    static const auto unit = []
    {
        std::array<juce::Point<float>, 25> points;
        for (size_t k = 0; k < points.size(); ++k)
        {
            const auto a = juce::MathConstants<float>::twoPi * (float) k / 24.0f;
            points[k] = { std::cos (a), std::sin (a) };
        }
        return points;
    }();
    // The ring grows from radius 3 to 42.6 by the time it has faded, and its height is 0.22 of its
    // width so that it seems to lie on the water.
    const auto r = 22.0f * age + 3.0f;
    const juce::Point<float> centre (x, floorY + 3.0f);
    for (size_t k = 1; k < unit.size(); ++k)
        stroke (centre + juce::Point<float> (r * unit[k - 1].x, 0.22f * r * unit[k - 1].y),
                centre + juce::Point<float> (r * unit[k].x, 0.22f * r * unit[k].y), fjord().frost, 0.6f * alpha);
}
} // namespace vell::brisanca::ui
