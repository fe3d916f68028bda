#include "engine/fx/MasterBus.h"

#include "engine/fx/Shaping.h"
#include "tests/FxTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vell;
using namespace vell::fxtest;

namespace
{
constexpr double busRate = 44100.0;

MasterBus::Params neutral()
{
    return { 0.0f, 0.0f, 0.5f, 1.0f };
}

void run (MasterBus& bus, std::vector<float>& left, std::vector<float>* right, const MasterBus::Params& p)
{
    for (size_t start = 0; start < left.size(); start += 512)
    {
        const int n = (int) std::min<size_t> (512, left.size() - start);
        bus.process (left.data() + start, right != nullptr ? right->data() + start : nullptr, n, p);
    }
}

float peak (const std::vector<float>& x, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < x.size(); ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

// A steady tone at a quarter of the rate: samples 0, height, 0, -height, so
// its odd samples are its peaks.
std::vector<float> quarterRateTone (size_t n, float height)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = height * (float) std::sin (6.283185307179586 * (double) i / 4.0);
    return x;
}
} // namespace

// A sine at 0.85 (under the limiter's knee) through neutral settings keeps its
// level from 20 Hz to 20 kHz at every rate: only the subsonic high-pass acts
// on it, 0.02 dB down at 20 Hz.
TEST (MasterBus, NeutralSettingsKeepQuietSignalsFromTwentyHertzUp)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const double hz : { 20.0, 31.5, 63.0, 125.0, 1000.0, 8000.0, 20000.0 })
        {
            MasterBus bus;
            bus.prepare (rate);
            const auto n = (size_t) rate; // the level is read over the last half second
            std::vector<float> l (n), r (n);
            for (size_t i = 0; i < n; ++i)
                l[i] = r[i] = 0.85f * (float) std::sin (twoPi * hz * (double) i / rate);
            const auto in = l;
            run (bus, l, &r, neutral());
            const double gainDb = 10.0 * std::log10 (energy (l, n / 2, n) / energy (in, n / 2, n));
            EXPECT_NEAR (gainDb, 0.0, 0.05) << rate << " Hz rate, " << hz << " Hz";
            EXPECT_LE (peak (l, n / 2), 0.86f) << rate << " Hz rate, " << hz << " Hz";
            EXPECT_EQ (l, r);
        }
}

// With the high-pass off, as engine tests that check the voices alone have
// it, neutral settings leave anything under the limiter's knee bit-exact.
TEST (MasterBus, WithoutTheHighPassNeutralSettingsPassQuietSignalsBitExact)
{
    MasterBus bus;
    bus.prepare (busRate);
    bus.subsonicOn = false;
    Noise noise;
    std::vector<float> l (44100), r (44100);
    for (size_t i = 0; i < l.size(); ++i)
    {
        l[i] = 0.889f * noise.next();
        r[i] = 0.889f * noise.next();
    }
    auto outL = l, outR = r;
    run (bus, outL, &outR, neutral());
    EXPECT_EQ (outL, l);
    EXPECT_EQ (outR, r);
}

// Noise bursts on a DC offset of 0.01 (a recording with a DC fault, whose DC
// the grains add up): the DC is gone once the high-pass has settled, at every
// rate and every setting, and subsonic content goes with it. A reset forgets
// what the high-pass held.
TEST (MasterBus, TakesOutDcAndSubsonics)
{
    const MasterBus::Params settings[] = { neutral(), { 0.5f, 0.6f, 0.3f, 1.5f } };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& p : settings)
        {
            const auto label = ::testing::Message() << rate << " Hz, glue " << p.glue;
            MasterBus bus;
            bus.prepare (rate);
            Noise noise;
            const auto n = (size_t) (3.0 * rate);
            std::vector<float> l (n), r (n);
            for (size_t i = 0; i < n; ++i)
            {
                const bool burst = std::fmod ((double) i / rate, 0.5) < 0.2;
                l[i] = 0.01f + (burst ? 0.4f * noise.next() : 0.0f);
                r[i] = 0.01f + (burst ? 0.4f * noise.next() : 0.0f);
            }
            run (bus, l, &r, p);
            EXPECT_LE (std::abs (dcLevel (l, (size_t) rate, n)), 0.002) << label;
            EXPECT_LE (std::abs (dcLevel (r, (size_t) rate, n)), 0.002) << label;

            bus.reset();
            std::vector<float> silence (512, 0.0f);
            run (bus, silence, nullptr, p);
            EXPECT_EQ (peak (silence), 0.0f) << label;
        }

    // 2 Hz, a tremor no speaker should be asked to make, is 16 dB down.
    MasterBus bus;
    bus.prepare (busRate);
    const auto n = (size_t) (4.0 * busRate);
    std::vector<float> l (n);
    for (size_t i = 0; i < n; ++i)
        l[i] = 0.5f * (float) std::sin (twoPi * 2.0 * (double) i / busRate);
    const auto in = l;
    run (bus, l, nullptr, neutral());
    EXPECT_LT (10.0 * std::log10 (energy (l, n / 2, n) / energy (in, n / 2, n)), -15.0);
}

TEST (MasterBus, FullScaleSineComesOutAt0945)
{
    MasterBus bus;
    bus.prepare (busRate);
    // Peaks of exactly 1, read once the subsonic high-pass has settled (its
    // phase at a quarter of the rate moves them by less than 1e-6).
    auto l = quarterRateTone (44100, 1.0f), r = l;
    run (bus, l, &r, neutral());
    EXPECT_NEAR (peak (l, 22050), 0.945f, 1.0e-6f);
    EXPECT_NEAR (peak (r, 22050), 0.945f, 1.0e-6f);
}

