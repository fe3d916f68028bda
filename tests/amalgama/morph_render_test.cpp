// Rendering a hybrid: slot preparation, the shortcuts, the length rule, WEAVE
// and the hybrid's name.

#include "amalgama/MorphRender.h"
#include "tests/TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;

namespace
{
// Keep-going callback for morphSounds: true lets the render run on, while false cancels it and
// leaves an empty result.
const std::function<bool()> always = [] { return true; };

// A slow sine on a gentle rise, so one stretch of the sound differs from another and a region cut
// at the wrong offset fails an exact comparison. Settings take the raw pointer, so the returned
// owner must outlive them.
RootSamplePtr ramp (int n, double rate = 48000.0)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) std::sin (0.001 * i) * 0.5f + (float) i / (float) n * 0.1f;
    return testkit::makeSound (std::move (v), rate);
}

// A flat sound lets expected output be worked out from the gains alone. The made sound is copied
// so that the name can be set before it is handed out.
RootSamplePtr constant (int n, float value, const char* name = "test", double rate = 48000.0)
{
    auto s = std::make_shared<RootSample> (*testkit::makeSound (std::vector<float> ((size_t) n, value), rate));
    s->name = name;
    return s;
}

// Prepares the eight slots as input for getMorphLength. Slot 0 must hold a sound, because its rate
// is the one the others are converted to. Empty slots go through as well and come out unusable.
std::array<PreparedSlot, 8> prepareAll (const MorphSettings& settings)
{
    std::array<PreparedSlot, 8> slots;
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = prepareMorphSlot (settings.slots[i], settings.slots[0].sound->sampleRate);
    return slots;
}
} // namespace

TEST (MorphRender, PreparationResamplesAndFindsRegionAndOnset)
{
    // 48 kHz read at 24 kHz: every second sample, count floor((n - 1) / 2) + 1.
    const std::vector<float> five { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f };
    EXPECT_EQ (resampleLinear (five, 48000.0, 24000.0), (std::vector<float> { 0.0f, 2.0f, 4.0f }));
    // Upwards the step is half a sample: 4 / 0.5 + 1 = 9 values, the last falling exactly on the
    // final input sample.
    EXPECT_EQ (resampleLinear (five, 24000.0, 48000.0),
               (std::vector<float> { 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 3.5f, 4.0f }));

    // Silence, then a tone from sample 3000: the onset is the first loud 512 block of the region.
    std::vector<float> v (10000, 0.0f);
    for (size_t i = 3000; i < v.size(); ++i)
        v[i] = 0.5f;
    const auto s = testkit::makeSound (v, 48000.0);
    // The region's edges are given in reverse and must be put in order: 0.125 * 10000 = 1250 is
    // the start, 0.75 * 10000 = 7500 the length.
    const auto reversed = prepareMorphSlot ({ s.get(), 0.875f, 0.125f }, 48000.0);
    EXPECT_EQ (reversed.start, 1250);
    EXPECT_EQ (reversed.length, 7500);
    // Counted from the region's start, not the sound's: 1250 + 3 * 512 = 2786.
    EXPECT_EQ (reversed.onset, 1536); // the fourth block, 2786..3297, is the first with sound
    EXPECT_TRUE (reversed.usable);
    // Pointers are compared, not contents: without a rate change the slot borrows the sound's
    // samples and is valid only while that sound lives.
    EXPECT_EQ (reversed.data, s->samples.data()); // same rate: read in place

    // An empty region still gets a length of 1, so the usable flag, not the length, tells whether
    // a slot can be rendered.
    const auto tiny = prepareMorphSlot ({ s.get(), 0.0f, 0.0f }, 48000.0);
    EXPECT_EQ (tiny.length, 1);
    EXPECT_FALSE (tiny.usable);
    EXPECT_FALSE (prepareMorphSlot ({}, 48000.0).usable);
}

