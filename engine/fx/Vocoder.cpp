#include "engine/fx/Vocoder.h"
#include "engine/fx/Shaping.h"

#include <algorithm>
#include <cmath>

namespace vell
{
namespace
{
// The 48-bit linear congruential generator (drand48 constants) every noise
// source of the instrument uses; returns a uniform float in 0..0.9999999.
inline float nextUniform (std::uint64_t& state) noexcept
{
    state = (state * 25214903917ull + 11ull) & ((std::uint64_t (1) << 48) - 1);
    const auto raw = static_cast<std::uint32_t> (state >> 16);
    const float u = static_cast<float> (raw) * (1.0f / 4294967296.0f);
    return std::min (u, 0.9999999f);
}

// Q 0.7 high-pass; states are left alone so a rate change does not click.
void setHighPass (Vocoder::Biquad& f, double frequency, double rate) noexcept
{
    const double w = twoPi * frequency / rate;
    const double alpha = std::sin (w) / 1.4;
    const double cosW = std::cos (w);
    const double a0 = 1.0 + alpha;
    f.b0 = static_cast<float> ((1.0 + cosW) / 2.0 / a0);
    f.b1 = static_cast<float> (-(1.0 + cosW) / a0);
    f.b2 = f.b0;
    f.a1 = static_cast<float> (-2.0 * cosW / a0);
    f.a2 = static_cast<float> ((1.0 - alpha) / a0);
}

// Band-pass with a peak gain of 1 at w (radians per sample).
void setBandPass (Vocoder::Biquad& f, double w, double q) noexcept
{
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    f.b0 = static_cast<float> (alpha / a0);
    f.b1 = 0.0f;
    f.b2 = static_cast<float> (-alpha / a0);
    f.a1 = static_cast<float> (-2.0 * std::cos (w) / a0);
    f.a2 = static_cast<float> ((1.0 - alpha) / a0);
}

// A band's frequency as an angle: floored at 20 Hz, capped below Nyquist.
double bandAngle (double frequency, double rate) noexcept
{
    if (frequency < 20.0)
        return twoPi * 20.0 / rate;
    return twoPi * std::min (0.45 * rate, frequency) / rate;
}

// Choice values arrive as floats; a stray NaN must not become undefined behaviour.
inline int truncated (float v) noexcept
{
    return std::isfinite (v) ? static_cast<int> (std::clamp (v, -1000.0f, 1000.0f)) : 0;
}

inline bool isFinite (const Vocoder::Biquad& f) noexcept
{
    return std::isfinite (f.z1) && std::isfinite (f.z2);
}

inline void clearState (Vocoder::Biquad& f) noexcept
{
    f.z1 = 0.0f;
    f.z2 = 0.0f;
}

// One filter of every band, coefficients and states in separate arrays.
struct BiquadLanes
{
    float b0[Vocoder::maxBands], b1[Vocoder::maxBands], b2[Vocoder::maxBands];
    float a1[Vocoder::maxBands], a2[Vocoder::maxBands];
    float z1[Vocoder::maxBands], z2[Vocoder::maxBands];

    // The same arithmetic as Vocoder::Biquad::process, for band i.
    inline float process (int i, float x) noexcept
    {
        const float y = b0[i] * x + z1[i];
        z1[i] = b1[i] * x - a1[i] * y + z2[i];
        z2[i] = b2[i] * x - a2[i] * y;
        return y;
    }

    // Coefficients from `shape` (the carrier filters of a band share one set), states from `f`.
    void load (const Vocoder::Biquad* shape, const Vocoder::Biquad* f, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            b0[i] = shape[i].b0;
            b1[i] = shape[i].b1;
            b2[i] = shape[i].b2;
            a1[i] = shape[i].a1;
            a2[i] = shape[i].a2;
            z1[i] = f[i].z1;
            z2[i] = f[i].z2;
        }
    }

    void store (Vocoder::Biquad* f, int n) const noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            f[i].z1 = z1[i];
            f[i].z2 = z2[i];
        }
    }
};

// The vocoder's band filters and envelopes for one block.
struct BandLanes
{
    BiquadLanes analysis, carrierLeft1, carrierLeft2, carrierRight1, carrierRight2;
    float envelope[Vocoder::maxBands];

