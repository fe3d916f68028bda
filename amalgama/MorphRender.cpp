/*
 * Turns morph settings into the samples of a hybrid and composes its name. The entry point checks
 * slot A, prepares all eight slots for its rate and gets the weights. It then either copies the
 * one region that already is the result, or fixes a length and hands over to the weave or the
 * spectral renderer. Slot A must have a usable region, since its rate and onset are the reference
 * for the other slots. Cancelling is polled between steps through the callback and gives an empty
 * vector.
 */
#include "amalgama/MorphRender.h"

#include "amalgama/SpectralMorph.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
constexpr float shortcutMargin = 0.001f;
constexpr float namedShare = 0.05f;
constexpr double weaveFadeSeconds = 0.015;

bool isStretch (int align)
{
    return align != MorphAlign::attack && align != MorphAlign::real;
}

// A value outside rise..wave counts as fixed, so getMorphLength applies the weights in full.
bool isFixed (int curve)
{
    return curve < MorphCurve::rise || curve > MorphCurve::wave;
}

std::vector<float> copyRegion (const PreparedSlot& slot)
{
    return { slot.data + slot.start, slot.data + slot.start + slot.length };
}

void publish (std::atomic<float>* progress, float value)
{
    if (progress != nullptr)
        progress->store (value);
}
} // namespace

int getMorphLength (const std::array<PreparedSlot, 8>& slots, const MorphSettings& settings,
                    const std::array<float, 8>& weights, double rate)
{
    double d = slots[0].length;
    if (isStretch (settings.align))
    {
        // O is the curve's mean factor: how much of the point's weights the hybrid hears on average.
        const double o = isFixed (settings.curve) ? 1.0 : 0.5;
        // A moving curve counts the weights by half and gives the other half to A. For A 48000 and
        // B 96000 samples at weights 0.5 each, that is 48000 * 0.75 + 96000 * 0.25 = 60000; a
        // fixed curve gives 24000 + 48000 = 72000.
        d = slots[0].length * (o * weights[0] + 1.0 - o);
        for (size_t k = 1; k < slots.size(); ++k)
            d += slots[k].length * o * weights[k];
        d = std::round (d);
    }

    if (d < morphMinimumLength)
        return morphMinimumLength;
    return (int) std::min (d, std::trunc (morphMaximumSeconds * rate));
}

std::vector<float> renderWeave (const std::array<PreparedSlot, 8>& slots, const MorphSettings& settings, int total,
                                double rate, std::atomic<float>* progress, const std::function<bool()>& keepGoing)
{
    const auto picks = getMorphWeavePicks (settings);
    std::vector<float> out;
    out.reserve ((size_t) total); // grown slot by slot, so first touching it is spread between the cancel checks
    const double slotLength = total / (double) morphWeaveSlots;
    const double fade = std::min (0.25 * slotLength, weaveFadeSeconds * rate);
    const int onsetA = slots[0].onset;

    for (int s = 0; s < morphWeaveSlots; ++s)
    {
        const auto& source = slots[(size_t) picks[(size_t) s]];
        const double t0 = s * slotLength;
        const double t1 = (s + 1) * slotLength;
        const int from = std::max (0, (int) (t0 - fade));
        const int to = std::min ((int) (t1 + fade) + 1, total);
        // New samples are zero and older ones stay, so the += below adds onto the fading tail of
        // the slot before.
        if (out.size() < (size_t) to)
            out.resize ((size_t) to);

        for (int k = from; k < to; ++k)
        {
            double p = 0.0;
            // Output sample onsetA lands on the source's own onset. With onsetA 1000 and a source
            // onset of 400, output 1000 reads region sample 400, and the first 600 outputs fall
            // before the region.
            if (settings.align == MorphAlign::attack)
                p = source.start + source.onset - onsetA + k;
            else if (settings.align == MorphAlign::real)
                p = source.start + k;
            else // the slot starts at its proportional place in the source, then plays at normal speed
                p = source.start + source.length * t0 / total + (k - t0);

            const double whole = std::floor (p);
            // The interpolation needs both neighbours inside the region; beyond it the source adds
            // nothing, and neither does a slot of length 0.
            if (whole < source.start || whole + 1 >= source.start + source.length)
                continue;

            const int i = (int) whole;
            const float frac = (float) (p - whole);
            const float value = source[i] + frac * (source[i + 1] - source[i]);
            // The ramps are centred on the slot borders: at k = t1 this slot and the next both
            // stand at 0.5, and across the fade their gains add up to 1. The fade's cap of a
            // quarter slot keeps one slot's two ramps apart.
            const double gain = std::min ((t1 + fade / 2 - k) / fade, (k - (t0 - fade / 2)) / fade);
            out[(size_t) k] += value * (float) std::clamp (gain, 0.0, 1.0);
        }

        if (! keepGoing())
            return {};
        publish (progress, (float) (s + 1) / morphWeaveSlots);
    }

    out.resize ((size_t) total);
    publish (progress, 1.0f);
    return out;
}

