#pragma once

// The per-sample frame every insert type runs in. Included only by the insert
// slot's own source files.

#include "engine/fx/InsertFx.h"
#include "engine/fx/Shaping.h"

#include <cmath>
#include <utility>

namespace vell
{
namespace insert
{
constexpr float twoPiF = (float) twoPi;

// Below these smoothed powers (about -70 dB dry, -90 dB wet) the loudness
// match holds its gain: it never lifts silence or a denormal tail into noise.
constexpr float matchDryFloor = 1.0e-7f;
constexpr float matchWetFloor = 1.0e-9f;
constexpr float matchMinGain = 0.125f;
constexpr float matchMaxGain = 4.0f;

// A gliding knob closer to its value than this takes it.
constexpr float knobSettled = 1.0e-5f;

// The weight of what fades in, a fraction t (0..1) of the way through a
// crossfade: a raised cosine, which bends two reads of one sine into each
// other more gently than a straight line.
inline float fadeCurve (float t) noexcept
{
    return 0.5f - 0.5f * std::cos (3.14159265f * t);
}

// The same at sample k (0..n-1) of an n-sample crossfade.
inline float crossfadeIn (int k, int n) noexcept
{
    return fadeCurve ((float) (k + 1) / (float) (n + 1));
}
} // namespace insert

template <InsertFx::KnobGlide pace>
inline void InsertFx::glideKnobs (const Block& block) noexcept
{
    knobsMoved = knobA != block.a || knobB != block.b;
    settingsDue = settingsStale;
    settingsStale = false;
    if (knobsMoved)
    {
        const auto glide = [this, &block] (float coefficient)
        {
            const auto towards = [coefficient] (float& knob, float target)
            {
                knob += (target - knob) * coefficient;
                if (std::abs (target - knob) < insert::knobSettled)
                    knob = target;
            };
            towards (knobA, block.a);
            towards (knobB, block.b);
        };
        if (knobA < 0.0f)
        {
            knobA = block.a;
            knobB = block.b;
            settingsDue = true;
        }
        else if constexpr (pace == KnobGlide::everySample)
        {
            glide (knobGlide);
            if ((knobA == block.a && knobB == block.b) || --controlCountdown <= 0)
                settingsDue = true;
        }
        else
        {
            knobsMoved = --controlCountdown <= 0;
            if (knobsMoved)
            {
                glide (intervalGlide);
                settingsDue = true;
            }
        }
    }
    if (settingsDue)
    {
        controlA = knobA;
        controlB = knobB;
        controlCountdown = controlInterval;
    }
}

inline void InsertFx::glideMix (float target) noexcept
{
    target = limit (target, 0.0f, 1.0f);
    if (mixNow < 0.0f)
    {
        mixNow = target;
        return;
    }
    if (mixNow != target)
    {
        smooth (mixNow, target, knobGlide);
        if (std::abs (target - mixNow) < insert::knobSettled)
            mixNow = target;
    }
}

inline float InsertFx::lineWriteGain() noexcept
{
    if (lineFadeIn <= 0)
        return 1.0f;
    const float g = insert::crossfadeIn (joinFade - lineFadeIn, joinFade);
    --lineFadeIn;
    return g;
}

template <bool matched, InsertFx::KnobGlide pace, typename Wet>
void InsertFx::runFrame (const Block& block, Wet&& wet) noexcept
{
    const int size = (int) shortLeft.size();
    float* left = block.left;
    float* right = block.right;

    for (int i = 0; i < block.numSamples; ++i)
    {
        const float mix = block.mixAt (i);
        if (! (mix > 0.0f))
        {
            runningType = idle;
            continue; // nothing runs and nothing moves
        }
        if (runningType != block.type)
            resume (block.type);

        glideKnobs<pace> (block);
        const float dL = left[i], dR = right[i];
        float wL = dL, wR = dR;
        wet (i, dL, dR, wL, wR);

        const float m = mix < 1.0f ? mix : 1.0f;
        writeIndex = writeIndex + 1 >= size ? 0 : writeIndex + 1;

        if constexpr (matched)
        {
            const float dryPower = (dL * dL + dR * dR) * 0.5f;
            const float wetPower = (wL * wL + wR * wR) * 0.5f;
            matchPower[0] += (dryPower - matchPower[0]) * matchCoefficient;
            matchPower[1] += (wetPower - matchPower[1]) * matchCoefficient;
            if (matchPower[0] > insert::matchDryFloor && matchPower[1] > insert::matchWetFloor)
            {
                const float target = limit (std::sqrt (matchPower[0] / matchPower[1]), insert::matchMinGain,
                                            insert::matchMaxGain);
                matchGain += (target - matchGain) * matchCoefficient;
            }
            wL *= matchGain;
            wR *= matchGain;
        }
        else
        {
            matchGain = 1.0f;
        }

        if (resumeFade > 0)
        {
            const float g = insert::crossfadeIn (joinFade - resumeFade, joinFade);
            wL = dL + (wL - dL) * g;
            wR = dR + (wR - dR) * g;
            --resumeFade;
        }

        left[i] = dL + (wL - dL) * m;
        right[i] = dR + (wR - dR) * m;
    }
}

template <typename Render>
void InsertFx::runAdded (const Block& block, Render&& render) noexcept
{
    // The effect runs on whole stretches of samples that are mixed in, a
    // chunk at a time, so its own settings are worked out once per chunk;
    // while the knobs glide, a chunk ends where the settings are next due.
    constexpr int chunk = 128;
    float dryL[chunk], dryR[chunk], outL[chunk], outR[chunk];

    int i = 0;
    while (i < block.numSamples)
    {
        if (! (block.mixAt (i) > 0.0f))
        {
            runningType = idle;
            ++i;
            continue;
        }

        if (knobA < 0.0f)
            glideKnobs<KnobGlide::everySample> (block);
        const bool gliding = knobA != block.a || knobB != block.b;
        const int longest = gliding ? std::max (controlCountdown, 1) : chunk;
        int end = i + 1;
        while (end < block.numSamples && end - i < longest && block.mixAt (end) > 0.0f)
            ++end;
        const int n = end - i;

        for (int k = 0; k < n; ++k)
        {
            dryL[k] = block.left[i + k];
            dryR[k] = block.right[i + k];
            outL[k] = outR[k] = 0.0f;
        }
        render (dryL, dryR, outL, outR, n);

        Block stretch = block;
        stretch.left += i;
        stretch.right += i;
        stretch.numSamples = n;
        stretch.mixes += i;
        runFrame<false> (stretch, [&] (int k, float dL, float dR, float& wL, float& wR)
                         {
                             wL = dL + outL[k];
                             wR = dR + outR[k];
                         });
        i = end;
    }
}
} // namespace vell
