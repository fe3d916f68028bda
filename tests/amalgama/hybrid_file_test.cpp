// Hybrid files: the numbered names, reuse of a file that already holds the
// same hybrid, what is written, and the failures.

#include "amalgama/HybridFile.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace vell::brisanca;

namespace
{
// Returns the samples and hands the sample rate and bit depth back through the references. The
// stream is released to the format, whose `true` has it deleted if no reader can be made;
// otherwise the reader owns it.
juce::AudioBuffer<float> readBack (const juce::File& file, double& rate, int& bits)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    EXPECT_NE (reader, nullptr);
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    rate = reader->sampleRate;
    bits = (int) reader->bitsPerSample;
    return buffer;
}
} // namespace

// The number's form depends on how the name ends: in brackets after a closing bracket, behind an
// underscore after a digit, so "take 7" does not turn into "take 72", and bare after anything
// else. Number 1 leaves the name alone.
TEST (HybridFile, NumberedNames)
{
    const std::tuple<const char*, int, const char*> cases[] = {
        { "rain x bell 70% (SWAP)", 1, "rain x bell 70% (SWAP)" },
        { "rain x bell 70% (SWAP)", 2, "rain x bell 70% (SWAP)(2)" },
        { "rain x bell 70%", 3, "rain x bell 70%3" },
        { "take 7", 2, "take 7_2" },
    };
    for (const auto& [name, n, expected] : cases)
        EXPECT_EQ (getNumberedName (name, n), expected);
}

TEST (HybridFile, SameNameNextNumberSameHybridSameFile)
{
    const auto folder = vell::testkit::fixtureFolder ("vell-hybrid-file").getChildFile ("Amalgamas");
    // Equal in length and written at one rate, so only the sample values tell the two hybrids
    // apart.
    const std::vector<float> first (3000, 0.25f), second (3000, -0.5f);
    const juce::String name ("rain x bell 70% (SWAP)");

    const auto a = writeSound (first, 48000.0, folder, name);
    // The first name is taken by a different sound, so this one moves on to number 2.
    const auto b = writeSound (second, 48000.0, folder, name);
    EXPECT_EQ (a.getFileName(), "rain x bell 70% (SWAP).wav");
    EXPECT_EQ (b.getFileName(), "rain x bell 70% (SWAP)(2).wav");

    // Writing either again finds its file; nothing new is written.
    EXPECT_EQ (writeSound (second, 48000.0, folder, name), b);
    // Asked for after the second file exists, to show that the search starts again at the
    // unnumbered name.
    EXPECT_EQ (writeSound (first, 48000.0, folder, name), a);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);

    // A name the file system cannot take is made legal.
    EXPECT_EQ (writeSound (first, 48000.0, folder, "a/b: c").getFileName(), juce::File::createLegalFileName ("a/b: c") + ".wav");
    // A name starting "~" (a sound file's) is no home folder's path.
    EXPECT_EQ (writeSound (first, 48000.0, folder, "~rain x bell 70%").getParentDirectory(), folder);
}

TEST (HybridFile, ALinkAtTheNameIsPassedOverNeverWrittenThrough)
{
    // The links point into a separate folder, so anything written through one would show up there.
    const auto folder = vell::testkit::fixtureFolder ("vell-hybrid-link").getChildFile ("Amalgamas");
    const auto outside = vell::testkit::fixtureFolder ("vell-hybrid-outside");
    // The links are planted before writeSound first sees this folder, so it has to be made here.
    folder.createDirectory();
    const std::vector<float> samples (3000, 0.25f);

    // A link naming nothing holds the first name; a link to a file that holds
    // this very hybrid holds the second: neither is used.
    std::filesystem::create_symlink (outside.getChildFile ("planted.wav").getFullPathName().toStdString(),
                                     folder.getChildFile ("rain.wav").getFullPathName().toStdString());
    // Same samples and rate as the write below, so being a link is the only reason to pass it
    // over.
    const auto same = writeSound (samples, 48000.0, outside, "same");
    std::filesystem::create_symlink (same.getFullPathName().toStdString(), folder.getChildFile ("rain2.wav").getFullPathName().toStdString());

    const auto file = writeSound (samples, 48000.0, folder, "rain");
    EXPECT_EQ (file.getFileName(), "rain3.wav");
    EXPECT_FALSE (file.isSymbolicLink());
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE (outside.getChildFile ("planted.wav").exists());
    // The one file is "same.wav", written above on purpose.
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (HybridFile, WritesMono24BitAndNeverANaN)
{
    const auto folder = vell::testkit::fixtureFolder ("vell-hybrid-file");
    std::vector<float> samples (1000, 0.5f);
    // The neighbours are 0.5, so a zero read back at 10 or 11 can only come from replacing the bad
    // value. Infinity is expected as silence too, not as full scale.
    samples[10] = std::numeric_limits<float>::quiet_NaN();
    samples[11] = std::numeric_limits<float>::infinity();
    samples[12] = -0.25f;

    const auto file = writeSound (samples, 44100.0, folder, "hybrid");
    double rate = 0.0;
    int bits = 0;
    const auto back = readBack (file, rate, bits);
    // These stop the test before getSample could read outside the buffer.
    ASSERT_EQ (back.getNumChannels(), 1);
    ASSERT_EQ (back.getNumSamples(), 1000);
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (bits, 24);
    // A 24-bit step is about 1.2e-7, so the tolerance allows roughly eight steps of rounding.
    EXPECT_NEAR (back.getSample (0, 0), 0.5f, 1.0e-6f);
    EXPECT_EQ (back.getSample (0, 10), 0.0f);
    EXPECT_EQ (back.getSample (0, 11), 0.0f);
    EXPECT_NEAR (back.getSample (0, 12), -0.25f, 1.0e-6f);
}

TEST (HybridFile, FailuresGiveNoFile)
{
    const auto folder = vell::testkit::fixtureFolder ("vell-hybrid-file");
    // A default File stands for failure; here there are no samples to write.
    EXPECT_EQ (writeSound ({}, 48000.0, folder, "empty"), juce::File());

    // A file where the folder should be.
    const auto blocked = folder.getChildFile ("blocked");
    // A plain file holds this path, so no folder can be made there.
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    EXPECT_EQ (writeSound (std::vector<float> (100, 0.1f), 48000.0, blocked, "hybrid"), juce::File());
}
