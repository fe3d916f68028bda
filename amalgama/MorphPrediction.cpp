/*
 * Predicts a hybrid's look from the analysis of its source sounds, without rendering audio. For
 * each picture column the time gives the curve's weights and one analysis frame per slot; for each
 * band the slots' values are then combined by the mode's rule into a brightness and a set of
 * colour shares, which become one pixel. Grids, onsets and frame lengths are worked out once per
 * picture and shared by its columns. The level tracks take another path, through the model's
 * source positions.
 */
#include "amalgama/MorphPrediction.h"

#include "ui/kit/Skin.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
constexpr float tiny = 1.0e-6f;

juce::Colour channelSums (float r, float g, float b)
{
    // Clamped before the cast, as a sum above 1 would otherwise wrap around in the uint8.
    const auto channel = [] (float v) { return (juce::uint8) juce::roundToInt (std::clamp (v, 0.0f, 1.0f) * 255.0f); };
    return juce::Colour (channel (r), channel (g), channel (b));
}

double secondsOf (const RootSample& sound)
{
    return sound.sampleRate > 0.0 ? (double) sound.samples.size() / sound.sampleRate : 0.0;
}

// The band value of slot i at `frame`, 0 when silent or past its analysis.
float bandValue (const RootSample* sound, int frame, int band)
{
    if (sound == nullptr || frame < 0 || frame >= (int) sound->spectrum.size())
        return 0.0f;
    // Negative values are lifted to 0 because getMorphBand takes their square root.
    return std::max (sound->spectrum[(size_t) frame][(size_t) band], 0.0f);
}
} // namespace

juce::Colour getMorphSlotColour (int slot)
{
    // Built on the first call and kept, so a later change of fjord() does not reach these colours.
    static const std::array<juce::Colour, morphSlotCount> colours = []
    {
        const auto& f = fjord();
        return std::array<juce::Colour, morphSlotCount> { f.mint, f.violet, f.ice, f.pink, f.amber,
                                                          f.sky,  juce::Colour (0xffe8f0b0), f.sea.brighter (0.9f) };
    }();
    return colours[(size_t) std::clamp (slot, 0, morphSlotCount - 1)];
}

juce::Colour sumMorphSlotColours (const MorphSlotValues& weights, bool fallBackToA)
{
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (int i = 0; i < morphSlotCount; ++i)
    {
        const auto c = getMorphSlotColour (i);
        const float w = weights[(size_t) i];
        r += w * c.getFloatRed();
        g += w * c.getFloatGreen();
        b += w * c.getFloatBlue();
    }
    if (fallBackToA && r + g + b == 0.0f)
        return getMorphSlotColour (0);
    return channelSums (r, g, b);
}

juce::Colour shareMorphSlotColours (const MorphSlotValues& shares)
{
    float total = 0.0f;
    for (float q : shares)
        total += q;
    // Guards the division below, and a NaN total ends here too.
    if (! (total > 1.0e-4f))
        return getMorphSlotColour (0);

    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (int i = 0; i < morphSlotCount; ++i)
    {
        const auto c = getMorphSlotColour (i);
        const float q = shares[(size_t) i];
        r += q * c.getFloatRed();
        g += q * c.getFloatGreen();
        b += q * c.getFloatBlue();
    }
    return channelSums (r / total, g / total, b / total);
}

juce::Colour litMorphColour (juce::Colour colour, float value)
{
    // The exponent lifts quiet bands: 0.1 becomes about 0.25. The frost part grows with p squared,
    // from under 2 % there to 25 % at full level.
    const float p = std::pow (std::clamp (value, 0.0f, 1.0f), 0.6f);
    const auto& f = fjord();
    return f.black.interpolatedWith (colour.interpolatedWith (f.frost, 0.25f * p * p), p);
}

MorphFrameGrid getMorphFrameGrid (float start, float end)
{
    const auto [lo, hi] = std::minmax (start, end);
    // `hi` is exclusive: a region of 0.25 to 0.75 covers frames 64 to 191. Equal bounds give an
    // empty grid.
    return { (int) (lo * (float) morphPictureWidth), (int) (hi * (float) morphPictureWidth) };
}

int getMorphOnsetFrame (const RootSample& sound, MorphFrameGrid grid)
{
    const int lo = std::max (grid.lo, 0);
    const int hi = std::min (grid.hi, (int) sound.level.size());
    float loudest = 0.0f;
    for (int j = lo; j < hi; ++j)
        loudest = std::max (loudest, sound.level[(size_t) j]);
    for (int j = lo; j < hi; ++j)
        if (sound.level[(size_t) j] > 0.1f * loudest)
            return j - grid.lo;
    return 0;
}

