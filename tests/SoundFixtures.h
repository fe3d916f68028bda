#pragma once

// Sound files written by tests into the test process's own temporary HOME.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace vell::testkit
{
// Runs one of the command-line tools scripts/install-deps.sh installs.
inline bool tool (const juce::StringArray& command)
{
    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << command[0] << " is missing: scripts/install-deps.sh installs it";
        return false;
    }

    const auto output = child.readAllProcessOutput();
    const bool finished = child.waitForProcessToFinish (60000) && child.getExitCode() == 0;

    if (! finished)
        ADD_FAILURE() << command.joinIntoString (" ") << ": " << output;

    return finished;
}

// A fresh folder under HOME (which the test main makes and removes).
inline juce::File fixtureFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name).getNonexistentSibling();
    folder.createDirectory();
    return folder;
}

// `seconds` of the sound sox synthesises from `synth` (a wave and its
// frequency, or a noise) in `channels` channels at `rate` Hz, encoded by
// oggenc with `options` (a quality, a serial number).
inline juce::File oggSound (const juce::File& folder, const juce::String& name, int channels, int rate, double seconds,
                            const juce::StringArray& synth, const juce::StringArray& options = {})
{
    const auto wav = folder.getChildFile (name + ".wav"), ogg = folder.getChildFile (name + ".ogg");
    juce::StringArray sox { "sox", "-R", "-n", "-r", juce::String (rate), "-c", juce::String (channels), "-b", "16",
                            wav.getFullPathName(), "synth", juce::String (seconds) };
    sox.addArray (synth);
    sox.addArray ({ "gain", "-3" });
    juce::StringArray oggenc { "oggenc", "-Q" };
    oggenc.addArray (options);
    oggenc.addArray ({ wav.getFullPathName(), "-o", ogg.getFullPathName() });
    tool (sox);
    tool (oggenc);
    return ogg;
}

// Makes `folder` the process's working folder for as long as it lives, then
// returns to the one before: a fixture folder goes with the test's HOME, and a
// process left in a folder that is gone starts no program.
class WorkingFolder
{
public:
    explicit WorkingFolder (const juce::File& folder) { EXPECT_TRUE (folder.setAsCurrentWorkingDirectory()); }
    ~WorkingFolder() { EXPECT_TRUE (before.setAsCurrentWorkingDirectory()); }

    WorkingFolder (const WorkingFolder&) = delete;
    WorkingFolder& operator= (const WorkingFolder&) = delete;

private:
    const juce::File before = juce::File::getCurrentWorkingDirectory();
};

// Writes `buffer` as a WAV (32-bit float, so values round-trip exactly) or, for
// a ".flac" file, a 24-bit FLAC file, or for an ".ogg" file an Ogg Vorbis file.
inline juce::File writeSoundFile (const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    EXPECT_NE (stream, nullptr);

    std::unique_ptr<juce::AudioFormat> format;
    int bits = 32;

    if (file.hasFileExtension ("flac"))
    {
        format = std::make_unique<juce::FlacAudioFormat>();
        bits = 24;
    }
    else if (file.hasFileExtension ("ogg"))
    {
        format = std::make_unique<juce::OggVorbisAudioFormat>();
        bits = 16;
    }
    else
    {
        format = std::make_unique<juce::WavAudioFormat>();
    }

    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned int) buffer.getNumChannels(), bits, {}, 0));
    EXPECT_NE (writer, nullptr);
    stream.release();
    EXPECT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
    return file;
}

// Every sample of the first `frames` frames `reader` gives, channel after
// channel; empty when a read fails.
inline std::vector<float> samplesOf (juce::AudioFormatReader& reader, juce::int64 frames)
{
    const auto channels = (int) reader.numChannels;
    const auto count = (int) frames;
    juce::AudioBuffer<float> buffer (channels, count);

    if (! reader.read (buffer.getArrayOfWritePointers(), channels, 0, count))
        return {};

    std::vector<float> samples;

    for (int c = 0; c < channels; ++c)
        samples.insert (samples.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + count);

    return samples;
}

// Counts the bytes a reader takes from a file.
class CountingStream final : public juce::InputStream
{
public:
    CountingStream (const juce::File& file, juce::int64& counted) : inner (file), bytes (counted) {}

    juce::int64 getTotalLength() override { return inner.getTotalLength(); }
    bool isExhausted() override { return inner.isExhausted(); }
    juce::int64 getPosition() override { return inner.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return inner.setPosition (newPosition); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const int got = inner.read (destBuffer, maxBytesToRead);
        bytes += std::max (got, 0);
        return got;
    }

private:
    juce::FileInputStream inner;
    juce::int64& bytes;
};

// A file of `size` bytes holding each piece at its offset and zeros
// elsewhere, the zeros left as holes in the file system.
inline juce::File sparseFile (const juce::File& file, const std::vector<std::pair<juce::int64, juce::MemoryBlock>>& pieces,
                              juce::int64 size)
{
    file.getParentDirectory().createDirectory();
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE (fd, 0);

    for (const auto& [offset, bytes] : pieces)
        EXPECT_EQ (::pwrite (fd, bytes.getData(), bytes.getSize(), (off_t) offset), (ssize_t) bytes.getSize());

    EXPECT_EQ (::ftruncate (fd, (off_t) size), 0);
    ::close (fd);
    return file;
}

// `start`, then zeros up to `size` bytes.
inline juce::File sparseFile (const juce::File& file, const juce::MemoryBlock& start, juce::int64 size)
{
    return sparseFile (file, { { 0, start } }, size);
}
} // namespace vell::testkit
