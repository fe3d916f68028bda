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

constexpr double diffuserMs[4] = { 4.77, 3.59, 12.73, 9.31 };

// The largest size scale any type reaches; the lines are sized for it.
constexpr double largestScale = 2.2;

// The mean line length in seconds at a size scale of 1.
constexpr double meanLineSeconds = []
{
    double sum = 0.0;
    for (const double ms : ReverbLines::lineMs)
        sum += ms;
    return sum / ReverbLines::numLines / 1000.0;
}();

// Linear read of a ring of `size` samples at a position 0..size.
inline float readLinear (const std::vector<float>& ring, double position) noexcept
{
    const int size = (int) ring.size();
    int i = (int) position;
    const auto f = (float) (position - (double) i); // position >= 0: truncation is the floor
    i = i >= size ? i - size : i;
    const int j = i + 1 >= size ? 0 : i + 1;
    const float a = ring[(size_t) i];
    return a + (ring[(size_t) j] - a) * f;
}

// The second modulator: its rate against the first's, and its phase offset (radians).
constexpr double lfo2Ratio = 1.53;
constexpr double lfo2Offset = 1.1;

// A phase 0..1 one step (0..1) further on.
inline double turn (double phase, double step) noexcept
{
    phase += step;
    return phase >= 1.0 ? phase - 1.0 : phase;
}

// The lines run over stretches of up to this many samples at a time.
constexpr int stretchLength = 64;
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

    lines.prepare (sampleRate, largestScale);

    shimmerLine.assign ((size_t) (0.1 * sampleRate) + 8, 0.0f);
    dcPole = DcBlocker::poleFor (sampleRate);
    reset();
}

void SpaceReverb::reset() noexcept
{
    std::fill (preDelayLine.begin(), preDelayLine.end(), 0.0f);
    preDelayIndex = 0;
    for (auto& d : diffusers)
        std::fill (d.begin(), d.end(), 0.0f);
    diffuserIndex.fill (0);
    lines.reset();
    lfoPhase = lfo2Phase = 0.0;
    springIn.fill (0.0f);
    springOut.fill (0.0f);
    springLow = springLow2 = 0.0f;
    std::fill (shimmerLine.begin(), shimmerLine.end(), 0.0f);
    shimmerIndex = 0;
    shimmerPhase = 0.0;
    lastOutput = 0.0f;
    shimmerLow = 0.0f;
    shimmerSignal = 0.0f;
    inputDc = {};
    outputDc = {};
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
    return (float) std::min (1.0, 380.0 * scale * meanLineSeconds / t60);
}

void SpaceReverb::process (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                           int numSamples, const Params& params) noexcept
{
    if (preDelayLine.empty() || numSamples <= 0)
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
    const double lfo2Step = lfoStep * lfo2Ratio;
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

    // How far each LFO moves each line: CLOUD moves every line (odd lines by
    // the first LFO, even ones by the second), the others lines 0 and 5.
    ReverbLines::Settings lineSettings;
    lineSettings.low = low;
    lineSettings.decayPerSample = decayPerSample;
    for (int j = 0; j < numLines; ++j)
        if (cloud)
            ((j & 1) != 0 ? lineSettings.lfo1Depth : lineSettings.lfo2Depth)[j] = (0.6 + 0.08 * j) * shape.modDepth;
    if (! cloud)
    {
        lineSettings.lfo1Depth[0] = shape.modDepth;
        lineSettings.lfo2Depth[5] = shape.modDepth;
    }
    const auto path = brisanca::fastestPath();

    // The two LFOs by rotation over a block; one-sample calls take std::sin.
    const bool rotate = numSamples >= SineRotor::shortestBlock;
    SineRotor lfo1, lfo2;
    if (rotate)
    {
        lfo1.start (lfoPhase, lfoStep);
        lfo2.start (lfo2Phase, lfo2Step, lfo2Offset);
    }

    float guard = 0.0f; // sums what enters the buffers, so one check finds a NaN or infinity

    // Per stretch: the size glide, the input's way to the lines and the LFOs
    // sample by sample, then the eight lines over the whole stretch, then the
    // outputs. SHIMMER feeds the output back into its input: its heads read at
    // least two samples behind the newest output written, so its stretches are
    // two samples long, and each output is written to its line after the lines.
    const int stretch = shimmer ? 2 : stretchLength;
    for (int start = 0; start < numSamples; start += stretch)
    {
        const int count = std::min (stretch, numSamples - start);
        float diffused[stretchLength], lineLeft[stretchLength], lineRight[stretchLength];
        double scale[stretchLength], m1[stretchLength], m2[stretchLength];
        float octaveUp[stretchLength];
        int octaveUpWriteAt[stretchLength];

        for (int t = 0; t < count; ++t)
        {
            const int n = start + t;
            smoothedSize += (sizeTarget - smoothedSize) * sizeGlide;
            scale[t] = std::min ((double) smoothedSize * shape.sizeScale + shape.sizeBase, largestScale);

            float x = inputDc.process (((inLeft != nullptr ? inLeft[n] : 0.0f) + (inRight != nullptr ? inRight[n] : 0.0f)) * 0.5f,
                                       dcPole);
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
                octaveUpWriteAt[t] = shimmerIndex;
                shimmerPhase = fraction (shimmerPhase + 1.0 / shimmerWindow);
                shimmerLow += (s - shimmerLow) * shimmerLowC;
                shimmerSignal = s - shimmerLow;
                x += shimmerGain * sat (2.0f * shimmerSignal);
            }
            else
            {
                shimmerSignal = 0.0f;
            }
            octaveUp[t] = shimmerSignal;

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
            diffused[t] = y;
            guard += x + y;

            m1[t] = rotate ? lfo1.value() : std::sin (twoPi * lfoPhase);
            m2[t] = rotate ? lfo2.value() : std::sin (twoPi * lfo2Phase + lfo2Offset);
            lfoPhase = turn (lfoPhase, lfoStep);
            lfo2Phase = turn (lfo2Phase, lfo2Step);
            if (rotate)
            {
                lfo1.advance();
                lfo2.advance();
            }
        }

        guard += lines.run (path, lineSettings, diffused, scale, m1, m2, lineLeft, lineRight, count);

        for (int t = 0; t < count; ++t)
        {
            const int n = start + t;
            float L = lineLeft[t];
            float R = lineRight[t];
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
                    shimmerLine[(size_t) octaveUpWriteAt[t]] = lastOutput;
                    L += 0.7f * octaveUp[t];
                    R += 0.7f * octaveUp[t];
                }
            }
            L = outputDc[0].process (L, dcPole);
            R = outputDc[1].process (R, dcPole);
            guard += L + R;

            outLeft[n] += wet * L;
            outRight[n] += wet * R;
        }
    }

    // One bad sample must not silence the reverb for good: clear the tail.
    guard += lines.stateSum();
    for (int k = 0; k < numSpringStages; ++k)
        guard += springIn[(size_t) k] + springOut[(size_t) k];
    guard += springLow + springLow2 + shimmerLow + shimmerSignal + lastOutput;
    guard += inputDc.in + inputDc.out;
    for (const auto& dc : outputDc)
        guard += dc.in + dc.out;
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
