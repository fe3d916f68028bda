/*
 * Lays out the wall, strip and water line, maps sound positions to pixels and back, and supplies
 * the colours, noise and touch tests for that layout. The outline and the tests for the crack and
 * the whirl read the same half-width profile, so these touch zones follow the drawn edge as the
 * level changes. Rock colours and crack noise come from hashes of whole numbers, so equal
 * arguments repeat the same pattern. The one running state is the Weather that stepWeather
 * advances by a fixed amount per call, not per second.
 */
#include "ui/views/WallMaths.h"

#include "engine/BrisancaParams.h"
#include "ui/kit/Skin.h"
#include "ui/views/Aurora.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca::ui
{
namespace
{
float viewSpan (const WallGeometry& g) { return std::max (g.viewEnd - g.viewStart, 0.0001f); }

float wallLevel (std::span<const float> envelope, float v)
{
    if (envelope.empty())
        return 0.86f;
    const auto n = (float) envelope.size();
    // Truncation picks the frame: of 100 frames, v = 0.257 reads frame 25, and the clamp lets v =
    // 1 read frame 99. A NaN or infinite v reads frame 0, as it must not reach the cast to int.
    const auto i = (int) juce::jlimit (0.0f, n - 1.0f, std::isfinite (v) ? std::trunc (n * v) : 0.0f);
    return 0.84f + 0.16f * envelope[(size_t) i];
}

float halfWidth (const WallGeometry& g, std::span<const float> envelope, float v, float sign)
{
    // The sign shifts only the phases, so both edges share the level but wobble differently. The
    // sines add at most 0.035, so a wall 560 wide at level 1 stays within 289.8 pixels of its
    // centre.
    return 0.5f * g.wallArea.getWidth()
           * (wallLevel (envelope, v) + 0.006f * std::sin (167.0f * v + sign * 0.7f)
              + 0.018f * std::sin (23.0f * v + sign * 1.3f) + 0.011f * std::sin (71.0f * v + sign * 2.9f));
}

juce::Rectangle<float> guard (juce::Rectangle<float> r, float dx, float dy)
{
    // The strip's width, 0.22 * w - 44, is negative in views under 200 pixels wide; the floor
    // turns what is still negative after widening into an empty rectangle.
    return { r.getX() - dx, r.getY() - dy, std::max (r.getWidth() + 2 * dx, 0.0f), std::max (r.getHeight() + 2 * dy, 0.0f) };
}
} // namespace

WallGeometry wallGeometry (float w, float h)
{
    WallGeometry g;
    g.wallArea = { 0.22f * w, 0.12f * h, 0.56f * w, 0.68f * h };
    g.stripArea = { 0.78f * w + 30.0f, 0.12f * h, 0.22f * w - 44.0f, 0.68f * h };
    g.floorY = 0.8f * h;
    return g;
}

float wallY (const WallGeometry& g, float u)
{
    return g.wallArea.getY() + (u - g.viewStart) / viewSpan (g) * g.wallArea.getHeight();
}

float wallPosition (const WallGeometry& g, float y)
{
    return g.viewStart + (g.viewEnd - g.viewStart) * (y - g.wallArea.getY()) / std::max (g.wallArea.getHeight(), 1.0f);
}

bool onWall (const WallGeometry& g, float y) { return y >= g.wallArea.getY() - 1.0f && y <= g.wallArea.getBottom() + 1.0f; }

float centreX (const WallGeometry& g) { return g.wallArea.getCentreX(); }

float halfLeft (const WallGeometry& g, std::span<const float> envelope, float v) { return halfWidth (g, envelope, v, -1.0f); }

float halfRight (const WallGeometry& g, std::span<const float> envelope, float v) { return halfWidth (g, envelope, v, 1.0f); }

std::vector<juce::Point<float>> wallOutlinePoints (const WallGeometry& g, std::span<const float> envelope)
{
    std::vector<juce::Point<float>> points;
    if (! (g.wallArea.getWidth() > 0.0f && g.wallArea.getHeight() > 0.0f))
        return points;
    points.reserve (194);
    const auto at = [&] (int i) { return g.viewStart + (float) i * (g.viewEnd - g.viewStart) / 96.0f; };
    for (int i = 0; i <= 96; ++i)
        points.push_back ({ centreX (g) - halfLeft (g, envelope, at (i)), wallY (g, at (i)) });
    for (int i = 96; i >= 0; --i)
        points.push_back ({ centreX (g) + halfRight (g, envelope, at (i)), wallY (g, at (i)) });
    return points;
}

juce::Path wallOutline (const WallGeometry& g, std::span<const float> envelope)
{
    const auto points = wallOutlinePoints (g, envelope);
    juce::Path path;
    if (points.empty())
        return path;
    path.startNewSubPath (points.front());
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);
    path.closeSubPath();
    return path.createPathWithRoundedCorners (3.0f);
}

