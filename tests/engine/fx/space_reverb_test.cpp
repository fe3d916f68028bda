#include "engine/fx/SpaceReverb.h"

#include "tests/FxTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vell;
using namespace vell::fxtest;

namespace
{
constexpr double reverbRate = 44100.0;

SpaceReverb::Params settings (int type, float decay, float size = 0.6f, float damp = 0.0f)
{
    SpaceReverb::Params p;
    p.size = size;
    p.decay = decay;
    p.damp = damp;
    p.preDelayMs = 0.0f;
    p.wet = 1.0f;
    p.type = type;
    return p;
}

Stereo run (SpaceReverb& reverb, const Stereo& in, const SpaceReverb::Params& p)
{
    return runBlocks (in, 512, [&] (const float* il, const float* ir, float* ol, float* orr, int n)
                      { reverb.process (il, ir, ol, orr, n, p); });
}

// Reverb time from the impulse response: Schroeder's backward-integrated
// energy, its fall from -5 to -25 dB extrapolated to 60 dB.
double measuredT60 (const Stereo& response)
{
    std::vector<double> tail (response.size() + 1, 0.0);
    for (size_t i = response.size(); i-- > 0;)
        tail[i] = tail[i + 1] + (double) response.left[i] * response.left[i] + (double) response.right[i] * response.right[i];

    auto timeAt = [&] (double db)
    {
        const double level = tail[0] * std::pow (10.0, db / 10.0);
        size_t i = 0;
        while (i < response.size() && tail[i] > level)
            ++i;
        return (double) i / reverbRate;
    };
    return 3.0 * (timeAt (-25.0) - timeAt (-5.0));
}

double t60For (int type, float decay, double seconds)
{
    SpaceReverb reverb;
    reverb.prepare (reverbRate);
    auto p = settings (type, decay);
    run (reverb, Stereo (22050), p); // let the size settle
    reverb.reset();
    return measuredT60 (run (reverb, impulse ((size_t) (seconds * reverbRate)), p));
}
} // namespace

TEST (SpaceReverb, HallDecaysInTheTimeAsked)
{
    for (float decay : { 1.0f, 3.0f })
    {
        SCOPED_TRACE (decay);
        EXPECT_NEAR (t60For ((int) SpaceType::hall, decay, 1.5 * decay), decay, 0.2 * decay);
    }
}

TEST (SpaceReverb, RoomAndSpringCapTheirReverbTime)
{
    EXPECT_NEAR (t60For ((int) SpaceType::room, 20.0f, 3.0), 2.5, 0.5);
    EXPECT_NEAR (t60For ((int) SpaceType::spring, 20.0f, 7.0), 6.0, 1.2);
    EXPECT_FLOAT_EQ (SpaceReverb::effectiveDecay ((int) SpaceType::hall, 0.05f), 0.2f);
}

TEST (SpaceReverb, TypeChangeClearsTheTail)
{
    SpaceReverb reverb;
    reverb.prepare (reverbRate);
    Noise noise;
    Stereo burst (22050);
    for (size_t i = 0; i < burst.size(); ++i)
        burst.left[i] = burst.right[i] = noise.next();
    run (reverb, burst, settings ((int) SpaceType::hall, 10.0f));

    SpaceReverb same = reverb;
    EXPECT_GT (powerDb (run (same, Stereo (4410), settings ((int) SpaceType::hall, 10.0f)), 0, 4410), -40.0);

    const auto after = run (reverb, Stereo (4410), settings ((int) SpaceType::plate, 10.0f));
    EXPECT_EQ (energy (after.left, 0, 4410) + energy (after.right, 0, 4410), 0.0);
}

// Every character dies away once its input stops, even the longest and
// smallest (the shimmer's octave-up feedback once made that case grow).
TEST (SpaceReverb, EveryTypeDecaysFromSilence)
{
    struct Case
    {
        int type;
        float size, damp;
    };
    const Case cases[] = {
        { 0, 0.0f, 0.4f }, { 1, 0.0f, 0.4f }, { 2, 0.0f, 0.4f }, { 3, 0.0f, 0.4f }, { 5, 0.0f, 0.4f },
        { 4, 0.0f, 0.0f }, { 4, 0.0f, 0.4f }, { 4, 0.0f, 1.0f }, { 4, 1.0f, 0.4f },
        { 4, 0.25f, 0.0f }, { 4, 0.4f, 0.0f }, // where the shimmer's return just starts to be held back
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " size " << c.size << " damp " << c.damp);
        SpaceReverb reverb;
        reverb.prepare (reverbRate);
        const auto p = SpaceReverb::forSection (1.0f, c.size, 30.0f, c.damp, (float) c.type);

        Noise noise;
        Stereo in ((size_t) (30 * reverbRate));
        for (size_t i = 0; i < (size_t) reverbRate; ++i)
            in.left[i] = in.right[i] = noise.next();
        const auto out = run (reverb, in, p);

        // Each two seconds of the tail are quieter than the two before, until it is gone.
        const auto second = (size_t) reverbRate;
        double previous = powerDb (out, 2 * second, 4 * second);
        for (size_t s = 4; s < 30; s += 2)
        {
            const double now = powerDb (out, s * second, (s + 2) * second);
            if (now > -150.0)
            {
                EXPECT_LT (now, previous - 1.0) << "at " << s << " s";
            }
            previous = now;
        }
    }
}

