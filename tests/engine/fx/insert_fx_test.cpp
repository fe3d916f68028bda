// The insert slot's frame (mix, loudness match, knob glides, the lazily made
// echo and reverb), the shaping types and the knob captions.

#include "engine/fx/InsertFx.h"

#include "tests/AllocationCounter.h"
#include "tests/engine/fx/InsertTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <utility>

using namespace vell;
using namespace vell::fxtest;

namespace
{
constexpr double rate = 44100.0;

void expectBitIdentical (const Stereo& a, const Stereo& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (a.left[i], b.left[i]) << what << " at " << i;
        ASSERT_EQ (a.right[i], b.right[i]) << what << " at " << i;
    }
}
} // namespace

// Mix 0, or an on/off fade at 0, passes the input bit for bit and moves no
// state: a slot that saw such a stretch goes on exactly like a twin that did
// not run meanwhile (its type OFF), both resuming from what they froze.
TEST (InsertFrame, MixZeroPassesTheInputAndMovesNoState)
{
    const auto warmUp = noiseSignal (22050, 1u, 0.5f);
    const auto quiet = noiseSignal (4096, 2u, 0.5f);
    const auto after = noiseSignal (22050, 3u, 0.5f);
    const std::vector<float> closedFade (quiet.size(), 0.0f);

    for (int type = 1; type < InsertFx::numTypes; ++type)
    {
        SCOPED_TRACE (getInsertParamName (type, 0).toStdString() + " type " + std::to_string (type));
        auto slot = preparedSlot (rate);
        auto twin = preparedSlot (rate);
        for (auto* s : { slot.get(), twin.get() })
            s->ensureTimeEffects (type);

        const auto p = insertParams (type, 0.7f, 0.6f, 1.0f, 5000.0);
        runSlot (*slot, warmUp, p);
        runSlot (*twin, warmUp, p);

        // MIX pulled to 0 glides there (within 60 ms) on both. Then the slot
        // alone sees mix 0; then both see a fade at 0 under mix 1, the slot twice.
        const auto mixOff = insertParams (type, 0.7f, 0.6f, 0.0f, 5000.0);
        runSlot (*slot, warmUp, mixOff);
        runSlot (*twin, warmUp, mixOff);
        expectBitIdentical (runSlot (*slot, quiet, mixOff), quiet, "mix 0");
        for (auto* s : { slot.get(), slot.get(), twin.get() })
        {
            Stereo faded = quiet;
            s->process (faded.left.data(), faded.right.data(), (int) faded.size(), p, closedFade.data());
            expectBitIdentical (faded, quiet, "fade at 0");
        }

        expectBitIdentical (runSlot (*slot, after, p), runSlot (*twin, after, p), "afterwards");
    }
}

// A block works its settings out once; one sample at a time works them out
// for every sample. Both give the same signal.
TEST (InsertFrame, BlocksMatchSampleBySample)
{
    const auto in = noiseSignal (22050, 4u, 0.8f);
    for (int type = 1; type < InsertFx::numTypes; ++type)
    {
        SCOPED_TRACE (type);
        auto byBlock = preparedSlot (rate);
        auto bySample = preparedSlot (rate);
        for (auto* s : { byBlock.get(), bySample.get() })
            s->ensureTimeEffects (type);

        Stereo blocks = in, samples = in;
        for (size_t start = 0; start < in.size(); start += 512)
        {
            // The knobs move every block, as the wind moves them.
            const float a = 0.3f + 0.2f * (float) std::sin ((double) start * 1.0e-4);
            const auto p = insertParams (type, a, 0.7f, 0.8f, 9000.0);
            const int n = (int) std::min ((size_t) 512, in.size() - start);
            byBlock->process (blocks.left.data() + start, blocks.right.data() + start, n, p);
            for (size_t i = start; i < start + (size_t) n; ++i)
                bySample->process (samples.left[i], samples.right[i], p);
        }
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_NEAR (blocks.left[i], samples.left[i], 1.0e-6f) << i;
            ASSERT_NEAR (blocks.right[i], samples.right[i], 1.0e-6f) << i;
        }
    }
}

