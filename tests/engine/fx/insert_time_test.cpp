// STUTTER's slices and cycles and TAPE STOP's stop and catch-up, measured on
// what comes out of the slot.

#include "engine/fx/InsertFx.h"

#include "tests/engine/fx/InsertTestKit.h"

#include <gtest/gtest.h>

using namespace vell;
using namespace vell::fxtest;

namespace
{
// Where the played-back slices start: with a steady input of 1, the playback
// fades in from exactly 0 at the first sample of every repeat.
std::vector<size_t> sliceStarts (const std::vector<float>& out, size_t count)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < out.size() && starts.size() < count; ++i)
        if (out[i] == 0.0f)
            starts.push_back (i);
    return starts;
}

Stereo steadySignal (size_t length, float level = 1.0f)
{
    Stereo s (length);
    std::fill (s.left.begin(), s.left.end(), level);
    std::fill (s.right.begin(), s.right.end(), level);
    return s;
}
} // namespace

// Each cycle records one slice (the dry signal passes), plays it REPEAT + 1
// times, and then the next cycle records again: the repeats start at slice x
// 1..r+1 and, one recording later, at slice x (r+3).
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
        const auto length = c.slice * (size_t) (c.repeats + 4);
        const auto out = runSlot (*slot, steadySignal (length), insertParams ((int) InsertType::stutter, c.a, c.b, 1.0f, c.samplesPerBeat));

        std::vector<size_t> expected;
        for (int k = 1; k <= c.repeats + 1; ++k)
            expected.push_back (c.slice * (size_t) k);
        expected.push_back (c.slice * (size_t) (c.repeats + 3));
        EXPECT_EQ (sliceStarts (out.left, expected.size()), expected);
        EXPECT_EQ (sliceStarts (out.right, expected.size()), expected);
        EXPECT_EQ (out.left[0], 1.0f); // recording: the dry signal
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
