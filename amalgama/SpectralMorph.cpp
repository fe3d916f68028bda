#include "amalgama/SpectralMorph.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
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

// a less the whole turns nearest to it (halves away from zero): into -pi..pi.
double wrapPhase (double a)
{
    const double turns = a / twoPi;
    return a - twoPi * (double) (long long) (turns + (turns < 0.0 ? -0.5 : 0.5));
}

using Complex = std::complex<float>;

// One frame to analyse: a slot read from position p, its 1025 bins to go into `bins`.
struct FrameRequest
{
    const PreparedSlot* slot = nullptr;
    juce::int64 position = 0;
    Complex* bins = nullptr;
};

// The transform and its periodic Hann window. Frames are real, so two at a
// time share one complex transform: one in the real part, one in the
// imaginary part, taken apart again by the symmetry of real spectra.
struct Analyser
{
    juce::dsp::FFT fft { fftOrder };
    std::vector<float> window;
    std::vector<float> work;  // the inverse transform's buffer
    std::vector<Complex> packed, spectrum;

    Analyser() : window ((size_t) fftSize), work ((size_t) fftSize * 2), packed ((size_t) fftSize), spectrum ((size_t) fftSize)
    {
        for (int k = 0; k < fftSize; ++k)
            window[(size_t) k] = (float) (0.5 - 0.5 * std::cos (twoPi * k / fftSize));
    }

    void analyse (const FrameRequest* requests, int count)
    {
        for (int i = 0; i < count; i += 2)
            analysePair (requests[i], i + 1 < count ? &requests[i + 1] : nullptr);
    }

private:
    // The windowed frame read from position p; outside the region is silence.
    void readFrame (const FrameRequest& r, bool imaginary)
    {
        const auto& slot = *r.slot;
        const auto from = (int) std::clamp<juce::int64> (slot.start - r.position, 0, fftSize);
        const auto to = (int) std::clamp<juce::int64> (slot.start + slot.length - r.position, 0, fftSize);

        for (int k = 0; k < fftSize; ++k)
        {
            const float x = k >= from && k < to ? slot[(int) (r.position + k)] * window[(size_t) k] : 0.0f;
            if (imaginary)
                packed[(size_t) k].imag (x);
            else
                packed[(size_t) k] = { x, 0.0f };
        }
    }

    void analysePair (const FrameRequest& first, const FrameRequest* second)
    {
        readFrame (first, false);
        if (second != nullptr)
            readFrame (*second, true);

        fft.perform (packed.data(), spectrum.data(), false);

        for (size_t n = 0; n < (size_t) numBins; ++n)
        {
            const Complex z = spectrum[n];
            const Complex mirror = std::conj (spectrum[(fftSize - n) & (fftSize - 1)]);
            first.bins[n] = 0.5f * (z + mirror);
            if (second != nullptr)
                second->bins[n] = Complex (0.0f, -0.5f) * (z - mirror);
        }
    }
};

// One slot's analysed frame, kept while the slot sits out.
struct SlotFrame
{
    std::vector<float> magnitude = std::vector<float> ((size_t) numBins);
    std::vector<float> phase = std::vector<float> ((size_t) numBins);
    std::vector<float> frequency = std::vector<float> ((size_t) numBins);
    std::vector<float> envelope = std::vector<float> ((size_t) numBins);

    // The bins of the frame and of the frame one hop further on, read for the frequencies.
    std::vector<Complex> now = std::vector<Complex> ((size_t) numBins);
    std::vector<Complex> ahead = std::vector<Complex> ((size_t) numBins);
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
          total (totalSamples), frames ((totalSamples - fftSize) / hop + 1)
    {
        // Grown frame by frame: first touching a large block costs, and is spread between the cancel checks.
        out.reserve ((size_t) totalSamples);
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
        out.resize ((size_t) total);
        for (int n = 0; n < total; ++n)
        {
            const float sum = windowSum (n);
            out[(size_t) n] = sum > 0.001f ? out[(size_t) n] / std::max (sum, fullOverlap) : 0.0f;
        }

        if (progress != nullptr)
            progress->store (1.0f);
        return std::move (out);
    }

private:
    bool blending() const { return mode != MorphMode::cross && mode != MorphMode::swap; }

    void analyse (int frame)
    {
        int count = 0;
        for (size_t s = 0; s < slots.size(); ++s)
        {
            active[s] = slots[s].usable && (e[s] > 0.001f || (s == 0 && ! blending()));
            if (! active[s])
                continue;

            auto& f = analysed[s];
            const auto p = readPosition (slots[s], align, frame, total, slots[0].onset);

            // The frame read one hop on last time is often this frame: it is kept.
            if (p == f.aheadPosition)
                std::copy (f.ahead.begin(), f.ahead.end(), f.now.begin());
            else
                requests[(size_t) count++] = { &slots[s], p, f.now.data() };

            requests[(size_t) count++] = { &slots[s], p + hop, f.ahead.data() };
            f.aheadPosition = p + hop;
        }

        analyser.analyse (requests.data(), count);

        for (size_t s = 0; s < slots.size(); ++s)
        {
            if (! active[s])
                continue;

            // The phase turned over one hop, measured against each bin's own advance.
            auto& f = analysed[s];
            for (size_t n = 0; n < (size_t) numBins; ++n)
            {
                const auto now = f.now[n];
                const auto ahead = f.ahead[n];
                f.magnitude[n] = std::sqrt (now.real() * now.real() + now.imag() * now.imag());
                if (frame == 0)
                    f.phase[n] = std::arg (now);

                // A silent bin has phase 0.
                const double turned = now != Complex() && ahead != Complex() ? std::arg (ahead * std::conj (now))
                                                                             : std::arg (ahead) - std::arg (now);
                const double expected = hopAdvance * (double) n;
                f.frequency[n] = (float) ((expected + wrapPhase (turned - expected)) / hop);
            }
            binMean (f.magnitude.data(), f.envelope.data(), cumulative);
        }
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
        auto& work = analyser.work; // the transform fills the negative frequencies itself
        for (size_t n = 0; n < (size_t) numBins; ++n)
        {
            work[2 * n] = magnitude[n] * (float) std::cos (outPhase[n]);
            work[2 * n + 1] = magnitude[n] * (float) std::sin (outPhase[n]);
        }
        analyser.fft.performRealOnlyInverseTransform (work.data());

        const auto at = (size_t) frame * hop;
        const auto end = std::min (at + (size_t) fftSize, (size_t) total);
        if (out.size() < end)
            out.resize (end);
        for (size_t o = 0; o < end - at; ++o)
            out[at + o] += work[o] * analyser.window[o];
    }

    // The squared windows of the frames that reach sample n, summed in frame order.
    float windowSum (int n) const
    {
        float sum = 0.0f;
        const int last = std::min (frames - 1, n / hop);
        for (int i = n >= fftSize ? (n - fftSize) / hop + 1 : 0; i <= last; ++i)
        {
            const float w = analyser.window[(size_t) (n - i * hop)];
            sum += w * w;
        }
        return sum;
    }

    const std::array<PreparedSlot, 8>& slots;
    const int align, curve, mode;
    const std::array<float, 8> pointWeights;
    const int total, frames;

    Analyser analyser;
    std::array<SlotFrame, 8> analysed;
    std::array<FrameRequest, 16> requests {};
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

    std::vector<float> out;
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