namespace
{
// No step in the 20 ms after sample `at` of either side goes 1.5 times further
// than the steps of the 100 ms before it or of the 100 ms after those 20 ms
// (`ms` samples to the millisecond).
void expectNoClickAfter (const Stereo& out, size_t at, size_t ms)
{
    for (const auto side : { &Stereo::left, &Stereo::right })
    {
        const auto& x = out.*side;
        const float steady = std::max (largestStep (x, at - 100 * ms, at), largestStep (x, at + 20 * ms, at + 120 * ms));
        EXPECT_LT (largestStep (x, at, at + 20 * ms), 1.5f * steady);
    }
}
} // namespace

// The knobs glide over a few milliseconds. Both knobs jumping (0.3 to 0.7 and
// back) under a sine: no step in the 20 ms after the jump goes 1.5 times
// further than the steps of the 100 ms before it or of the 100 ms after those
// 20 ms (where the new setting may still swell or bend the sound, but
// smoothly). Every type, at either rate.
TEST (InsertFrame, KnobJumpsDoNotClick)
{
    constexpr double hz = 220.0;
    for (const double sampleRate : { 44100.0, 96000.0 })
        for (const auto& [from, to] : { std::pair { 0.3f, 0.7f }, std::pair { 0.7f, 0.3f } })
            for (int type = 1; type < InsertFx::numTypes; ++type)
            {
                SCOPED_TRACE (testing::Message() << getInsertParamName (type, 0) << " type " << type << " at " << sampleRate
                                                 << ", " << from << " to " << to);
                auto slot = preparedSlot (sampleRate);
                slot->ensureTimeEffects (type);
                const auto second = (size_t) sampleRate;
                const auto ms = (size_t) (sampleRate / 1000.0);
                auto out = sineSignal (second + 120 * ms, hz, sampleRate, 0.5f);
                const double beat = sampleRate / 2.0;
                slot->process (out.left.data(), out.right.data(), (int) second, insertParams (type, from, from, 1.0f, beat));
                slot->process (out.left.data() + second, out.right.data() + second, (int) (120 * ms),
                               insertParams (type, to, to, 1.0f, beat));

                expectNoClickAfter (out, second, ms);
            }
}

// MIX glides like the knobs, even when the engine's sub-blocks are one
// sample long (as automation and MIDI make them): MIX pulled from 1 to 0.2
// and pushed back steps no further in the 20 ms after than the steady
// signal before and after does. (Taken at once it stepped 26 times as far on CHORUS.)
TEST (InsertFrame, MixJumpsDoNotClick)
{
    constexpr double hz = 220.0;
    const auto ms = (size_t) (rate / 1000.0);
    for (const int type : { (int) InsertType::chorus, (int) InsertType::flanger, (int) InsertType::ring,
                            (int) InsertType::resonator, (int) InsertType::stutter })
        for (const auto& [from, to] : { std::pair { 1.0f, 0.2f }, std::pair { 0.2f, 1.0f } })
        {
            SCOPED_TRACE (testing::Message() << getInsertParamName (type, 0) << " type " << type << ", " << from << " to " << to);
            auto slot = preparedSlot (rate);
            const auto second = (size_t) rate;
            auto out = sineSignal (second + 120 * ms, hz, rate, 0.5f);
            for (size_t i = 0; i < out.size(); ++i)
                slot->process (out.left[i], out.right[i], insertParams (type, 0.5f, 0.5f, i < second ? from : to));

            expectNoClickAfter (out, second, ms);
        }
}