// Keeps a reference to `s`, so the settings must outlive this object; a temporary would leave it
// dangling.
MorphPredictionSlots::MorphPredictionSlots (const MorphSettings& s) : settings (s)
{
    for (int i = 0; i < morphSlotCount; ++i)
    {
        const auto& slot = s.slots[(size_t) i];
        grids[(size_t) i] = getMorphFrameGrid (slot.start, slot.end);
        if (slot.sound == nullptr)
            continue;
        onsets[(size_t) i] = getMorphOnsetFrame (*slot.sound, grids[(size_t) i]);
        // The analysis frames span the whole sound, so a 4 s sound has 1/64 s per frame.
        secondsPerFrame[(size_t) i] = secondsOf (*slot.sound) / (double) morphPictureWidth;
    }
    if (s.slots[0].sound != nullptr)
        secondsA = secondsOf (*s.slots[0].sound);
}

int getMorphPredictedFrame (const MorphPredictionSlots& slots, int slot, float t)
{
    const auto i = (size_t) std::clamp (slot, 0, morphSlotCount - 1);
    if (slots.settings.slots[i].sound == nullptr)
        return -1;

    const auto grid = slots.grids[i];
    // Stretching ignores lengths in seconds, so it is settled before the frame length is needed.
    // The clamp turns frame 256, reached at t = 1 in a full region, into 255.
    if (clampMorphAlign (slots.settings.align) == MorphAlign::stretch)
        return std::clamp (grid.lo + (int) (t * (float) (grid.hi - grid.lo)), 0, morphPictureWidth - 1);

    // A sound without samples or sample rate has no frame length to divide by.
    const double fs = slots.secondsPerFrame[i];
    if (! (fs > 0.0))
        return -1;

    const auto& a = slots.settings.slots[0];
    // Time into A's region, counted in this slot's frames: with a whole 2 s A and a 4 s source, t
    // = 0.5 is one second, or 64 frames past grid.lo.
    double pos = (double) t * slots.secondsA * std::abs ((double) a.end - (double) a.start) / fs + grid.lo;
    if (slots.settings.align == MorphAlign::attack)
        pos += slots.onsets[i] - slots.onsets[0] * slots.secondsPerFrame[0] / fs;

    const int frame = (int) pos;
    // Outside its region a slot is silent instead of holding its edge frame.
    return frame >= grid.lo && frame < grid.hi ? frame : -1;
}

MorphBand getMorphBand (int mode, const MorphSlotValues& s, const MorphSlotValues& wt, int weaveSlot)
{
    MorphBand band;
    mode = clampMorphMode (mode);

    if (mode == MorphMode::weave)
    {
        const auto n = (size_t) std::clamp (weaveSlot, 0, morphSlotCount - 1);
        // The picked slot sounds at its full band value; its weight has already decided how often
        // it is picked.
        band.value = s[n];
        band.shares[n] = 1.0f;
        return band;
    }

    if (mode == MorphMode::blend)
    {
        MorphSlotValues a {};
        float sum = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            sum += (a[i] = std::sqrt (s[i]) * wt[i]);
        band.value = sum * sum;
        if (sum > tiny)
            for (size_t i = 0; i < a.size(); ++i)
                band.shares[i] = a[i] / sum;
        else
            band.shares[0] = 1.0f;
        return band;
    }

    // CROSS and SWAP: A against the others' tone.
    float othersWeight = 0.0f;
    for (size_t i = 1; i < wt.size(); ++i)
        othersWeight += wt[i];

    MorphSlotValues wn {}, a {};
    float sum = 0.0f;
    for (size_t i = 1; i < wt.size(); ++i)
    {
        // B..H are weighed among themselves, without A: weights 0.3 and 0.1 become 0.75 and 0.25.
        wn[i] = othersWeight > 0.0f ? wt[i] / othersWeight : 0.0f;
        sum += (a[i] = std::sqrt (s[i]) * wn[i]);
    }
    const float others = sum * sum;
    // CROSS keeps A's exponent at 0.5 or more, while SWAP lets it fall to 0. For a weight of 0.4
    // that is 0.7 against 0.4.
    const float e = mode == MorphMode::cross ? 0.5f + 0.5f * wt[0] : wt[0];

    // A weighted geometric mean: 0.25 and 0.01 at e = 0.5 give about 0.05. `tiny` keeps one silent
    // side from forcing the product to exactly 0.
    band.value = std::pow (s[0] + tiny, e) * std::pow (others + tiny, 1.0f - e);
    band.shares[0] = e;
    for (size_t i = 1; i < wt.size(); ++i)
        band.shares[i] = (1.0f - e) * (sum > tiny ? a[i] / sum : wn[i]);
    return band;
}