float noiseHash (std::uint32_t n)
{
    // The masked value stays below 2^24, so dividing by 16777216 cannot give 1; strataHash divides
    // by one less and can.
    const std::uint32_t h = (n ^ (n >> 13)) * 0x4bf19f61u;
    return (float) ((h & 0xffffffu) ^ (h >> 16)) / 16777216.0f;
}

float strataHash (std::uint32_t n)
{
    std::uint32_t m = (n ^ (n >> 16)) * 0x7feb352du;
    m ^= m >> 15;
    m *= 0x846ca68bu;
    return (float) ((m & 0xffffffu) ^ (m >> 16)) / 16777215.0f;
}

juce::Colour rockLayer (int row)
{
    const auto o = strataHash ((std::uint32_t) (row / 7 + 101));
    return juce::Colour (o < 0.35f ? 0xff17262au : o < 0.62f ? 0xff23292bu : o < 0.82f ? 0xff3b5659u : 0xff8ea3a8u);
}

juce::Colour rockColour (int row)
{
    const auto o = strataHash ((std::uint32_t) (row / 7 + 101));
    const auto u = strataHash ((std::uint32_t) (row + 7));
    // The factor runs from 0.8 to 1.25; the row's own share moves it by at most 0.135, so a layer
    // still reads as one band.
    return rockLayer (row).withMultipliedBrightness ((0.7f * o + 0.3f * u) * 0.45f + 0.8f);
}

namespace
{
juce::Colour strataMix (juce::Colour rock, float f, int band, float e, float clock)
{
    const auto hue = auroraRamp (0.25 * f + 0.7 * band / 64.0 + 0.012 * clock);
    const auto dim = hue.withMultipliedBrightness (0.55f);
    // Both halves meet at e = 0.45 with 0.85 of the dim hue, so there is no jump: e = 0.225 mixes
    // in 0.425 of it, and e = 0.725 stands halfway to the frosted hue.
    if (e < 0.45f)
        return rock.interpolatedWith (dim, (e / 0.45f) * 0.85f);
    const auto from = rock.interpolatedWith (dim, 0.85f);
    const auto to = hue.interpolatedWith (fjord().frost, 0.55f);
    return from.interpolatedWith (to, std::min ((e - 0.45f) / 0.55f, 1.0f));
}
} // namespace

juce::Colour strataColour (int row, int rows, int band, float e, float clock)
{
    return strataMix (rockColour (row), (float) row / (float) std::max (rows, 1), band, e, clock);
}

void paintStrataImage (juce::Image& image, const std::vector<std::array<float, 64>>& spectrum, float clock)
{
    const auto rows = std::min ((int) spectrum.size(), image.getHeight());
    // Columns up to 64 + 63 = 127 are written below, so a narrower image would be overrun.
    if (rows <= 0 || image.getWidth() < 128)
        return;
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int r = 0; r < rows; ++r)
    {
        const auto rock = rockColour (r);
        const auto f = (float) r / (float) spectrum.size();
        for (int b = 0; b < 64; ++b)
        {
            const auto pixel = strataMix (rock, f, b, spectrum[(size_t) r][(size_t) b], clock).getPixelARGB();
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (63 - b, r)) = pixel;
            *reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (64 + b, r)) = pixel;
        }
    }
}

float crackNoise (int k, float clock, bool freeze, float head)
{
    const auto X = 14.0f * (float) k / 40.0f;
    // A frozen crack takes the noise at time 0, so it holds one shape for a given head.
    const auto T = freeze ? 0.0f : 0.6f * clock;
    const auto xi = std::floor (X), ti = std::floor (T);
    const auto r = (std::uint32_t) (int) std::trunc (256.0f * juce::jlimit (0.0f, 1.0f, head));
    const auto c = [r] (float a, float b)
    { return noiseHash ((std::uint32_t) (std::int64_t) a * 0x165667b1u + r * 0x27d4eb2fu + (std::uint32_t) (std::int64_t) b * 0x85ebca77u); };
    const auto smooth = [] (float t) { return (3.0f - 2.0f * t) * t * t; };
    // Point 10 has X = 3.5, halfway between lattice columns 3 and 4; the smoothing flattens the
    // slope at each column so that the line has no kinks there.
    const auto sx = smooth (X - xi), st = smooth (T - ti);
    const auto lower = juce::jmap (sx, c (xi, ti), c (xi + 1, ti));
    const auto upper = juce::jmap (sx, c (xi, ti + 1), c (xi + 1, ti + 1));
    return juce::jmap (st, lower, upper);
}

