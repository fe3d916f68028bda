// STUTTER's slices and cycles, TAPE STOP's stop and catch-up, and the
// crossfades at both types' joins, measured on what comes out of the slot.

#include "engine/fx/InsertFx.h"

#include "tests/engine/fx/InsertTestKit.h"

#include <gtest/gtest.h>

using namespace vell;
using namespace vell::fxtest;

namespace
{
// A signal that tells its samples apart: sample t holds t x 1e-6 (right: negated).
Stereo countingSignal (size_t length)
{
    Stereo s (length);
    for (size_t t = 0; t < length; ++t)
    {
        s.left[t] = (float) t * 1.0e-6f;
        s.right[t] = -s.left[t];
    }
    return s;
}

// The crossfade at each join, in samples: 5 ms, at most half the slice.
size_t joinFade (double rate, size_t slice)
{
    return std::min ((size_t) std::lround (0.005 * rate), slice / 2);
}
} // namespace

// Each cycle records one slice (the dry signal passes), plays it REPEAT + 1
// times, and then the next cycle records again: repeat j (1..r+1) plays the
// first slice from slice x j on, and the cycle after starts at slice x (r+2)
// and plays its own slice from slice x (r+3). Past each join's crossfade the
// output is the recorded sample (within the rounding of the fully wet mix).
TEST (InsertTime, StutterSlicesAndCycles)
{
    struct Case
    {
        double rate, samplesPerBeat; // 120 BPM unless stated
        float a, b;
        size_t slice;
        int repeats; // r = round (7 b)
    };
    const Case cases[] = {
        { 44100.0, 22050.0, 0.0f, 0.0f, 1378, 0 },   // 1/16 beat
        { 44100.0, 22050.0, 0.25f, 1.0f, 2756, 7 },  // 1/8
        { 44100.0, 22050.0, 0.5f, 0.5f, 5513, 4 },   // 1/4: 5512.5 rounds up; 3.5 rounds up
        { 44100.0, 22050.0, 0.75f, 0.0f, 11025, 0 }, // 1/2
        { 44100.0, 22050.0, 1.0f, 1.0f, 22050, 7 },  // 1 beat
        { 96000.0, 48000.0, 0.0f, 0.0f, 3000, 0 },
        { 96000.0, 48000.0, 1.0f, 0.0f, 48000, 0 },
        { 44100.0, 88200.0, 1.0f, 0.0f, 33079, 0 },  // 30 BPM: the long line (33083) minus 4
        { 44100.0, 100.0, 0.0f, 0.0f, 32, 0 },       // 6 samples asked: the 32-sample floor
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, " << c.samplesPerBeat << " samples per beat, a " << c.a << " b " << c.b);
        auto slot = preparedSlot (c.rate);
        const size_t cycle = c.slice * (size_t) (c.repeats + 2);
        const auto in = countingSignal (cycle + 2 * c.slice);
        const auto out = runSlot (*slot, in, insertParams ((int) InsertType::stutter, c.a, c.b, 1.0f, c.samplesPerBeat));

        const size_t settled = joinFade (c.rate, c.slice); // the first sample past a join's crossfade
        EXPECT_EQ (out.left[0], in.left[0]);                // the first recording passes at once
        for (int j = 1; j <= c.repeats + 1; ++j)
        {
            const size_t t = c.slice * (size_t) j + settled;
            EXPECT_NEAR (out.left[t], in.left[settled], 1.0e-8f) << "repeat " << j;
            EXPECT_NEAR (out.right[t], in.right[settled], 1.0e-8f) << "repeat " << j;
            EXPECT_NEAR (out.left[t + c.slice - settled - 1], in.left[c.slice - 1], 1.0e-8f) << "end of repeat " << j;
        }
        EXPECT_NEAR (out.left[cycle + settled], in.left[cycle + settled], 1.0e-8f);            // recording again
        EXPECT_NEAR (out.left[cycle + c.slice + settled], in.left[cycle + settled], 1.0e-8f); // the new slice plays
        EXPECT_NEAR (out.right[cycle + c.slice + settled], in.right[cycle + settled], 1.0e-8f);
    }
}

