// Sound files the framework's formats misread or refuse, read through the
// system's decoder: MP3 of MPEG-2 and 2.5, M4A, CAF and Opus, made here by
// lame, ffmpeg and opusenc from one known sound and weighed against ffmpeg's
// own decoding of the same file. Damaged files are opened in child processes
// with a time limit.
#include "engine/RootSample.h"
#include "engine/SoundFileReader.h"
#include "engine/SystemDecoder.h"
#include "tests/OggFixtures.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;
using vell::testkit::tool;

namespace
{
// Every channel's samples, as a reader or ffmpeg gives them.
using Channels = std::vector<std::vector<float>>;

std::unique_ptr<juce::AudioFormatReader> readerOf (const juce::File& file, bool withDecoder, juce::int64* read = nullptr)
{
    juce::AudioFormatManager formats;

    if (withDecoder)
        registerSoundFormats (formats);
    else
        formats.registerBasicFormats();

    juce::int64 counted = 0;
    return createReaderByContent (std::make_unique<vell::testkit::CountingStream> (file, read != nullptr ? *read : counted), formats);
}

// The first `frames` frames of `reader`, each channel whole; empty when a read fails.
Channels readAll (juce::AudioFormatReader& reader, juce::int64 frames)
{
    juce::AudioBuffer<float> buffer ((int) reader.numChannels, (int) frames);

    if (! reader.read (&buffer, 0, (int) frames, 0, true, true))
        return {};

    Channels channels;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + frames);

    return channels;
}

// Everything ffmpeg decodes of `file`, in stereo.
Channels ffmpegDecoding (const juce::File& file)
{
    const auto raw = file.getSiblingFile (file.getFileName() + ".raw");
    tool ({ "ffmpeg", "-v", "error", "-y", "-i", file.getFullPathName(), "-ac", "2", "-f", "f32le", "-c:a", "pcm_f32le",
            raw.getFullPathName() });
    juce::MemoryBlock bytes;
    raw.loadFileAsData (bytes);
    const auto frames = bytes.getSize() / 8;
    Channels channels (2, std::vector<float> (frames));

    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < 2; ++c)
            std::memcpy (&channels[c][i], static_cast<const char*> (bytes.getData()) + (i * 2 + c) * 4, 4);

    return channels;
}

// How far `got` lies behind `expected`: the shift within `most` samples at
// which a stretch of their first channel matches best.
int shiftBetween (const Channels& got, const Channels& expected, int most)
{
    constexpr size_t from = 4096, length = 2048;
    int best = 0;
    double bestError = std::numeric_limits<double>::max();

    for (int shift = -most; shift <= most; ++shift)
    {
        if ((juce::int64) from + shift < 0 || from + shift + length > got[0].size() || from + length > expected[0].size())
            continue;

        double error = 0;

        for (size_t i = from; i < from + length; ++i)
            error += std::pow ((double) got[0][(size_t) ((juce::int64) i + shift)] - expected[0][i], 2.0);

        if (error < bestError)
        {
            bestError = error;
            best = shift;
        }
    }

    return best;
}

