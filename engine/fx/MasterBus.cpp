#include "engine/fx/MasterBus.h"

#include "engine/fx/Shaping.h"

#include <algorithm>
#include <cmath>

namespace vell
{
void MasterBus::prepare (double rate) noexcept
{
    sampleRate = effectRate (rate);

    // Butterworth high-pass by the bilinear transform, its corner prewarped.
    const double k = std::tan (twoPi * 0.5 * subsonicCornerHz / sampleRate);
    const double norm = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    subsonic = { norm, -2.0 * norm, norm, 2.0 * (k * k - 1.0) * norm, (1.0 - std::sqrt (2.0) * k + k * k) * norm };
    reset();
}

void MasterBus::reset() noexcept
{
    glueEnvelope = 0.0f;
    tiltLow[0] = tiltLow[1] = 0.0f;
    volume = 1.0f;
    volumeStarted = false;
    subsonicState[0] = subsonicState[1] = {};
}

float MasterBus::SubsonicState::process (float x, const SubsonicCoefficients& c) noexcept
{
    const double y = c.b0 * x + s1;
    s1 = c.b1 * x - c.a1 * y + s2;
    s2 = c.b2 * x - c.a2 * y;
    return (float) y;
}

float MasterBus::softLimit (float x) noexcept
{
    const float m = std::abs (x);
    if (! (m > 0.89f))
        return x;
    const float a = (m - 0.89f) / 0.11f;
    // a / (a + 1), kept at 1 for an infinite a instead of becoming NaN.
    const float bend = a < 1.0e30f ? a / (a + 1.0f) : 1.0f;
    const float y = 0.89f + 0.11f * bend;
    return x < 0.0f ? -y : y;
}

void MasterBus::process (float* left, float* right, int numSamples, const Params& params) noexcept
{
    if (left == nullptr || numSamples <= 0)
        return;

    const float g = limit (params.glue, 0.0f, 1.0f);
    const auto threshold = (float) std::pow (10.0, (-6.0 - 24.0 * g) / 20.0);
    const auto makeup = (float) std::pow (10.0, 9.0 * g / 20.0);
    const float attack = onePoleTime (0.01, sampleRate);
    const float release = onePoleTime (0.15, sampleRate);

    const float tp = limit (params.tape, 0.0f, 1.0f);
    const float drive = 1.0f + 3.0f * tp;
    const float compensation = 1.2f / std::sqrt (drive);

    const float e = limit (params.tilt, 0.0f, 1.0f);
    const bool tilting = std::abs (e - 0.5f) > 0.001f;
    const auto highGain = (float) std::pow (2.0, 2.0 * (e - 0.5));
    const auto lowGain = (float) std::pow (2.0, 2.0 * (0.5 - e));
    const float split = onePoleCorner (800.0, sampleRate);

    const float volumeTarget = limit (params.volume, 0.0f, 2.0f);
    const float volumeGlide = onePoleCorner (20.0, sampleRate);
    if (! volumeStarted)
        volume = volumeTarget;
    volumeStarted = true;

    const bool stereo = right != nullptr;

    // Stage by stage through the block: each stage keeps its own state, so
    // this is the same as one sample at a time through all of them, and TAPE,
    // which keeps none, runs in SIMD lanes. Without a right channel the right
    // side is a copy of the left, as the compressor and TILT expect.
    if (g > 0.0f)
        for (int i = 0; i < numSamples; ++i)
        {
            const float l = left[i], r = stereo ? right[i] : l;
            const float peak = std::max (std::abs (l), std::abs (r));
            glueEnvelope += (peak > glueEnvelope ? attack : release) * (peak - glueEnvelope);
            // 4:1 above the threshold: the level over it is kept to a quarter (in
            // dB), a gain of (threshold / envelope)^0.75, taken as a square root
            // times a fourth root (within 2e-7 of pow, at a fraction of its cost).
            float gain = makeup;
            if (glueEnvelope > threshold)
            {
                const float root = std::sqrt (threshold / glueEnvelope);
                gain *= root * std::sqrt (root);
            }
            left[i] = l * gain;
            if (stereo)
                right[i] = r * gain;
        }

    if (tp > 0.0f)
        for (float* channel : { left, right != left ? right : nullptr })
            if (channel != nullptr)
                for (int i = 0; i < numSamples; ++i)
                    channel[i] = sat (channel[i] * drive) * compensation;

    for (int i = 0; i < numSamples; ++i)
    {
        float x[2] = { left[i], stereo ? right[i] : left[i] };

        if (tilting)
            for (int c = 0; c < 2; ++c)
            {
                tiltLow[c] += (x[c] - tiltLow[c]) * split;
                x[c] = (x[c] - tiltLow[c]) * highGain + tiltLow[c] * lowGain;
            }

        if (subsonicOn)
        {
            x[0] = subsonicState[0].process (x[0], subsonic);
            x[1] = subsonicState[1].process (x[1], subsonic);
        }

        volume += (volumeTarget - volume) * volumeGlide;
        x[0] = softLimit (x[0] * volume);
        x[1] = softLimit (x[1] * volume);

        left[i] = x[0];
        if (stereo)
            right[i] = x[1];
    }

    // A NaN in the envelope, the tilt or the high-pass would otherwise stay
    // there for good.
    if (! std::isfinite (glueEnvelope))
        glueEnvelope = 0.0f;
    if (! std::isfinite (tiltLow[0] + tiltLow[1]))
        tiltLow[0] = tiltLow[1] = 0.0f;
    for (auto& state : subsonicState)
        if (! std::isfinite (state.s1 + state.s2))
            state = {};
}
} // namespace vell
