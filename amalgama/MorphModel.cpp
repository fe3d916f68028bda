/*
 * Works out how much each slot counts and where its sound is read at a given time of the hybrid.
 * The point's distances to the anchors give weights, the curve factor moves them over time between
 * slot A alone and the full mix, and WEAVE turns the result into one source per time slot. Read
 * positions come separately, from regions, lengths and alignment.
 */
#include "amalgama/MorphModel.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
// Has to stay above `anchors`, which reads it while the file's constants are initialised in order.
const float diagonal = morphRadius / std::sqrt (2.0f);

const std::array<juce::Point<float>, 8> anchors { {
    { 0.0f, -morphRadius },
    { diagonal, -diagonal },
    { morphRadius, 0.0f },
    { diagonal, diagonal },
    { 0.0f, morphRadius },
    { -diagonal, diagonal },
    { -morphRadius, 0.0f },
    { -diagonal, -diagonal },
} };

// Smaller shares become 0. With the point on A's anchor, A's raw weight is 10000 and a neighbour's
// about 6.4, a share of 0.0006, so A ends up with exactly 1.
constexpr float dropShare = 0.002f;

// Where the region's attack starts, 0..1 of the sound, measured on its level curve.
float levelOnset (const MorphSettings::Slot& slot)
{
    const auto& level = slot.sound->level;
    const int count = (int) level.size();
    const auto [lo, hi] = std::minmax (slot.start, slot.end);
    const int i0 = std::max (0, (int) (lo * (float) count));
    const int i1 = std::min ((int) (hi * (float) count), count);

    float peak = 0.0f;
    for (int i = i0; i < i1; ++i)
        peak = std::max (peak, level[(size_t) i]);

    // The result counts from the region's start but in shares of the whole sound: a region from
    // frame 64 of 256 with its attack at frame 80 gives 16 / 256 = 0.0625. In a silent region
    // nothing exceeds the zero peak.
    for (int j = i0; j < i1; ++j)
        if (level[(size_t) j] > 0.1f * peak)
            return (float) (j - i0) / (float) std::max (count, 1);

    return 0.0f;
}

double seconds (const RootSample& sound)
{
    return sound.sampleRate > 0.0 ? (double) sound.samples.size() / sound.sampleRate : 0.0;
}

// t held to 0..1, NaN taken as 0.
float clampTime (float t)
{
    return t > 0.0f ? std::min (t, 1.0f) : 0.0f;
}
} // namespace

juce::Point<float> getMorphAnchor (int slot)
{
    return anchors[(size_t) std::clamp (slot, 0, morphSlotCount - 1)];
}

float morphCurveFactor (int curve, float t)
{
    t = clampTime (t);
    switch (curve)
    {
        case MorphCurve::rise: return t;
        case MorphCurve::fall: return 1.0f - t;
        case MorphCurve::arc: return std::sin (3.1415927f * t);
        // Two full swells: 0 at t = 0, 0.5 and 1, and 1 at t = 0.25 and 0.75.
        case MorphCurve::wave: return 0.5f - 0.5f * std::cos (12.566371f * t);
        default: return 1.0f;
    }
}

std::array<float, 8> getMorphEffectiveWeights (const std::array<float, 8>& pointWeights, float f)
{
    std::array<float, 8> e {};
    // A takes up what the others give away, so the sum stays 1: weights 0.2 and 0.8 at f = 0.5
    // become 0.6 and 0.4.
    e[0] = (1.0f - f) + f * pointWeights[0];
    for (size_t k = 1; k < e.size(); ++k)
        e[k] = f * pointWeights[k];
    return e;
}

std::array<float, 8> getMorphWeights (const MorphSettings& settings)
{
    std::array<float, 8> w {};
    float sum = 0.0f;

    for (size_t i = 0; i < w.size(); ++i)
    {
        if (settings.slots[i].sound == nullptr)
            continue;

        const auto d = settings.point - anchors[i];
        const float d2 = d.x * d.x + d.y * d.y;
        // The small term avoids a division by zero when the point sits on an anchor.
        w[i] = 1.0f / (d2 * d2 + 0.0001f);
        sum += w[i];
    }

    // Also true for a NaN sum, which a NaN point produces.
    if (! (sum > 0.0f))
        return {};

    float kept = 0.0f;
    for (auto& x : w)
    {
        x /= sum;
        if (x < dropShare)
            x = 0.0f;
        kept += x;
    }

    // `kept` cannot be 0 here: the largest of eight shares is at least 1/8, far above dropShare.
    for (auto& x : w)
        x /= kept;

    return w;
}