// A type that runs again replays what it froze, but enters it through a
// short crossfade: CHORUS, FLANGER, STUTTER and TAPE STOP on a 220 Hz tone,
// run, then resting for 0.3 s while the tone goes on, then resuming (the
// slot switched on again over 20 ms, MIX raised from 0, the type chosen again
// after DJ FILTER at its centre): no sample of the half second after steps
// further than 3 times the tone does. (Without the crossfade the old audio
// met the new with steps up to 15 times the tone's.)
TEST (InsertFrame, ResumingDoesNotClick)
{
    constexpr double hz = 220.0;
    const auto run = (size_t) rate, rest = (size_t) (0.3 * rate), after = (size_t) (0.5 * rate);
    const auto fade = (size_t) (0.02 * rate);
    enum class Resume
    {
        switchedOn,
        mixRaised,
        chosenAgain
    };

    for (const int type : { (int) InsertType::chorus, (int) InsertType::flanger, (int) InsertType::stutter,
                            (int) InsertType::tapeStop })
        for (const auto how : { Resume::switchedOn, Resume::mixRaised, Resume::chosenAgain })
        {
            SCOPED_TRACE (testing::Message() << getInsertParamName (type, 0) << " type " << type << ", resume " << (int) how);
            auto slot = preparedSlot (rate);
            auto out = sineSignal (run + rest + after, hz, rate, 0.5f);
            const auto p = insertParams (type, 0.5f, 0.5f, 1.0f, rate / 2.0);
            slot->process (out.left.data(), out.right.data(), (int) run, p);

            float* left = out.left.data() + run;
            float* right = out.right.data() + run;
            const std::vector<float> closed (rest, 0.0f);
            std::vector<float> opening (after, 1.0f);
            for (size_t i = 0; i < fade; ++i)
                opening[i] = (float) (i + 1) / (float) fade;
            switch (how)
            {
                case Resume::switchedOn:
                    slot->process (left, right, (int) rest, p, closed.data());
                    slot->process (left + rest, right + rest, (int) after, p, opening.data());
                    break;
                case Resume::mixRaised:
                    slot->process (left, right, (int) rest, insertParams (type, 0.5f, 0.5f, 0.0f, rate / 2.0));
                    slot->process (left + rest, right + rest, (int) after, p);
                    break;
                case Resume::chosenAgain:
                    slot->process (left, right, (int) rest, insertParams ((int) InsertType::djFilter, 0.5f, 0.5f));
                    slot->process (left + rest, right + rest, (int) after, p);
                    break;
            }

            const float own = 0.5f * (float) (6.283185307179586 * hz / rate);
            EXPECT_LT (largestStep (out.left, run + rest - 1, out.size()), 3.0f * own);
            EXPECT_LT (largestStep (out.right, run + rest - 1, out.size()), 3.0f * own);
        }
}

// DJ FILTER swept across its centre (low-pass to high-pass, the knob jumping
// from 0.4 to 0.6) never dips a 1 kHz tone, which both sides pass, by 1 dB.
TEST (InsertShapes, DjFilterCrossesItsCentreWithoutADip)
{
    for (const double sampleRate : { 44100.0, 96000.0 })
        for (const float reso : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (testing::Message() << sampleRate << " reso " << reso);
            auto slot = preparedSlot (sampleRate);
            const auto second = (size_t) sampleRate;
            auto out = sineSignal (2 * second, 1000.0, sampleRate, 0.5f);
            const auto half = (int) second;
            slot->process (out.left.data(), out.right.data(), half, insertParams ((int) InsertType::djFilter, 0.4f, reso));
            slot->process (out.left.data() + half, out.right.data() + half, half, insertParams ((int) InsertType::djFilter, 0.6f, reso));

            // The level of every millisecond, against the level well before and well after.
            const auto ms = (size_t) (sampleRate / 1000.0);
            const double settled = std::min (rms (out.left, second / 2, second), rms (out.left, 2 * second - second / 2, 2 * second));
            for (size_t t = second - 20 * ms; t < second + 100 * ms; t += ms)
                ASSERT_GT (20.0 * std::log10 (rms (out.left, t, t + ms) / settled), -1.0) << "at " << (double) t / sampleRate << " s";
        }
}

