// TAKE: starting and stopping a take from the processor's side.

#include "processor/VellBrisancaProcessor.h"

using namespace vell::brisanca;

void VellBrisancaProcessor::toggleTake()
{
    // A running take is stopped without a status line; what it captured is
    // collected by the timer once its state says done.
    const int input = engine.inputTakeState.load();
    const bool shoreRecording = engine.shoreTakeState.load() == CaptureState::recording;
    const bool outRecording = engine.outTakeState.load() == CaptureState::recording;

    if (input == InputTakeState::armed || input == InputTakeState::recording || shoreRecording || outRecording)
    {
        // The audio thread may start recording an armed take at any moment:
        // disarm only if it has not, else ask the recording to end.
        int expected = InputTakeState::armed;
        if (! engine.inputTakeState.compare_exchange_strong (expected, InputTakeState::idle)
            && expected == InputTakeState::recording)
            engine.inputTakeStop.store (true);

        if (shoreRecording)
        {
            engine.shoreTakeState.store (CaptureState::done);
            engine.shoreTakePaused.store (true);
        }

        if (outRecording)
            engine.outTakeState.store (CaptureState::done);
        return;
    }

    // Starting a take waits for the engine's take capture.
}
