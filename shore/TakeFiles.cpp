/*
 * Names a take, writes it as a WAV file, finds the part of a capture that sounds, and tests
 * whether a stored path lies in a folder. The functions share no state; the caller hands results
 * from one to the next. writeTakeFile() asks takeFileName() for names with a rising count until a
 * new file can be created.
 */
#include "shore/TakeFiles.h"

#include "engine/RootSample.h"
#include "shore/OwnedFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>

namespace vell::brisanca
{
namespace
{
constexpr int takeStreamBufferBytes = 32768;
constexpr int takeBitsPerSample = 24;
} // namespace

juce::File takesFolder()
{
    return productFolder().getChildFile ("Takes");
}

juce::String takeTag (const juce::String& label, int bars, double bpm)
{
    if (bars < 1)
        return label;

    // Only an exactly whole tempo drops its decimal: 120.0 gives "120", 97.5 gives "97.5", and
    // 119.96 rounds to "120.0".
    const auto tempo = bpm == std::floor (bpm) ? juce::String ((int) bpm) : juce::String (bpm, 1);
    return label + " " + juce::String (bars) + (bars == 1 ? " BAR " : " BARS ") + tempo + " BPM";
}

juce::String takeFileName (const juce::String& tag, juce::Time when, int n)
{
    // An underscore before the count, since the name ends in a digit.
    const auto name = tag + " " + when.formatted ("%Y-%m-%d %H%M%S");
    return (n > 1 ? name + "_" + juce::String (n) : name) + ".wav";
}

juce::File writeTakeFile (const juce::AudioBuffer<float>& buffer, double rate, const juce::File& folder,
                          const juce::String& tag, juce::Time when)
{
    juce::File file;
    NewFile created;
    for (int n = 1;; ++n)
    {
        file = folder.getChildFile (takeFileName (tag, when, n));
        created = createNewFile (file, takeStreamBufferBytes);
        if (created.stream != nullptr)
            break;
        // Only a taken name is worth another count; any other failure could repeat for every n and
        // keep the loop going.
        if (! created.nameTaken)
            return {};
    }

    auto* stream = created.stream.get();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream, rate, (unsigned int) buffer.getNumChannels(), takeBitsPerSample, {}, 0));
    // The writer takes the stream over only on success, so here it is still ours to close before
    // the file is deleted.
    if (writer == nullptr)
    {
        created.stream.reset();
        file.deleteFile();
        return {};
    }
    created.stream.release(); // the writer owns it now

    const bool written = writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()) && writer->flush()
                         && ! stream->failed();
    // Closes the file and deletes the stream, so `stream` must not be used from here on.
    writer.reset();
    if (! written)
    {
        file.deleteFile(); // a half-written take helps no one
        return {};
    }
    return file;
}

std::pair<int, int> soundingRange (const juce::AudioBuffer<float>& buffer, float threshold)
{
    const int n = buffer.getNumSamples();
    const auto sounds = [&] (int i)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            if (std::abs (buffer.getSample (ch, i)) > threshold)
                return true;
        return false;
    };

    int first = 0;
    while (first < n && ! sounds (first))
        ++first;
    if (first == n)
        return { n, n };

    int last = n - 1;
    // Needs no lower bound: `first` sounds, so the scan stops there at the latest. Sound at
    // samples 3 and 7 alone gives (3, 8).
    while (! sounds (last))
        --last;
    return { first, last + 1 };
}

bool liesInFolder (const juce::String& path, const juce::File& folder)
{
    // Outside Windows JUCE counts a leading "~" as absolute and expands it to a home folder, hence
    // the second test.
    if (! juce::File::isAbsolutePath (path) || path.startsWithChar ('~'))
        return false;

    const auto parts = juce::StringArray::fromTokens (path, "/\\", {});
    if (parts.contains (".") || parts.contains (".."))
        return false;

    return liesReallyInside (juce::File (path), folder);
}
} // namespace vell::brisanca
