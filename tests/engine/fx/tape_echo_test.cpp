/*
 * Feeds short known signals, mostly a single impulse, through a TapeEcho and checks where, how
 * loud and on which side the repeats come back. Parameters come either from forSection, which
 * turns tempo and beats into a delay in samples, or from a helper that sets them directly. An echo
 * is prepared with a sample rate before its first block and keeps its line from one run to the
 * next, which the tests for a type change and for bad input depend on. Expected positions are
 * worked out by hand from the delay, and the bucket type is also compared with a small filter
 * model written out in its test.
 */
#include "engine/BrisancaParams.h"
#include "engine/fx/TapeEcho.h"

#include "tests/FxTestSignals.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vell;
using namespace vell::fxtest;

namespace
{
constexpr double echoRate = 44100.0;

// The delay is in samples, not seconds. With wet at 1 and wow at 0 the output holds the bare echo
// at a fixed distance, so tests can name exact sample indices. pingPong keeps its default.
TapeEcho::Params plain (double delay, int type, float feedback = 0.0f)
{
    TapeEcho::Params p;
    p.delay = delay;
    p.feedback = feedback;
    p.tone = 16000.0f;
    p.wow = 0.0f;
    p.wet = 1.0f;
    p.type = type;
    return p;
}

// The echo is taken by reference, so a second run on the same object carries on with whatever tail
// the first one left in the line.
Stereo run (TapeEcho& echo, const Stereo& in, const TapeEcho::Params& p, int blockSize = 512)
{
    return runBlocks (in, blockSize, [&] (const float* il, const float* ir, float* ol, float* orr, int n)
                      { echo.process (il, ir, ol, orr, n, p); });
}

// The strict comparison keeps the earliest of equal peaks. An empty vector gives 0, which is then
// no valid index.
size_t loudestIndex (const std::vector<float>& x)
{
    size_t best = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}
} // namespace

TEST (TapeEcho, SectionTimesFollowTheTempo)
{
    // "1/4D" (choice 6) is one and a half beats, "1/16" (choice 0) a quarter beat.
    EXPECT_DOUBLE_EQ (TapeEcho::forSection (1.0f, vell::brisanca::echoBeats[6], 0.45f, 0.55f, 0.25f, 0.0f, 120.0, echoRate).delay, 0.75 * echoRate);
    // At 120 BPM a beat lasts 0.5 s, so a quarter beat is 0.125 s.
    EXPECT_DOUBLE_EQ (TapeEcho::forSection (1.0f, vell::brisanca::echoBeats[0], 0.45f, 0.55f, 0.25f, 0.0f, 120.0, echoRate).delay, 0.125 * echoRate);
    // Tempo outside what the instrument uses: slowest 20 BPM, fastest 400, not a number 120.
    EXPECT_DOUBLE_EQ (TapeEcho::forSection (1.0f, 1.0, 0.45f, 0.55f, 0.25f, 0.0f, 10.0, echoRate).delay, 3.0 * echoRate);
    // The limited tempo sets the beat: 60 / 400 = 0.15 s, where 500 BPM would have given 0.12 s.
    EXPECT_DOUBLE_EQ (TapeEcho::forSection (1.0f, 1.0, 0.45f, 0.55f, 0.25f, 0.0f, 500.0, echoRate).delay, 0.15 * echoRate);
    EXPECT_DOUBLE_EQ (TapeEcho::forSection (1.0f, 1.0, 0.45f, 0.55f, 0.25f, 0.0f, std::nan (""), echoRate).delay, 0.5 * echoRate);

    // A type of 2.6 becomes 3, so the value is rounded and not truncated, and a tone knob of 1
    // stands for 12 kHz.
    const auto p = TapeEcho::forSection (0.7f, 1.0, 0.5f, 1.0f, 0.25f, 2.6f, 120.0, echoRate);
    EXPECT_NEAR (p.tone, 12000.0f, 0.5f);
    EXPECT_EQ (p.type, 3);
    EXPECT_FALSE (p.pingPong);
    EXPECT_FLOAT_EQ (p.wet, 0.7f);
}

