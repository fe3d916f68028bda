// TAKE: starting and stopping a take from the processor's side.

#include "engine/BrisancaEngine.h"
#include "processor/VellBrisancaProcessor.h"

#include <algorithm>

using namespace vell::brisanca;

// An armed input take counts as running although it has captured nothing yet. A capture that is
// done does not: it only waits for collectTakes(), so the next press starts a new take.
bool VellBrisancaProcessor::takeRuns() const
{
    const int input = engine.inputTakeState.load();
    return input == InputTakeState::armed || input == InputTakeState::recording
           || engine.shoreTakeState.load() == CaptureState::recording
           || engine.outTakeState.load() == CaptureState::recording;
}

void VellBrisancaProcessor::toggleTake()
{
    if (! takeRuns())
    {
        startTake();
        return;
    }

    // A running take is stopped without a status line; what it captured is
    // collected by the timer once the audio thread has said done.
    int expected = InputTakeState::armed;
    // An armed take has nothing to collect and goes straight back to idle. The exchange is atomic
    // because the audio thread may begin recording at this moment: a separate load and store could
    // overwrite that state. When it fails, `expected` holds the state actually found, and a
    // recording is asked to stop instead.
    if (! engine.inputTakeState.compare_exchange_strong (expected, InputTakeState::idle)
        && expected == InputTakeState::recording)
        engine.inputTakeStop.store (true);

    if (engine.shoreTakeState.load() == CaptureState::recording)
    {
        engine.shoreTakeStop.store (true);
        engine.shoreTakePaused.store (true);
    }

    if (engine.outTakeState.load() == CaptureState::recording)
        engine.outTakeStop.store (true);
}

void VellBrisancaProcessor::startTake()
{
    // A take that finished since the last tick is kept before the next one starts.
    collectTakes();

    const int source = takeSource == TakeSource::shore || takeSource == TakeSource::out ? takeSource : (int) TakeSource::input;
    const bool synced = (int) rawValues[(size_t) P::take_sync]->load() == 1 && source != TakeSource::shore;
    // A count of 0 marks a free take from here on; the clamp keeps the parameter within indices 0
    // to 4.
    const int bars = synced ? takeBarCounts[std::clamp ((int) rawValues[(size_t) P::take_bars]->load(), 0, 4)] : 0;
    const auto barWords = juce::String (bars) + (bars == 1 ? " BAR" : " BARS");

    // collectTake() and keepTake() read these two when the take has ended, for trimming and for
    // its tag. That is why finished takes are collected above, before the values change.
    takeBars = bars;
    takeBpm = std::clamp ((double) engine.tempo.load(), 20.0, 400.0);
    // A discard can outlive its take: discardTakes() marks an armed input take, which then goes
    // idle without delivering a capture. Left set, the mark would throw away the take starting
    // now.
    discardTake[(size_t) source] = false;

    juce::String status;
    {
        // The settings are written before the state that publishes them.
        const juce::ScopedLock sl (takeLock);
        if (source == TakeSource::input)
        {
            if (engine.inputTakeState.load() != InputTakeState::recording)
            {
                engine.inputTakeBars.store (bars);
                engine.inputTakeWaitsForSound = bars < 1;
                engine.inputTakeStop.store (false);
                engine.inputTakeProgress.store (0.0f);
                engine.inputTakeState.store (InputTakeState::armed);
            }
            status = bars < 1 ? "TAKE INPUT  |  LISTENING: IT STARTS WHEN SOUND ARRIVES, TAKE AGAIN TO END"
                              : "TAKE INPUT  |  " + barWords + " FROM THE NEXT BAR LINE (PRESS PLAY IN THE DAW; STANDALONE: AT ONCE)";
        }
        else if (source == TakeSource::shore)
        {
            // Marks are sample positions in one capture. Those of a finished SHORE take were
            // already used by collectTakes() above; leftovers would end up in the new take's
            // replay.
            recordingMarks.clear();
            if (engine.shoreTakeState.load() != CaptureState::recording)
            {
                engine.shoreTakeWritten.store (0);
                engine.shoreTakePaused.store (true); // it records only while the user traces stones
                engine.shoreTakeStop.store (false);
                engine.shoreTakeState.store (CaptureState::recording);
            }
            status = "TAKE SHORE  |  DRAG ACROSS THE SHORE: EVERY STONE YOU CROSS IS LAID DOWN. TAKE AGAIN TO END";
        }
        else
        {
            if (engine.outTakeState.load() != CaptureState::recording)
            {
                engine.outTakeBars.store (bars);
                engine.outTakeStarted = bars < 1;
                // The whole length of the capture buffer, the most it can hold.
                engine.outTakeTarget = engine.outTake.getNumSamples();
                engine.outTakeWritten.store (0);
                engine.outTakeStop.store (false);
                engine.outTakeState.store (CaptureState::recording);
            }
            // keepTake() tests the mix again when it labels the take, so the label follows the
            // value at that time, not the one read here.
            if (bars > 0)
                status = "TAKE OUT  |  " + barWords + " OF WHAT COMES OUT, FROM THE NEXT BAR LINE";
            else if (rawValues[(size_t) P::voc_mix]->load() > 0.0f)
                status = "TAKE OUT  |  RECORDING THE VOCODER, TAKE AGAIN TO END";
            else
                status = "TAKE OUT  |  RECORDING WHAT COMES OUT, TAKE AGAIN TO END";
        }
    }
    postStatus (status);
}