std::vector<float> morphSounds (const MorphSettings& settings, std::atomic<float>* progress,
                                const std::function<bool()>& keepGoing)
{
    if (! keepGoing())
        return {};
    publish (progress, 0.0f);

    const auto* a = settings.slots[0].sound;
    // The negated comparison also turns away a NaN rate.
    if (a == nullptr || ! (a->sampleRate > 0.0))
    {
        publish (progress, 1.0f);
        return {};
    }

    const double rate = a->sampleRate;
    std::array<PreparedSlot, 8> slots;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        slots[i] = prepareMorphSlot (settings.slots[i], rate);
        if (! keepGoing())
            return {};
    }

    const auto w = getMorphWeights (settings);
    if (! slots[0].usable)
    {
        publish (progress, 1.0f);
        return {};
    }

    // One source dominates: the hybrid is that source's region as it is.
    if (1.0f - w[0] < shortcutMargin)
    {
        publish (progress, 1.0f);
        return copyRegion (slots[0]);
    }
    // A lone slot other than A equals the hybrid just in this combination: ATTACK and REAL keep
    // A's length, and a moving curve keeps A in the mix.
    if (settings.mode == MorphMode::blend && settings.curve == MorphCurve::fixed && settings.align == MorphAlign::stretch)
    {
        for (size_t k = 1; k < slots.size(); ++k)
        {
            if (w[k] > 1.0f - shortcutMargin && slots[k].usable)
            {
                publish (progress, 1.0f);
                return copyRegion (slots[k]);
            }
        }
    }

    const int total = getMorphLength (slots, settings, w, rate);
    auto out = settings.mode == MorphMode::weave
                   ? renderWeave (slots, settings, total, rate, progress, keepGoing)
                   : renderSpectralMorph (slots, settings, w, total, progress, keepGoing);

    for (auto& x : out)
        if (! std::isfinite (x))
            x = 0.0f;

    publish (progress, 1.0f);
    return out;
}

juce::String getMorphHybridName (const MorphSettings& settings)
{
    const auto w = getMorphWeights (settings);
    juce::StringArray parts;

    for (size_t k = 1; k < settings.slots.size(); ++k)
    {
        const auto* sound = settings.slots[k].sound;
        // By default nearbyint rounds halves to even, so a weight of 0.125 reads 12%.
        if (w[k] > namedShare && sound != nullptr)
            parts.add (sound->name + " " + juce::String ((int) std::nearbyint (w[k] * 100.0f)) + "%");
    }

    const auto* a = settings.slots[0].sound;
    auto name = (a != nullptr ? a->name : juce::String()) + " x " + parts.joinIntoString (" + ");

    if (settings.mode > MorphMode::blend && settings.mode <= MorphMode::weave)
        name << " (" << morphModeNames[(size_t) settings.mode] << ")";
    return name;
}
} // namespace vell::brisanca