    void load (const Vocoder::Biquad* analysisFilters, const Vocoder::Biquad* left1, const Vocoder::Biquad* left2,
               const Vocoder::Biquad* right1, const Vocoder::Biquad* right2, const float* envelopes, int n) noexcept
    {
        analysis.load (analysisFilters, analysisFilters, n);
        carrierLeft1.load (left1, left1, n);
        carrierLeft2.load (left1, left2, n);
        carrierRight1.load (left1, right1, n);
        carrierRight2.load (left1, right2, n);
        std::copy (envelopes, envelopes + n, envelope);
    }

    void store (Vocoder::Biquad* analysisFilters, Vocoder::Biquad* left1, Vocoder::Biquad* left2,
                Vocoder::Biquad* right1, Vocoder::Biquad* right2, float* envelopes, int n) const noexcept
    {
        analysis.store (analysisFilters, n);
        carrierLeft1.store (left1, n);
        carrierLeft2.store (left2, n);
        carrierRight1.store (right1, n);
        carrierRight2.store (right2, n);
        std::copy (envelope, envelope + n, envelopes);
    }
};
} // namespace

float Vocoder::bandCentre (int i, int n) noexcept
{
    return static_cast<float> (90.0 * std::pow (100.0, (i + 0.5) / n));
}

void Vocoder::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    bandCount.store (0, std::memory_order_relaxed);
    bankFormant = 1.0e9f;
    setHighPass (sibilanceFilter, std::min (0.45 * sampleRate, 5000.0), sampleRate);
    setHighPass (noiseFilterLeft, std::min (0.45 * sampleRate, 4500.0), sampleRate);
    noiseFilterRight.b0 = noiseFilterLeft.b0;
    noiseFilterRight.b1 = noiseFilterLeft.b1;
    noiseFilterRight.b2 = noiseFilterLeft.b2;
    noiseFilterRight.a1 = noiseFilterLeft.a1;
    noiseFilterRight.a2 = noiseFilterLeft.a2;
}

void Vocoder::reset()
{
    for (int i = 0; i < maxBands; ++i)
    {
        clearState (analysis[i]);
        clearState (carrierLeft1[i]);
        clearState (carrierRight1[i]);
        clearState (carrierLeft2[i]);
        clearState (carrierRight2[i]);
        envelopes[i] = 0.0f;
        bandLevels[i].store (0.0f, std::memory_order_relaxed);
    }
    sibilanceEnvelope = 0.0f;
}

bool Vocoder::playsSynthCarrier (const Params& p) noexcept
{
    return p.mix > 0.0f && truncated (p.carrier) == 1;
}

void Vocoder::rebuildBank (int n, float formant) noexcept
{
    const double r = std::pow (100.0, 1.0 / n);
    const double q = std::sqrt (r) / (r - 1.0);
    const double shift = std::pow (2.0, formant / 12.0);

    for (int i = 0; i < n; ++i)
    {
        const double centre = bandCentre (i, n);
        setBandPass (analysis[i], bandAngle (centre / shift, sampleRate), q);

        // The carrier bands are a little wider, so neighbouring bands overlap
        // and the sum has no holes between them.
        setBandPass (carrierLeft1[i], bandAngle (centre, sampleRate), 0.8 * q);
        for (auto* f : { &carrierRight1[i], &carrierLeft2[i], &carrierRight2[i] })
        {
            f->b0 = carrierLeft1[i].b0;
            f->b1 = carrierLeft1[i].b1;
            f->b2 = carrierLeft1[i].b2;
            f->a1 = carrierLeft1[i].a1;
            f->a2 = carrierLeft1[i].a2;
        }
    }

    if (n != getBandCount())
        std::fill (std::begin (envelopes), std::end (envelopes), 0.0f);

    bandCount.store (n, std::memory_order_relaxed);
    bankFormant = formant;
}

// One bad sample (a NaN or infinity from the voices or the sound) would stick
// in the recursive filters and silence the vocoder for good: start afresh.
void Vocoder::clearIfNotFinite() noexcept
{
    bool finite = std::isfinite (sibilanceEnvelope) && isFinite (sibilanceFilter)
                  && isFinite (noiseFilterLeft) && isFinite (noiseFilterRight);

    for (int i = 0; i < maxBands && finite; ++i)
        finite = std::isfinite (envelopes[i]) && isFinite (analysis[i]) && isFinite (carrierLeft1[i])
                 && isFinite (carrierRight1[i]) && isFinite (carrierLeft2[i]) && isFinite (carrierRight2[i]);

    if (finite)
        return;

    reset();
    clearState (sibilanceFilter);
    clearState (noiseFilterLeft);
    clearState (noiseFilterRight);
}