// The largest difference between `got` shifted by `shift` and `expected`,
// over every sample both hold.
float largestDifference (const Channels& got, const Channels& expected, int shift)
{
    float largest = 0.0f;

    for (size_t c = 0; c < std::min (got.size(), expected.size()); ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
            if (const auto at = (juce::int64) i + shift; at >= 0 && at < (juce::int64) got[c].size())
                largest = std::max (largest, std::abs (got[c][(size_t) at] - expected[c][i]));

    return largest;
}

// The known sound: three seconds of two rising tones, 44.1 kHz stereo.
juce::File knownSound (const juce::File& folder, double seconds = 3.0)
{
    const auto wav = folder.getChildFile ("known " + juce::String (seconds) + ".wav");
    tool ({ "sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.getFullPathName(), "synth", juce::String (seconds),
            "sine", "220-880", "sine", "330-990", "gain", "-6" });
    return wav;
}

// The known sound made into each kind of file: its name, its encoder's
// command (the known sound's path and the file's are added where the tool
// takes them), and whether the framework's reader reads it.
struct Kind
{
    const char* name;
    juce::StringArray command;
    bool framework;
};

const Kind kinds[] = {
    { "mpeg-2.5 8 kHz cbr.mp3", { "lame", "--quiet", "-b", "24", "--resample", "8" }, false },
    { "mpeg-2.5 8 kHz vbr.mp3", { "lame", "--quiet", "-V", "6", "--resample", "8" }, false },
    { "mpeg-2 16 kHz cbr.mp3", { "lame", "--quiet", "-b", "32", "--resample", "16" }, false },
    { "mpeg-2 16 kHz vbr.mp3", { "lame", "--quiet", "-V", "6", "--resample", "16" }, false },
    { "mpeg-2 22.05 kHz cbr.mp3", { "lame", "--quiet", "-b", "48", "--resample", "22.05" }, false },
    { "mpeg-2 22.05 kHz vbr.mp3", { "lame", "--quiet", "-V", "5", "--resample", "22.05" }, false },
    { "mpeg-2 24 kHz cbr.mp3", { "lame", "--quiet", "-b", "64", "--resample", "24" }, false },
    { "mpeg-2 24 kHz vbr.mp3", { "lame", "--quiet", "-V", "4", "--resample", "24" }, false },
    { "mpeg-2 24 kHz tagged.mp3", { "lame", "--quiet", "-b", "64", "--resample", "24", "--add-id3v2", "--tt", "A title" }, false },
    { "mpeg-1 44.1 kHz cbr.mp3", { "lame", "--quiet", "-b", "128" }, true },
    { "mpeg-1 44.1 kHz vbr.mp3", { "lame", "--quiet", "-V", "2" }, true },
    { "aac.m4a", { "ffmpeg", "-v", "error", "-y", "-i", "-c:a", "aac", "-b:a", "96k" }, false },
    { "aac faststart.m4a", { "ffmpeg", "-v", "error", "-y", "-i", "-c:a", "aac", "-movflags", "+faststart" }, false },
    { "alac.m4a", { "ffmpeg", "-v", "error", "-y", "-i", "-c:a", "alac" }, false },
    { "pcm.caf", { "ffmpeg", "-v", "error", "-y", "-i", "-c:a", "pcm_s16be" }, false },
    { "alac.caf", { "ffmpeg", "-v", "error", "-y", "-i", "-c:a", "alac" }, false },
    { "opus.opus", { "opusenc", "--quiet" }, false },
};

juce::File made (const juce::File& folder, const Kind& kind, const juce::File& known)
{
    const auto file = folder.getChildFile (kind.name);
    auto command = kind.command;

    // ffmpeg takes the input after "-i"; lame and opusenc take it first.
    if (command[0] == "ffmpeg")
        command.insert (command.indexOf ("-i") + 1, known.getFullPathName());
    else
        command.add (known.getFullPathName());

    command.add (file.getFullPathName());
    tool (command);
    return file;
}
} // namespace

// Each kind of file shows its own length and gives the same sound as ffmpeg:
// what the system's decoder reads, ffmpeg's very samples from the same first
// sample; an MPEG-1 MP3 stays the framework's and gives what it always gave,
// the same sound from the encoder's first sample on (the framework's reader
// keeps the encoder's delay), within two frames of ffmpeg's length.
TEST (SystemDecoder, EveryKindOfFileGivesTheSoundFfmpegDecodes)
{
    const auto folder = vell::testkit::fixtureFolder ("decoded kinds");
    const auto known = knownSound (folder);

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        const auto file = made (folder, kind, known);
        const auto expected = ffmpegDecoding (file);
        const auto reader = readerOf (file, true);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->getFormatName(), kind.framework ? "MP3 file" : "Decoded file");

        const auto got = readAll (*reader, reader->lengthInSamples);
        ASSERT_EQ (got.size(), 2u);

        if (kind.framework)
        {
            const auto before = readerOf (file, false);
            ASSERT_NE (before, nullptr);
            EXPECT_EQ (before->lengthInSamples, reader->lengthInSamples);
            EXPECT_EQ (readAll (*before, before->lengthInSamples), got);
            EXPECT_NEAR ((double) reader->lengthInSamples, (double) expected[0].size(), 2.0 * 1152);
            const auto shift = shiftBetween (got, expected, 2400);
            EXPECT_GT (shift, 0);
            EXPECT_LT (largestDifference (got, expected, shift), 1.0e-5f);
        }
        else
        {
            EXPECT_EQ (reader->lengthInSamples, (juce::int64) expected[0].size());
            EXPECT_TRUE (got == expected);
        }

        // The shore and the instrument show the same length.
        juce::AudioFormatManager formats;
        registerSoundFormats (formats);
        EXPECT_EQ (openSoundFile (file, formats).frames, reader->lengthInSamples);
        EXPECT_NE (loadRoot (file), nullptr);
    }
}

