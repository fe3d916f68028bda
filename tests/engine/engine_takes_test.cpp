// The engine's take captures driven with synthetic input and a transport:
// INPUT (free with pre-roll, synced to bar lines), OUT and SHORE, and the
// message thread's start, cancel and stop requests as the processor makes them.
#include "engine/BrisancaEngine.h"
#include "tests/EngineTestKit.h"

#include <gtest/gtest.h>

namespace vell::brisanca
{
namespace
{
struct TakeRig : testkit::Rig
{
    explicit TakeRig (double rate = 48000.0, int blockSize = 512) : Rig (rate, blockSize)
    {
        set (P::input_gain, 0.0f);
        inputBuffer.setSize (2, engine->blockSize);
    }

    // One sub-block of n samples whose input sample k (counted over the whole
    // run) is signal (k); the transport moves on by the block.
    template <typename Signal>
    void feed (int n, Signal signal)
    {
        for (int i = 0; i < n; ++i)
        {
            inputBuffer.setSample (0, i, signal (fed + i));
            inputBuffer.setSample (1, i, -signal (fed + i));
        }
        out.setSize (2, n, false, false, true);
        const float* in[2] = { inputBuffer.getReadPointer (0), inputBuffer.getReadPointer (1) };
        engine->process (out, in, 2, {}, transport);
        fed += n;
        transport.ppqPosition += n / engine->sampleRate * transport.bpm / 60.0;
    }

    template <typename Signal>
    void feedSamples (long long samples, Signal signal)
    {
        while (samples > 0)
        {
            const int n = (int) std::min<long long> (samples, engine->blockSize);
            feed (n, signal);
            samples -= n;
        }
    }

    // What the processor does to start each kind of take.
    void armInput (int bars)
    {
        engine->inputTakeBars.store (bars);
        engine->inputTakeWaitsForSound = bars < 1;
        engine->inputTakeStop.store (false);
        engine->inputTakeProgress.store (0.0f);
        engine->inputTakeState.store (InputTakeState::armed);
    }

    void startOut (int bars)
    {
        engine->outTakeBars.store (bars);
        engine->outTakeStarted = bars < 1;
        engine->outTakeTarget = engine->outTake.getNumSamples();
        engine->outTakeWritten.store (0);
        engine->outTakeState.store (CaptureState::recording);
    }

