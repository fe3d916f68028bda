// The insert types that shape each sample without a delay line: DRIVE, FOLD,
// LOFI, RING, FILTER and DJ FILTER.

#include "engine/fx/InsertFrame.h"

#include <algorithm>

namespace vell
{

// DRIVE: soft clipping with a gain of 1..41, then a tone tilt around 1200 Hz, DC-blocked.
void InsertFx::runDrive (const Block& block) noexcept
{
    struct Settings
    {
        float drive, post, lowWeight, highWeight;
    };
    const auto settingsNow = [this]
    {
        const float drive = 1.0f + 40.0f * knobA * knobA;
        return Settings { drive, 1.4f / std::sqrt (drive), 2.0f * (1.0f - knobB), 2.0f * knobB };
    };
    Settings set = settingsNow();
    const float toneC = onePoleCorner (1200.0, sampleRate);

    runFrame<true> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                    {
                        if (knobsMoved)
                            set = settingsNow();
                        const float in[2] = { dL, dR };
                        float out[2];
                        for (int c = 0; c < 2; ++c)
                        {
                            const float s = sat (set.drive * in[c]) * set.post;
                            toneLow[c] += toneC * (s - toneLow[c]);
                            // Clipping an asymmetric wave leaves DC: it is blocked.
                            out[c] = driveDc[(size_t) c].process (set.lowWeight * toneLow[c] + set.highWeight * (s - toneLow[c]),
                                                                  dcPole);
                        }
                        wL = out[0];
                        wR = out[1];
                    });
}

// FOLD: a sine wave folder (up to 8x into the fold) with a bias, DC-blocked.
void InsertFx::runFold (const Block& block) noexcept
{
    constexpr float halfPi = 1.5707963f;

    runFrame<true> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                    {
                        const float depth = 1.0f + 7.0f * knobA;
                        const float bias = (knobB - 0.5f) * 0.8f;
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
    runFrame<false, KnobGlide::everyInterval> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (settingsDue)
                             lofiSteps = std::exp2 (15.0f - 13.0f * knobA);
                         const float steps = lofiSteps;
                         if (holdCount > 0)
                         {
                             --holdCount;
                         }
                         else
                         {
                             heldSample[0] = std::round (dL * steps) / steps;
                             heldSample[1] = std::round (dR * steps) / steps;
                             holdCount = (int) (48.0f * knobB * knobB);
                         }
                         wL = heldSample[0];
                         wR = heldSample[1];
                     });
}

// RING: ring modulation by a 20..2000 Hz carrier between sine (B 0) and square (B 1).
void InsertFx::runRing (const Block& block) noexcept
{
    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (settingsDue)
                             oscillatorStep = 20.0 * std::pow (100.0, (double) knobA) / sampleRate;
                         const float s = std::sin (insert::twoPiF * (float) ringPhase);
                         const float carrier = (1.0f - knobB) * s + knobB * (s >= 0.0f ? 1.0f : -1.0f);
                         ringPhase = fraction (ringPhase + oscillatorStep);
                         wL = dL * carrier;
                         wR = dR * carrier;
                     });
}