// A read by position gives what a read in order gives, backwards and
// forwards, across frames and past the end.
TEST (SystemDecoder, ReadsByPositionAgreeWithReadsInOrder)
{
    const auto folder = vell::testkit::fixtureFolder ("decoded positions");
    const auto known = knownSound (folder);

    for (const auto* name : { "mpeg-2 22.05 kHz vbr.mp3", "aac.m4a", "alac.caf", "opus.opus" })
    {
        SCOPED_TRACE (name);
        const auto kind = std::find_if (std::begin (kinds), std::end (kinds), [&] (const Kind& k) { return juce::String (k.name) == name; });
        const auto file = made (folder, *kind, known);
        const auto whole = readerOf (file, true);
        ASSERT_NE (whole, nullptr);
        const auto inOrder = readAll (*whole, whole->lengthInSamples);
        ASSERT_EQ (inOrder.size(), 2u);
        const auto length = (juce::int64) inOrder[0].size();

        const auto reader = readerOf (file, true);
        juce::Random random (0x80);

        for (int read = 0; read < 40; ++read)
        {
            const auto start = read == 0 ? length - 100 : random.nextInt64() % (length + 2000) - (read % 5 == 0 ? 1000 : 0);
            const auto count = 1 + random.nextInt (read % 3 == 0 ? 30000 : 700);
            juce::AudioBuffer<float> buffer (2, count);
            ASSERT_TRUE (reader->read (&buffer, 0, count, std::abs (start), true, true));

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < count; ++i)
                {
                    const auto at = std::abs (start) + i;
                    ASSERT_EQ (buffer.getSample (c, i), at < length ? inOrder[(size_t) c][(size_t) at] : 0.0f)
                        << "read " << read << " at " << at;
                }
        }
    }
}

// Opening a ten-minute file decodes no more than its first minute and a
// second, and loading it reads that minute once more: what they read is
// what those seconds' share of the file holds, and what finding the sound in
// it takes. Its length is the whole file's.
TEST (SystemDecoder, OpeningReadsNoMoreThanTheFirstMinuteNeeds)
{
    const auto folder = vell::testkit::fixtureFolder ("decoded minutes");
    constexpr double seconds = 600.0;
    const auto known = knownSound (folder, seconds);
    constexpr double finding = 512 * 1024;

    for (const auto* name : { "mpeg-2 24 kHz cbr.mp3", "aac.m4a", "opus.opus" })
    {
        SCOPED_TRACE (name);
        const auto kind = std::find_if (std::begin (kinds), std::end (kinds), [&] (const Kind& k) { return juce::String (k.name) == name; });
        const auto file = made (folder, *kind, known);
        const auto perSecond = (double) file.getSize() / seconds;
        juce::int64 read = 0;
        const auto reader = readerOf (file, true, &read);
        ASSERT_NE (reader, nullptr);
        EXPECT_LT ((double) read, perSecond * 61.0 + finding);
        EXPECT_NEAR ((double) reader->lengthInSamples / reader->sampleRate, seconds, 0.1);

        const auto minute = (int) (reader->sampleRate * 60.0);
        juce::AudioBuffer<float> buffer (2, minute);
        ASSERT_TRUE (reader->read (&buffer, 0, minute, 0, true, true));
        EXPECT_LT ((double) read, perSecond * 121.0 + 2 * finding);
        EXPECT_GT (buffer.getMagnitude (0, minute - 1000, 1000), 0.1f);
    }
}

