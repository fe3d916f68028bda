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
} // namespace

TEST (MasterBus, NeutralSettingsPassQuietSignalsBitExact)
{
    MasterBus bus;
    bus.prepare (busRate);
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

TEST (MasterBus, FullScaleSineComesOutAt0945)
{
    MasterBus bus;
    bus.prepare (busRate);
    std::vector<float> l (4410), r (4410);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = (float) std::sin (6.283185307179586 * (double) i / 4.0); // peaks of exactly 1
    run (bus, l, &r, neutral());
    EXPECT_NEAR (peak (l), 0.945f, 1.0e-6f);
    EXPECT_NEAR (peak (r), 0.945f, 1.0e-6f);
}

TEST (MasterBus, GlueCompressesAFullScaleSignalFourToOne)
{
    // Threshold -30 dB, 4:1, makeup +9 dB: a steady 0 dBFS level settles at
    // (10^-1.5)^0.75 x 10^0.45, about 0.21, below the limiter.
    MasterBus bus;
    bus.prepare (busRate);
    std::vector<float> l (44100, 1.0f), r (44100, 1.0f);
    run (bus, l, &r, { 1.0f, 0.0f, 0.5f, 1.0f });
    const float expected = std::pow (std::pow (10.0f, -1.5f), 0.75f) * std::pow (10.0f, 0.45f);
    EXPECT_NEAR (l.back(), expected, 0.01f * expected);
    EXPECT_NEAR (r.back(), expected, 0.01f * expected);
}

TEST (MasterBus, TapeDrivesIntoTheSoftClipper)
{
    MasterBus bus;
    bus.prepare (busRate);
    std::vector<float> l { 0.05f, 0.1f, -0.2f, 0.3f };
    const auto in = l;
    bus.process (l.data(), nullptr, (int) l.size(), { 0.0f, 1.0f, 0.5f, 1.0f });
    for (size_t i = 0; i < l.size(); ++i)
        EXPECT_NEAR (l[i], sat (4.0f * in[i]) * 0.6f, 1.0e-6f);
}

TEST (MasterBus, VolumeGlidesInsteadOfJumping)
{
    MasterBus bus;
    bus.prepare (busRate);
    std::vector<float> before (512, 0.5f), l (8820, 0.5f);
    run (bus, before, nullptr, neutral());
    run (bus, l, nullptr, { 0.0f, 0.0f, 0.5f, 0.0f });
    EXPECT_GT (l[44], 0.4f);   // 1 ms in: still most of the way up
    EXPECT_LT (l[2205], 0.01f); // 50 ms in: gone
    for (size_t i = 1; i < l.size(); ++i)
        EXPECT_LE (l[i], l[i - 1]);
}

// A stream starts at the volume it is given: a quiet program played right
// after a preparation does not begin at full level.
TEST (MasterBus, VolumeStartsAtItsSettingAfterAPreparation)
{
    for (const float volume : { 0.25f, 2.0f })
    {
        MasterBus bus;
        bus.prepare (busRate);
        bus.process (nullptr, nullptr, 0, neutral()); // no samples: nothing starts yet
        std::vector<float> l (64, 0.1f);
        run (bus, l, nullptr, { 0.0f, 0.0f, 0.5f, volume });
        EXPECT_NEAR (l[0], 0.1f * volume, 1.0e-6f) << volume;
        EXPECT_NEAR (l[63], 0.1f * volume, 1.0e-6f) << volume;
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
    EXPECT_NEAR (l[0], 0.945f, 1.0e-6f);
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