    juce::AudioBuffer<float> inputBuffer;
    long long fed = 0;
};

const auto silence = [] (long long) { return 0.0f; };
} // namespace

TEST (EngineTakes, PreparationSizesTheBuffersAndReturnsEveryTakeToIdle)
{
    BrisancaEngine engine;
    engine.inputTakeState.store (InputTakeState::recording);
    engine.outTakeState.store (CaptureState::done);
    engine.shoreTakeState.store (CaptureState::recording);
    engine.prepare (0.0, 512);

    EXPECT_EQ (engine.outTake.getNumSamples(), 2646001);
    EXPECT_EQ (engine.outTake.getNumChannels(), 2);
    EXPECT_EQ (engine.inputTake.getNumSamples(), 2648049);
    EXPECT_EQ (engine.shoreTake.size(), 2646001u);
    EXPECT_EQ (engine.preRollLeft.size(), 2048u);
    EXPECT_EQ (engine.inputTakeState.load(), InputTakeState::idle);
    EXPECT_EQ (engine.outTakeState.load(), CaptureState::idle);
    EXPECT_EQ (engine.shoreTakeState.load(), CaptureState::idle);
}

TEST (EngineTakes, AFreeInputTakeWaitsForSoundAndKeepsThePreRoll)
{
    TakeRig rig;
    rig.set (P::capture_length, 0.0f); // 2 S
    rig.armInput (0);

    // Heard nothing: it stays armed and records nothing.
    rig.feedSamples (48000, silence);
    EXPECT_EQ (rig.engine->inputTakeState.load(), InputTakeState::armed);
    EXPECT_EQ (rig.engine->inputTakeSamples.load(), 0);

    // A click of 0.008 starts it; the click is the last of 2048 pre-roll samples.
    const long long click = rig.fed + 100;
    const auto clickAndRamp = [click] (long long k)
    { return k == click ? 0.008f : (k > click ? 0.1f + 1.0e-6f * (float) (k - click) : 0.0f); };
    rig.feed (512, clickAndRamp);
    ASSERT_EQ (rig.engine->inputTakeState.load(), InputTakeState::recording);
    EXPECT_FLOAT_EQ (rig.engine->inputTake.getSample (0, 2047), 0.008f);
    EXPECT_FLOAT_EQ (rig.engine->inputTake.getSample (1, 2047), -0.008f);
    EXPECT_FLOAT_EQ (rig.engine->inputTake.getSample (0, 2046), 0.0f);
    EXPECT_FLOAT_EQ (rig.engine->inputTake.getSample (0, 2048), 0.1f + 1.0e-6f) << "the sample after the click follows it";

    // FREE 2 S at 48 kHz: 2048 + 96000 samples, then done.
    rig.feedSamples (96000 + 4096, clickAndRamp);
    EXPECT_EQ (rig.engine->inputTakeState.load(), InputTakeState::done);
    EXPECT_EQ (rig.engine->inputTakeWritten, 2048 + 96000);
    EXPECT_EQ (rig.engine->inputTakeSamples.load(), 2048 + 96000);
    EXPECT_FLOAT_EQ (rig.engine->inputTakeProgress.load(), 1.0f);
    EXPECT_FLOAT_EQ (rig.engine->inputTake.getSample (0, 2048 + 95999), 0.1f + 1.0e-6f * 96000.0f);
}

TEST (EngineTakes, ThePreRollNeverHoldsSoundFromBeforeTheTakeWasArmed)
{
    // A take armed over quiet sound (below the threshold), then cancelled;
    // silence follows before the next take is armed.
    TakeRig rig;
    rig.armInput (0);
    rig.feedSamples (4096, [] (long long) { return 0.005f; });
    rig.engine->inputTakeState.store (InputTakeState::idle);
    rig.feedSamples (4096, silence);
    rig.armInput (0);
    rig.feed (512, [&] (long long k) { return k == rig.fed + 10 ? 0.5f : 0.0f; });

    ASSERT_EQ (rig.engine->inputTakeState.load(), InputTakeState::recording);
    for (int i = 0; i < 2047; ++i)
        ASSERT_EQ (rig.engine->inputTake.getSample (0, i), 0.0f) << i;
}

TEST (EngineTakes, ASyncedInputTakeStartsOnTheNextBarLine)
{
    struct Case
    {
        double hostBpm;
        double armedAtBeat;
        long long startsAfter, records;
    };
    const Case cases[] = {
        { 120.0, 2.5, 36000, 192000 },  // 1.5 beats later, 2 bars of 4/4
        { 500.0, 4.0, 0, 57600 },       // the tempo counts as 400
        { 120.0, 4.0, 0, 192000 },      // armed on a bar line: at once
    };

    for (const auto& c : cases)
    {
        TakeRig rig;
        rig.transport.bpm = c.hostBpm;
        rig.transport.isPlaying = true;
        rig.transport.quartersPerBar = 4.0;
        rig.transport.ppqPosition = c.armedAtBeat;
        rig.armInput (2);

        // Input sample k is k itself (scaled), so the take shows where it began.
        const auto counter = [] (long long k) { return (float) k * 1.0e-6f; };
        if (c.startsAfter > 0)
        {
            rig.feedSamples (c.startsAfter, counter);
            EXPECT_EQ (rig.engine->inputTakeState.load(), InputTakeState::armed);
            EXPECT_TRUE (rig.engine->takeWaitsForBar.load());
        }

        rig.feedSamples (c.records + 1000, counter);
        ASSERT_EQ (rig.engine->inputTakeState.load(), InputTakeState::done) << c.hostBpm;
        EXPECT_EQ (rig.engine->inputTakeWritten, c.records);
        EXPECT_FLOAT_EQ (rig.engine->inputTake.getSample (0, 0), (float) c.startsAfter * 1.0e-6f);
        EXPECT_FLOAT_EQ (rig.engine->inputTake.getSample (0, (int) c.records - 1),
                         (float) (c.startsAfter + c.records - 1) * 1.0e-6f);
    }

    // With the transport stopped it starts at the first sample of the next sub-block.
    TakeRig stopped;
    stopped.armInput (1);
    stopped.feed (512, [] (long long k) { return 0.25f + (float) k * 1.0e-6f; });
    EXPECT_EQ (stopped.engine->inputTakeState.load(), InputTakeState::recording);
    EXPECT_FLOAT_EQ (stopped.engine->inputTake.getSample (0, 0), 0.25f);
}

TEST (EngineTakes, AnInputTakeEndsOnItsStopRequestAndACancelledOneNeverRecords)
{
    TakeRig rig;
    rig.armInput (0);
    rig.feed (512, [] (long long) { return 0.5f; });
    ASSERT_EQ (rig.engine->inputTakeState.load(), InputTakeState::recording);

    rig.engine->inputTakeStop.store (true);
    rig.feed (512, [] (long long) { return 0.5f; });
    EXPECT_EQ (rig.engine->inputTakeState.load(), InputTakeState::done);
    EXPECT_FALSE (rig.engine->inputTakeStop.load()) << "the request is answered";
    const int written = rig.engine->inputTakeWritten;
    rig.feed (512, [] (long long) { return 0.5f; });
    EXPECT_EQ (rig.engine->inputTakeWritten, written) << "nothing after done";

    // Disarmed before sound arrives (as the processor disarms: armed -> idle).
    TakeRig cancelled;
    cancelled.armInput (0);
    int armed = InputTakeState::armed;
    ASSERT_TRUE (cancelled.engine->inputTakeState.compare_exchange_strong (armed, InputTakeState::idle));
    cancelled.feed (512, [] (long long) { return 0.5f; });
    EXPECT_EQ (cancelled.engine->inputTakeState.load(), InputTakeState::idle);
    EXPECT_EQ (cancelled.engine->inputTakeSamples.load(), 0);
}

TEST (EngineTakes, AnOutTakeCapturesTheFinishedOutput)
{
    TakeRig rig;
    rig.dryChain();
    rig.setSound (testkit::makeTone (1.0, 48000.0));
    rig.startOut (0);
    rig.noteOn (60);
    rig.run (512 * 7);

    ASSERT_EQ (rig.engine->outTakeState.load(), CaptureState::recording);
    ASSERT_EQ (rig.engine->outTakeWritten.load(), 512 * 8);
    for (int i = 0; i < 512 * 8; ++i)
    {
        ASSERT_EQ (rig.engine->outTake.getSample (0, i), rig.left[(size_t) i]) << i;
        ASSERT_EQ (rig.engine->outTake.getSample (1, i), rig.right[(size_t) i]) << i;
    }

    rig.engine->outTakeStop.store (true);
    rig.run (1024);
    EXPECT_EQ (rig.engine->outTakeState.load(), CaptureState::done);
    EXPECT_EQ (rig.engine->outTakeWritten.load(), 512 * 8) << "nothing is appended once stopped";
    EXPECT_FALSE (rig.engine->outTakeStop.load());
}

TEST (EngineTakes, ASyncedOutTakeWaitsForThePlayingTransportAndItsBarLine)
{
    TakeRig rig;
    rig.dryChain();
    rig.transport.bpm = 120.0;
    rig.transport.ppqPosition = 1.0;
    rig.setSound (testkit::makeTone (2.0, 48000.0));
    rig.noteOn (60);
    rig.startOut (1);

    // Stopped host: it waits, reads nothing, and says it waits.
    rig.run (4096);
    EXPECT_EQ (rig.engine->outTakeState.load(), CaptureState::recording);
    EXPECT_FALSE (rig.engine->outTakeStarted);
    EXPECT_EQ (rig.engine->outTakeWritten.load(), 0);
    EXPECT_TRUE (rig.engine->takeWaitsForBar.load());

    // Playing from beat 3.75 of the bar: the bar line is 0.25 beats (6000 samples) away.
    rig.transport.isPlaying = true;
    rig.transport.ppqPosition = 3.75;
    for (int b = 0; b < 200; ++b)
    {
        rig.block (512);
        rig.transport.ppqPosition += 512.0 / 48000.0 * 2.0;
    }

    EXPECT_EQ (rig.engine->outTakeState.load(), CaptureState::done);
    EXPECT_FALSE (rig.engine->takeWaitsForBar.load());
    ASSERT_EQ (rig.engine->outTakeWritten.load(), 96000) << "one bar of 4/4 at 120 BPM";
    const size_t first = 512 + 4096 + 6000; // the rendered samples before the bar line
    for (int i = 0; i < 96000; i += 97)
        ASSERT_EQ (rig.engine->outTake.getSample (0, i), rig.left[first + (size_t) i]) << i;
}

TEST (EngineTakes, AShoreTakeRecordsTheAuditionOnlyWhileNotPaused)
{
    TakeRig rig;
    auto stone = testkit::makeTone (1.0, 48000.0);
    rig.engine->shoreTakeWritten.store (0);
    rig.engine->shoreTakePaused.store (true);
    rig.engine->shoreTakeState.store (CaptureState::recording);
    rig.engine->previewPending.store (stone.get());
    rig.engine->previewTrigger.store (true);

    rig.run (2048);
    EXPECT_EQ (rig.engine->shoreTakeWritten.load(), 0) << "paused: nothing, so pauses leave no gap";

    rig.engine->shoreTakePaused.store (false);
    rig.run (1024);
    ASSERT_EQ (rig.engine->shoreTakeWritten.load(), 1024);
    for (int i = 0; i < 512; ++i)
        ASSERT_NE (rig.engine->shoreTake[(size_t) (512 + i)], 0.0f) << "the audition itself is recorded";

    // The stop request is answered even while paused.
    rig.engine->shoreTakePaused.store (true);
    rig.engine->shoreTakeStop.store (true);
    rig.run (512);
    EXPECT_EQ (rig.engine->shoreTakeState.load(), CaptureState::done);
    EXPECT_EQ (rig.engine->shoreTakeWritten.load(), 1024);
}
} // namespace vell::brisanca