// STUTTER keeps a slice within the long line whatever the tempo says.
TEST (InsertTime, StutterLengthFromABadTempoStaysInTheLine)
{
    for (double samplesPerBeat : { std::nan (""), 1.0e30, -5.0, 0.0 })
    {
        auto slot = preparedSlot();
        const auto out = runSlot (*slot, noiseSignal (40000), insertParams ((int) InsertType::stutter, 1.0f, 1.0f, 1.0f, samplesPerBeat));
        EXPECT_TRUE (allFinite (out));
    }
}

// The joins of STUTTER (into a repeat, between repeats, back to the input)
// and the laps of a slowed TAPE STOP (the head given up for the newest tape
// before the writer reaches it) crossfade: on a sine, no sample steps further
// than the sine itself does. (Two reads of one sine out of phase bend into
// each other over the crossfade, which can outrun the sine by a few percent:
// a join without a crossfade stepped ten times as far.)
TEST (InsertTime, JoinsAndLapsStepNoMoreThanTheSine)
{
    struct Case
    {
        int type;
        float a, b;
        double seconds;
    };
    const Case cases[] = {
        { (int) InsertType::stutter, 0.0f, 0.0f, 2.0 },  // 1/16 beat, played once
        { (int) InsertType::stutter, 0.5f, 1.0f, 4.0 },  // 1/4 beat, played eight times
        { (int) InsertType::stutter, 1.0f, 0.3f, 6.0 },  // a beat, played three times
        { (int) InsertType::tapeStop, 0.5f, 0.5f, 5.0 }, // half speed: a lap every 1.5 s
        { (int) InsertType::tapeStop, 0.0f, 0.8f, 3.0 }, // a fifth of the speed: a lap every 0.94 s
    };

    for (const double rate : { 44100.0, 96000.0 })
        for (const double hz : { 220.0, 1000.0 })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (testing::Message() << getInsertParamName (c.type, 0) << " a " << c.a << " b " << c.b << ", "
                                                 << hz << " Hz at " << rate);
                auto slot = preparedSlot (rate);
                const auto in = sineSignal ((size_t) (c.seconds * rate), hz, rate, 0.5f);
                const auto out = runSlot (*slot, in, insertParams (c.type, c.a, c.b, 1.0f, rate / 2.0));

                const float own = largestStep (in.left, 0, in.size()) * 1.15f;
                EXPECT_LE (largestStep (out.left, 0, out.size()), own);
                EXPECT_LE (largestStep (out.right, 0, out.size()), own);
            }
}

// TAPE STOP with B 1 and A 0 stops within 50 ms, fading out below a quarter
// speed; with B back at 0 it speeds up again (50 ms), plays the backlog at up
// to 1.5x until the head is within 2 samples, and then lets the dry signal through.
TEST (InsertTime, TapeStopStopsAndCatchesUp)
{
    constexpr double rate = 44100.0;
    auto slot = preparedSlot (rate);
    const auto stop = insertParams ((int) InsertType::tapeStop, 0.0f, 1.0f);
    const auto play = insertParams ((int) InsertType::tapeStop, 0.0f, 0.0f);

    // Stopping for 0.3 s: silent after 50 ms.
    const auto stopping = runSlot (*slot, noiseSignal ((size_t) (0.3 * rate), 5u), stop);
    EXPECT_GT (rms (stopping.left, 0, 1000), 0.1);
    EXPECT_EQ (rms (stopping.left, 2206, stopping.size()), 0.0);

    // Playing again: the output matches the input only once the backlog is played.
    const auto in = noiseSignal ((size_t) (4.0 * rate), 6u);
    const auto playing = runSlot (*slot, in, play);
    size_t caughtUp = 0;
    for (size_t i = 0; i < playing.size(); ++i)
        if (playing.left[i] == in.left[i] && playing.right[i] == in.right[i])
        {
            caughtUp = i;
            break;
        }
    ASSERT_GT (caughtUp, 0u);
    for (size_t i = caughtUp; i < playing.size(); ++i)
        ASSERT_EQ (playing.left[i], in.left[i]) << i;

    // The backlog is the 0.3 s stopped (what the head lost slowing down it
    // wins back speeding up, 50 ms). The head then closes in at 0.5 sample per
    // sample until 0.075 s are left, and from there at 1 / (0.15 s) of the
    // distance: ln (3307.5 / 2) x 0.15 s = 1.1 s.
    const double backlog = 0.3 * rate;
    const double expected = 0.05 * rate + (backlog - 0.075 * rate) / 0.5 + std::log (0.075 * rate / 2.0) * 0.15 * rate;
    EXPECT_NEAR ((double) caughtUp, expected, 0.1 * expected);
    EXPECT_GT ((double) caughtUp, backlog / 0.5);
}

