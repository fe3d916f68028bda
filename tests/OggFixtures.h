#pragma once

// Ogg Vorbis files for the tests of the sound file reader: links encoded by
// sox and oggenc, joined into chains or changed page by page with their
// checksums made right, the sound each gives as the framework's own reader
// or createReaderByContent reads it, and reads of it by position.

#include "engine/RootSample.h"
#include "engine/SoundFileReader.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <malloc.h>

namespace vell::testkit::ogg
{
// `seconds` of a tone encoded by oggenc under the serial number `serial`.
inline juce::File encodeLink (const juce::File& folder, const juce::String& name, int channels, int rate, int hz, int serial,
                              double seconds = 1.5)
{
    return oggSound (folder, name, channels, rate, seconds, { "sine", juce::String (hz) }, { "-s", juce::String (serial) });
}

inline juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));
    return bytes;
}

inline juce::File written (const juce::File& file, const juce::MemoryBlock& bytes)
{
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    return file;
}

inline juce::File joined (const juce::File& file, const std::vector<juce::File>& parts)
{
    juce::MemoryOutputStream bytes;

    for (const auto& part : parts)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (part.loadFileAsData (block));
        bytes << block;
    }

    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
    return file;
}

struct Sound
{
    int channels = 0;
    double rate = 0;
    std::vector<float> samples; // channel after channel

    size_t frames() const { return channels > 0 ? samples.size() / (size_t) channels : 0; }
    float at (int channel, size_t frame) const { return samples[(size_t) channel * frames() + frame]; }
};

// The sound as openSoundFile gives it; no channels when the file is refused.
inline Sound openedSound (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto opened = vell::brisanca::openSoundFile (file, formats);

    if (opened.reader == nullptr)
        return {};

    return { (int) opened.reader->numChannels, opened.reader->sampleRate, samplesOf (*opened.reader, opened.frames) };
}

// The sound the framework's own reader gives for the whole file, the links
// joined as libvorbisfile decodes them.
inline Sound frameworkSound (const juce::File& file)
{
    juce::OggVorbisAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    return { (int) reader->numChannels, reader->sampleRate, samplesOf (*reader, reader->lengthInSamples) };
}

// The sound a chain of `parts` gives: each part as the framework's reader
// gives it alone, in the first part's channels (a part's first channels
// where it has more, its channels again in turn where it has fewer), up to
// the first part of another rate.
inline Sound chainSound (const std::vector<juce::File>& parts)
{
    std::vector<Sound> links;

    for (const auto& part : parts)
    {
        links.push_back (frameworkSound (part));

        if (links.back().rate != links.front().rate)
        {
            links.pop_back();
            break;
        }
    }

    Sound chain { links.front().channels, links.front().rate, {} };

    for (int channel = 0; channel < chain.channels; ++channel)
        for (const auto& link : links)
            for (size_t frame = 0; frame < link.frames(); ++frame)
                chain.samples.push_back (link.at (channel % link.channels, frame));

    return chain;
}

inline bool same (const Sound& got, const Sound& expected)
{
    const bool same = ! expected.samples.empty() && got.channels == expected.channels && got.rate == expected.rate
                      && got.samples == expected.samples;

    if (! same)
        std::fprintf (stderr, "%d channels at %g Hz, %zu frames where %d channels at %g Hz, %zu frames belong\n", got.channels,
                      got.rate, got.frames(), expected.channels, expected.rate, expected.frames());

    return same;
}

// The `frames` frames `reader` gives from `position`, channel after channel.
inline std::vector<float> samplesAt (juce::AudioFormatReader& reader, juce::int64 position, int frames)
{
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, frames);

    if (! reader.read (buffer.getArrayOfWritePointers(), (int) reader.numChannels, position, frames))
        return {};

    std::vector<float> samples;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        samples.insert (samples.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + frames);

    return samples;
}

// Whether a read of 2,000 frames at each of `ends` (a link's end, say) and
// just before and after it gives what a read of the whole file in order
// gives there: silence past its end, and past the links the reader is shown.
// The positions are read from the last to the first, so each read looks
// afresh.
inline bool readsInPlace (const juce::File& file, const std::vector<juce::int64>& ends)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto open = [&]
    { return std::unique_ptr<juce::AudioFormatReader> (vell::brisanca::createReaderByContent (file.createInputStream(), formats)); };
    const auto inOrder = open(), byPosition = open();

    if (inOrder == nullptr || byPosition == nullptr)
        return false;

    const auto length = inOrder->lengthInSamples;
    const auto whole = vell::testkit::samplesOf (*inOrder, length);
    constexpr int frames = 2000;
    std::vector<juce::int64> positions;

    for (const auto end : ends)
        for (const auto offset : { -1500, -1, 0, 1, 700 })
            positions.push_back (end + offset);

    std::sort (positions.rbegin(), positions.rend());

    for (const auto position : positions)
    {
        if (position < 0)
            continue;

        const auto got = samplesAt (*byPosition, position, frames);
        bool same = got.size() == (size_t) frames * inOrder->numChannels;

        for (int c = 0; same && c < (int) inOrder->numChannels; ++c)
        {
            for (int f = 0; same && f < frames; ++f)
            {
                const auto at = position + f;
                const auto expected = at < length ? whole[(size_t) (c * length + at)] : 0.0f;
                same = got[(size_t) (c * frames + f)] == expected;
            }
        }

        if (! same)
        {
            std::fprintf (stderr, "frame %lld of %lld reads otherwise by position than in order\n", (long long) position,
                          (long long) length);
            return false;
        }
    }

    return true;
}

