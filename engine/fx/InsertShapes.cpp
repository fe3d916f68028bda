// The insert types that shape each sample without a delay line: DRIVE, FOLD,
// LOFI, RING, FILTER and DJ FILTER.

#include "engine/fx/InsertFrame.h"

#include <algorithm>

namespace vell
{

// DRIVE: soft clipping with a gain of 1..41, then a tone tilt around 1200 Hz.
void InsertFx::runDrive (const Block& block) noexcept
{
    const float drive = 1.0f + 40.0f * block.a * block.a;
    const float post = 1.4f / std::sqrt (drive);
    const float toneC = onePoleCorner (1200.0, sampleRate);
    const float lowWeight = 2.0f * (1.0f - block.b);
    const float highWeight = 2.0f * block.b;

    runFrame<true> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                    {
                        const float in[2] = { dL, dR };
                        float out[2];
                        for (int c = 0; c < 2; ++c)
                        {
                            const float s = sat (drive * in[c]) * post;
                            toneLow[c] += toneC * (s - toneLow[c]);
                            out[c] = lowWeight * toneLow[c] + highWeight * (s - toneLow[c]);
                        }
                        wL = out[0];
                        wR = out[1];
                    });
}

// FOLD: a sine wave folder (up to 8x into the fold) with a bias, DC-blocked.
void InsertFx::runFold (const Block& block) noexcept
{
    const float depth = 1.0f + 7.0f * block.a;
    const float bias = (block.b - 0.5f) * 0.8f;
    constexpr float halfPi = 1.5707963f;

    runFrame<true> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                    {
                        const float in[2] = { dL, dR };
                        float out[2];
                        for (int c = 0; c < 2; ++c)
                        {
                            const float s = std::sin ((in[c] * depth + bias) * halfPi);
                            const float y = (s - foldIn[c]) + 0.995f * foldOut[c];
                            foldIn[c] = s;
                            foldOut[c] = y;
                            out[c] = 0.8f * y;
                        }
                        wL = out[0];
                        wR = out[1];
                    });
}

// LOFI: requantised to 16..3 bits, each new value held for up to 48 more samples.
void InsertFx::runLofi (const Block& block) noexcept
{
    const float steps = std::exp2 (15.0f - 13.0f * block.a);
    const int hold = (int) (48.0f * block.b * block.b);

    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (holdCount > 0)
                         {
                             --holdCount;
                         }
                         else
                         {
                             heldSample[0] = std::round (dL * steps) / steps;
                             heldSample[1] = std::round (dR * steps) / steps;
                             holdCount = hold;
                         }
                         wL = heldSample[0];
                         wR = heldSample[1];
                     });
}

// RING: ring modulation by a 20..2000 Hz carrier between sine (B 0) and square (B 1).
void InsertFx::runRing (const Block& block) noexcept
{
    const double step = 20.0 * std::pow (100.0, (double) block.a) / sampleRate;
    const float b = block.b;

    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         const float s = std::sin (insert::twoPiF * (float) ringPhase);
                         const float carrier = (1.0f - b) * s + b * (s >= 0.0f ? 1.0f : -1.0f);
                         ringPhase = fraction (ringPhase + step);
                         wL = dL * carrier;
                         wR = dR * carrier;
                     });
}

const InsertFx::FilterCoefficients& InsertFx::currentFilter() noexcept
{
    auto& f = filterCoefficients;
    if (f.logCutoff != filterLogCutoff || f.damping != filterDamping)
    {
        f.logCutoff = filterLogCutoff;
        f.damping = filterDamping;
        const auto g = (float) std::tan (twoPi * 0.5 * std::exp ((double) filterLogCutoff) / sampleRate);
        f.k = std::max (filterDamping, 0.02f);
        f.a1 = 1.0f / (1.0f + g * (g + f.k));
        f.a2 = g * f.a1;
        f.a3 = g * f.a2;
    }
    return f;
}

// FILTER: a driven resonant low-pass, 40..18000 Hz. DJ FILTER: low-pass below
// the centre of A, high-pass above it, the dry signal around the centre.
void InsertFx::runFilter (const Block& block, bool dj) noexcept
{
    const float a = block.a;
    double cutoff;
    bool highPass = false;
    float drive = 1.0f;
    float dampingTarget;

    if (dj)
    {
        if (a >= 0.47f && a <= 0.53f)
        {
            // The centre: the dry signal, the filter at rest.
            runFrame<false> (block, [] (int, float, float, float&, float&) {});
            return;
        }
        highPass = a > 0.53f;
        cutoff = highPass ? 20.0 * std::pow (400.0, (a - 0.53) / 0.47) : 60.0 * std::pow (300.0, a / 0.47);
        dampingTarget = 2.0f - 1.6f * block.b;
    }
    else
    {
        cutoff = 40.0 * std::pow (450.0, (double) a);
        drive = 1.0f + 2.5f * block.b;
        dampingTarget = 2.0f - 1.97f * block.b;
    }

    const auto logTarget = (float) std::log (std::clamp (cutoff, 20.0, 0.45 * sampleRate));
    const float glide = filterGlide;

    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (filterLogCutoff < 0.0f)
                             filterLogCutoff = logTarget;
                         else
                             filterLogCutoff += glide * (logTarget - filterLogCutoff);
                         filterDamping += 0.002f * (dampingTarget - filterDamping);
                         const auto& f = currentFilter();

                         float x[2] = { dL, dR };
                         float out[2];
                         for (int c = 0; c < 2; ++c)
                         {
                             if (drive > 1.0f)
                                 x[c] = sat (x[c] * drive) / drive * 1.15f;
                             const float e = x[c] - svfLow[c];
                             const float bp = f.a1 * svfBand[c] + f.a2 * e;
                             const float lp = svfLow[c] + f.a2 * svfBand[c] + f.a3 * e;
                             svfBand[c] = 2.0f * bp - svfBand[c];
                             svfLow[c] = 2.0f * lp - svfLow[c];
                             if (! dj)
                                 out[c] = sat (0.8f * lp) * 1.25f;
                             else
                                 out[c] = highPass ? x[c] - f.k * bp - lp : lp;
                         }
                         wL = out[0];
                         wR = out[1];
                     });
}
} // namespace vell