// The octave-up return is held back only where the loop would otherwise ring
// on (small sizes with long decays); everywhere else SHIMMER feeds back all of it.
TEST (SpaceReverb, ShimmerKeepsItsWholeReturnWhereTheTailDiesAwayAnyway)
{
    struct Case
    {
        float size, decay;
        bool whole;
    };
    const Case cases[] = {
        { 0.6f, 4.0f, true }, { 0.0f, 10.0f, true }, { 0.4f, 20.0f, true }, { 0.7f, 30.0f, true },
        { 1.0f, 30.0f, true }, { 0.7f, 100.0f, true }, // decay beyond the longest acts as 30 s
        { 0.0f, 20.0f, false }, { 0.25f, 30.0f, false }, { 0.0f, 30.0f, false }, { 0.5f, 30.0f, false },
    };

    for (const auto& c : cases)
    {
        const float r = SpaceReverb::shimmerReturn (c.size, c.decay);
        if (c.whole)
        {
            EXPECT_EQ (r, 1.0f) << "size " << c.size << " decay " << c.decay;
        }
        else
        {
            EXPECT_GT (r, 0.3f) << "size " << c.size << " decay " << c.decay;
            EXPECT_LT (r, 1.0f) << "size " << c.size << " decay " << c.decay;
        }
    }
    EXPECT_LT (SpaceReverb::shimmerReturn (0.0f, 30.0f), SpaceReverb::shimmerReturn (0.25f, 30.0f));
}

TEST (SpaceReverb, RecoversFromANonFiniteInput)
{
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        SpaceReverb reverb;
        reverb.prepare (reverbRate);
        const auto p = settings (type, 4.0f);
        Stereo bad (512);
        bad.left[100] = std::numeric_limits<float>::quiet_NaN();
        run (reverb, bad, p);

        const auto out = run (reverb, impulse (8820), p);
        EXPECT_TRUE (allFinite (out));
        EXPECT_GT (energy (out.left, 0, 8820), 0.0); // and it still rings
    }
}

// The lines keep DC (their damping low-passes pass it), so the reverb takes it
// out of what it gives: 10 s of noise with DC, every type at a long decay,
// come out without DC on either side.
TEST (SpaceReverb, PassesNoDc)
{
    constexpr float inputDc = 0.05f;
    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        SpaceReverb reverb;
        reverb.prepare (reverbRate);

        Noise noise;
        Stereo in ((size_t) (10.0 * reverbRate));
        for (size_t i = 0; i < in.size(); ++i)
        {
            in.left[i] = 0.25f * noise.next() + inputDc;
            in.right[i] = 0.25f * noise.next() + inputDc;
        }
        const auto out = run (reverb, in, settings (type, 20.0f, 1.0f));
        EXPECT_LT (std::abs (dcLevel (out.left, 0, out.size())), 1.0e-4);
        EXPECT_LT (std::abs (dcLevel (out.right, 0, out.size())), 1.0e-4);
    }
}

// The modulators turn smoothly through every cycle: on a held 200 Hz tone the
// sample-to-sample change of the output, around the end of the first
// modulator's cycle (3.2 s, CLOUD 5.9 s), steps no further than in the second
// before. (A second modulator that followed the first one's wrapping phase
// jumped a line's read point there: 80 times as far on HALL.) In blocks and
// one sample at a time, as an insert slot may run it.
TEST (SpaceReverb, ModulationTurnsWithoutATick)
{
    struct Case
    {
        int type;
        double lfoHz;
        int blockSize;
    };
    const Case cases[] = {
        { (int) SpaceType::hall, 0.31, 512 },
        { (int) SpaceType::cloud, 0.17, 512 },
        { (int) SpaceType::hall, 0.31, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << ", blocks of " << c.blockSize);
        SpaceReverb reverb;
        reverb.prepare (reverbRate);
        const auto cycle = (size_t) (reverbRate / c.lfoHz);
        const auto around = (size_t) (0.05 * reverbRate);
        Stereo in (cycle + around);
        for (size_t i = 0; i < in.size(); ++i)
            in.left[i] = in.right[i] = 0.5f * (float) std::sin (6.283185307179586 * 200.0 * (double) i / reverbRate);
        const auto p = settings (c.type, 3.0f, 0.5f, 0.4f);
        const auto out = runBlocks (in, c.blockSize, [&] (const float* il, const float* ir, float* ol, float* orr, int n)
                                    { reverb.process (il, ir, ol, orr, n, p); });

        for (const auto side : { &Stereo::left, &Stereo::right })
        {
            std::vector<float> change ((out.*side).size(), 0.0f);
            for (size_t i = 1; i < change.size(); ++i)
                change[i] = (out.*side)[i] - (out.*side)[i - 1];
            const float before = largestStep (change, cycle - around - (size_t) reverbRate, cycle - around);
            EXPECT_LT (largestStep (change, cycle - around, cycle + around), 1.5f * before);
        }
    }
}