TEST (MorphRender, PointOnAGivesAsCutRegionInEveryMode)
{
    const auto a = ramp (48000);
    const auto b = ramp (30000, 44100.0);
    for (int mode = 0; mode < 4; ++mode)
    {
        MorphSettings settings;
        // Reversed edges again: 0.25 and 0.75 of 48000 give samples 12000 to 36000.
        settings.slots[0] = { a.get(), 0.75f, 0.25f };
        settings.slots[1] = { b.get(), 0.0f, 1.0f };
        settings.point = morphRestPoint;
        settings.mode = mode;
        settings.curve = MorphCurve::arc;
        // Starts away from 1 so that the check below proves the shortcut sets it too.
        std::atomic<float> progress { 0.5f };

        const auto out = morphSounds (settings, &progress, always);
        EXPECT_EQ (out, std::vector<float> (a->samples.begin() + 12000, a->samples.begin() + 36000)) << mode;
        EXPECT_EQ (progress.load(), 1.0f);
    }
}

TEST (MorphRender, PointOnBInPlainBlendGivesBResampled)
{
    const auto a = ramp (48000);
    const auto b = ramp (30000, 44100.0);
    MorphSettings settings;
    settings.slots[0].sound = a.get();
    settings.slots[1] = { b.get(), 0.0f, 0.5f };
    settings.point = getMorphAnchor (1);

    const auto resampled = resampleLinear (b->samples, 44100.0, 48000.0);
    // The region is cut after resampling: 30000 samples become 32652 at 48 kHz, and the first half
    // is 16326.
    const std::vector<float> expected (resampled.begin(), resampled.begin() + (int) (resampled.size() / 2));
    EXPECT_EQ (morphSounds (settings, nullptr, always), expected);

    // With a curve the mixture changes along the hybrid: a real render, as long as the length rule says.
    settings.curve = MorphCurve::rise;
    const auto slots = prepareAll (settings);
    const auto rendered = morphSounds (settings, nullptr, always);
    EXPECT_EQ ((int) rendered.size(), getMorphLength (slots, settings, getMorphWeights (settings), 48000.0));
    EXPECT_NE (rendered, expected);
}

TEST (MorphRender, TooShortARegionInAGivesNothing)
{
    const auto a = ramp (48000);
    const auto b = ramp (48000);
    MorphSettings settings;
    // About 100 samples from the middle of A. B is whole and has a share at this point, yet the
    // result is still empty.
    settings.slots[0] = { a.get(), 0.5f, 0.5f + 100.0f / 48000.0f };
    settings.slots[1].sound = b.get();
    settings.point = { 0.2f, 0.0f };
    std::atomic<float> progress { 0.0f };

    EXPECT_TRUE (morphSounds (settings, &progress, always).empty());
    // Progress ends at 1 even without a result, so a finished render can't be told from a failed
    // one by progress alone.
    EXPECT_EQ (progress.load(), 1.0f);

    // A cancelled render gives nothing either.
    settings.slots[0] = { a.get(), 0.0f, 1.0f };
    // With A whole again, the callback's false is the only reason left for an empty result.
    EXPECT_TRUE (morphSounds (settings, &progress, [] { return false; }).empty());
}

TEST (MorphRender, LengthRule)
{
    const auto a = ramp (48000);
    const auto b = ramp (3 * 48000);
    const auto shortA = ramp (2000);
    MorphSettings settings;
    settings.slots[0].sound = a.get();
    settings.slots[1].sound = b.get();
    // The other six weights are zero. Stretched, 0.5 * 48000 + 0.5 * 144000 = 96000; a mean factor
    // of 0.5 halves B's share, so 0.75 * 48000 + 0.25 * 144000 = 72000.
    const std::array<float, 8> halves { 0.5f, 0.5f };

    struct Case
    {
        int curve, align;
        int expected;
    };
    const Case cases[] = {
        { MorphCurve::fixed, MorphAlign::stretch, 96000 }, // the weighted mean of the regions
        { MorphCurve::rise, MorphAlign::stretch, 72000 },  // with the curve's mean factor 0.5
        { MorphCurve::fixed, MorphAlign::real, 48000 },    // real time: A's region
        { MorphCurve::arc, MorphAlign::attack, 48000 },
    };
    for (const auto& c : cases)
    {
        settings.curve = c.curve;
        settings.align = c.align;
        EXPECT_EQ (getMorphLength (prepareAll (settings), settings, halves, 48000.0), c.expected);
    }

    // At least 2560 samples, at most 60 s.
    settings.slots[0].sound = shortA.get();
    settings.align = MorphAlign::real;
    // A's 2000 samples are raised to the minimum.
    EXPECT_EQ (getMorphLength (prepareAll (settings), settings, halves, 48000.0), 2560);
    settings.align = MorphAlign::stretch;
    settings.curve = MorphCurve::fixed;
    // All weight on B asks for 144000 samples. The rate passed here sets the limit: 60 s at 1000
    // Hz is 60000.
    EXPECT_EQ (getMorphLength (prepareAll (settings), settings, { 0.0f, 1.0f }, 1000.0), 60000);
}