// What DRIVE and FREQ SHIFT make of a sound carries no DC: DRIVE clipping a
// lopsided wave (a tone and its octave, zero on average), FREQ SHIFT moving a
// 220 Hz tone onto 0 Hz (which stood as an offset of a third of full scale).
TEST (InsertShapes, DriveAndFreqShiftLeaveNoDc)
{
    struct Case
    {
        const char* name;
        int type;
        float a, b;
        double hz;
        bool lopsided;
    };
    const Case cases[] = {
        { "DRIVE full", (int) InsertType::drive, 1.0f, 0.5f, 110.0, true },
        { "DRIVE half, dark", (int) InsertType::drive, 0.5f, 0.0f, 440.0, true },
        { "FREQ SHIFT onto 0 Hz", (int) InsertType::freqShift, 0.39f, 0.0f, 220.0, false },
        { "FREQ SHIFT onto 0 Hz, feedback", (int) InsertType::freqShift, 0.39f, 0.8f, 220.0, false },
    };

    for (const double sampleRate : { 44100.0, 96000.0 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << sampleRate);
            const auto length = (size_t) (3.0 * sampleRate);
            Stereo in = sineSignal (length, c.hz, sampleRate, 0.5f);
            if (c.lopsided)
                for (size_t i = 0; i < length; ++i)
                    in.left[i] = in.right[i] += 0.3f * (float) std::cos (6.283185307179586 * 2.0 * c.hz * (double) i / sampleRate);

            auto slot = preparedSlot (sampleRate);
            const auto out = runSlot (*slot, in, insertParams (c.type, c.a, c.b));
            EXPECT_LT (std::abs (dcLevel (out.left, length / 2, length)), 1.0e-4);
            EXPECT_LT (std::abs (dcLevel (out.right, length / 2, length)), 1.0e-4);
        }
}

TEST (InsertFrame, UnpreparedSlotAndTypeOffLeaveTheSignal)
{
    const auto in = noiseSignal (2048);

    InsertFx unprepared;
    expectBitIdentical (runSlot (unprepared, in, insertParams ((int) InsertType::drive, 1.0f, 1.0f)), in, "unprepared");

    auto slot = preparedSlot();
    for (int type : { 0, -3, 16, 99 })
        expectBitIdentical (runSlot (*slot, in, insertParams (type, 1.0f, 1.0f)), in, "off or unknown type");
}

