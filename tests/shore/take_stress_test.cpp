// Takes started, cancelled and stopped from a second thread at random moments
// while the audio callback runs, with device restarts in between: nothing
// crashes, every take that recorded ends in a status line, and a cancelled take
// never records.
#include "engine/BrisancaEngine.h"
#include "tests/ClockedProcessor.h"
#include "tests/EngineTestKit.h"
#include "tests/Waiting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

using namespace vell::brisanca;
using Source = VellBrisancaProcessor::TakeSource;

namespace
{
bool capturing (int inputState)
{
    return inputState == InputTakeState::recording || inputState == InputTakeState::done;
}

// Counts, around each engine call, the takes that began to record in it. A
// take started in a call could only be hidden from the count by a stop and a
// collection within that same call; the test lets nothing collect until two
// blocks after its last TAKE press, so every start is seen.
class CountingProcessor : public vell::testkit::ClockedProcessor
{
public:
    void renderSubBlock (juce::AudioBuffer<float>& output, const float* const* input, int numInputs,
                         const juce::MidiBuffer& midi, const Transport& transport) override
    {
        const int input0 = engine.inputTakeState.load();
        const int out0 = engine.outTakeState.load(), outWritten0 = engine.outTakeWritten.load();
        const int shore0 = engine.shoreTakeState.load(), shoreWritten0 = engine.shoreTakeWritten.load();

        VellBrisancaProcessor::renderSubBlock (output, input, numInputs, midi, transport);

        const int input1 = engine.inputTakeState.load();
        if (capturing (input1) && (! capturing (input0) || (input0 == InputTakeState::done && input1 == InputTakeState::recording)))
            ++starts;

        const auto firstSamples = [] (int s0, int w0, int s1, int w1)
        {
            const bool captured = s1 != CaptureState::idle && w1 > 0;
            const bool sameTake = s0 == CaptureState::recording ? w0 > 0 : s0 == CaptureState::done && s1 == CaptureState::done;
            return captured && ! sameTake;
        };
        if (firstSamples (out0, outWritten0, engine.outTakeState.load(), engine.outTakeWritten.load()))
            ++starts;
        if (firstSamples (shore0, shoreWritten0, engine.shoreTakeState.load(), engine.shoreTakeWritten.load()))
            ++starts;
    }

    std::atomic<int> starts { 0 };
    std::atomic<int> blocks { 0 };
};
} // namespace