// The checksum of the Ogg page `page` of `size` bytes, its own checksum field
// taken as zeros.
inline juce::uint32 oggChecksum (const juce::uint8* page, size_t size)
{
    juce::uint32 crc = 0;

    for (size_t i = 0; i < size; ++i)
    {
        crc ^= (juce::uint32) (i >= 22 && i < 26 ? 0 : page[i]) << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    return crc;
}

inline void putLittleEndian (juce::uint8* at, juce::uint32 value)
{
    for (int byte = 0; byte < 4; ++byte)
        at[byte] = (juce::uint8) (value >> (8 * byte));
}

// Where each page of the Ogg stream `bytes` starts, and its length.
inline std::vector<std::pair<size_t, size_t>> pagesOf (const juce::MemoryBlock& bytes)
{
    std::vector<std::pair<size_t, size_t>> pages;
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    for (size_t at = 0; at + 27 <= bytes.getSize() && std::memcmp (data + at, "OggS", 4) == 0;)
    {
        size_t length = 27 + data[at + 26];

        for (int segment = 0; segment < data[at + 26]; ++segment)
            length += data[at + 27 + segment];

        pages.emplace_back (at, length);
        at += length;
    }

    return pages;
}

// Makes the checksum of the page of `bytes` that starts at `at` right again.
inline void checksumMadeRight (juce::MemoryBlock& bytes, size_t at)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());

    for (const auto& [start, length] : pagesOf (bytes))
        if (start == at)
            putLittleEndian (data + at + 22, oggChecksum (data + at, length));
}

// The Ogg stream `bytes` with its page `page` claiming the granule position
// `granule`, its checksum made right.
inline juce::MemoryBlock withGranule (juce::MemoryBlock bytes, size_t page, juce::uint64 granule)
{
    const auto at = pagesOf (bytes)[page].first;

    for (int byte = 0; byte < 8; ++byte)
        static_cast<juce::uint8*> (bytes.getData())[at + 6 + (size_t) byte] = (juce::uint8) (granule >> (8 * byte));

    checksumMadeRight (bytes, at);
    return bytes;
}

// The Ogg stream `bytes` with every page under the serial number `serial`.
inline juce::MemoryBlock withSerial (juce::MemoryBlock bytes, juce::uint32 serial)
{
    auto* data = static_cast<juce::uint8*> (bytes.getData());

    for (const auto& [at, length] : pagesOf (bytes))
    {
        putLittleEndian (data + at + 14, serial);
        putLittleEndian (data + at + 22, oggChecksum (data + at, length));
    }

    return bytes;
}

// The first `seconds` of `sound`, the most of it the instrument keeps.
inline Sound firstSeconds (const Sound& sound, double seconds = 60.0)
{
    const auto frames = std::min (sound.frames(), (size_t) (sound.rate * seconds));
    Sound first { sound.channels, sound.rate, {} };

    for (int channel = 0; channel < sound.channels; ++channel)
        for (size_t frame = 0; frame < frames; ++frame)
            first.samples.push_back (sound.at (channel, frame));

    return first;
}

// Whether `got` is as long as `expected` and gives its first minute: the
// decoder is shown no more of a chain than the links that hold the minute the
// instrument keeps, and the rest of its length reads as silence.
inline bool sameMinute (const Sound& got, const Sound& expected)
{
    return got.frames() == expected.frames() && same (firstSeconds (got), firstSeconds (expected));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool memoryIsMeasured = false; // a sanitizer's allocator holds freed memory back
#else
constexpr bool memoryIsMeasured = true;
#endif

// A figure of this process's /proc status, in bytes: "VmRSS" what it holds
// in memory now, "VmHWM" the most it has held.
inline juce::int64 memoryFigure (const std::string& name)
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind (name + ":", 0) == 0)
            return std::stoll (line.substr (name.size() + 1)) * 1024;

    ADD_FAILURE() << name << " is not in /proc/self/status";
    return 0;
}

// How much more memory the process held at its most while `work` ran than
// before it: the memory it had freed is given back first, and the most it
// has held is counted from there.
template <typename Work>
juce::int64 memoryTakenBy (Work&& work)
{
    ::malloc_trim (0);
    std::ofstream ("/proc/self/clear_refs") << "5";
    const auto before = memoryFigure ("VmRSS");
    work();
    return memoryFigure ("VmHWM") - before;
}
} // namespace vell::testkit::ogg