std::vector<float> stripPeaks (std::span<const float> samples, float height)
{
    std::vector<float> peaks;
    if (samples.empty() || ! (height >= 4.0f))
        return peaks;
    const auto n = (std::int64_t) height;
    const auto N = (std::int64_t) samples.size();
    peaks.resize ((size_t) n);
    for (std::int64_t e = 0; e < n; ++e)
    {
        float peak = 0.0f;
        // Ten samples over four rows start at 0, 2, 5 and 7, with no gap or overlap; with fewer
        // samples than rows some ranges are empty and their peak stays 0.
        for (auto i = N * e / n; i < N * (e + 1) / n; ++i)
            peak = std::max (peak, std::abs (samples[(size_t) i]));
        peaks[(size_t) e] = peak;
    }
    return peaks;
}

std::vector<float> sliceStarts (float lo, float hi, int count)
{
    std::vector<float> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back (lo + (float) i * (hi - lo) / (float) count);
    return starts;
}

int sliceCount (float slicesChoice) { return chopSliceCounts[std::clamp ((int) std::lround (slicesChoice), 0, 8)]; }

bool crackHit (const WallGeometry& g, std::span<const float> envelope, float head, juce::Point<float> p)
{
    return std::abs (p.y - wallY (g, head)) < 8.0f && p.x > centreX (g) - halfLeft (g, envelope, head) - 10.0f
           && p.x < centreX (g) + halfRight (g, envelope, head) + 10.0f;
}

bool snowHit (const WallGeometry& g, juce::Point<float> p)
{
    return p.y >= 0.45f * g.wallArea.getY() && p.y < g.wallArea.getY() - 2.0f && p.x > g.wallArea.getX() - 24.0f
           && p.x < g.wallArea.getRight() + 24.0f;
}

bool auroraHit (const WallGeometry& g, juce::Point<float> p)
{
    // The strip starts level with the wall, so its guard of 30 pixels reaches this zone only when
    // the wall's top is under about 54.5 pixels.
    return p.y < 0.45f * g.wallArea.getY() && ! guard (g.stripArea, 6.0f, 30.0f).contains (p);
}

bool whirlHit (const WallGeometry& g, std::span<const float> envelope, juce::Point<float> p)
{
    // Together with waterHit this leaves a gap at the water line: with floorY 480, y from just
    // over 477 to 482 belongs to neither zone.
    if (p.y < g.wallArea.getY() || p.y > g.floorY - 3.0f || guard (g.stripArea, 8.0f, 4.0f).contains (p))
        return false;
    const auto v = juce::jlimit (0.0f, 1.0f, wallPosition (g, p.y));
    return p.x < centreX (g) - halfLeft (g, envelope, v) - 12.0f || p.x > centreX (g) + halfRight (g, envelope, v) + 12.0f;
}

bool waterHit (const WallGeometry& g, juce::Point<float> p)
{
    return p.y > g.floorY + 2.0f && ! guard (g.stripArea, 8.0f, 4.0f).contains (p);
}

int whirlThreads (float density) { return (int) (juce::jlimit (0.0f, 1.0f, density) * 40.0f) + 10; }

float pitchShadeTarget (float semitones)
{
    // +24 semitones or more give 0.26, 0 gives 0.56 and -24 or fewer give 0.86.
    return juce::jlimit (0.0f, 1.0f, 0.26f + 0.6f * juce::jlimit (0.0f, 1.0f, 0.5f - semitones / 48.0f));
}

bool stepWeather (Weather& w, float level, float semitones, bool freeze)
{
    ++w.paintCount;
    w.pitchShade += (pitchShadeTarget (semitones) - w.pitchShade) * 0.02f;
    level = juce::jlimit (0.0f, 1.0f, level);
    if (w.paintCount <= 2)
        w.levelAverage = level;
    else
    {
        // The level is compared before it joins the average: at an average of 0.1 it must exceed
        // 0.25, and then the chance of a strike is at most 1 in 16.
        if (! freeze && level > 1.9f * w.levelAverage + 0.06f && 0.0625f * (0.5f * level + 0.5f) > w.random.nextFloat())
            w.strike = 1.0f;
        w.levelAverage += (level - w.levelAverage) * 0.1f;
    }
    // A new strike of 1 falls to 0.6 here, which is dark, and to 0.2 on the next pass, so one
    // strike darkens one pass.
    w.strike = std::max (w.strike - 0.4f, 0.0f);
    return w.strike > 0.5f;
}
} // namespace vell::brisanca::ui