// The loudness match limits its gain to 0.125..4: a wet 9x louder than the dry
// signal is cut by 8 only, a wet 4.5x quieter is lifted by 4 only, and a wet
// that dies away under a steady dry signal never blows up.
TEST (InsertFrame, LoudnessMatchLimits)
{
    struct Case
    {
        const char* name;
        int type;
        float a, b;
        double hz;   // 0: a steady level (DC)
        float level;
        double lowRatio, highRatio; // settled output RMS / input RMS
    };
    // DRIVE at A 1 on a quiet sine: wet = 41 x 1.4 / sqrt 41 = 8.96 x the input, cut by 8 -> 1.12.
    // DRIVE at A 0, B 1 on 20 Hz: the tone's high part (above 1200 Hz) leaves
    // about 0.047 x, lifted by 4 -> about 0.19.
    // FOLD on a steady level: the DC blocker takes the wet signal to nothing.
    const Case cases[] = {
        { "cut", (int) InsertType::drive, 1.0f, 0.5f, 100.0, 0.002f, 1.09, 1.15 },
        { "lift", (int) InsertType::drive, 0.0f, 1.0f, 20.0, 0.1f, 0.15, 0.23 },
        { "wet dies away", (int) InsertType::fold, 0.0f, 0.5f, 0.0, 0.5f, 0.0, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slot = preparedSlot();
        const size_t length = (size_t) (6.0 * rate);
        Stereo in = c.hz > 0.0 ? sineSignal (length, c.hz, rate, c.level) : Stereo (length);
        if (c.hz == 0.0)
            std::fill (in.left.begin(), in.left.end(), c.level), std::fill (in.right.begin(), in.right.end(), c.level);

        const auto out = runSlot (*slot, in, insertParams (c.type, c.a, c.b));
        ASSERT_TRUE (allFinite (out));
        const size_t from = length - (size_t) rate;
        const double ratio = rms (out.left, from, length) / rms (in.left, from, length);
        EXPECT_GE (ratio, c.lowRatio);
        EXPECT_LE (ratio, c.highRatio);
    }
}

// After a preparation or a reset the loudness match starts at unity and
// glides to the dry level with one 300 ms one-pole. At A 0 on a quiet 1 kHz
// sine both DRIVE and FOLD are linear, so their wet is the dry signal times a
// known ratio: DRIVE 1.4, FOLD 0.8 x pi / 2. The first samples carry that
// ratio (a match gain of 1); then the output's level over the dry one falls as
// 1 + (ratio - 1) exp (-t / 0.3 s), whatever the rate and whatever played
// before a reset. (A match that starts settled plays the dry level at once.)
TEST (InsertFrame, LoudnessMatchStartsAtUnityAndGlides)
{
    struct Case
    {
        const char* name;
        int type;
        double wetOverDry;
    };
    const Case cases[] = {
        { "DRIVE", (int) InsertType::drive, 1.4 },
        { "FOLD", (int) InsertType::fold, 0.8 * 1.5707963267948966 },
    };
    struct Start
    {
        const char* name;
        double rate;
        bool afterLoudSignal;
    };
    const Start starts[] = { { "prepared", 44100.0, false }, { "prepared at 96 kHz", 96000.0, false },
                             { "reset after a loud signal", 44100.0, true } };

    for (const auto& c : cases)
        for (const auto& start : starts)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", " << start.name);
            const auto params = insertParams (c.type, 0.0f, 0.5f);
            auto slot = preparedSlot (start.rate);
            if (start.afterLoudSignal)
            {
                runSlot (*slot, noiseSignal ((size_t) start.rate, 3u, 0.9f), insertParams (c.type, 1.0f, 0.5f));
                slot->reset();
            }
            const auto in = sineSignal ((size_t) (2.5 * start.rate), 1000.0, start.rate, 0.01f);
            const auto out = runSlot (*slot, in, params);

            // 10 ms windows (ten periods) from t seconds; the first one still
            // carries all but 2 % of the ratio.
            for (const double t : { 0.0, 0.1, 0.3, 0.6, 1.0, 2.0 })
            {
                const auto from = (size_t) (t * start.rate), to = from + (size_t) (0.01 * start.rate);
                const double expected = 1.0 + (c.wetOverDry - 1.0) * std::exp (-(t + 0.005) / 0.3);
                EXPECT_NEAR (rms (out.left, from, to) / rms (in.left, from, to), expected, 0.005) << "at " << t << " s";
            }
        }
}

// Types without the loudness match set its gain back to 1: DRIVE after a
// single CHORUS sample starts again from unity, not from the gain it had.
TEST (InsertFrame, UnmatchedTypesResetTheMatchGain)
{
    const auto loud = sineSignal (88200, 200.0, rate, 0.002f);
    auto slot = preparedSlot();
    auto twin = preparedSlot();
    const auto drive = insertParams ((int) InsertType::drive, 1.0f, 0.5f);
    runSlot (*slot, loud, drive); // the gain settles at 1/8
    runSlot (*twin, loud, drive);

    float left = 0.0f, right = 0.0f;
    slot->process (left, right, insertParams ((int) InsertType::chorus, 0.5f, 0.5f));

    // DRIVE, resumed, fades in from the dry signal over 5 ms; meanwhile its
    // gain moves from 1 towards 1/8 by under 2 %, while the twin's stays at 1/8.
    Stereo steady (256);
    std::fill (steady.left.begin(), steady.left.end(), 0.001f);
    std::fill (steady.right.begin(), steady.right.end(), 0.001f);
    const auto resumed = runSlot (*slot, steady, drive);
    const auto going = runSlot (*twin, steady, drive);
    EXPECT_NEAR (resumed.left.back() / going.left.back(), 8.0f, 0.25f);
}

