#pragma once

// One immutable analysed sound: every sound the instrument handles (the wall,
// auditions, shore stones, takes, morph slots, hybrids) is one of these, shared
// by pointer and never changed after it is made.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <vector>

namespace vell::brisanca
{
struct RootSample
{
    std::vector<float> samples;                 // mono, peak-normalised to 0.89, 256 samples .. 60 s
    double sampleRate = 0.0;                    // rate of `samples`; sounds are never resampled
    juce::String name;                          // display name
    juce::File file;                            // where it was read from or written to, or none
    std::vector<std::array<float, 64>> spectrum; // 256 frames x 64 bands, each 0..1
    std::vector<float> level;                   // 256 frame levels relative to the loudest, 0..1
};

using RootSamplePtr = std::shared_ptr<const RootSample>;

// Analyses the first `numSamples` samples of `buffer` into a new sound, or
// returns null when the buffer cannot give one.
RootSamplePtr makeRoot (const juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate,
                        const juce::String& name, const juce::File& file);

// Reads a sound file into a new sound (finding factory and user sounds again
// when a stored path no longer exists), or returns null.
RootSamplePtr loadRoot (const juce::File& file);

// The user's Music folder / "Halvicor" / "VELL BRISANCA" / "Captures". Creates nothing.
juce::File getCaptureFolder();
} // namespace vell::brisanca
