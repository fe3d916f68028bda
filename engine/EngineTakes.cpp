// TAKE capture on the audio thread: INPUT (the input after INPUT GAIN, with a
// pre-roll so a free take that waits for sound keeps its first syllable), SHORE
// (what the audition player plays while the user traces stones) and OUT (the
// finished output).
//
// How the message thread and this thread share a take:
//  - start: the message thread writes the settings (bars, target, flags, a
//    cleared stop request), then publishes the state armed or recording;
//  - cancel: an armed INPUT take is disarmed by exchanging armed for idle; this
//    thread starts a take only by exchanging armed for recording, so one of the
//    two wins and a cancelled take never records;
//  - stop: a recording take gets a stop request, which this thread answers by
//    setting the state done; nothing is appended after that;
//  - collect: the message thread reads a buffer only while its state is done
//    and gives it back by setting idle.

#include "engine/BrisancaEngine.h"
#include "engine/EngineMath.h"

#include <algorithm>
#include <cmath>

namespace vell::brisanca
{
namespace
{
// The most a take buffer holds: a minute at the highest rate any device offers.
constexpr double maxMinuteSamples = 60.0 * 768000.0;

// Samples from the start of a sub-block to the next bar line (0 when it starts
// on one), or -1 when the transport does not play.
long long samplesToBarLine (const BrisancaEngine::Transport& transport, double quarters, double bpm, double rate) noexcept
{
    if (! transport.isPlaying || ! std::isfinite (transport.ppqPosition))
        return -1;

    const double ppq = transport.ppqPosition;
    const double nextBar = std::ceil (ppq / quarters - 1.0e-7) * quarters;
    return std::llround ((nextBar - ppq) * rate * 60.0 / bpm);
}

int barsLength (double quarters, int bars, double bpm, double rate, int capacity) noexcept
{
    return (int) std::min (std::llround (quarters * bars * 60.0 / bpm * rate), (long long) capacity);
}
} // namespace

void BrisancaEngine::prepareTakes()
{
    const auto minute = (int) std::min (60.0 * sampleRate, maxMinuteSamples);
    inputTake.setSize (2, minute + preRollLength + 1, false, false, true);
    outTake.setSize (2, minute + 1, false, false, true);
    shoreTake.assign ((size_t) minute + 1, 0.0f);
    preRollLeft.assign ((size_t) preRollLength, 0.0f);
    preRollRight.assign ((size_t) preRollLength, 0.0f);
    preRollIndex = 0;

    inputTakeState.store (InputTakeState::idle);
    inputTakeStop.store (false);
    inputTakeWritten = 0;
    inputTakeSamples.store (0);
    inputTakeProgress.store (0.0f);
    outTakeState.store (CaptureState::idle);
    outTakeStop.store (false);
    outTakeWritten.store (0);
    shoreTakeState.store (CaptureState::idle);
    shoreTakeStop.store (false);
    shoreTakeWritten.store (0);
    takeWaitsForBar.store (false);
}

void BrisancaEngine::findTakeBarLines (int n, double bpm, const Transport& transport) noexcept
{
    const double q = std::isfinite (transport.quartersPerBar) ? std::max (transport.quartersPerBar, 0.25) : 4.0;

    inputTakeStart = -1;
    const int inputBars = inputTakeBars.load();
    const bool inputWaits = inputBars > 0 && inputTakeState.load() == InputTakeState::armed;
    if (inputWaits)
    {
        // A stopped transport gives no bar line to wait for: the take starts at once.
        const auto d = std::max (samplesToBarLine (transport, q, bpm, sampleRate), 0LL);
        if (d < n)
        {
            inputTakeStart = (int) d;
            inputTakeTarget = barsLength (q, inputBars, bpm, sampleRate, inputTake.getNumSamples());
        }
    }

    outTakeStart = -1;
    const int outBars = outTakeBars.load();
    const bool outWaits = outBars > 0 && outTakeState.load() == CaptureState::recording && ! outTakeStarted;
    if (outWaits)
    {
        // An OUT take waits for the transport to play.
        const auto d = samplesToBarLine (transport, q, bpm, sampleRate);
        if (d >= 0 && d < n)
        {
            outTakeStart = (int) d;
            outTakeTarget = barsLength (q, outBars, bpm, sampleRate, outTake.getNumSamples());
        }
    }

    takeWaitsForBar.store ((inputWaits && inputTakeStart < 0) || (outWaits && outTakeStart < 0));
}

int BrisancaEngine::beginInputCapture() noexcept
{
    return inputTakeState.load();
}

void BrisancaEngine::captureInput (int& state, int i, float left, float right) noexcept
{
    // The pre-roll always holds the newest input, so it never carries sound
    // from before the take was armed.
    if (state != InputTakeState::recording)
    {
        preRollLeft[(size_t) preRollIndex] = left;
        preRollRight[(size_t) preRollIndex] = right;
        preRollIndex = (preRollIndex + 1) % preRollLength;
    }

    const auto start = [&]
    {
        int expected = InputTakeState::armed;
        const bool started = inputTakeState.compare_exchange_strong (expected, InputTakeState::recording);
        state = started ? (int) InputTakeState::recording : expected;
        return started;
    };

    if (state == InputTakeState::armed)
    {
        if (inputTakeBars.load (std::memory_order_relaxed) < 1)
        {
            // A free take: it starts when sound arrives, with the pre-roll (oldest first) before it.
            int base = 0;
            if (inputTakeWaitsForSound)
            {
                if (std::abs (left) <= takeSoundThreshold && std::abs (right) <= takeSoundThreshold)
                    return;
                if (! start())
                    return;

                const int tail = preRollLength - preRollIndex;
                auto* l = inputTake.getWritePointer (0);
                auto* r = inputTake.getWritePointer (1);
                std::copy_n (preRollLeft.data() + preRollIndex, tail, l);
                std::copy_n (preRollLeft.data(), preRollIndex, l + tail);
                std::copy_n (preRollRight.data() + preRollIndex, tail, r);
                std::copy_n (preRollRight.data(), preRollIndex, r + tail);
                base = preRollLength;
            }
            else if (! start())
            {
                return;
            }

            const int choice = std::clamp (enginemath::truncated (params[P::capture_length]), 0, 4);
            inputTakeWritten = base;
            inputTakeTarget = (int) std::min ((long long) base + (long long) (sampleRate * captureSeconds[choice]),
                                              (long long) inputTake.getNumSamples());
            return;
        }

        // A synced take starts on its bar line, which is its first sample.
        if (i != inputTakeStart || ! start())
            return;
        inputTakeWritten = 0;
    }

    if (state == InputTakeState::recording)
    {
        inputTake.setSample (0, inputTakeWritten, left);
        inputTake.setSample (1, inputTakeWritten, right);
        ++inputTakeWritten;

        if (inputTakeWritten >= inputTakeTarget || inputTakeStop.load())
        {
            inputTakeStop.store (false);
            inputTakeState.store (InputTakeState::done);
            state = InputTakeState::done;
        }
    }
}

void BrisancaEngine::endInputCapture (int state) noexcept
{
    const bool running = state == InputTakeState::recording || state == InputTakeState::done;
    inputTakeSamples.store (running ? inputTakeWritten : 0);

    if (state == InputTakeState::done)
        inputTakeProgress.store (1.0f);
    else if (state == InputTakeState::recording)
        inputTakeProgress.store (inputTakeTarget >= 1 ? (float) inputTakeWritten / (float) inputTakeTarget : 0.0f);
}

void BrisancaEngine::captureShore (int n) noexcept
{
    if (shoreTakeState.load() != CaptureState::recording)
        return;

    if (shoreTakeStop.load())
    {
        shoreTakeStop.store (false);
        shoreTakeState.store (CaptureState::done);
        return;
    }

    // Paused while no stone is traced, so pauses leave no gap.
    if (shoreTakePaused.load())
        return;

    const int written = shoreTakeWritten.load();
    const int room = (int) shoreTake.size() - written;
    const int m = std::min (room, n);
    if (m > 0)
    {
        std::copy_n (previewBuffer.getReadPointer (0), m, shoreTake.data() + written);
        shoreTakeWritten.store (written + m);
    }

    if (room < n)
        shoreTakeState.store (CaptureState::done);
}

void BrisancaEngine::captureOut (const float* left, const float* right, int n) noexcept
{
    if (outTakeState.load() != CaptureState::recording)
        return;

    if (outTakeStop.load())
    {
        outTakeStop.store (false);
        outTakeState.store (CaptureState::done);
        return;
    }

    int a = 0;
    if (! outTakeStarted)
    {
        if (outTakeStart < 0)
            return; // still waiting for its bar line
        a = outTakeStart;
        outTakeStarted = true;
    }

    const int written = outTakeWritten.load();
    const int room = outTakeTarget - written;
    const int m = std::min (n - a, room);
    if (m >= 1)
    {
        outTake.copyFrom (0, written, left + a, m);
        outTake.copyFrom (1, written, right + a, m);
        outTakeWritten.store (written + m);
    }

    if (room < n - a)
        outTakeState.store (CaptureState::done);
}
} // namespace vell::brisanca