TEST (InsertShapes, DjFilterCentrePassesTheInput)
{
    const auto in = noiseSignal (8192);
    for (float a : { 0.47f, 0.5f, 0.53f })
        for (float mix : { 1.0f, 0.5f })
        {
            auto slot = preparedSlot();
            expectBitIdentical (runSlot (*slot, in, insertParams ((int) InsertType::djFilter, a, 1.0f, mix)), in, "centre");
        }

    // Just outside the centre the filter works: low-pass under it, high-pass above.
    const auto tone = sineSignal (44100, 5000.0, rate, 0.5f);
    auto lowPass = preparedSlot();
    auto highPass = preparedSlot();
    const auto low = runSlot (*lowPass, sineSignal (44100, 5000.0, rate, 0.5f), insertParams ((int) InsertType::djFilter, 0.0f, 0.0f));
    const auto high = runSlot (*highPass, sineSignal (44100, 50.0, rate, 0.5f), insertParams ((int) InsertType::djFilter, 1.0f, 0.0f));
    EXPECT_LT (rms (low.left, 22050, 44100), 0.01 * rms (tone.left, 22050, 44100));
    EXPECT_LT (rms (high.left, 22050, 44100), 0.01 * rms (tone.left, 22050, 44100));
}

// LOFI: A sets the quantising step 2^-(15 - 13 A), B how long each value is held.
TEST (InsertShapes, LofiQuantisesAndHolds)
{
    struct Case
    {
        float a, b;
        float step;     // quantising step
        int runLength;  // samples each value lasts
    };
    const Case cases[] = {
        { 0.0f, 0.0f, 1.0f / 32768.0f, 1 },
        { 1.0f, 0.0f, 0.25f, 1 },
        { 1.0f, 0.5f, 0.25f, 13 }, // trunc (48 x 0.25) = 12 more samples
        { 0.0f, 1.0f, 1.0f / 32768.0f, 49 },
    };

    const auto in = noiseSignal (4900, 9u, 0.9f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "a " << c.a << " b " << c.b);
        auto slot = preparedSlot();
        const auto out = runSlot (*slot, in, insertParams ((int) InsertType::lofi, c.a, c.b));

        for (size_t i = 0; i < out.size(); ++i)
        {
            // The value held, within the rounding of the fully wet mix.
            const size_t held = i - i % (size_t) c.runLength;
            ASSERT_NEAR (out.left[i], std::round (in.left[held] / c.step) * c.step, 1.0e-6f) << i;
            ASSERT_NEAR (out.right[i], std::round (in.right[held] / c.step) * c.step, 1.0e-6f) << i;
        }
    }
}

TEST (InsertShapes, FilterAtFullResonanceStaysSoftClipped)
{
    auto slot = preparedSlot();
    const auto out = runSlot (*slot, noiseSignal (88200), insertParams ((int) InsertType::filter, 0.5f, 1.0f));
    float peak = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
        peak = std::max ({ peak, std::abs (out.left[i]), std::abs (out.right[i]) });
    EXPECT_LE (peak, 1.25f + 1.0e-6f);
    EXPECT_GT (peak, 0.5f);
}

// An ECHO or SPACE slot stays dry until the message thread has made its
// effect; once made, the effect stays (a second call replaces nothing).
TEST (InsertTimeEffects, DryUntilMadeThenKept)
{
    for (int type : { (int) InsertType::echo, (int) InsertType::space })
    {
        SCOPED_TRACE (type);
        auto slot = preparedSlot();
        const auto p = insertParams (type, 0.0f, 0.5f, 1.0f, 4410.0); // ECHO: a quarter beat = 1102.5 samples
        const auto pulse = impulse (4096, 0.5f);

        expectBitIdentical (runSlot (*slot, pulse, p), pulse, "before");

        slot->ensureTimeEffects ((int) InsertType::drive); // any other type makes nothing
        EXPECT_FALSE (slot->hasEcho() || slot->hasSpace());

        slot->ensureTimeEffects (type);
        EXPECT_EQ (slot->hasEcho(), type == (int) InsertType::echo);
        EXPECT_EQ (slot->hasSpace(), type == (int) InsertType::space);

        const auto first = runSlot (*slot, pulse, p);
        EXPECT_EQ (first.left[0], 0.5f); // the dry impulse passes (the wet is dry + effect)
        EXPECT_GT (energy (first.left, 1, first.size()) + energy (first.right, 1, first.size()), 1.0e-6);

        // A second call keeps the effect and its tail.
        slot->ensureTimeEffects (type);
        const auto tail = runSlot (*slot, Stereo (8192), p);
        EXPECT_GT (energy (tail.left, 0, tail.size()) + energy (tail.right, 0, tail.size()), 1.0e-8);

        // A new preparation keeps the effect, sized for the new rate and silent.
        slot->prepare (96000.0);
        EXPECT_TRUE (slot->hasEcho() || slot->hasSpace());
        const auto afterPrepare = runSlot (*slot, Stereo (8192), p);
        EXPECT_EQ (energy (afterPrepare.left, 0, 8192) + energy (afterPrepare.right, 0, 8192), 0.0);
    }
}