TEST (TakeStress, TakesStartedCancelledAndStoppedFromAnotherThreadAreNeverLostAndNeverRecordAfterACancel)
{
    constexpr int blockSize = 16384;
    CountingProcessor p;
    p.prepareToPlay (48000.0, blockSize);
    p.placeRoot (testkit::makeTone (0.5, 48000.0), false); // takes stay out of a wall that has a sound
    auto* captureLength = p.params[(size_t) P::capture_length];
    captureLength->setValueNotifyingHost (captureLength->convertTo0to1 (0.0f)); // 2 S, so some takes fill up

    juce::StringArray statuses;
    p.onStatus = [&] (const juce::String& s) { statuses.add (s); };

    constexpr int numBlocks = 2000;
    std::atomic<bool> audioDone { false };
    std::atomic<int> recordedAfterCancel { 0 };

    std::thread audio ([&]
    {
        juce::Random random (11);
        juce::MidiBuffer midi;
        bool loud = false;
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            // Stretches of sound, and quiet stretches in which a block may end
            // in a click: an armed take then starts as late in the block as it can.
            if (random.nextInt (40) == 0)
                loud = ! loud;
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (0, i, loud ? 0.3f * std::sin ((float) (b * blockSize + i) * 0.05f) : 0.0f);
            if (! loud && random.nextBool())
                buffer.setSample (0, blockSize - 1, 0.5f);
            buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
            p.processBlock (buffer, midi);
            ++p.blocks;

            if (random.nextInt (150) == 0)
                p.prepareToPlay (random.nextBool() ? 44100.0 : 48000.0, random.nextBool() ? blockSize : blockSize / 2);
            std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (100)));
        }
        audioDone = true;
    });

    std::thread message ([&]
    {
        juce::Random random (23);
        int lastCall = -10;
        bool cancelled = false;
        // What collects waits two blocks after the last call that could have stopped a take.
        const auto waitTwoBlocks = [&]
        {
            while (p.blocks.load() < lastCall + 2 && ! audioDone.load())
                std::this_thread::yield();
        };

        while (! audioDone.load())
        {
            if (cancelled && p.engine.inputTakeState.load() != InputTakeState::idle)
                ++recordedAfterCancel;

            // Armed takes are cancelled often: that is where the audio thread may start them meanwhile.
            const bool armed = p.engine.inputTakeState.load() == InputTakeState::armed;
            const int dice = random.nextInt (10);
            if (dice < 3 || (armed && dice < 7))
            {
                const bool running = p.takeRuns();
                const int inputBefore = p.engine.inputTakeState.load();
                if (! running)
                {
                    waitTwoBlocks();
                    p.takeSource = random.nextInt (3);
                }
                p.toggleTake();
                lastCall = p.blocks.load();

                // Disarming an armed take either wins (idle, and it must stay so) or
                // loses to its start (a stop request, answered soon). A take that
                // records with no stop request was cancelled and recorded anyway.
                cancelled = false;
                if (running && inputBefore == InputTakeState::armed && ! p.engine.inputTakeStop.load())
                {
                    const int state = p.engine.inputTakeState.load();
                    cancelled = state == InputTakeState::idle;
                    if (state == InputTakeState::recording)
                    {
                        // The audio thread may be between answering a stop and saying done: by
                        // the end of the next block it has said it, however busy the machine.
                        const int seen = p.blocks.load();
                        vell::testkit::waitUntil ([&]
                        {
                            return p.engine.inputTakeState.load() != InputTakeState::recording
                                   || p.blocks.load() >= seen + 2 || audioDone.load();
                        });
                        if (! p.engine.inputTakeStop.load() && p.engine.inputTakeState.load() == InputTakeState::recording)
                            ++recordedAfterCancel;
                    }
                }
            }
            else if (dice < 6)
            {
                waitTwoBlocks();
                p.tick();
            }
            else if (dice == 6)
            {
                p.engine.shoreTakePaused.store (random.nextBool());
            }
            std::this_thread::sleep_for (std::chrono::microseconds (random.nextInt (400)));
        }
    });

    audio.join();
    message.join();

    // Everything still running is stopped and collected, one thread again.
    juce::MidiBuffer midi;
    for (int round = 0; round < 20 && (p.takeRuns() || p.engine.inputTakeState.load() != InputTakeState::idle
                                       || p.engine.outTakeState.load() != CaptureState::idle
                                       || p.engine.shoreTakeState.load() != CaptureState::idle);
         ++round)
    {
        if (p.takeRuns())
            p.toggleTake();
        for (int b = 0; b < 3; ++b)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.clear();
            p.processBlock (buffer, midi);
        }
        p.tick();
    }
    p.tick();

    EXPECT_FALSE (p.takeRuns());
    EXPECT_EQ (recordedAfterCancel.load(), 0);

    // One outcome line per take that recorded: kept ("TAKE <tag>  |  <s> S ...") or nothing heard.
    const std::regex kept (R"(TAKE [A-Z0-9 .]+  \|  \d+\.\d S.*)");
    int outcomes = 0, keptTakes = 0;
    for (const auto& s : statuses)
    {
        const bool isKept = std::regex_match (s.toStdString(), kept);
        keptTakes += isKept ? 1 : 0;
        outcomes += isKept || s.startsWith ("TAKE  |  NOTHING HEARD") ? 1 : 0;
    }
    EXPECT_GT (p.starts.load(), 5) << "the test must actually record takes";
    EXPECT_EQ (outcomes, p.starts.load());
    EXPECT_GT (keptTakes, 0);
}
