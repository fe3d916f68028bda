#pragma once

// Play heads that tests and benches hand the processor in place of a host's.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace vell::testkit
{
// Reports whatever the test put in `info`.
struct FixedPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

// A host whose transport runs at 120 BPM, at `ppq`, which the caller moves on
// (from any thread).
struct RunningHost : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setPpqPosition (ppq.load());
        info.setIsPlaying (true);
        return info;
    }
    std::atomic<double> ppq { 0.0 };
};
} // namespace vell::testkit