TEST (TapeEcho, FirstRepeatLandsOnTheDelayFromTheFirstBlock)
{
    // 1/4D at 120 BPM; no glide from zero on the first block.
    for (int type : { (int) EchoType::tape, (int) EchoType::digital })
    {
        SCOPED_TRACE (type);
        TapeEcho echo;
        echo.prepare (echoRate);
        auto p = TapeEcho::forSection (1.0f, 1.5, 0.0f, 1.0f, 0.0f, (float) type, 120.0, echoRate);
        const auto out = run (echo, impulse ((size_t) echoRate), p);
        // 1.5 beats of 0.5 s are 0.75 s, and 0.75 * 44100 = 33075 samples.
        EXPECT_EQ (loudestIndex (out.left), 33075u);
        // Full height shows that the tone setting does not dull the first repeat of these two
        // types.
        EXPECT_FLOAT_EQ (out.left[33075], 1.0f);
        EXPECT_EQ (energy (out.left, 0, 33074), 0.0);
    }
}

TEST (TapeEcho, ShortestAndLongestDelays)
{
    {
        TapeEcho echo;
        echo.prepare (echoRate);
        const auto out = run (echo, impulse (64), plain (0.0, (int) EchoType::tape));
        EXPECT_EQ (out.left[0], 0.0f);
        EXPECT_FLOAT_EQ (out.left[1], 1.0f); // a delay of 0 plays as one sample
    }
    {
        TapeEcho echo;
        echo.prepare (echoRate);
        const int size = echo.getLineSize();
        EXPECT_EQ (size, (int) (4 * echoRate) + 16);
        // The input is as long as the line, 176416 samples, so the longest delay of 176408 still
        // falls inside the output.
        const auto out = run (echo, impulse ((size_t) size), plain (1.0e9, (int) EchoType::digital));
        EXPECT_EQ (loudestIndex (out.left), (size_t) size - 8);
    }
    {
        TapeEcho echo;
        echo.prepare (0.0); // counts as 44100
        EXPECT_EQ (echo.getSampleRate(), 44100.0);
    }
}

TEST (TapeEcho, PingPongAlternatesSides)
{
    TapeEcho echo;
    echo.prepare (echoRate);
    auto p = plain (4410.0, (int) EchoType::digital, 0.8f);
    p.pingPong = true;
    const auto out = run (echo, impulse (5 * 4410), p);

    for (int k = 1; k <= 4; ++k)
    {
        SCOPED_TRACE (k);
        // The window opens 50 samples before the repeat and closes long before the next one, so it
        // holds one repeat only.
        const size_t from = (size_t) (k * 4410 - 50), to = (size_t) (k * 4410 + 400);
        const double l = energy (out.left, from, to), r = energy (out.right, from, to);
        // The small constant makes the check fail when both sides are silent, which a bare ratio
        // would not guarantee for a near-silent pair.
        if (k % 2 == 1)
            EXPECT_GT (l, 1000.0 * r + 1.0e-12);
        else
            EXPECT_GT (r, 1000.0 * l + 1.0e-12);
    }
}

TEST (TapeEcho, TypeChangeClearsTheTail)
{
    TapeEcho echo;
    echo.prepare (echoRate);
    auto p = plain (2205.0, (int) EchoType::tape, 0.9f);
    // Repeats fall at 2205, 4410 and 6615; the one due at 8820 lands on the first sample of the
    // next run.
    run (echo, impulse (8820), p);

    // Same type: the tail keeps ringing; another type: silence at once.
    TapeEcho same = echo;
    EXPECT_GT (energy (run (same, Stereo (8820), p).left, 0, 8820), 1.0e-3);

    p.type = (int) EchoType::reverse;
    // The input is silent, so any sound here could only come from the old tail.
    const auto after = run (echo, Stereo (8820), p);
    EXPECT_EQ (energy (after.left, 0, 8820) + energy (after.right, 0, 8820), 0.0);
}

