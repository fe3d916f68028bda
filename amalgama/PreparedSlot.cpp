/*
 * Turns a slot's sound and region into the record the spectral render reads. The samples are
 * borrowed when the rates match and resampled otherwise, then the region's fractions are scaled to
 * sample positions. The onset search comes last because it reads through the data, start and
 * length set before it.
 */
#include "amalgama/PreparedSlot.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
// Offset from `start` of the first 512-sample block louder than a tenth of the loudest.
int findOnset (const PreparedSlot& p)
{
    if (p.length < morphOnsetBlock)
        return 0;

    // A trailing partial block is not measured: 1300 samples give 2 blocks and leave out the last
    // 276.
    const int blocks = p.length / morphOnsetBlock;
    std::vector<double> rms ((size_t) blocks);
    double peak = 0.0;

    for (int b = 0; b < blocks; ++b)
    {
        double sum = 0.0;
        const int from = p.start + b * morphOnsetBlock;
        for (int i = from; i < from + morphOnsetBlock; ++i)
            sum += (double) p[i] * (double) p[i];
        rms[(size_t) b] = std::sqrt (sum / morphOnsetBlock);
        peak = std::max (peak, rms[(size_t) b]);
    }

    // The comparison is strict, so a silent region, with a peak of 0, matches no block.
    for (int b = 0; b < blocks; ++b)
        if (rms[(size_t) b] > 0.1 * peak)
            return b * morphOnsetBlock;

    return 0;
}
} // namespace

std::vector<float> resampleLinear (const std::vector<float>& samples, double fromRate, double toRate)
{
    const double ratio = fromRate / toRate;
    const auto n = (juce::int64) samples.size();
    if (n == 0)
        return {};

    // Keeps the last position inside the input: 4 samples from 24000 to 48000 give ratio 0.5 and 7
    // outputs, at positions 0 to 3.
    const auto count = std::max<juce::int64> ((juce::int64) std::floor ((double) (n - 1) / ratio) + 1, 1);
    std::vector<float> out ((size_t) count);

    for (juce::int64 m = 0; m < count; ++m)
    {
        const double position = (double) m * ratio;
        const auto i = (juce::int64) std::floor (position);
        if (i + 1 >= n)
        {
            out[(size_t) m] = samples.back();
            continue;
        }
        const auto frac = (float) (position - (double) i);
        out[(size_t) m] = samples[(size_t) i] + frac * (samples[(size_t) i + 1] - samples[(size_t) i]);
    }

    return out;
}

PreparedSlot prepareMorphSlot (const MorphSettings::Slot& slot, double rate)
{
    PreparedSlot p;
    if (slot.sound == nullptr || slot.sound->samples.empty())
        return p;

    const auto& sound = *slot.sound;
    if (std::abs (sound.sampleRate - rate) < 1.0e-6)
    {
        p.data = sound.samples.data();
        p.size = (int) sound.samples.size();
    }
    else
    {
        p.resampled = resampleLinear (sound.samples, sound.sampleRate, rate);
        // Moving the record keeps this pointer valid, as the buffer moves along; a copy's would
        // still point into the original's buffer.
        p.data = p.resampled.data();
        p.size = (int) p.resampled.size();
    }

    const auto [start, end] = clampMorphRegion (slot.start, slot.end);
    const auto [lo, hi] = std::minmax (start, end);
    p.start = std::min ((int) ((double) lo * p.size), p.size);
    // At least one sample, but 0 when start already equals size.
    p.length = std::min (std::max ((int) ((double) (hi - lo) * p.size), 1), p.size - p.start);
    p.onset = findOnset (p);
    p.usable = p.length >= morphMinimumRegion;
    return p;
}
} // namespace vell::brisanca