// The formats read today read as they did, by the same reader; a file that
// names another file or a protocol opens nothing else, and a file of zeros
// is refused after its first bytes.
TEST (SystemDecoder, WhatTheFrameworkReadsStaysItsOwnAndNothingElseIsOpened)
{
    const auto folder = vell::testkit::fixtureFolder ("decoded others");
    const auto tone = vell::testkit::oggSound (folder, "tone", 2, 44100, 1.0, { "sine", "440" });
    const auto wav = folder.getChildFile ("tone.wav"), flac = folder.getChildFile ("tone.flac");
    tool ({ "flac", "-s", "-f", wav.getFullPathName(), "-o", flac.getFullPathName() });

    for (const auto& file : { wav, flac, tone })
    {
        SCOPED_TRACE (file.getFileName());
        const auto before = readerOf (file, false), now = readerOf (file, true);
        ASSERT_NE (before, nullptr);
        ASSERT_NE (now, nullptr);
        EXPECT_EQ (now->getFormatName(), before->getFormatName());
        EXPECT_EQ (readAll (*now, now->lengthInSamples), readAll (*before, before->lengthInSamples));
    }

    const auto mp3 = folder.getChildFile ("tone.mp3");
    tool ({ "lame", "--quiet", "-b", "32", "--resample", "16", wav.getFullPathName(), mp3.getFullPathName() });
    const auto path = mp3.getFullPathName();
    const std::pair<const char*, juce::String> naming[] = {
        { "list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.0,\n" + path + "\n#EXT-X-ENDLIST\n" },
        { "list.m3u", "#EXTM3U\n#EXTINF:1,tone\n" + path + "\n" },
        { "list.ffconcat", "ffconcat version 1.0\nfile '" + path + "'\n" },
        { "list.txt", "file:" + path + "\n" },
    };

    for (const auto& [name, text] : naming)
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_EQ (readerOf (file, true), nullptr);
        EXPECT_EQ (loadRoot (file), nullptr);
    }

    constexpr juce::int64 zerosSize = (juce::int64) 1 << 30;
    const std::pair<const char*, juce::MemoryBlock> zeros[] = {
        { "zeros.m4a", {} },
        { "frame.mp3", vell::testkit::bytesOf ({ 0xff, 0xf3, 0x90, 0x64 }) },
        { "ftyp.m4a", vell::testkit::bytesOf ({ 0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'M', '4', 'A', ' ', 0, 0, 0, 0, 'M', '4', 'A', ' ', 'm', 'p', '4', '2' }) },
    };

    for (const auto& [name, start] : zeros)
    {
        SCOPED_TRACE (name);
        const auto file = vell::testkit::sparseFile (folder.getChildFile (name), start, zerosSize);
        juce::int64 read = 0;
        EXPECT_EQ (readerOf (file, true, &read), nullptr);
        EXPECT_LT (read, (juce::int64) 8 << 20);
    }
}

// Once the stop is asked for, the decoding ends at its next read of the
// file: an opening in hand is refused, and a reader's reads fail.
TEST (SystemDecoder, AStopEndsTheDecodingAtItsNextRead)
{
    const auto folder = vell::testkit::fixtureFolder ("decoded stops");
    const auto known = knownSound (folder, 30.0);

    for (const auto* name : { "mpeg-2 22.05 kHz vbr.mp3", "aac.m4a", "opus.opus" })
    {
        SCOPED_TRACE (name);
        const auto kind = std::find_if (std::begin (kinds), std::end (kinds), [&] (const Kind& k) { return juce::String (k.name) == name; });
        const auto file = made (folder, *kind, known);
        juce::AudioFormatManager formats;
        registerSoundFormats (formats);

        juce::int64 read = 0;
        const auto stopAt = file.getSize() / 4;
        EXPECT_EQ (createReaderByContent (std::make_unique<vell::testkit::CountingStream> (file, read), formats,
                                          [&] { return read > stopAt; }),
                   nullptr);
        EXPECT_LT (read, stopAt + 256 * 1024);

        bool stopped = false;
        const auto reader = createReaderByContent (std::make_unique<juce::FileInputStream> (file), formats, [&] { return stopped; });
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> buffer (2, 4096);
        EXPECT_TRUE (reader->read (&buffer, 0, 4096, 0, true, true));
        stopped = true;
        EXPECT_FALSE (reader->read (&buffer, 0, 4096, 100000, true, true));
        EXPECT_FALSE (reader->read (&buffer, 0, 4096, 0, true, true));
    }
}

