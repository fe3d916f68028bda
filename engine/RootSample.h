#pragma once

// One immutable analysed sound: every sound the instrument handles (the wall,
// auditions, shore stones, takes, morph slots, hybrids) is one of these, shared
// by pointer and never changed after it is made.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include "engine/SoundFileReader.h"

#include <array>
#include <functional>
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
// returns null when the buffer cannot give one (no channels, a rate that is not
// a positive finite number, or fewer than 256 samples after the 60 s limit).
// Allocates and analyses: never call it on the audio thread.
RootSamplePtr makeRoot (const juce::AudioBuffer<float>& buffer, int numSamples, double sampleRate,
                        const juce::String& name, const juce::File& file);

// Reads a sound file into a new sound (finding factory and user sounds again
// when a stored path no longer exists), or returns null. Only regular files are
// read; the file's header is checked against the file's real size before
// anything is allocated. Safe to call from several threads at once. Once
// `stopped` answers true, the file's reads fail and null comes back at once
// (see createReaderByContent).
RootSamplePtr loadRoot (const juce::File& file, std::function<bool()> stopped = {});

// The user's Music folder / "Halvicor" / "VELL BRISANCA": the product's own
// folder, under which its user files live. Creates nothing.
juce::File productFolder();

// A sound file opened for reading, or an empty reader when it cannot be read
// as a sound: only a regular file is opened (never a FIFO or a device), its
// reader is made by createReaderByContent, its rate must be 1 kHz .. 768 kHz,
// and `frames` is the header's length bounded by what the file's data can
// really hold. Loading and the shore read every sound file through this.
// `stopped` ends the reading as createReaderByContent says.
struct OpenedSoundFile
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 frames = 0;
};

OpenedSoundFile openSoundFile (const juce::File& file, juce::AudioFormatManager& formats,
                               std::function<bool()> stopped = {});

// The product folder's "Captures". Creates nothing.
juce::File getCaptureFolder();

// The shared application data folder / "Application Support" / "HALVICOR" /
// "VELL BRISANCA" / "Factory": where the factory sounds live. Creates nothing.
juce::File factorySoundFolder();

// The FFT bins bounding the 64 analysis bands of a sound at `sampleRate`: band
// b reads bins edges[b] .. max(edges[b] + 1, edges[b + 1]) - 1 of a 2048-point
// transform, a logarithmic slice of 40 Hz .. 16 kHz clamped to bins 1..1023.
std::array<int, 65> getRootBandEdges (double sampleRate);

// Where loadRoot looks for a stored sound path on this machine: the path itself
// when it exists and is not a directory; otherwise the same sub-path under
// `factoryFolder` (for paths that held factory sounds on another machine) or
// under `userProductFolder` (for another user's Halvicor/VELL BRISANCA files),
// the first of those that exists and is not a directory; otherwise the path
// itself. loadRoot passes this machine's factory folder and the parent of
// getCaptureFolder().
juce::File findSoundFile (const juce::File& stored, const juce::File& factoryFolder,
                          const juce::File& userProductFolder);
} // namespace vell::brisanca