// A stop held longer than the long line leaves the tape silent, and coming
// back finds the dry signal again.
TEST (InsertTime, TapeStopHeldBeyondTheLine)
{
    constexpr double rate = 44100.0;
    auto slot = preparedSlot (rate);
    const auto stopped = runSlot (*slot, noiseSignal ((size_t) (2.0 * rate), 7u), insertParams ((int) InsertType::tapeStop, 0.0f, 1.0f));
    EXPECT_EQ (rms (stopped.left, 4410, stopped.size()), 0.0);

    const auto in = noiseSignal ((size_t) (4.0 * rate), 8u);
    const auto back = runSlot (*slot, in, insertParams ((int) InsertType::tapeStop, 0.0f, 0.0f));
    EXPECT_EQ (back.left.back(), in.left.back());
    EXPECT_TRUE (allFinite (back));
}

// TAPE STOP starts to slow without a tick: on a 5 kHz tone, what the output
// holds above 12 kHz stays 40 dB under the tone from the moment the stop is
// asked for. (Starting the head one sample behind the writer repeated a sample.)
TEST (InsertTime, TapeStopEngagesWithoutATick)
{
    struct Case
    {
        float a, b;
    };
    const Case cases[] = { { 0.5f, 1.0f }, { 0.0f, 1.0f }, { 1.0f, 0.5f } };

    for (const double rate : { 44100.0, 96000.0 })
    {
        // A 12 kHz high-pass: a Hann-windowed sinc low-pass taken from an impulse.
        constexpr int taps = 127, middle = taps / 2;
        std::vector<double> highPass (taps);
        const double cut = 12000.0 / rate;
        for (int k = 0; k < taps; ++k)
        {
            const double t = k - middle;
            const double sinc = t == 0.0 ? 2.0 * cut : std::sin (6.283185307179586 * cut * t) / (3.141592653589793 * t);
            const double hann = 0.5 - 0.5 * std::cos (6.283185307179586 * (k + 1) / (taps + 1));
            highPass[(size_t) k] = (k == middle ? 1.0 : 0.0) - sinc * hann;
        }

        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "a " << c.a << " b " << c.b << " at " << rate);
            auto slot = preparedSlot (rate);
            const auto half = (size_t) (0.5 * rate);
            auto out = sineSignal (2 * half, 5000.0, rate, 0.5f);
            slot->process (out.left.data(), out.right.data(), (int) half, insertParams ((int) InsertType::tapeStop, c.a, 0.0f));
            slot->process (out.left.data() + half, out.right.data() + half, (int) half,
                           insertParams ((int) InsertType::tapeStop, c.a, c.b));

            double highest = 0.0;
            for (size_t i = half - 1000; i + taps < out.size(); ++i)
            {
                double y = 0.0;
                for (int k = 0; k < taps; ++k)
                    y += highPass[(size_t) k] * out.left[i + (size_t) k];
                highest = std::max (highest, std::abs (y));
            }
            EXPECT_LT (highest, 0.5 * 0.01);
        }
    }
}
