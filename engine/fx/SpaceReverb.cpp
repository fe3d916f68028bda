#include "engine/fx/SpaceReverb.h"

#include "engine/fx/Shaping.h"
#include "engine/fx/SineRotor.h"

#include <algorithm>
#include <cmath>

namespace vell
{
namespace
{
struct Shape
{
    double sizeBase, sizeScale;
    float diffusion, modDepth, dampScale, maxDecay;
};

// One row per SpaceType.
constexpr Shape shapes[6] = {
    { 0.4, 1.8, 0.65f, 6.0f, 1.0f, 30.0f },    // HALL
    { 0.22, 0.55, 0.6f, 2.0f, 1.15f, 2.5f },   // ROOM
    { 0.35, 0.75, 0.78f, 3.0f, 0.35f, 30.0f }, // PLATE
    { 0.18, 0.3, 0.55f, 1.0f, 0.6f, 6.0f },    // SPRING
    { 0.6, 1.55, 0.7f, 8.0f, 0.7f, 30.0f },    // SHIMMER
    { 0.8, 1.4, 0.8f, 28.0f, 0.9f, 30.0f },    // CLOUD
};

// Mutually prime-ish lengths so the lines' echoes never line up.
constexpr double lineMs[8] = { 29.7, 37.1, 41.1, 43.7, 53.3, 59.1, 67.9, 73.1 };
constexpr double diffuserMs[4] = { 4.77, 3.59, 12.73, 9.31 };

// The largest size scale any type reaches; the lines are sized for it.
constexpr double largestScale = 2.2;

// The mean line length in seconds at a size scale of 1.
constexpr double meanLineSeconds = (29.7 + 37.1 + 41.1 + 43.7 + 53.3 + 59.1 + 67.9 + 73.1) / 8.0 / 1000.0;

// The gain 10^(-3 d / (rate T60)) = exp (d x decayPerSample) of a line read
// `d` samples back, from the gain of its unmodulated delay: the small
// difference (a few samples of LFO) multiplies by a series for exp, good to
// 1e-9 within 0.05; anything further takes exp itself.
inline float decayGain (double d, double plainDelay, float plainGain, float decayPerSample) noexcept
{
    if (d == plainDelay)
        return plainGain;

    const float x = (float) (d - plainDelay) * decayPerSample;
    if (! (std::abs (x) <= 0.05f))
        return std::exp ((float) d * decayPerSample);

    return plainGain * (1.0f + x * (1.0f + x * (0.5f + x * (1.0f / 6.0f + x * (1.0f / 24.0f)))));
}

// Linear read of a ring of `size` samples at a position 0..size.
inline float readLinear (const float* ring, int size, double position) noexcept
{
    int i = (int) position;
    const auto f = (float) (position - (double) i); // position >= 0: truncation is the floor
    i = i >= size ? i - size : i;
    const int j = i + 1 >= size ? 0 : i + 1;
    const float a = ring[i];
    return a + (ring[j] - a) * f;
}

inline float readLinear (const std::vector<float>& ring, double position) noexcept
{
    return readLinear (ring.data(), (int) ring.size(), position);
}
} // namespace

void SpaceReverb::prepare (double rate)
{
    sampleRate = effectRate (rate);
    preDelayLine.assign ((size_t) (0.26 * sampleRate) + 8, 0.0f);

    for (int k = 0; k < numDiffusers; ++k)
    {
        auto length = (int) std::lround (diffuserMs[k] * sampleRate / 1000.0);
        length = length < 2 ? 1 : length;
        diffuserLength[(size_t) k] = length;
        diffusers[(size_t) k].assign ((size_t) length, 0.0f);
    }

    for (int j = 0; j < numLines; ++j)
        lines[(size_t) j].assign ((size_t) (sampleRate * largestScale * lineMs[j] / 1000.0) + 64, 0.0f);

    shimmerLine.assign ((size_t) (0.1 * sampleRate) + 8, 0.0f);
    reset();
}

void SpaceReverb::reset() noexcept
{
    std::fill (preDelayLine.begin(), preDelayLine.end(), 0.0f);
    preDelayIndex = 0;
    for (auto& d : diffusers)
        std::fill (d.begin(), d.end(), 0.0f);
    diffuserIndex.fill (0);
    for (auto& l : lines)
        std::fill (l.begin(), l.end(), 0.0f);
    lineIndex.fill (0);
    lineLow.fill (0.0f);
    lfoPhase = 0.0;
    springIn.fill (0.0f);
    springOut.fill (0.0f);
    springLow = springLow2 = 0.0f;
    std::fill (shimmerLine.begin(), shimmerLine.end(), 0.0f);
    shimmerIndex = 0;
    shimmerPhase = 0.0;
    lastOutput = 0.0f;
    shimmerLow = 0.0f;
    shimmerSignal = 0.0f;
}

float SpaceReverb::effectiveDecay (int type, float decay) noexcept
{
    return limit (decay, 0.2f, shapes[limit (type, 0, 5)].maxDecay);
}

float SpaceReverb::shimmerReturn (float size, float decay) noexcept
{
    // The gain around the octave-up loop grows with the reverb time over the
    // line length. Wherever that ratio is low enough for the tail to die away
    // by itself the whole return is kept; beyond it (small sizes with long
    // decays) the return falls in proportion, keeping every two seconds of the
    // tail at least 1.5 dB quieter than the two before.
    const Shape& shape = shapes[(int) SpaceType::shimmer];
    const double scale = std::min ((double) limit (size, 0.0f, 1.0f) * shape.sizeScale + shape.sizeBase, largestScale);
    const double t60 = effectiveDecay ((int) SpaceType::shimmer, decay);
    return (float) std::min (1.0, 450.0 * scale * meanLineSeconds / t60);
}

void SpaceReverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                           int numSamples, const Params& params) noexcept
{
    if (lines[0].empty() || numSamples <= 0)
        return;

    // A new character starts from silence.
    const int type = limit (params.type, 0, 5);
    if (type != lastType)
    {
        lastType = type;
        reset();
    }
    const Shape& shape = shapes[type];
    const bool spring = type == (int) SpaceType::spring;
    const bool shimmer = type == (int) SpaceType::shimmer;
    const bool cloud = type == (int) SpaceType::cloud;

    const float sizeTarget = limit (params.size, 0.0f, 1.0f);
    const float sizeGlide = onePoleCorner (2.0, sampleRate);
    const float t60 = effectiveDecay (type, params.decay);
    // Per-line gain 10^(-3 D / (rate T60)) written as exp (D x decayPerSample).
    const auto decayPerSample = (float) (-3.0 * std::log (10.0) / (sampleRate * (double) t60));
    const float low = 1.0f - 0.85f * std::min (1.0f, limit (params.damp, 0.0f, 1.0f) * shape.dampScale);
    const float g = shape.diffusion;
    const double lfoStep = (cloud ? 0.17 : 0.31) / sampleRate;
    const int preDelaySize = (int) preDelayLine.size();
    const int preDelay = limit ((int) (limit (params.preDelayMs, 0.0f, 250.0f) * sampleRate / 1000.0), 0, preDelaySize - 2);
    const float springLowC = onePoleCorner (4200.0, sampleRate);
    const float springLow2C = onePoleCorner (180.0, sampleRate);
    const float shimmerLowC = onePoleCorner (300.0, sampleRate);
    const double shimmerWindow = 0.045 * sampleRate;
    const int shimmerSize = (int) shimmerLine.size();
    const float wet = params.wet;
    // From the smaller of the size now and the size it glides to, so a glide never outruns it.
    const float shimmerGain = shimmer ? shimmerReturn (std::min (sizeTarget, smoothedSize), params.decay) : 0.0f;

    double baseSamples[numLines];
    double lineLimit[numLines];
    float* lineData[numLines];
    int lineSize[numLines];
    // How far each LFO moves each line: CLOUD moves every line (odd lines by
    // the first LFO, even ones by the second), the others lines 0 and 5.
    double lfo1Depth[numLines] {}, lfo2Depth[numLines] {};
    for (int j = 0; j < numLines; ++j)
    {
        baseSamples[j] = lineMs[j] * sampleRate / 1000.0;
        lineData[j] = lines[(size_t) j].data();
        lineSize[j] = (int) lines[(size_t) j].size();
        lineLimit[j] = (double) lineSize[j] - 4.0;
        if (cloud)
            ((j & 1) != 0 ? lfo1Depth : lfo2Depth)[j] = (0.6 + 0.08 * j) * shape.modDepth;
    }
    if (! cloud)
    {
        lfo1Depth[0] = shape.modDepth;
        lfo2Depth[5] = shape.modDepth;
    }

    // Each line's decay gain moves only with the size glide: it is worked out
    // again when the scale changes, and the LFO's few samples of modulation
    // multiply it by a short series for exp.
    double plainDelay[numLines];
    float plainGain[numLines];
    double gainScale = -1.0;

    // The two LFOs by rotation over a block; one-sample calls take std::sin.
    const bool rotate = numSamples >= SineRotor::shortestBlock;
    SineRotor lfo1, lfo2;
    if (rotate)
    {
        lfo1.start (lfoPhase, lfoStep);
        lfo2.start (lfoPhase * 1.53, lfoStep * 1.53, 1.1);
    }

    float guard = 0.0f; // sums what enters the buffers, so one check finds a NaN or infinity

    for (int n = 0; n < numSamples; ++n)
    {
        smoothedSize += (sizeTarget - smoothedSize) * sizeGlide;
        const double scale = std::min ((double) smoothedSize * shape.sizeScale + shape.sizeBase, largestScale);

        float x = ((inLeft != nullptr ? inLeft[n] : 0.0f) + (inRight != nullptr ? inRight[n] : 0.0f)) * 0.5f;

        if (spring)
        {
            for (int k = 0; k < numSpringStages; ++k)
            {
                const float y = -0.62f * x + springIn[(size_t) k] + 0.62f * springOut[(size_t) k];
                springIn[(size_t) k] = x;
                springOut[(size_t) k] = y;
                x = y;
            }
            shimmerSignal = 0.0f;
        }
        else if (shimmer)
        {
            // Two crossfaded heads read the output line at twice the writing
            // speed: the output an octave up, fed back into the input.
            shimmerLine[(size_t) shimmerIndex] = lastOutput;
            float s = 0.0f;
            for (int head = 0; head < 2; ++head)
            {
                const double p = fraction (shimmerPhase + 0.5 * head);
                double pos = shimmerIndex - ((1.0 - p) * shimmerWindow + 2.0);
                if (pos < 0.0)
                    pos += shimmerSize;
                s += (float) (1.0 - std::abs (2.0 * p - 1.0)) * readLinear (shimmerLine, pos);
            }
            shimmerIndex = shimmerIndex + 1 >= shimmerSize ? 0 : shimmerIndex + 1;
            shimmerPhase = fraction (shimmerPhase + 1.0 / shimmerWindow);
            shimmerLow += (s - shimmerLow) * shimmerLowC;
            shimmerSignal = s - shimmerLow;
            x += shimmerGain * sat (2.0f * shimmerSignal);
        }
        else
        {
            shimmerSignal = 0.0f;
        }

        // Pre-delay.
        preDelayLine[(size_t) preDelayIndex] = x;
        int readAt = preDelayIndex - preDelay;
        readAt = readAt < 0 ? readAt + preDelaySize : readAt;
        float y = preDelayLine[(size_t) readAt];
        preDelayIndex = preDelayIndex + 1 >= preDelaySize ? 0 : preDelayIndex + 1;

        // Diffusers in series.
        for (int k = 0; k < numDiffusers; ++k)
        {
            auto& buffer = diffusers[(size_t) k];
            int& index = diffuserIndex[(size_t) k];
            const float q = buffer[(size_t) index];
            const float out = q - g * y;
            buffer[(size_t) index] = y + g * out;
            index = index + 1 >= diffuserLength[(size_t) k] ? 0 : index + 1;
            y = out;
        }
        guard += x + y;

        const double m1 = rotate ? lfo1.value() : std::sin (twoPi * lfoPhase);
        const double m2 = rotate ? lfo2.value() : std::sin (twoPi * lfoPhase * 1.53 + 1.1);
        const bool wraps = lfoPhase + lfoStep >= 1.0;
        lfoPhase = wraps ? fraction (lfoPhase + lfoStep) : lfoPhase + lfoStep;
        if (rotate)
        {
            lfo1.advance();
            // The second LFO follows the wrapped phase, so it jumps where the phase wraps.
            if (wraps)
                lfo2.start (lfoPhase * 1.53, lfoStep * 1.53, 1.1);
            else
                lfo2.advance();
        }

        if (scale != gainScale)
        {
            gainScale = scale;
            for (int j = 0; j < numLines; ++j)
            {
                plainDelay[j] = baseSamples[j] * scale;
                plainGain[j] = std::exp ((float) plainDelay[j] * decayPerSample);
            }
        }

        // The eight lines in passes, so the first runs in SIMD lanes: where
        // each line is read, the reads, then damping and decay.
        double delay[numLines], where[numLines];
        for (int j = 0; j < numLines; ++j)
        {
            const double d = limit (plainDelay[j] + (lfo1Depth[j] * m1 + lfo2Depth[j] * m2), 2.0, lineLimit[j]);
            const double pos = (double) lineIndex[(size_t) j] - d;
            delay[j] = d;
            where[j] = pos < 0.0 ? pos + (double) lineSize[j] : pos;
        }

        float o[numLines];
        for (int j = 0; j < numLines; ++j)
            o[j] = readLinear (lineData[j], lineSize[j], where[j]);

        for (int j = 0; j < numLines; ++j)
        {
            lineLow[(size_t) j] += (o[j] - lineLow[(size_t) j]) * low;
            o[j] = lineLow[(size_t) j] * decayGain (delay[j], plainDelay[j], plainGain[j], decayPerSample);
        }

        // Eight-way butterfly (an orthogonal Hadamard mix), the input added with alternating signs.
        const float din = y * 0.35f;
        constexpr float c = 0.35355338f;
        const float S = o[0] + o[1], U = o[2] + o[3], V = o[4] + o[5], W = o[6] + o[7];
        const float H = o[0] - o[1], K = o[2] - o[3], M = o[4] - o[5], O = o[6] - o[7];
        const float writes[numLines] = {
            (S + U + V + W) * c + din, (H + K + M + O) * c - din,
            (S - U + V - W) * c + din, (H - K + M - O) * c - din,
            (S + U - V - W) * c + din, (H + K - M - O) * c - din,
            (S - U - V + W) * c + din, (H - K - M + O) * c - din,
        };
        for (int j = 0; j < numLines; ++j)
        {
            int& index = lineIndex[(size_t) j];
            lineData[j][index] = writes[j];
            index = index + 1 >= lineSize[j] ? 0 : index + 1;
        }
        guard += writes[0] + writes[1];

        float L = 0.3f * (o[0] + o[2] + o[4] + o[6]);
        float R = 0.3f * (o[1] + o[3] + o[5] + o[7]);
        if (spring)
        {
            const float mid = (L + R) * 0.5f;
            springLow += (mid - springLow) * springLowC;
            springLow2 += (springLow - springLow2) * springLow2C;
            const float band = 1.4f * (springLow - springLow2);
            const float side = (L - R) * 0.5f;
            L = band + 0.5f * side;
            R = band - 0.5f * side;
            lastOutput = band;
        }
        else
        {
            lastOutput = (L + R) * 0.5f;
            if (shimmer)
            {
                L += 0.7f * shimmerSignal;
                R += 0.7f * shimmerSignal;
            }
        }
        guard += L + R;

        outLeft[n] += wet * L;
        outRight[n] += wet * R;
    }

    // One bad sample must not silence the reverb for good: clear the tail.
    for (int j = 0; j < numLines; ++j)
        guard += lineLow[(size_t) j];
    for (int k = 0; k < numSpringStages; ++k)
        guard += springIn[(size_t) k] + springOut[(size_t) k];
    guard += springLow + springLow2 + shimmerLow + shimmerSignal + lastOutput;
    if (! std::isfinite (guard))
        reset();
    if (! std::isfinite (smoothedSize))
        smoothedSize = sizeTarget;
}

SpaceReverb::Params SpaceReverb::forSection (float mix, float size, float decay, float damp, float type) noexcept
{
    Params p;
    p.size = size;
    p.decay = decay;
    p.damp = damp;
    p.preDelayMs = 12.0f;
    p.wet = mix;
    p.type = (int) std::lround (type);
    return p;
}
} // namespace vell