namespace
{
// `bytes` with one to four bytes changed, each in its first or last 2 KB
// (where the containers keep what they say of the sound) or anywhere; an Ogg
// stream's in the bodies of its pages, each page's checksum made right. One
// file in six is cut short as well.
juce::MemoryBlock changed (juce::MemoryBlock bytes, bool ogg, juce::Random& random)
{
    using namespace vell::testkit::ogg;
    const auto size = bytes.getSize();
    const auto pages = ogg ? pagesOf (bytes) : std::vector<std::pair<size_t, size_t>> {};
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());

    for (int count = 1 + random.nextInt (4); count > 0; --count)
    {
        size_t at = 0, page = 0;

        if (ogg)
        {
            const auto [start, length] = pages[(size_t) random.nextInt ((int) pages.size())];
            const auto header = (size_t) 27 + data[start + 26];

            if (length <= header)
                continue;

            page = start;
            at = start + header + (size_t) random.nextInt ((int) (length - header));
        }
        else
        {
            const auto near = (int) std::min<size_t> (size, 2048);
            const auto where = random.nextInt (3);
            at = where == 0 ? (size_t) random.nextInt (near) : where == 1 ? size - 1 - (size_t) random.nextInt (near) : (size_t) random.nextInt ((int) size);
        }

        bytes[at] = (char) (juce::uint8) (data[at] + 1 + random.nextInt (255));

        if (ogg)
            checksumMadeRight (bytes, page);
    }

    if (random.nextInt (6) == 0)
        bytes.setSize ((size_t) (1 + random.nextInt ((int) size - 1)));

    return bytes;
}
} // namespace

// Thousands of damaged MP3s of MPEG-2 and 2.5, M4As, CAFs and Opus files are
// each opened, read through their first minute and loaded in a child process
// with a time limit: none ends it by a signal or hangs, and none takes much
// more memory than the file's size while it is read.
TEST (SystemDecoder, DamagedFilesAreRefusedOrLoadAndNeverEndTheProgram)
{
    const auto folder = vell::testkit::fixtureFolder ("decoded damage");
    const auto known = folder.getChildFile ("short.wav");
    tool ({ "sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", known.getFullPathName(), "synth", "0.4", "sine", "300-900",
            "pinknoise", "gain", "-6" });

    std::vector<std::pair<juce::String, juce::MemoryBlock>> sources;

    for (const auto& kind : kinds)
    {
        if (kind.framework || juce::String (kind.name).contains ("cbr") || juce::String (kind.name).contains ("tagged"))
            continue;

        juce::MemoryBlock bytes;
        EXPECT_TRUE (made (folder, kind, known).loadFileAsData (bytes));
        sources.emplace_back (kind.name, bytes);
    }

    // The most memory reading one file may take: the decoder's own tables and
    // buffers, and a few times the file.
    constexpr juce::int64 mostMemory = (juce::int64) 32 << 20;
    constexpr int perBatch = 150;
    const auto openAll = [] (const std::vector<juce::File>& batch)
    {
        juce::int64 most = 0;

        for (const auto& file : batch)
        {
            const auto taken = vell::testkit::ogg::memoryTakenBy ([&]
            {
                if (const auto reader = readerOf (file, true))
                {
                    juce::AudioBuffer<float> buffer (2, 4096);
                    const auto end = std::min (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 61.0));

                    for (juce::int64 at = 0; at < end; at += buffer.getNumSamples())
                        if (! reader->read (&buffer, 0, buffer.getNumSamples(), at, true, true))
                            break;
                }
            });
            most = std::max (most, taken - 4 * file.getSize());
            loadRoot (file);
        }

        return ! vell::testkit::ogg::memoryIsMeasured || most < mostMemory;
    };

    juce::Random random (0x8080);
    const auto ended = vell::testkit::failingBatchFiles ("damaged decoded files", 24, perBatch, [&] (int i)
    {
        const auto& [name, bytes] = sources[(size_t) i % sources.size()];
        const auto file = folder.getChildFile (juce::String (i) + " " + name);
        const auto damaged = changed (bytes, name.endsWith (".opus"), random);
        EXPECT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));
        return file;
    }, openAll);

    // A child that answered false read a file with too much memory.
    EXPECT_TRUE (ended.empty()) << ended.size() << " files, the first " << (ended.empty() ? juce::String() : ended.front());
}
