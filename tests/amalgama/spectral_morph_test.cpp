// The spectral morph: what it gives back when only A counts, the zeros at the
// ends, a mixture that keeps both sources' partials, and cancelling.

#include "amalgama/SpectralMorph.h"
#include "tests/TestSounds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vell::brisanca;

namespace
{
constexpr double rate = 48000.0;
const std::function<bool()> always = [] { return true; };

RootSamplePtr toneWithNoise (int n, double hz, int seed)
{
    juce::Random random (seed);
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate)
                        + 0.2f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * 2.7 * i / rate)
                        + 0.05f * (random.nextFloat() - 0.5f);
    return testkit::makeSound (std::move (v), rate);
}

struct Fixture
{
    RootSamplePtr a, b;
    MorphSettings settings;
    std::array<PreparedSlot, 8> slots;

    Fixture (int lengthA, int lengthB, int mode, int align = MorphAlign::stretch)
        : a (toneWithNoise (lengthA, 220.0, 1)), b (toneWithNoise (lengthB, 587.0, 2))
    {
        settings.slots[0].sound = a.get();
        settings.slots[1].sound = b.get();
        settings.mode = mode;
        settings.align = align;
        slots[0] = prepareMorphSlot (settings.slots[0], rate);
        slots[1] = prepareMorphSlot (settings.slots[1], rate);
    }

    std::vector<float> render (const std::array<float, 8>& weights, int total)
    {
        return renderSpectralMorph (slots, settings, weights, total, nullptr, always);
    }
};

// Signal to error in dB over out[from, to) against the source.
double snr (const std::vector<float>& out, const std::vector<float>& source, size_t from, size_t to)
{
    double signal = 0.0, error = 0.0;
    for (size_t n = from; n < to; ++n)
    {
        signal += (double) source[n] * source[n];
        error += ((double) out[n] - source[n]) * ((double) out[n] - source[n]);
    }
    return 10.0 * std::log10 (signal / std::max (error, 1.0e-30));
}

// Power of a sine of `hz` in the signal (Goertzel).
double powerAt (const std::vector<float>& x, double hz)
{
    const double k = 2.0 * std::cos (juce::MathConstants<double>::twoPi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (float v : x)
    {
        const double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / ((double) x.size() * x.size());
}
} // namespace

TEST (SpectralMorph, OnlyAWeighingGivesABack)
{
    // BLEND with the others at weight 0, and CROSS with no other source:
    // the phase vocoder resynthesises A's region, read straight or through
    // the frame cache (REAL).
    const std::pair<int, int> cases[] = {
        { MorphMode::blend, MorphAlign::stretch },
        { MorphMode::blend, MorphAlign::real },
        { MorphMode::cross, MorphAlign::stretch },
    };
    for (const auto& [mode, align] : cases)
    {
        Fixture f (24000, 30000, mode, align);
        const auto out = f.render ({ 1.0f }, 24000);
        ASSERT_EQ (out.size(), 24000u);
        EXPECT_GT (snr (out, f.a->samples, 2048, 24000 - 2048), 40.0) << "mode " << mode << " align " << align;
    }
}

TEST (SpectralMorph, TheWindowsLeaveZerosAtBothEnds)
{
    // 2560 samples: two frames, at 0 and 512. Only where the summed squared
    // window passes 0.001 is there sound: not in the first 117 nor the last 116.
    Fixture f (20000, 20000, MorphMode::blend);
    const auto out = f.render ({ 0.5f, 0.5f }, 2560);
    ASSERT_EQ (out.size(), 2560u);

    for (size_t n = 0; n < 117; ++n)
        EXPECT_EQ (out[n], 0.0f) << n;
    for (size_t n = 2444; n < 2560; ++n)
        EXPECT_EQ (out[n], 0.0f) << n;
    EXPECT_NE (out[117], 0.0f);
    EXPECT_NE (out[2443], 0.0f);
}

TEST (SpectralMorph, BlendKeepsThePartialsOfBoth)
{
    Fixture f (48000, 48000, MorphMode::blend);
    const auto out = f.render ({ 0.5f, 0.5f }, 48000);
    const std::vector<float> interior (out.begin() + 4096, out.end() - 4096);

    const double between = powerAt (interior, 400.0);
    EXPECT_GT (powerAt (interior, 220.0), 100.0 * between);
    EXPECT_GT (powerAt (interior, 587.0), 100.0 * between);

    // Where fewer frames overlap, a combined frame is not blown up by the
    // small window sum: the ends stay below the body's peak (which sets the
    // hybrid's level once it is normalised).
    const auto peak = [] (auto from, auto to) {
        float p = 0.0f;
        for (auto it = from; it != to; ++it)
            p = std::max (p, std::abs (*it));
        return p;
    };
    const float body = peak (interior.begin(), interior.end());
    EXPECT_LE (peak (out.begin(), out.begin() + 1536), body);
    EXPECT_LE (peak (out.end() - 2048, out.end()), body);
    for (float x : out)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (SpectralMorph, CancelAsksEverySixteenFramesAndGivesNothing)
{
    Fixture f (48000, 48000, MorphMode::swap);
    int asked = 0;
    std::atomic<float> progress { 0.0f };
    const auto out = renderSpectralMorph (f.slots, f.settings, { 0.5f, 0.5f }, 48000, &progress,
                                          [&asked] { return ++asked < 3; });
    EXPECT_TRUE (out.empty());
    EXPECT_EQ (asked, 3); // at frames 0, 16 and 32
    EXPECT_FLOAT_EQ (progress.load(), 25.0f / 90.0f); // last published at frame 24 of 90
}