TEST (MorphRender, WeaveFadesEachSlotOverItsBoundaries)
{
    // 24000 samples at 48 kHz: slots of 1000, fades of 250 centred on the boundaries.
    const auto a = constant (24000, 0.5f);
    const auto b = constant (30000, 0.25f);
    MorphSettings settings;
    settings.slots[0].sound = a.get();
    settings.slots[1].sound = b.get();
    // On B's anchor the curve alone decides how much of A is heard, which gives the slot pattern
    // below.
    settings.point = getMorphAnchor (1);
    settings.mode = MorphMode::weave;
    settings.curve = MorphCurve::rise; // A A A A B A ...
    settings.align = MorphAlign::real;
    std::atomic<float> progress { 0.0f };

    const auto out = morphSounds (settings, &progress, always);
    ASSERT_EQ (out.size(), 24000u);
    EXPECT_EQ (progress.load(), 1.0f);

    // The hybrid fades in over the first half fade; between two slots of A the fades add up to A.
    EXPECT_FLOAT_EQ (out[0], 0.25f);
    // Covers slot middles, fade edges and the boundaries themselves, where gains that didn't add
    // up to one would show as a dip or bump.
    for (int k : { 125, 500, 875, 1000, 1125, 2000, 3500 })
        EXPECT_FLOAT_EQ (out[(size_t) k], 0.5f) << k;
    // A hands over to B at 4000 over 3875..4125.
    EXPECT_FLOAT_EQ (out[3875], 0.5f);
    // 75 samples into the fade of 250, so B has 0.3 and A 0.7: the fade is linear.
    EXPECT_FLOAT_EQ (out[3950], 0.5f * 0.7f + 0.25f * 0.3f);
    EXPECT_FLOAT_EQ (out[4000], 0.375f);
    EXPECT_FLOAT_EQ (out[4125], 0.25f);
    EXPECT_FLOAT_EQ (out[4500], 0.25f);
}

TEST (MorphRender, NamesFromTheShares)
{
    const auto rain = constant (48000, 0.1f, "rain");
    const auto bell = constant (48000, 0.1f, "bell");
    const auto voice = constant (48000, 0.1f, "voice");

    struct Case
    {
        std::vector<std::pair<int, const RootSample*>> slots;
        juce::Point<float> point;
        int mode;
        const char* expected;
    };
    // Shares count A too: three sounds at the centre give 33% each, not 50% for bell and voice. At
    // rest nothing but A has a share, so the text after the x stays empty and its space remains.
    const Case cases[] = {
        { { { 1, bell.get() } }, getMorphAnchor (1), MorphMode::blend, "rain x bell 100%" },
        { { { 1, bell.get() } }, (getMorphAnchor (0) + getMorphAnchor (1)) / 2.0f, MorphMode::swap,
          "rain x bell 50% (SWAP)" },
        { { { 2, bell.get() }, { 6, voice.get() } }, { 0.0f, 0.0f }, MorphMode::weave,
          "rain x bell 33% + voice 33% (WEAVE)" },
        { { { 1, bell.get() } }, morphRestPoint, MorphMode::blend, "rain x " },
        { { { 1, bell.get() } }, morphRestPoint, MorphMode::cross, "rain x  (CROSS)" },
    };
    for (const auto& c : cases)
    {
        // Fresh settings for each case, so no slot filled by an earlier one carries over.
        MorphSettings settings;
        settings.slots[0].sound = rain.get();
        for (const auto& [index, sound] : c.slots)
            settings.slots[(size_t) index].sound = sound;
        settings.point = c.point;
        settings.mode = c.mode;
        EXPECT_EQ (getMorphHybridName (settings), c.expected);
    }
}