const InsertFx::FilterCoefficients& InsertFx::currentFilter() noexcept
{
    // A cutoff that jumps (more than 2 %) takes its coefficients at once; a
    // cutoff or damping that glides, every controlInterval samples.
    auto& f = filterCoefficients;
    const bool moved = f.logCutoff != filterLogCutoff || f.damping != filterDamping;
    if (moved && (--f.countdown <= 0 || std::abs (f.logCutoff - filterLogCutoff) > 0.02f))
    {
        f.countdown = controlInterval;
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
    const auto settingsNow = [this, dj]
    {
        const float a = knobA;
        FilterSettings set;
        double cutoff;
        if (dj)
        {
            // Around the centre: the dry signal, the filter at rest.
            set.resting = a >= 0.47f && a <= 0.53f;
            set.highPass = a > 0.53f;
            cutoff = set.highPass ? 20.0 * std::pow (400.0, (a - 0.53) / 0.47) : 60.0 * std::pow (300.0, a / 0.47);
            set.damping = 2.0f - 1.6f * knobB;
        }
        else
        {
            cutoff = 40.0 * std::pow (450.0, (double) a);
            set.drive = 1.0f + 2.5f * knobB;
            set.damping = 2.0f - 1.97f * knobB;
        }
        set.logCutoff = (float) std::log (std::clamp (cutoff, 20.0, 0.45 * sampleRate));
        return set;
    };
    const FilterSettings& set = filterSettings;
    const float glide = filterGlide;

    const float wetStep = 1.0f / (float) joinFade;

    runFrame<false> (block, [&] (int, float dL, float dR, float& wL, float& wR)
                     {
                         if (settingsDue)
                             filterSettings = settingsNow();
                         float x[2] = { dL, dR };
                         float out[2];

                         if (dj)
                         {
                             // The filter is heard fully on its side of the centre and
                             // not at all in it; in between, and when the knob crosses
                             // over, it fades. It turns sides only while unheard,
                             // starting where it passes the input unchanged (a low-pass
                             // at the input's value, a high-pass holding nothing), and
                             // its cutoff follows the gliding knob straight.
                             if (djWet < 0.0f)
                             {
                                 djWet = set.resting ? 0.0f : 1.0f;
                                 djHighPass = set.highPass;
                             }
                             if (djWet <= 0.0f && ! set.resting)
                             {
                                 djHighPass = set.highPass;
                                 for (int c = 0; c < 2; ++c)
                                 {
                                     svfLow[c] = djHighPass ? 0.0f : x[c];
                                     svfBand[c] = 0.0f;
                                 }
                             }
                             const bool heard = ! set.resting && djHighPass == set.highPass;
                             djWet = heard ? std::min (djWet + wetStep, 1.0f) : std::max (djWet - wetStep, 0.0f);
                             if (djWet <= 0.0f)
                                 return; // the dry signal; the filter at rest

                             if (heard)
                                 filterLogCutoff = set.logCutoff;
                             filterDamping += 0.002f * (set.damping - filterDamping);
                             runSvf (x, djHighPass, out);
                             if (djWet < 1.0f)
                             {
                                 const float wet = insert::fadeCurve (djWet);
                                 out[0] = dL + (out[0] - dL) * wet;
                                 out[1] = dR + (out[1] - dR) * wet;
                             }
                         }
                         else
                         {
                             if (filterLogCutoff < 0.0f)
                                 filterLogCutoff = set.logCutoff;
                             else
                                 filterLogCutoff += glide * (set.logCutoff - filterLogCutoff);
                             filterDamping += 0.002f * (set.damping - filterDamping);

                             for (int c = 0; c < 2; ++c)
                                 if (set.drive > 1.0f)
                                     x[c] = sat (x[c] * set.drive) / set.drive * 1.15f;
                             float low[2];
                             runSvf (x, false, low);
                             for (int c = 0; c < 2; ++c)
                                 out[c] = sat (0.8f * low[c]) * 1.25f;
                         }
                         wL = out[0];
                         wR = out[1];
                     });
}

// One step of the state-variable filter on both sides at the current cutoff
// and damping: the low-pass or the high-pass output.
void InsertFx::runSvf (const float (&x)[2], bool highPass, float (&out)[2]) noexcept
{
    const auto& f = currentFilter();
    for (int c = 0; c < 2; ++c)
    {
        const float e = x[c] - svfLow[c];
        const float bp = f.a1 * svfBand[c] + f.a2 * e;
        const float lp = svfLow[c] + f.a2 * svfBand[c] + f.a3 * e;
        svfBand[c] = 2.0f * bp - svfBand[c];
        svfLow[c] = 2.0f * lp - svfLow[c];
        out[c] = highPass ? x[c] - f.k * bp - lp : lp;
    }
}
} // namespace vell