void Vocoder::readModulator (const Params& p, const Block& block) noexcept
{
    const int n = block.numSamples;
    float* m = block.modulator;

    if (truncated (p.modulator) != 0)
    {
        const int length = block.sound != nullptr ? block.soundLength : 0;
        if (length <= 0 || block.soundReadPosition == nullptr)
        {
            std::fill (m, m + n, 0.0f);
            return;
        }

        const float* s = block.sound;
        double pos = *block.soundReadPosition;
        // A new, shorter sound (or a first block) restarts at the read head.
        if (! (pos >= 0.0 && pos < length))
            pos = limit (static_cast<double> (block.headPosition), 0.0, 1.0) * length;
        if (pos >= length)
            pos = 0.0;

        const double increment = block.soundRate > 0.0 ? block.soundRate / sampleRate : 1.0;

        for (int i = 0; i < n; ++i)
        {
            const int k = static_cast<int> (pos);
            const float a = s[k];
            const float b = s[(k + 1) % length];
            m[i] = a + (b - a) * static_cast<float> (pos - k);
            pos += increment;
            if (pos >= length)
                pos -= length;
            if (pos >= length) // a sound far shorter than one step
                pos = std::fmod (pos, static_cast<double> (length));
        }

        *block.soundReadPosition = pos;
        return;
    }

    const float g = p.inputGain > -100.0f ? std::pow (10.0f, p.inputGain / 20.0f) : 0.0f;
    const float* in0 = block.input != nullptr && block.numInputs > 0 ? block.input[0] : nullptr;
    const float* in1 = block.input != nullptr && block.numInputs > 1 ? block.input[1] : nullptr;

    if (block.input == nullptr || block.numInputs <= 0)
    {
        std::fill (m, m + n, 0.0f);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float a = in0 != nullptr ? in0[i] : 0.0f;
        const float x = block.numInputs == 1 || in1 == nullptr ? a : (a + in1[i]) * 0.5f;
        m[i] = std::isfinite (x) ? x * g : 0.0f;
    }
}

void Vocoder::fillCarrier (int carrier, const Block& block) noexcept
{
    const int n = block.numSamples;

    if (carrier == 0)
    {
        std::copy (block.left, block.left + n, block.carrierLeft);
        std::copy (block.right, block.right + n, block.carrierRight);
    }
    else if (carrier == 2 && block.whisperSeed != nullptr)
    {
        auto& seed = *block.whisperSeed;
        for (int i = 0; i < n; ++i)
        {
            block.carrierLeft[i] = (nextUniform (seed) * 2.0f - 1.0f) * 0.35f;
            block.carrierRight[i] = (nextUniform (seed) * 2.0f - 1.0f) * 0.35f;
        }
    }
    // SYNTH (and anything else): the voices have already written the carrier.
}

