/*
 * Draws the moving figures over the wall from plain values handed in by the caller: voice bands,
 * rhythm rings and the vortex. Positions are worked out anew from the beat at each call, so no
 * motion history is stored here. The flash values come from `stepHitFlashes`, which the caller
 * runs on its own counters before handing the results to the ring and vortex drawing. What does
 * stay between frames is the ring outlines, one set per thread.
 */
#include "ui/views/WallFigures.h"

#include "ui/kit/Skin.h"
#include "ui/views/Aurora.h"
#include "ui/views/Pen.h"
#include "ui/views/PlayerMaths.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
juce::Colour lightened (juce::Colour c)
{
    // Each channel goes 2/7 of the way to white: 115 is 140 short of 255, keeps 100 of that gap
    // and becomes 155.
    const auto up = [] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) * 5.0f / 7.0f); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
}

// A euclid ring's outline, kept from frame to frame by the thread that
// paints, so that drawing it again allocates nothing: stroked about the
// origin and moved with the whirl.
struct RingOutline
{
    juce::Path ellipse;
    KeptStroke stroke;
};

RingOutline& ringOutline (int ring)
{
    thread_local std::array<RingOutline, 4> outlines;
    // The clamp keeps the index inside the four outlines; a ring number out of range shares the
    // nearest one.
    return outlines[(size_t) std::clamp (ring, 0, 3)];
}
} // namespace

void drawVoiceBand (juce::Graphics& g, const WallGeometry& geometry, int voice, float position, float level)
{
    // Written as a negated test so that a NaN position or level also returns here, as each
    // comparison with NaN is false.
    if (! (position >= 0.0f && level >= 0.002f))
        return;
    const auto y = wallY (geometry, position);
    if (! onWall (geometry, y))
        return;
    const auto a = std::min (level, 1.0f);
    const auto c = auroraRamp (0.11 * voice + 0.1);
    const auto& area = geometry.wallArea;
    g.setColour (c.withAlpha (0.18f * a));
    g.fillRect (area.getX() - 14.0f, y - 4.0f, area.getWidth() + 28.0f, 8.0f);
    g.setColour (lightened (c).withAlpha (std::min (0.6f * a + 0.35f, 1.0f)));
    g.fillRect (area.getX() - 14.0f, y - 0.75f, area.getWidth() + 28.0f, 1.5f);
    g.setColour (fjord().frost.withAlpha (std::min (0.6f * a + 0.4f, 1.0f)));
    Pen::ofThisThread().fillEllipse (g, { area.getX() - 17.0f, y - 3.0f, 6.0f, 6.0f });
    const auto& strip = geometry.stripArea;
    g.setColour (c.withAlpha (0.5f * a + 0.5f));
    // The strip shows the whole sound, so the mark uses `position` directly and not the zoomed
    // `wallY`: 0.25 on a strip 200 high is centred 50 below its top.
    g.fillRect (strip.getX() - 4.0f, strip.getY() + position * strip.getHeight() - 1.0f, strip.getWidth() + 8.0f, 2.0f);
}

void stepHitFlashes (std::span<const int> hits, std::span<int> seen, std::span<float> flash)
{
    for (size_t k = 0; k < std::min ({ hits.size(), seen.size(), flash.size() }); ++k)
    {
        // Tests for a difference, not an increase, so a counter that starts again from 0 flashes
        // too.
        if (hits[k] != seen[k])
        {
            seen[k] = hits[k];
            flash[k] = 0.85f;
        }
        else
            flash[k] *= 0.85f;
    }
}

void drawEuclidRing (juce::Graphics& g, juce::Point<float> centre, int ring, const RingSettings& s, double beat, float flash)
{
    const int steps = std::max (s.steps, 1);
    // Ring 0 is the outermost with radius 75, ring 3 the innermost with 30. Heights are 0.45 of
    // widths, so the rings look tilted.
    const auto r = 30.0f + 15.0f * (float) (3 - ring);
    const auto c = auroraRamp (0.22 * ring + 0.05);
    g.setColour (c.withAlpha (juce::jlimit (0.0f, 1.0f, 0.12f + 0.25f * flash)));
    auto& outline = ringOutline (ring);
    outline.ellipse.clear();
    outline.ellipse.addEllipse (-r, -0.45f * r, 2.0f * r, 0.9f * r);
    outline.stroke.draw (g, outline.ellipse, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (centre));
    if (s.pulses <= 0)
        return;

    auto& pen = Pen::ofThisThread();
    const auto stepNow = (long long) std::floor (beat / std::max (s.rateBeats, 1.0e-9));
    // The remainder of a negative number is negative in C++, so `steps` is added before the second
    // one: step -1 of 8 becomes 7.
    const int current = (int) (((stepNow % steps) + steps) % steps);
    for (int j = 0; j < steps; ++j)
    {
        if (! euclidHit (j, steps, s.pulses, s.rotate))
            continue;
        // The quarter turn taken off puts step 0 at the top; as y grows downward, later steps
        // follow clockwise.
        const auto a = juce::MathConstants<float>::twoPi * (float) j / (float) steps - juce::MathConstants<float>::halfPi;
        const juce::Point<float> at (centre.x + r * std::cos (a), centre.y + 0.45f * r * std::sin (a));
        const auto radius = j == current ? 2.2f + 3.0f * flash : 1.4f;
        g.setColour (c.withAlpha ((juce::uint8) (j == current ? 0xf2 : 0x80)));
        pen.fillEllipse (g, { at.x - radius, at.y - radius, 2.0f * radius, 2.0f * radius });
    }
}

void drawVortex (juce::Graphics& g, juce::Point<float> centre, int sparks, float spin, float wild, double beat, float flash)
{
    const SparkSettings settings { sparks, spin, wild };
    auto& pen = Pen::ofThisThread();
    // With no sparks the loop does not run, so the division by `sparks` below never meets zero.
    for (int j = 0; j < sparks; ++j)
    {
        const auto c = auroraRamp (0.75 * j / sparks + 0.1);
        juce::Point<float> previous;
        // Runs from the oldest point, half a beat back, to the present one, so `previous` ends as
        // the spark's current place for the dot below.
        for (int t = 10; t >= 0; --t)
        {
            // The spark's path on a unit circle: its length is the wobbling
            // distance, its direction the angle.
            const auto unit = sparkPosition (j, settings, beat - 0.05 * t, {}, 1.0f);
            // The floor avoids dividing by zero when the spark sits exactly at the centre.
            const auto level = std::max (unit.getDistanceFromOrigin(), 1.0e-6f);
            const auto radius = 40.0f + 90.0f * level;
            const juce::Point<float> point (centre.x + radius * unit.x / level, centre.y + 0.45f * radius * unit.y / level);
            // The first point has no predecessor, and a jump of 60 or more is left open instead of
            // being crossed by a long line.
            if (t < 10 && point.getDistanceFrom (previous) < 60.0f)
            {
                g.setColour (c.withAlpha (0.45f * (1.0f - (float) t / 10.0f)));
                pen.drawLine (g, { previous, point }, 1.2f);
            }
            previous = point;
        }
        const auto dot = 2.4f + 2.2f * flash;
        g.setColour (c);
        pen.fillEllipse (g, { previous.x - dot, previous.y - dot, 2.0f * dot, 2.0f * dot });
    }
}
} // namespace vell::brisanca::ui
