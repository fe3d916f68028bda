#pragma once

// Sound files written by tests into the test process's own temporary HOME.

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace vell::testkit
{
// A fresh folder under HOME (which the test main makes and removes).
inline juce::File fixtureFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name).getNonexistentSibling();
    folder.createDirectory();
    return folder;
}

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
} // namespace vell::testkit