MorphSlotValues getMorphColourShares (int mode, MorphSlotValues shares)
{
    mode = clampMorphMode (mode);
    if (mode == MorphMode::cross)
    {
        shares[0] = 0.0f;
        // The small addition keeps the total above the limit in shareMorphSlotColours, which would
        // otherwise fall back to A's colour.
        for (size_t i = 1; i < shares.size(); ++i)
            shares[i] += 0.001f;
    }
    else if (mode == MorphMode::swap)
    {
        // The others' shares from getMorphBand add up to 1 at most, so A's colour makes up at
        // least about half of the mix.
        shares[0] = 1.0f;
    }
    return shares;
}

juce::Image makeMorphLanePicture (const RootSample* sound, juce::Colour colour)
{
    juce::Image picture (juce::Image::ARGB, morphPictureWidth, morphPictureHeight, true);
    if (sound == nullptr)
        return picture;

    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
    // A shorter analysis leaves the columns to its right transparent.
    const int frames = std::min ((int) sound->spectrum.size(), morphPictureWidth);
    for (int x = 0; x < frames; ++x)
        for (int b = 0; b < morphPictureHeight; ++b)
            pixels.setPixelColour (x, morphPictureHeight - 1 - b, litMorphColour (colour, sound->spectrum[(size_t) x][(size_t) b]));
    return picture;
}

juce::Image makeMorphPreview (const MorphSettings& settings)
{
    juce::Image picture (juce::Image::ARGB, morphPictureWidth, morphPictureHeight, true);
    if (settings.slots[0].sound == nullptr)
        return picture;

    const int mode = clampMorphMode (settings.mode);
    const auto w = getMorphWeights (settings);
    std::array<int, morphWeaveSlots> weave {};
    // Each call runs the whole diffusion, so it is done once per time slot and not per column.
    // Sampling the middle of a slot keeps rounding from reaching a neighbour.
    for (int k = 0; k < morphWeaveSlots; ++k)
        weave[(size_t) k] = getMorphWeaveSlotAt (settings, ((float) k + 0.5f) / (float) morphWeaveSlots);

    const MorphPredictionSlots slots (settings);
    juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

    for (int x = 0; x < morphPictureWidth; ++x)
    {
        // Divided by width - 1, so the last column shows t = 1 exactly.
        const float t = (float) x / (float) (morphPictureWidth - 1);
        const auto wt = getMorphEffectiveWeights (w, morphCurveFactor (settings.curve, t));
        const int weaveSlot = weave[(size_t) std::clamp ((int) (t * (float) morphWeaveSlots), 0, morphWeaveSlots - 1)];

        std::array<int, morphSlotCount> frames {};
        // A frame depends on the column alone, so it is looked up before the loop over the bands.
        for (int i = 0; i < morphSlotCount; ++i)
            frames[(size_t) i] = getMorphPredictedFrame (slots, i, t);

        for (int b = 0; b < morphPictureHeight; ++b)
        {
            MorphSlotValues s {};
            for (size_t i = 0; i < s.size(); ++i)
                s[i] = bandValue (settings.slots[i].sound, frames[i], b);

            const auto band = getMorphBand (mode, s, wt, weaveSlot);
            const auto mix = shareMorphSlotColours (getMorphColourShares (mode, band.shares));
            pixels.setPixelColour (x, morphPictureHeight - 1 - b, litMorphColour (mix, band.value));
        }
    }
    return picture;
}

void makeMorphLevelTracks (const MorphSettings& settings, std::array<MorphTrack, morphSlotCount>& levelTracks,
                           MorphTrack& othersTrack)
{
    for (int i = 0; i < morphSlotCount; ++i)
    {
        const auto* sound = settings.slots[(size_t) i].sound;
        const int n = sound != nullptr ? (int) sound->level.size() : 0;
        for (int k = 0; k < morphTrackLength; ++k)
        {
            const float pos = getMorphSourcePosition (settings, i, ((float) k + 0.5f) / (float) morphTrackLength);
            // -1 marks silence and stays distinct from a level of 0, which the mean below still
            // counts.
            levelTracks[(size_t) i][(size_t) k] =
                pos < 0.0f || n == 0 ? -1.0f : sound->level[(size_t) std::clamp ((int) (pos * (float) n), 0, n - 1)];
        }
    }

    // These are the point's weights alone; the curve does not move them along the track.
    const auto w = getMorphWeights (settings);
    for (size_t k = 0; k < othersTrack.size(); ++k)
    {
        float sum = 0.0f, weight = 0.0f;
        for (size_t i = 1; i < levelTracks.size(); ++i)
            if (levelTracks[i][k] >= 0.0f)
            {
                sum += levelTracks[i][k] * w[i];
                weight += w[i];
            }
        // With nobody sounding the mean is 0, not the -1 of the slot tracks.
        othersTrack[k] = weight > 1.0e-4f ? sum / weight : 0.0f;
    }
}
} // namespace vell::brisanca
