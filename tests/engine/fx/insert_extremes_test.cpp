// Every insert type with knobs A and B at 0, 0.5 and 1, fully wet, on ten
// seconds of full-scale noise at 44.1 and 96 kHz: every sample finite and
// within a bound, and a block of NaN input leaves the slot working again by
// the next block.

#include "engine/fx/InsertFx.h"

#include "tests/engine/fx/InsertTestKit.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace vell;
using namespace vell::fxtest;

namespace
{
constexpr int blockSize = 512;

// Full-scale noise in, nothing out louder than this (+18 dB). The loudest is
// FREQ SHIFT with full feedback (peaks near 5.7); PHASER, DRIVE, FLANGER and
// DJ FILTER at full resonance peak near 3.
constexpr float bound = 8.0f;

struct Case
{
    int type;
    double rate;
};

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    auto name = getInsertParamName (info.param.type, 0).retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString();
    return "type" + std::to_string (info.param.type) + "_" + name + "_" + std::to_string ((int) info.param.rate);
}

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int type = 1; type < InsertFx::numTypes; ++type)
        for (double rate : { 44100.0, 96000.0 })
            cases.push_back ({ type, rate });
    return cases;
}

class InsertExtremes : public testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (InsertExtremes, FullScaleNoiseStaysFiniteAndBounded)
{
    const auto& c = GetParam();
    const float knobs[] = { 0.0f, 0.5f, 1.0f };
    const int blocks = (int) (10.0 * c.rate) / blockSize;
    float left[blockSize], right[blockSize];

    for (float a : knobs)
        for (float b : knobs)
        {
            SCOPED_TRACE (testing::Message() << "a " << a << " b " << b);
            InsertFx slot;
            slot.prepare (c.rate);
            slot.ensureTimeEffects (c.type);
            const auto p = insertParams (c.type, a, b, 1.0f, c.rate * 0.5);

            Noise noise;
            float peak = 0.0f;
            for (int block = 0; block < blocks; ++block)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    left[i] = noise.next();
                    right[i] = noise.next();
                }
                slot.process (left, right, blockSize, p);
                for (int i = 0; i < blockSize; ++i)
                {
                    ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "block " << block << " sample " << i;
                    peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
                }
            }
            EXPECT_LE (peak, bound);

            // One block of NaN, then the next block is finite again.
            std::fill (left, left + blockSize, std::numeric_limits<float>::quiet_NaN());
            std::fill (right, right + blockSize, std::numeric_limits<float>::quiet_NaN());
            slot.process (left, right, blockSize, p);
            for (int i = 0; i < blockSize; ++i)
            {
                left[i] = noise.next();
                right[i] = noise.next();
            }
            slot.process (left, right, blockSize, p);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (left[i]) && std::isfinite (right[i])) << "after NaN, sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (EveryType, InsertExtremes, testing::ValuesIn (allCases()), caseName);

// Knobs, mix and tempo out of range or not numbers: every line index and
// length stays inside its line and the output stays finite.
TEST (InsertBadSettings, NeverReachOutsideALine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float knobs[] = { nan, -5.0f, 7.0f, inf, -inf };
    const double tempi[] = { std::nan (""), -1.0, 0.0, 1.0e30, (double) inf };

    for (int type = 1; type < InsertFx::numTypes; ++type)
        for (size_t k = 0; k < std::size (knobs); ++k)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " setting " << k);
            InsertFx slot;
            slot.prepare (44100.0);
            slot.ensureTimeEffects (type);
            const auto p = insertParams (type, knobs[k], knobs[(k + 2) % std::size (knobs)], k == 3 ? inf : 1.0f, tempi[k]);
            const auto out = runSlot (slot, noiseSignal (44100, (unsigned) k + 1u), p);
            EXPECT_TRUE (allFinite (out));
        }
}
