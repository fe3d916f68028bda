#pragma once

// A prepared processor with a clock the test moves, its status lines caught,
// and helpers that feed its audio callback or lay finished captures into the
// engine as the audio thread leaves them.

#include "engine/BrisancaEngine.h"
#include "tests/ClockedProcessor.h"
#include "tests/TestSounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace vell::testkit
{
struct TakeFixture
{
    static constexpr double rate = 48000.0;

    TakeFixture()
    {
        p.prepareToPlay (rate, 512);
        p.onStatus = [this] (const juce::String& s) { statuses.add (s); };
    }

    juce::String lastStatus() const { return statuses.isEmpty() ? juce::String() : statuses[statuses.size() - 1]; }

    // Runs the audio callback over `signal`, both input channels the same.
    void feed (const std::vector<float>& signal)
    {
        juce::MidiBuffer midi;
        for (size_t pos = 0; pos < signal.size(); pos += 512)
        {
            const int n = (int) std::min<size_t> (512, signal.size() - pos);
            juce::AudioBuffer<float> buffer (2, n);
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, signal.data() + pos, n);
            p.processBlock (buffer, midi);
        }
    }

    // A capture the audio thread has finished: `channels` of `signal`.
    void finishCapture (int source, const std::vector<float>& signal)
    {
        using Source = VellBrisancaProcessor::TakeSource;
        const int n = (int) signal.size();
        auto& e = p.engine;
        if (source == Source::shore)
        {
            std::copy (signal.begin(), signal.end(), e.shoreTake.begin());
            e.shoreTakeWritten.store (n);
            e.shoreTakeState.store (vell::brisanca::CaptureState::done);
            return;
        }

        auto& buffer = source == Source::input ? e.inputTake : e.outTake;
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, signal.data(), n);
        if (source == Source::input)
        {
            e.inputTakeWritten = n;
            e.inputTakeState.store (vell::brisanca::InputTakeState::done);
        }
        else
        {
            e.outTakeWritten.store (n);
            e.outTakeState.store (vell::brisanca::CaptureState::done);
        }
    }

    ClockedProcessor p;
    juce::StringArray statuses;
};

// `silent` samples of silence, `loud` samples of a 440 Hz tone of 0.5, and
// `silent` samples of silence again.
inline std::vector<float> toneBetweenSilences (int silent, int loud, double rate = TakeFixture::rate)
{
    std::vector<float> v ((size_t) (2 * silent + loud), 0.0f);
    for (int i = 0; i < loud; ++i)
        v[(size_t) (silent + i)] = (float) (0.5 * std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate));
    return v;
}
} // namespace vell::testkit