TEST (TapeEcho, RecoversFromANonFiniteInput)
{
    TapeEcho echo;
    echo.prepare (echoRate);
    // Feedback above 1 would keep a bad sample circulating without ever dying away, and a delay of
    // 100 brings it back within the same block of 512.
    const auto p = plain (100.0, (int) EchoType::tape, 1.05f);
    Stereo bad (512);
    bad.left[10] = std::numeric_limits<float>::quiet_NaN();
    bad.right[20] = std::numeric_limits<float>::infinity();
    run (echo, bad, p);

    const auto out = run (echo, impulse (4096), p);
    EXPECT_TRUE (allFinite (out));
    EXPECT_FLOAT_EQ (out.left[100], 1.0f); // it still echoes
}

TEST (TapeEcho, ReverseWindowsStopAtHalfTheLine)
{
    // The first backward head passes the impulse one window after it: at
    // w - 1 samples, w being the delay, at most half the line minus 8.
    TapeEcho sizer;
    sizer.prepare (echoRate);
    const int size = sizer.getLineSize();

    struct Case
    {
        double delay;
        size_t heard;
    };
    // The line has 176416 samples, so the second window is 88208 - 8 = 88200 and the impulse is
    // heard at 88199. A delay of 10 is raised to 64 and heard at 63.
    const Case cases[] = { { 4410.0, 4409 }, { 1.0e9, (size_t) (size / 2 - 8 - 1) }, { 10.0, 63 } }; // windows of at least 64

    for (const auto& c : cases)
    {
        TapeEcho echo;
        echo.prepare (echoRate);
        const auto out = run (echo, impulse ((size_t) size), plain (c.delay, (int) EchoType::reverse));
        EXPECT_EQ (loudestIndex (out.left), c.heard) << c.delay;
        EXPECT_NEAR (out.left[c.heard], 1.0f, 0.05f) << c.delay;
    }
}

TEST (TapeEcho, BucketPlaysItsLoopThroughTwoDarkLowPassesAndALowCut)
{
    const int delay = 2205;
    const auto bucket = [] (float tone, float feedback)
    {
        // A new echo for each call keeps one rendering's tail out of the next, so the results can
        // be compared sample by sample.
        TapeEcho echo;
        echo.prepare (echoRate);
        auto p = plain ((double) delay, (int) EchoType::bucket, feedback);
        p.tone = tone;
        return run (echo, impulse (4 * delay), p);
    };

    // Its tone never opens beyond 3 kHz.
    const auto open = bucket (16000.0f, 0.0f);
    const auto capped = bucket (3000.0f, 0.0f);
    EXPECT_EQ (open.left, capped.left);

    // The first echo is the impulse through two 3 kHz low-passes and a 140 Hz low-cut.
    const double toneC = 1.0 - std::exp (-2.0 * 3.141592653589793 * 3000.0 / echoRate);
    // One-pole coefficients, 1 - exp(-2 pi f / rate): about 0.348 for 3 kHz and 0.0197 for 140 Hz.
    const double cutC = 1.0 - std::exp (-2.0 * 3.141592653589793 * 140.0 / echoRate);
    double tone1 = 0.0, tone2 = 0.0, cut = 0.0;
    // Starting two samples early also checks that nothing sounds before the delay. At the delay
    // itself the model gives 0.348 * 0.348 = 0.121, less 0.0024 for the low-cut.
    for (int t = delay - 2; t < delay + 300; ++t)
    {
        const double read = t == delay ? 1.0 : 0.0;
        tone1 += (read - tone1) * toneC;
        tone2 += (tone1 - tone2) * toneC;
        cut += (tone2 - cut) * cutC;
        ASSERT_NEAR (open.left[(size_t) t], tone2 - cut, 1.0e-5) << "sample " << t;
    }

    // Around the loop each repeat comes back darker and weaker than the last.
    const auto looped = bucket (3000.0f, 0.9f);
    double previous = energy (looped.left, (size_t) delay, (size_t) (2 * delay));
    for (int k = 2; k < 4; ++k)
    {
        const double now = energy (looped.left, (size_t) (k * delay), (size_t) ((k + 1) * delay));
        EXPECT_GT (now, 0.0) << "repeat " << k;
        // Energy goes with the square of the level, so feedback of 0.9 alone would leave 0.9 * 0.9
        // = 0.81. Staying below that shows the filters take their share on each pass too.
        EXPECT_LT (now, 0.81 * previous) << "repeat " << k;
        previous = now;
    }
}