TEST (MasterBus, GlueCompressesAFullScaleSignalFourToOne)
{
    // Threshold -30 dB, 4:1, makeup +9 dB: a steady 0 dBFS level (a tone at
    // half the rate, 1, -1, 1, ..., which the subsonic high-pass leaves as it
    // is) settles at (10^-1.5)^0.75 x 10^0.45, about 0.21, below the limiter.
    MasterBus bus;
    bus.prepare (busRate);
    std::vector<float> l (44100);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = i % 2 == 0 ? 1.0f : -1.0f;
    auto r = l;
    run (bus, l, &r, { 1.0f, 0.0f, 0.5f, 1.0f });
    const float expected = std::pow (std::pow (10.0f, -1.5f), 0.75f) * std::pow (10.0f, 0.45f);
    EXPECT_NEAR (peak (l, 22050), expected, 0.01f * expected);
    EXPECT_NEAR (peak (r, 22050), expected, 0.01f * expected);
}

TEST (MasterBus, TapeDrivesIntoTheSoftClipper)
{
    MasterBus bus;
    bus.prepare (busRate);
    std::vector<float> l { 0.05f, 0.1f, -0.2f, 0.3f };
    const auto in = l;
    bus.process (l.data(), nullptr, (int) l.size(), { 0.0f, 1.0f, 0.5f, 1.0f });
    // The subsonic high-pass moves the first samples of a stream by under 1e-3.
    for (size_t i = 0; i < l.size(); ++i)
        EXPECT_NEAR (l[i], sat (4.0f * in[i]) * 0.6f, 1.0e-3f);
}

TEST (MasterBus, VolumeGlidesInsteadOfJumping)
{
    MasterBus bus;
    bus.prepare (busRate);
    auto before = quarterRateTone (512, 0.5f), l = quarterRateTone (8820, 0.5f);
    run (bus, before, nullptr, neutral());
    run (bus, l, nullptr, { 0.0f, 0.0f, 0.5f, 0.0f });
    EXPECT_GT (std::abs (l[45]), 0.4f);   // 1 ms in: still most of the way up
    EXPECT_LT (std::abs (l[2205]), 0.01f); // 50 ms in: gone
    for (size_t i = 3; i < l.size(); i += 2)
        EXPECT_LE (std::abs (l[i]), std::abs (l[i - 2]));
}

// A stream starts at the volume it is given: a quiet program played right
// after a preparation does not begin at full level. (A fresh tone's first
// peaks come through the subsonic high-pass within 1e-3 of their height.)
TEST (MasterBus, VolumeStartsAtItsSettingAfterAPreparation)
{
    for (const float volume : { 0.25f, 2.0f })
    {
        MasterBus bus;
        bus.prepare (busRate);
        bus.process (nullptr, nullptr, 0, neutral()); // no samples: nothing starts yet
        auto l = quarterRateTone (64, 0.1f);
        run (bus, l, nullptr, { 0.0f, 0.0f, 0.5f, volume });
        EXPECT_NEAR (l[1], 0.1f * volume, 1.0e-4f * volume) << volume;
        EXPECT_NEAR (l[61], 0.1f * volume, 1.0e-4f * volume) << volume;
    }
}

TEST (MasterBus, TiltTiltsAroundEightHundredHertz)
{
    auto levelAt = [] (double hz, float tilt)
    {
        MasterBus bus;
        bus.prepare (busRate);
        std::vector<float> l (44100);
        for (size_t i = 0; i < l.size(); ++i)
            l[i] = 0.25f * (float) std::sin (6.283185307179586 * hz * (double) i / busRate);
        bus.process (l.data(), nullptr, (int) l.size(), { 0.0f, 0.0f, tilt, 1.0f });
        return peak (l, 22050) / 0.25f;
    };
    EXPECT_NEAR (levelAt (50.0, 0.0f), 2.0f, 0.05f);  // +6 dB low
    EXPECT_NEAR (levelAt (15000.0, 0.0f), 0.5f, 0.15f); // -6 dB high
    EXPECT_NEAR (levelAt (50.0, 1.0f), 0.5f, 0.05f);
    EXPECT_NEAR (levelAt (15000.0, 1.0f), 2.0f, 0.15f);
}

TEST (MasterBus, MonoCallLeavesOnlyTheLeft)
{
    MasterBus bus;
    bus.prepare (-1.0);
    EXPECT_EQ (bus.getSampleRate(), 44100.0);
    std::vector<float> l (64, 1.0f);
    bus.process (l.data(), nullptr, 64, neutral());
    // The high-pass passes the first sample of a step at 0.9995 of its height.
    EXPECT_NEAR (l[0], 0.945f, 2.0e-4f);
}

TEST (MasterBus, RecoversFromANonFiniteInputAndNeverReachesPastFullScale)
{
    MasterBus bus;
    bus.prepare (busRate);
    const MasterBus::Params p { 1.0f, 0.5f, 0.2f, 2.0f };
    std::vector<float> l (512, 0.1f), r (512, 0.1f);
    l[7] = std::numeric_limits<float>::quiet_NaN();
    r[9] = std::numeric_limits<float>::infinity();
    run (bus, l, &r, p);

    std::vector<float> l2 (4096, 0.3f), r2 (4096, -1.0e6f);
    run (bus, l2, &r2, p);
    for (size_t i = 0; i < l2.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (l2[i]) && std::isfinite (r2[i])) << i;
        ASSERT_LE (std::abs (l2[i]), 1.0f);
        ASSERT_LE (std::abs (r2[i]), 1.0f);
    }
    EXPECT_GT (std::abs (l2.back()), 0.0f);
    EXPECT_EQ (MasterBus::softLimit (std::numeric_limits<float>::infinity()), 1.0f);
}
