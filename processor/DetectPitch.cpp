#include "processor/DetectPitch.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vell::brisanca
{
namespace
{
constexpr int windowSize = 4096;
constexpr int windowStep = 2048;
constexpr int maxCandidates = 12;
constexpr float quietestEnergy = 1.0e-4f;
constexpr float dipThreshold = 0.15f;

struct Window
{
    int start = 0;
    float energy = 0.0f;
};

// One window's estimate in MIDI pitch, or a negative number when the
// normalised difference never dips under the threshold. `d` is scratch.
double estimate (const float* x, int minLag, int maxLag, double sampleRate, std::vector<double>& sums,
                 std::vector<float>& d)
{
    const int width = std::max (windowSize - maxLag, 1);

    // The difference function D(t) for t = 1 .. maxLag, each sum taken over j in
    // ascending order; looping over t inside keeps that order and lets the
    // inner loop run over contiguous lags.
    std::fill (sums.begin(), sums.end(), 0.0);
    double* D = sums.data();
    for (int j = 0; j < width; ++j)
    {
        const float xj = x[j];
        const float* ahead = x + j;
        for (int t = 1; t <= maxLag; ++t)
        {
            const float diff = xj - ahead[t];
            D[t] += (double) diff * (double) diff;
        }
    }

    d[0] = 1.0f;
    double running = 0.0;
    for (int t = 1; t <= maxLag; ++t)
    {
        running += D[t];
        d[(size_t) t] = running > 0.0 ? (float) (D[t] * t / running) : 1.0f;
    }

    int t = minLag;
    while (t < maxLag && ! (d[(size_t) t] < dipThreshold))
        ++t;
    if (t >= maxLag)
        return -1.0;

    while (t + 1 < maxLag && d[(size_t) t] > d[(size_t) t + 1])
        ++t;

    const double a = d[(size_t) t - 1], b = d[(size_t) t], c = d[(size_t) t + 1];
    const double den = a - 2.0 * b + c;
    const double offset = den != 0.0 ? std::clamp (0.5 * (a - c) / den, -0.5, 0.5) : 0.0;

    const double frequency = sampleRate / (t + offset);
    return 69.0 + 12.0 * std::log2 (frequency / 440.0);
}

int regionIndex (double position, int n)
{
    const double at = std::isfinite (position) ? std::trunc ((double) n * position) : 0.0;
    return (int) std::clamp (at, 0.0, (double) n);
}
} // namespace

double pitchFromEstimates (int numCandidates, std::vector<double> estimates)
{
    const size_t needed = (size_t) std::max (2, numCandidates / 2);
    if (estimates.size() < needed)
        return -1.0;

    std::sort (estimates.begin(), estimates.end());
    return estimates[estimates.size() / 2];
}

double detectPitch (const RootSample& sound, double start, double end)
{
    const double sampleRate = sound.sampleRate;
    const int n = (int) sound.samples.size();
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate))
        return -1.0;

    const int maxLag = std::min ((int) (sampleRate / 40.0), 2048);
    // At least lag 1, so the dip always has a left neighbour.
    const int minLag = std::max ((int) (sampleRate / 2000.0), 1);

    const int lo = regionIndex (std::min (start, end), n);
    const int hi = regionIndex (std::max (start, end), n);
    if (maxLag <= minLag || hi - lo < maxLag + windowSize)
        return -1.0;

    const float* x = sound.samples.data();
    std::vector<Window> windows;
    for (int k = lo; k + windowSize + maxLag <= hi; k += windowStep)
    {
        float energy = 0.0f;
        for (int j = 0; j < windowSize; ++j)
            energy += x[k + j] * x[k + j];
        windows.push_back ({ k, energy });
    }

    // Equal energies keep window order, so a detection always repeats exactly.
    std::stable_sort (windows.begin(), windows.end(),
                      [] (const Window& a, const Window& b) { return a.energy > b.energy; });
    const int numCandidates = std::min ((int) windows.size(), maxCandidates);

    std::vector<double> sums ((size_t) maxLag + 1);
    std::vector<float> d ((size_t) maxLag + 1);
    std::vector<double> estimates;
    for (int i = 0; i < numCandidates; ++i)
    {
        const auto& window = windows[(size_t) i];
        if (window.energy < quietestEnergy)
            continue;
        const double pitch = estimate (x + window.start, minLag, maxLag, sampleRate, sums, d);
        if (pitch >= 0.0)
            estimates.push_back (pitch);
    }

    return pitchFromEstimates (numCandidates, std::move (estimates));
}
} // namespace vell::brisanca