void Vocoder::process (const Params& p, const Block& block) noexcept
{
    const bool heard = p.mix > 0.0f || (block.mixRamp != nullptr && block.mixRamp->above0());
    if (! heard || block.numSamples <= 0 || block.left == nullptr || block.right == nullptr
        || block.modulator == nullptr || block.carrierLeft == nullptr || block.carrierRight == nullptr)
        return;

    clearIfNotFinite();

    const int numSamples = block.numSamples;
    readModulator (p, block);
    fillCarrier (truncated (p.carrier), block);

    // Bank: rebuilt only when the band count or the formant moves.
    const float bandsValue = std::isfinite (p.bands) ? std::clamp (p.bands, -1000.0f, 1000.0f) : 0.0f;
    int n = std::min (static_cast<int> (std::round (bandsValue)), maxBands);
    if (n < 5)
        n = 4;
    if (n != getBandCount() || ! (std::abs (p.formant - bankFormant) <= 0.01f))
        rebuildBank (n, p.formant);

    const double attackSeconds = (p.attack > 0.5f ? p.attack : 0.5f) * 0.001;
    const double releaseSeconds = (p.release > 5.0f ? p.release : 5.0f) * 0.001;
    const float attackKeep = static_cast<float> (std::exp (-1.0 / (attackSeconds * sampleRate)));
    const float releaseKeep = static_cast<float> (std::exp (-1.0 / (releaseSeconds * sampleRate)));
    const float attackMove = 1.0f - attackKeep;
    const float releaseMove = 1.0f - releaseKeep;

    float gains[maxBands];
    const float d = n < 3 ? 1.0f : static_cast<float> (n - 1);
    const float baseGain = std::sqrt (static_cast<float> (n)) * 2.6f;
    for (int i = 0; i < n; ++i)
        gains[i] = baseGain * (1.0f + 2.0f * p.emphasis * static_cast<float> (i) / d);

    float peaks[maxBands] {};
    const float sibilanceGain = p.sibilance * 6.0f;
    const bool on = p.on >= 0.5f;
    float fade = block.fadeGain != nullptr ? *block.fadeGain : 1.0f;

    // The bands side by side for the block, so the loop over them runs in SIMD
    // lanes: the analysis filter, the carrier pair (all four carrier filters of
    // a band share one set of coefficients) and the envelope of each band.
    BandLanes lanes;
    lanes.load (analysis, carrierLeft1, carrierLeft2, carrierRight1, carrierRight2, envelopes, n);

    for (int s = 0; s < numSamples; ++s)
    {
        const float m = block.modulator[s];
        const float carrierL = block.carrierLeft[s];
        const float carrierR = block.carrierRight[s];
        float partL[maxBands], partR[maxBands];

        for (int i = 0; i < n; ++i)
        {
            const float y = std::abs (lanes.analysis.process (i, m));
            float e = lanes.envelope[i];
            e += (y > e ? attackMove : releaseMove) * (y - e);
            lanes.envelope[i] = e;
            peaks[i] = std::max (peaks[i], e);

            const float bandL = lanes.carrierLeft2.process (i, lanes.carrierLeft1.process (i, carrierL));
            const float bandR = lanes.carrierRight2.process (i, lanes.carrierRight1.process (i, carrierR));
            const float weight = e * gains[i];
            partL[i] = weight * bandL;
            partR[i] = weight * bandR;
        }

        // Summed in band order, as one band after another would.
        float sumL = 0.0f;
        float sumR = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            sumL += partL[i];
            sumR += partR[i];
        }

        // Hiss: the carrier bands stop near 9 kHz, so the modulator's
        // sibilants are redrawn with noise that follows their level.
        const float h = std::abs (sibilanceFilter.process (m));
        sibilanceEnvelope += (h > sibilanceEnvelope ? attackMove : releaseMove) * (h - sibilanceEnvelope);
        const float noiseL = noiseFilterLeft.process (nextUniform (noiseSeed) * 2.0f - 1.0f);
        const float noiseR = noiseFilterRight.process (nextUniform (noiseSeed) * 2.0f - 1.0f);
        const float hiss = sibilanceEnvelope * sibilanceGain;

        float outL = noiseL * hiss + sumL;
        float outR = noiseR * hiss + sumR;
        if (! std::isfinite (outL))
            outL = 0.0f;
        if (! std::isfinite (outR))
            outR = 0.0f;
        block.carrierLeft[s] = outL;
        block.carrierRight[s] = outR;
    }

    lanes.store (analysis, carrierLeft1, carrierLeft2, carrierRight1, carrierRight2, envelopes, n);

    for (int i = 0; i < maxBands; ++i)
        bandLevels[i].store (i < getBandCount() ? std::min (4.0f * peaks[i], 1.0f) : 0.0f, std::memory_order_relaxed);

    // Mix: the switch fades the wet part in and out, sample by sample.
    const float step = block.fadeStep;
    for (int s = 0; s < numSamples; ++s)
    {
        fade = std::clamp (on ? fade + step : fade - step, 0.0f, 1.0f);
        const float w = (block.mixRamp != nullptr ? block.mixRamp->at (s) : p.mix) * fade;
        block.left[s] = block.left[s] * (1.0f - w) + block.carrierLeft[s] * w;
        block.right[s] = block.right[s] * (1.0f - w) + block.carrierRight[s] * w;
    }

    if (block.fadeGain != nullptr)
        *block.fadeGain = fade;
}
} // namespace vell