// A host's thread preparing the slot and the message thread's upkeep can both
// make the effect at once: one effect is made (the allocations of one), and it
// is the one the slot plays.
TEST (InsertTimeEffects, TwoThreadsMakingTheEffectAtOnceMakeOneThatPlays)
{
    using vell::testkit::Counted;
    for (int type : { (int) InsertType::echo, (int) InsertType::space })
    {
        SCOPED_TRACE (type);
        const auto p = insertParams (type, 0.0f, 0.5f, 1.0f, 4410.0);
        const auto pulse = impulse (4096, 0.5f);
        const auto one = vell::testkit::allocationsDuring ([&] { preparedSlot()->ensureTimeEffects (type); })
                         - vell::testkit::allocationsDuring ([&] { preparedSlot(); });
        for (int round = 0; round < 16; ++round)
        {
            auto slot = preparedSlot();
            std::atomic<int> waiting { 0 };
            std::atomic<bool> go { false };
            const auto make = [&]
            {
                ++waiting;
                while (! go.load())
                    std::this_thread::yield();
                slot->ensureTimeEffects (type);
            };
            std::thread host (make), messages (make);
            while (waiting.load() < 2)
                std::this_thread::yield();
            vell::testkit::startCounting (Counted::everyThread);
            go = true;
            host.join();
            messages.join();
            ASSERT_EQ (vell::testkit::stopCounting(), one) << "round " << round;

            const auto out = runSlot (*slot, pulse, p);
            ASSERT_GT (energy (out.left, 1, out.size()) + energy (out.right, 1, out.size()), 1.0e-6) << "round " << round;
        }
    }
}

TEST (InsertCaptions, EveryTypeAndOutOfRange)
{
    const char* const expected[16][2] = {
        { "A", "B" },           { "DRIVE", "TONE" },    { "FOLD", "BIAS" },     { "BITS", "RATE" },
        { "SPEED", "DEPTH" },   { "SPEED", "FEEDBK" },  { "SPEED", "FEEDBK" },  { "FREQ", "SHAPE" },
        { "LENGTH", "REPEAT" }, { "PITCH", "DECAY" },   { "TIME", "STOP" },     { "SHIFT", "FEEDBK" },
        { "TIME", "FEEDBK" },   { "SIZE", "DECAY" },    { "CUTOFF", "RESO" },   { "LP <> HP", "RESO" },
    };
    for (int type = 0; type < InsertFx::numTypes; ++type)
    {
        EXPECT_EQ (getInsertParamName (type, 0), expected[type][0]);
        EXPECT_EQ (getInsertParamName (type, 1), expected[type][1]);
        EXPECT_EQ (getInsertParamName (type, 7), expected[type][1]);
        EXPECT_EQ (getInsertParamName (type, -1), expected[type][0]);
    }
    for (int type : { -1, 16, 1000 })
    {
        EXPECT_EQ (getInsertParamName (type, 0), "A");
        EXPECT_EQ (getInsertParamName (type, 1), "B");
        EXPECT_EQ (getInsertParamName (type, -1), "B");
    }
}