std::array<int, morphWeaveSlots> getMorphWeavePicks (const MorphSettings& settings)
{
    const auto w = getMorphWeights (settings);
    std::array<float, 8> totals {};
    std::array<int, morphWeaveSlots> picks {};

    for (int s = 0; s < morphWeaveSlots; ++s)
    {
        const float t = ((float) s + 0.5f) / (float) morphWeaveSlots;
        const auto e = getMorphEffectiveWeights (w, morphCurveFactor (settings.curve, t));

        int pick = 0;
        for (size_t k = 0; k < totals.size(); ++k)
        {
            // Weights pile up until a slot is picked, and the picked slot pays 1. With A 0.75 and
            // B 0.25 held constant the picks run A, A, B, A and the totals are back at 0; the tie
            // in the second step goes to the lower slot.
            totals[k] += e[k];
            if (totals[k] > totals[(size_t) pick])
                pick = (int) k;
        }

        totals[(size_t) pick] -= 1.0f;
        picks[(size_t) s] = pick;
    }

    return picks;
}

int getMorphWeaveSlotAt (const MorphSettings& settings, float t)
{
    // NaN lands in slot 0 like any time before the start.
    const float scaled = t * (float) morphWeaveSlots;
    // Limited as a float, before the cast, so t = 1 gives slot 23 and a huge t cannot overflow the
    // int.
    const int slot = scaled >= 0.0f ? (int) std::min (scaled, (float) (morphWeaveSlots - 1)) : 0;
    return getMorphWeavePicks (settings)[(size_t) slot];
}

float getMorphSourcePosition (const MorphSettings& settings, int slot, float t)
{
    const auto& n = settings.slots[(size_t) std::clamp (slot, 0, morphSlotCount - 1)];
    const auto& a = settings.slots[0];

    if (n.sound == nullptr || a.sound == nullptr || n.sound->samples.empty())
        return -1.0f;

    const double srcSec = seconds (*n.sound);
    if (! (srcSec > 0.0))
        return -1.0f;

    const auto [lo, hi] = std::minmax (n.start, n.end);
    const float tc = clampTime (t);

    if (settings.align != MorphAlign::attack && settings.align != MorphAlign::real)
        return lo + tc * (hi - lo);

    const double aSec = seconds (*a.sound);
    // Equal seconds in both sounds: with all of a 2 s A and a 4 s source, t = 0.5 is one second
    // in, so pos is 0.25.
    double pos = lo + tc * std::abs (a.end - a.start) * aSec / srcSec;

    if (settings.align == MorphAlign::attack)
        pos += levelOnset (n) - levelOnset (a) * aSec / srcSec;

    return pos >= lo && pos < hi ? (float) pos : -1.0f;
}

int clampMorphMode (int mode)
{
    return std::clamp (mode, 0, (int) morphModeNames.size() - 1);
}

int clampMorphCurve (int curve)
{
    return std::clamp (curve, 0, (int) morphCurveNames.size() - 1);
}

int clampMorphAlign (int align)
{
    return std::clamp (align, 0, (int) morphAlignNames.size() - 1);
}

juce::Point<float> clampMorphPoint (juce::Point<float> point)
{
    // Tested first because a NaN distance would fail the comparison below and let the point
    // through unchanged.
    if (! std::isfinite (point.x) || ! std::isfinite (point.y))
        return morphRestPoint;

    const float distance = point.getDistanceFromOrigin();
    return distance > morphRadius ? point * (morphRadius / distance) : point;
}

std::pair<float, float> clampMorphRegion (float start, float end)
{
    // std::clamp passes NaN on, hence the separate test for each bound.
    return { std::isfinite (start) ? std::clamp (start, 0.0f, 1.0f) : 0.0f,
             std::isfinite (end) ? std::clamp (end, 0.0f, 1.0f) : 1.0f };
}
} // namespace vell::brisanca
