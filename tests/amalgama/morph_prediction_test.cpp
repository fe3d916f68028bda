// What the AMALGAMA view predicts of a hybrid: slot colours and their mixes,
// the frame grid and onsets, the frame each slot sounds at, band values and
// shares per mode, the pictures and the level tracks.

#include "amalgama/MorphPrediction.h"
#include "amalgama/MorphView.h"
#include "tests/MorphViewTestKit.h"

#include <gtest/gtest.h>

using namespace vell::brisanca;
using vell::testkit::analysedTone;

namespace
{
// A hand-made sound with a given spectrum value everywhere and a level curve.
RootSamplePtr flatSound (float band, std::vector<float> level = std::vector<float> (256, 1.0f), double seconds = 1.0)
{
    auto s = std::make_shared<RootSample>();
    s->samples.assign ((size_t) (seconds * 1000.0), 0.1f);
    s->sampleRate = 1000.0;
    s->name = "flat";
    s->spectrum.assign (256, {});
    for (auto& frame : s->spectrum)
        frame.fill (band);
    s->level = std::move (level);
    return s;
}

MorphSlotValues only (size_t slot, float v)
{
    MorphSlotValues values {};
    values[slot] = v;
    return values;
}
} // namespace

TEST (MorphPrediction, SlotColoursAndMixes)
{
    const std::array<juce::uint32, 8> argb { 0xff59f0c8, 0xffa48cff, 0xffaee3ff, 0xffff8fb8,
                                              0xffffb36b, 0xff6fb8e6, 0xffe8f0b0, 0xff82b3a9 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (ui::MorphView::slotColour (i).getARGB(), argb[(size_t) i]) << i;
    EXPECT_EQ (ui::MorphView::slotColour (-3), ui::MorphView::slotColour (0));
    EXPECT_EQ (ui::MorphView::slotColour (12), ui::MorphView::slotColour (7));

    // The point's colour: summed, not divided; no weight at all falls back to A.
    EXPECT_EQ (sumMorphSlotColours (only (1, 1.0f), true), getMorphSlotColour (1));
    EXPECT_EQ (sumMorphSlotColours ({}, true), getMorphSlotColour (0));
    EXPECT_EQ (sumMorphSlotColours ({}, false), juce::Colour (0xff000000));
    EXPECT_EQ (sumMorphSlotColours (only (3, 2.0f), false), juce::Colour (0xffffffff)); // limited to 1
    const auto half = sumMorphSlotColours (only (2, 0.5f), false);
    EXPECT_EQ (half.getRed(), juce::roundToInt (0xae * 0.5f));

    // Shares are divided by their total; a total of 1e-4 or less gives A.
    EXPECT_EQ (shareMorphSlotColours (only (4, 0.3f)), getMorphSlotColour (4));
    EXPECT_EQ (shareMorphSlotColours (only (4, 0.00005f)), getMorphSlotColour (0));
}

TEST (MorphPrediction, FrameGridAndOnset)
{
    EXPECT_EQ (getMorphFrameGrid (0.25f, 0.75f).lo, 64);
    EXPECT_EQ (getMorphFrameGrid (0.75f, 0.25f).lo, 64); // reversed regions read the same frames
    EXPECT_EQ (getMorphFrameGrid (0.75f, 0.25f).hi, 192);
    EXPECT_EQ (getMorphFrameGrid (0.0f, 1.0f).hi, 256);

    std::vector<float> level (256, 0.0f);
    for (int j = 100; j < 256; ++j)
        level[(size_t) j] = 0.8f;
    level[90] = 0.05f; // below a tenth of the loudest
    const auto sound = flatSound (0.5f, level);
    EXPECT_EQ (getMorphOnsetFrame (*sound, { 0, 256 }), 100);
    EXPECT_EQ (getMorphOnsetFrame (*sound, { 80, 256 }), 20);   // counted from lo
    EXPECT_EQ (getMorphOnsetFrame (*flatSound (0.5f, std::vector<float> (256, 0.0f)), { 0, 256 }), 0); // silence
    EXPECT_EQ (getMorphOnsetFrame (*flatSound (0.5f, {}), { 0, 256 }), 0);                              // no levels
}

TEST (MorphPrediction, PredictedFramesByAlign)
{
    MorphSettings settings;
    const auto a = flatSound (0.5f, std::vector<float> (256, 1.0f), 1.0);
    std::vector<float> late (256, 0.0f);
    for (int j = 128; j < 256; ++j)
        late[(size_t) j] = 1.0f;
    const auto b = flatSound (0.5f, late, 2.0); // twice as long, its attack half way
    settings.slots[0] = { a.get(), 0.0f, 1.0f };
    settings.slots[1] = { b.get(), 0.25f, 0.75f };

    struct Case
    {
        int align;
        int slot;
        float t;
        int frame;
    };
    const Case cases[] {
        { MorphAlign::stretch, 0, 0.0f, 0 },   { MorphAlign::stretch, 0, 1.0f, 255 }, // limited to 255
        { MorphAlign::stretch, 1, 0.5f, 128 }, { MorphAlign::stretch, 2, 0.5f, -1 },   // empty slot
        { MorphAlign::real, 1, 0.0f, 64 },     { MorphAlign::real, 1, 0.5f, 128 },     // half speed on a twice-long sound
        { MorphAlign::real, 1, 1.0f, -1 },                                              // past the region
        { MorphAlign::attack, 1, 0.0f, 128 },  // its onset (64 frames into the region) lined up with A's (0)
        { MorphAlign::attack, 1, 0.6f, -1 },
    };
    for (const auto& c : cases)
    {
        settings.align = c.align;
        const MorphPredictionSlots slots (settings);
        EXPECT_EQ (getMorphPredictedFrame (slots, c.slot, c.t), c.frame) << c.align << " " << c.slot << " " << c.t;
    }
}

TEST (MorphPrediction, BandValuesAndSharesPerMode)
{
    MorphSlotValues s {}, wt {};
    s[0] = 0.25f;
    s[1] = 1.0f;
    wt[0] = 0.5f;
    wt[1] = 0.5f;

    // BLEND: amplitudes (square roots) mixed by weight, then squared.
    auto band = getMorphBand (MorphMode::blend, s, wt, 0);
    EXPECT_FLOAT_EQ (band.value, 0.5625f); // (0.5 * 0.5 + 1 * 0.5)^2
    EXPECT_FLOAT_EQ (band.shares[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (band.shares[1], 2.0f / 3.0f);
    EXPECT_FLOAT_EQ (getMorphBand (MorphMode::blend, {}, wt, 0).shares[0], 1.0f); // silence is A's

    // WEAVE: only the slot of the moment, silent or not.
    band = getMorphBand (MorphMode::weave, s, wt, 1);
    EXPECT_FLOAT_EQ (band.value, 1.0f);
    EXPECT_EQ (band.shares, only (1, 1.0f));
    EXPECT_FLOAT_EQ (getMorphBand (MorphMode::weave, s, wt, 5).value, 0.0f);

    // CROSS: A's loudness weighs 0.5 + 0.5 wt_A; SWAP: wt_A.
    band = getMorphBand (MorphMode::cross, s, wt, 0);
    EXPECT_NEAR (band.value, std::pow (0.25f, 0.75f) * std::pow (1.0f, 0.25f), 1e-5);
    EXPECT_FLOAT_EQ (band.shares[0], 0.75f);
    EXPECT_FLOAT_EQ (band.shares[1], 0.25f);
    band = getMorphBand (MorphMode::swap, s, wt, 0);
    EXPECT_NEAR (band.value, 0.5f, 1e-5);
    EXPECT_FLOAT_EQ (band.shares[1], 0.5f);

    // Silent others: their shares follow the weights.
    band = getMorphBand (MorphMode::cross, only (0, 0.25f), wt, 0);
    EXPECT_FLOAT_EQ (band.shares[1], 0.25f);

    // The colour shares: CROSS leaves A out, SWAP always keeps it whole.
    const auto cross = getMorphColourShares (MorphMode::cross, { 0.75f, 0.25f });
    EXPECT_FLOAT_EQ (cross[0], 0.0f);
    EXPECT_FLOAT_EQ (cross[1], 0.251f);
    EXPECT_FLOAT_EQ (cross[7], 0.001f);
    EXPECT_FLOAT_EQ (getMorphColourShares (MorphMode::swap, { 0.1f, 0.9f })[0], 1.0f);
    EXPECT_FLOAT_EQ (getMorphColourShares (MorphMode::blend, { 0.1f, 0.9f })[0], 0.1f);
    // Out-of-table modes are read as the nearest one.
    EXPECT_EQ (getMorphColourShares (9, { 0.1f, 0.9f }), getMorphColourShares (MorphMode::weave, { 0.1f, 0.9f }));
}

TEST (MorphPrediction, LanePicture)
{
    const auto c = getMorphSlotColour (2);
    auto sound = std::make_shared<RootSample> (*flatSound (0.0f));
    sound->spectrum.resize (100);  // a short analysis: only its frames are lit
    sound->spectrum[10][0] = 1.0f; // lowest band at the bottom
    sound->spectrum[20][63] = 7.0f; // limited to 1

    const auto picture = makeMorphLanePicture (sound.get(), c);
    EXPECT_EQ (picture.getWidth(), 256);
    EXPECT_EQ (picture.getHeight(), 64);
    EXPECT_EQ (picture.getPixelAt (10, 63), litMorphColour (c, 1.0f));
    EXPECT_EQ (picture.getPixelAt (20, 0), litMorphColour (c, 1.0f));
    EXPECT_EQ (picture.getPixelAt (10, 0), vell::brisanca::fjord().black);
    EXPECT_EQ (picture.getPixelAt (150, 30).getAlpha(), 0); // beyond the analysis: cleared
    EXPECT_EQ (makeMorphLanePicture (nullptr, c).getPixelAt (0, 0).getAlpha(), 0);

    // Full value: the colour taken a quarter of the way to frost.
    EXPECT_EQ (litMorphColour (c, 1.0f), c.interpolatedWith (vell::brisanca::fjord().frost, 0.25f));
}

TEST (MorphPrediction, PreviewColoursPerMode)
{
    const auto a = flatSound (0.6f), b = flatSound (0.6f);
    MorphSettings settings;
    EXPECT_EQ (makeMorphPreview (settings).getPixelAt (100, 30).getAlpha(), 0); // no A: cleared

    settings.slots[0] = { a.get(), 0.0f, 1.0f };
    settings.slots[1] = { b.get(), 0.0f, 1.0f };
    settings.point = getMorphAnchor (1); // B alone by the point

    const auto pixel = [&] (int mode)
    {
        settings.mode = mode;
        return makeMorphPreview (settings).getPixelAt (128, 32);
    };
    using vell::testkit::near;
    const auto litB = litMorphColour (getMorphSlotColour (1), 0.6f);
    const auto litAB = litMorphColour (shareMorphSlotColours ({ 1.0f, 1.0f }), 0.6f);
    EXPECT_TRUE (near (pixel (MorphMode::blend), litB, 1));
    // CROSS: A's colour left out (its loudness still shapes the value).
    EXPECT_TRUE (near (pixel (MorphMode::cross), litB, 4));
    // SWAP: A keeps its whole share, so the colour is half A, half B.
    EXPECT_TRUE (near (pixel (MorphMode::swap), litAB, 1));
    EXPECT_FALSE (near (litAB, litB, 4));
}

TEST (MorphPrediction, LevelTracks)
{
    std::vector<float> rising (256);
    for (int j = 0; j < 256; ++j)
        rising[(size_t) j] = (float) j / 255.0f;
    const auto a = flatSound (0.5f, rising), b = flatSound (0.5f, std::vector<float> (256, 0.2f)),
               c = flatSound (0.5f, std::vector<float> (256, 0.8f));

    MorphSettings settings;
    settings.slots[0] = { a.get(), 0.0f, 1.0f };
    settings.slots[1] = { b.get(), 0.0f, 1.0f };
    settings.slots[2] = { c.get(), 0.0f, 1.0f };
    settings.point = { 0.0f, 0.0f }; // B and C weigh the same

    std::array<MorphTrack, 8> tracks {};
    MorphTrack others {};
    makeMorphLevelTracks (settings, tracks, others);
    EXPECT_FLOAT_EQ (tracks[0][0], rising[(size_t) (0.5f / 160.0f * 256.0f)]);
    EXPECT_FLOAT_EQ (tracks[0][159], rising[(size_t) (159.5f / 160.0f * 256.0f)]);
    EXPECT_FLOAT_EQ (tracks[3][50], -1.0f);           // empty slot: silent
    EXPECT_NEAR (others[80], 0.5f, 1e-5);             // mean of B and C by their weights
}
