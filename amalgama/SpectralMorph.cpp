#include "amalgama/SpectralMorph.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vell::brisanca
{
namespace
{
constexpr int fftOrder = 11;
constexpr int fftSize = spectralMorphWindow;
constexpr int hop = spectralMorphHop;
constexpr int numBins = fftSize / 2 + 1;
constexpr int envelopeReach = 6; // the envelope is a 13-bin mean
constexpr int cancelEvery = 16;
constexpr int progressEvery = 8;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double binStep = twoPi / fftSize;        // radians per sample of one bin
constexpr double hopAdvance = binStep * hop;       // a bin's expected phase advance over one hop
constexpr double tiny = 1.0e-9;
constexpr float fullOverlap = 1.5f; // the squared Hann windows summed at a hop of a quarter window

double wrapPhase (double a)
{
    return a - twoPi * std::round (a / twoPi);
}

// The transform and its periodic Hann window.
struct Analyser
{
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window;
    std::vector<float> work;

    Analyser() : window ((size_t) fftSize), work ((size_t) fftSize * 2)
    {
        for (int k = 0; k < fftSize; ++k)
            window[(size_t) k] = (float) (0.5 - 0.5 * std::cos (twoPi * k / fftSize));
    }

    // The windowed spectrum read from position p; outside the region is silence.
    const float* transform (const PreparedSlot& slot, juce::int64 p)
    {
        std::fill (work.begin(), work.end(), 0.0f);
        const auto from = (int) std::clamp<juce::int64> (slot.start - p, 0, fftSize);
        const auto to = (int) std::clamp<juce::int64> (slot.start + slot.length - p, 0, fftSize);

        for (int k = from; k < to; ++k)
            work[(size_t) k] = slot[(int) (p + k)] * window[(size_t) k];

        fft.performRealOnlyForwardTransform (work.data(), true);
        return work.data();
    }
};

// One slot's analysed frame, kept while the slot sits out.
struct SlotFrame
{
    std::vector<float> magnitude = std::vector<float> ((size_t) numBins);
    std::vector<float> phase = std::vector<float> ((size_t) numBins);
    std::vector<float> frequency = std::vector<float> ((size_t) numBins);
    std::vector<float> envelope = std::vector<float> ((size_t) numBins);

    // The frame one hop further on, read for the frequencies.
    std::vector<float> aheadMagnitude = std::vector<float> ((size_t) numBins);
    std::vector<float> aheadPhase = std::vector<float> ((size_t) numBins);
    juce::int64 aheadPosition = std::numeric_limits<juce::int64>::min();
};

// The 13-bin mean of `in` (fewer bins at the edges), summed in double precision.
void binMean (const float* in, float* out, std::vector<double>& cumulative)
{
    cumulative[0] = 0.0;
    for (int n = 0; n < numBins; ++n)
        cumulative[(size_t) n + 1] = cumulative[(size_t) n] + in[n];

    for (int n = 0; n < numBins; ++n)
    {
        const int lo = std::max (0, n - envelopeReach);
        const int hi = std::min (numBins - 1, n + envelopeReach);
        out[n] = (float) ((cumulative[(size_t) hi + 1] - cumulative[(size_t) lo]) / (hi - lo + 1));
    }
}

juce::int64 readPosition (const PreparedSlot& slot, int align, int frame, int total, int onsetA)
{
    const auto outputStart = (juce::int64) frame * hop;
    if (align == MorphAlign::attack)
        return slot.start + slot.onset + (outputStart - onsetA);
    if (align == MorphAlign::real)
        return slot.start + outputStart;

    const double travel = slot.length < fftSize + 1 ? 0.0 : (double) (slot.length - fftSize);
    return slot.start + (juce::int64) std::llround (travel * (double) outputStart / (double) (total - fftSize));
}

class SpectralRender
{
public:
    SpectralRender (const std::array<PreparedSlot, 8>& s, const MorphSettings& settings, const std::array<float, 8>& w,
                    int totalSamples)
        : slots (s), align (settings.align), curve (settings.curve), mode (settings.mode), pointWeights (w),
          total (totalSamples), frames ((totalSamples - fftSize) / hop + 1), out ((size_t) totalSamples),
          wsum ((size_t) totalSamples)
    {
    }

    std::vector<float> run (std::atomic<float>* progress, const std::function<bool()>& keepGoing)
    {
        for (int i = 0; i < frames; ++i)
        {
            if (i % cancelEvery == 0 && ! keepGoing())
                return {};

            const float t = frames > 1 ? (float) i / (float) (frames - 1) : 0.0f;
            e = getMorphEffectiveWeights (pointWeights, morphCurveFactor (curve, t));

            analyse (i);
            combine();
            if (i == 0)
                choosePhases();
            synthesise (i);
            advancePhase();

            if (progress != nullptr && i % progressEvery == 0)
                progress->store ((float) (i + 1) / (float) frames);
        }

        // Where fewer frames overlap (the first and last 1536 samples) the sum is
        // not raised above the full overlap's: a combined frame is no windowed
        // signal, and its edges divided by a tiny window would burst out.
        for (size_t n = 0; n < out.size(); ++n)
            out[n] = wsum[n] > 0.001f ? out[n] / std::max (wsum[n], fullOverlap) : 0.0f;

        if (progress != nullptr)
            progress->store (1.0f);
        return std::move (out);
    }

private:
    bool blending() const { return mode != MorphMode::cross && mode != MorphMode::swap; }

    void analyse (int frame)
    {
        for (size_t s = 0; s < slots.size(); ++s)
        {
            active[s] = slots[s].usable && (e[s] > 0.001f || (s == 0 && ! blending()));
            if (active[s])
                analyseSlot (s, frame);
        }
    }

    void analyseSlot (size_t s, int frame)
    {
        const auto& slot = slots[s];
        auto& f = analysed[s];
        const auto p = readPosition (slot, align, frame, total, slots[0].onset);

        // The frame read one hop on last time is often this frame: its spectrum and phases are kept.
        if (p == f.aheadPosition)
        {
            std::copy (f.aheadMagnitude.begin(), f.aheadMagnitude.end(), f.magnitude.begin());
            std::copy (f.aheadPhase.begin(), f.aheadPhase.end(), f.phase.begin());
        }
        else
        {
            const float* now = analyser.transform (slot, p);
            for (size_t n = 0; n < (size_t) numBins; ++n)
            {
                f.magnitude[n] = std::hypot (now[2 * n], now[2 * n + 1]);
                f.phase[n] = std::atan2 (now[2 * n + 1], now[2 * n]);
            }
        }

        const float* next = analyser.transform (slot, p + hop);
        f.aheadPosition = p + hop;
        for (size_t n = 0; n < (size_t) numBins; ++n)
        {
            f.aheadMagnitude[n] = std::hypot (next[2 * n], next[2 * n + 1]);
            f.aheadPhase[n] = std::atan2 (next[2 * n + 1], next[2 * n]);

            // The phase turned over one hop, measured against the bin's own advance.
            const double expected = hopAdvance * (double) n;
            const double turned = (double) f.aheadPhase[n] - (double) f.phase[n];
            f.frequency[n] = (float) ((expected + wrapPhase (turned - expected)) / hop);
        }

        binMean (f.magnitude.data(), f.envelope.data(), cumulative);
    }

    // The weighted mixture of the active slots (A included or not): magnitude,
    // frequency and envelope.
    void mixture (bool includeA, float* mx, float* fx, float* g)
    {
        float sum = 0.0f;
        for (size_t s = includeA ? 0 : 1; s < slots.size(); ++s)
            if (active[s])
                sum += e[s];

        if (! (sum > 0.0f))
        {
            for (int n = 0; n < numBins; ++n)
            {
                mx[n] = 0.0f;
                g[n] = 1.0f;
                fx[n] = (float) (binStep * n);
            }
            return;
        }

        std::fill (rootSum.begin(), rootSum.end(), 0.0);
        std::fill (logEnvelope.begin(), logEnvelope.end(), 0.0);
        std::fill (weight.begin(), weight.end(), 0.0);
        std::fill (weightedFrequency.begin(), weightedFrequency.end(), 0.0);

        for (size_t s = includeA ? 0 : 1; s < slots.size(); ++s)
        {
            if (! active[s])
                continue;
            const double ws = e[s] / sum;
            const auto& f = analysed[s];
            for (size_t n = 0; n < (size_t) numBins; ++n)
            {
                rootSum[n] += ws * std::sqrt ((double) f.magnitude[n]);
                logEnvelope[n] += ws * std::log ((double) f.envelope[n] + tiny);
                weight[n] += ws * f.magnitude[n];
                weightedFrequency[n] += ws * f.magnitude[n] * f.frequency[n];
            }
        }

        for (size_t n = 0; n < (size_t) numBins; ++n)
        {
            mx[n] = (float) (rootSum[n] * rootSum[n]);
            g[n] = (float) std::exp (logEnvelope[n]);
            fx[n] = (float) (weight[n] > tiny ? weightedFrequency[n] / weight[n] : binStep * (double) n);
        }

        // Pull the mixture's envelope toward the weighted mean of the envelopes.
        binMean (mx, scratch.data(), cumulative);
        for (size_t n = 0; n < (size_t) numBins; ++n)
            mx[n] *= std::clamp ((float) (g[n] / (scratch[n] + tiny)), 0.25f, 4.0f);
    }

    void combine()
    {
        if (blending())
        {
            mixture (true, magnitude.data(), frequency.data(), scratchEnvelope.data());
            return;
        }

        mixture (false, otherMagnitude.data(), otherFrequency.data(), otherEnvelope.data());
        const auto& a = analysed[0];
        const double eA = e[0];
        const double r = 1.0 - eA;
        const bool cross = mode == MorphMode::cross;

        for (size_t n = 0; n < (size_t) numBins; ++n)
        {
            const double fine = cross ? otherMagnitude[n] / (otherEnvelope[n] + tiny)
                                      : a.magnitude[n] / (a.envelope[n] + tiny);
            const double x = std::clamp (fine, 0.0, 8.0) * (cross ? a.envelope[n] : otherEnvelope[n]);
            magnitude[n] = (float) std::exp (eA * std::log (a.magnitude[n] + tiny) + r * std::log (x + tiny));

            if (! cross)
            {
                frequency[n] = a.frequency[n];
                continue;
            }
            const double wa = a.magnitude[n] * eA;
            const double wb = x * r;
            frequency[n] = wa + wb > tiny ? (float) ((a.frequency[n] * wa + otherFrequency[n] * wb) / (wa + wb))
                                          : otherFrequency[n];
        }
    }

    // The first frame takes each bin's phase from its loudest weighted slot.
    void choosePhases()
    {
        for (size_t n = 0; n < (size_t) numBins; ++n)
        {
            size_t pick = 0;
            float best = e[0] * analysed[0].magnitude[n];
            for (size_t s = 1; s < slots.size(); ++s)
            {
                const float v = e[s] * analysed[s].magnitude[n];
                if (active[s] && v > best)
                {
                    best = v;
                    pick = s;
                }
            }
            outPhase[n] = active[pick] ? analysed[pick].phase[n] : 0.0;
        }
    }

    // The phase vocoder: each bin turns by its frequency over one hop, from
    // this frame to the next (the frequency was measured over that same hop).
    void advancePhase()
    {
        for (size_t n = 0; n < (size_t) numBins; ++n)
            outPhase[n] = wrapPhase (outPhase[n] + hop * (double) frequency[n]);
    }

    void synthesise (int frame)
    {
        auto& work = analyser.work;
        std::fill (work.begin(), work.end(), 0.0f);
        for (size_t n = 0; n < (size_t) numBins; ++n)
        {
            work[2 * n] = magnitude[n] * (float) std::cos (outPhase[n]);
            work[2 * n + 1] = magnitude[n] * (float) std::sin (outPhase[n]);
        }
        analyser.fft.performRealOnlyInverseTransform (work.data());

        const auto at = (size_t) frame * hop;
        const auto count = std::min ((size_t) fftSize, out.size() - at);
        for (size_t o = 0; o < count; ++o)
        {
            const float w = analyser.window[o];
            out[at + o] += work[o] * w;
            wsum[at + o] += w * w;
        }
    }

    const std::array<PreparedSlot, 8>& slots;
    const int align, curve, mode;
    const std::array<float, 8> pointWeights;
    const int total, frames;

    Analyser analyser;
    std::array<SlotFrame, 8> analysed;
    std::array<float, 8> e {};
    std::array<bool, 8> active {};

    std::vector<double> cumulative = std::vector<double> ((size_t) numBins + 1);
    std::vector<double> rootSum = std::vector<double> ((size_t) numBins);
    std::vector<double> logEnvelope = std::vector<double> ((size_t) numBins);
    std::vector<double> weight = std::vector<double> ((size_t) numBins);
    std::vector<double> weightedFrequency = std::vector<double> ((size_t) numBins);
    std::vector<float> scratch = std::vector<float> ((size_t) numBins);

    std::vector<float> magnitude = std::vector<float> ((size_t) numBins);
    std::vector<float> frequency = std::vector<float> ((size_t) numBins);
    std::vector<float> scratchEnvelope = std::vector<float> ((size_t) numBins);
    std::vector<float> otherMagnitude = std::vector<float> ((size_t) numBins);
    std::vector<float> otherFrequency = std::vector<float> ((size_t) numBins);
    std::vector<float> otherEnvelope = std::vector<float> ((size_t) numBins);
    std::vector<double> outPhase = std::vector<double> ((size_t) numBins);

    std::vector<float> out, wsum;
};
} // namespace

std::vector<float> renderSpectralMorph (const std::array<PreparedSlot, 8>& slots, const MorphSettings& settings,
                                        const std::array<float, 8>& weights, int total, std::atomic<float>* progress,
                                        const std::function<bool()>& keepGoing)
{
    if (total < fftSize + hop || ! slots[0].usable)
        return {};

    SpectralRender render (slots, settings, weights, total);
    return render.run (progress, keepGoing);
}
} // namespace vell::brisanca
