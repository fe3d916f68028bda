// The frames of a WAV or AIFF: every width the framework's readers read loads
// with the samples they give, a wider one is refused rather than read forever,
// a damaged format that would trap the reader is refused, and a WAV of two
// data chunks gives the last one, as the framework's reader always took it. A
// sample narrower than the bytes that hold it reads as those bytes, one no
// reader decodes is refused rather than loaded as silence, and sizes and
// speaker masks the reader cannot count are shown to it within bounds. Float
// samples are read at their own width, half floats too, or refused, never
// read as integers of that width.
// Each file is laid down here number by number and loaded in a child process
// with a time limit, so a hang or a crash fails its case, not the run.
#include "engine/RootSample.h"
#include "engine/SoundFileReader.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;

namespace
{
enum class Order
{
    little, // WAV
    big     // AIFF
};

// Sample `i` of channel `c` of signal `seed`: a different ramp on every
// channel, within -0.5 .. 0.5, exact in every sample format written here.
float testSample (int seed, int c, int i)
{
    return (float) ((i * (3 + seed) + c * 7 + seed * 11) % 128 - 64) / 128.0f;
}

// `frames` frames of `channels` channels of signal `seed`, interleaved as
// integers of `bits` bits or, when `floating`, as 32-bit floats.
juce::MemoryBlock interleaved (int channels, int bits, bool floating, int frames, int seed, Order order)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < frames; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const auto x = testSample (seed, c, i);
            const auto value = floating ? (juce::int64) std::bit_cast<juce::uint32> (x)
                                        : (juce::int64) std::lround (x * (double) ((juce::int64) 1 << (bits - 1)));

            for (int b = 0; b < bits / 8; ++b)
            {
                const int shift = order == Order::little ? 8 * b : bits - 8 - 8 * b;
                out.writeByte ((char) ((value >> shift) & 0xff));
            }
        }
    }

    return out.getMemoryBlock();
}

// A chunk: its name, its length (or `claimed`), its bytes and a pad byte.
juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, Order order = Order::little,
                         std::optional<juce::uint32> claimed = {})
{
    juce::MemoryOutputStream out;
    out.write (id, 4);
    const auto length = claimed.value_or ((juce::uint32) body.getSize());
    order == Order::little ? out.writeInt ((int) length) : out.writeIntBigEndian ((int) length);
    out << body;

    if ((body.getSize() & 1) != 0)
        out.writeByte (0);

    return out.getMemoryBlock();
}

// A WAV format chunk. `bits` is what the chunk says, `frameBytes` what the
// byte rate and block size say (by default what the bits make), and
// `bodyBytes` how much of its body it holds (16 bytes, or 40 for the
// extensible format of most recorders).
constexpr int extensible = 0xfffe;

struct WaveFormat
{
    int tag = 1, channels = 2, rate = 44100, bits = 16;
    juce::int64 frameBytes = -1, bytesPerSecond = -1;
    size_t bodyBytes = std::numeric_limits<size_t>::max();
    bool floating = false;    // for the extensible format
    juce::int64 speakers = -1; // for the extensible format; by default one a channel
};

juce::MemoryBlock formatChunk (const WaveFormat& f)
{
    const auto frame = f.frameBytes >= 0 ? f.frameBytes : (juce::int64) f.channels * f.bits / 8;
    juce::MemoryOutputStream body;
    body.writeShort ((short) f.tag);
    body.writeShort ((short) f.channels);
    body.writeInt (f.rate);
    body.writeInt ((int) (f.bytesPerSecond >= 0 ? f.bytesPerSecond : frame * f.rate));
    body.writeShort ((short) frame);
    body.writeShort ((short) f.bits);

    if (f.tag == extensible)
    {
        const juce::uint8 guidEnd[] = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        body.writeShort (22);
        body.writeShort ((short) f.bits);
        body.writeInt ((int) (f.speakers >= 0 ? f.speakers : (1 << std::min (f.channels, 18)) - 1));
        body.writeInt (f.floating ? 3 : 1);
        body.write (guidEnd, sizeof (guidEnd));
    }

    return chunk ("fmt ", juce::MemoryBlock (body.getData(), std::min (f.bodyBytes, body.getDataSize())));
}

// A RIFF WAVE of `chunks`, its size counting `counted` of them (all by default).
juce::MemoryBlock riff (const std::vector<juce::MemoryBlock>& chunks, size_t counted = std::numeric_limits<size_t>::max())
{
    juce::MemoryOutputStream body;

    for (size_t i = 0; i < chunks.size(); ++i)
        body << chunks[i];

    size_t size = 4;

    for (size_t i = 0; i < std::min (counted, chunks.size()); ++i)
        size += chunks[i].getSize();

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) size);
    out.write ("WAVE", 4);
    out << body.getMemoryBlock();
    return out.getMemoryBlock();
}

// A WAV of `frames` frames of signal 1.
juce::MemoryBlock wav (int channels, int bits, bool floating, int frames = 300)
{
    const WaveFormat format { floating ? 3 : 1, channels, 44100, bits };
    return riff ({ formatChunk (format), chunk ("data", interleaved (channels, bits, floating, frames, 1, Order::little)) });
}

// An AIFF of `frames` frames of signal 1 whose common chunk says `channels`
// and `bits`, the sound written with `soundChannels` in the whole bytes that
// hold `bits`; a version chunk of `version` stands after the common chunk when
// given. With a `compression` type it is an AIFC: "sowt" writes the sound
// little-endian, and with `floating` its samples are 32-bit floats.
juce::MemoryBlock aiff (int channels, int bits, int frames = 300, std::optional<int> soundChannels = {},
                        std::optional<juce::uint32> version = {}, const char* compression = nullptr,
                        bool floating = false)
{
    juce::MemoryOutputStream common;
    common.writeShortBigEndian ((short) channels);
    common.writeIntBigEndian (frames);
    common.writeShortBigEndian ((short) bits);
    const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
    common.write (rate44100, sizeof (rate44100));

    if (compression != nullptr)
    {
        common.write (compression, 4);
        common.writeShort (0); // an empty name, padded
    }

    const bool little = compression != nullptr && juce::String (compression) == "sowt";
    juce::MemoryOutputStream sound;
    sound.writeIntBigEndian (0); // offset
    sound.writeIntBigEndian (0); // block size
    sound << interleaved (soundChannels.value_or (channels), floating ? 32 : (bits + 7) / 8 * 8, floating, frames, 1,
                          little ? Order::little : Order::big);

    juce::MemoryOutputStream body;
    body.write (compression != nullptr ? "AIFC" : "AIFF", 4);
    body << chunk ("COMM", common.getMemoryBlock(), Order::big);

    if (version.has_value())
    {
        juce::MemoryOutputStream number;
        number.writeIntBigEndian ((int) *version);
        body << chunk ("FVER", number.getMemoryBlock(), Order::big);
    }

    body << chunk ("SSND", sound.getMemoryBlock(), Order::big);

    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian ((int) body.getDataSize());
    out << body.getMemoryBlock();
    return out.getMemoryBlock();
}

juce::File writeBytes (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
{
    const auto file = folder.getChildFile (name);
    EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    return file;
}

// What the framework's own reader gives for the whole file, as every build
// before files were walked loaded it; empty when it reads nothing.
std::vector<float> frameworkSamples (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr ? vell::testkit::samplesOf (*reader, reader->lengthInSamples) : std::vector<float> {};
}

// Whether the framework's own reader gives any sound from the whole file,
// read into a buffer of zeros.
bool frameworkHearsSound (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || reader->lengthInSamples <= 0)
        return false;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    buffer.clear();
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer.getMagnitude (0, buffer.getNumSamples()) > 0.0f;
}

// What the instrument's opening of the file gives; empty when it refuses it.
std::vector<float> openedSamples (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto opened = openSoundFile (file, formats);
    return opened.reader != nullptr ? vell::testkit::samplesOf (*opened.reader, opened.frames) : std::vector<float> {};
}

// Signal `seed`'s first `frames` frames of `channels` channels, channel after channel.
std::vector<float> rampSamples (int seed, int channels, int frames)
{
    std::vector<float> samples;

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            samples.push_back (testSample (seed, c, i));

    return samples;
}
} // namespace

TEST (SoundFileFrames, EveryFrameTheReaderReadsLoadsAndAWiderOneIsRefused)
{
    const auto folder = vell::testkit::fixtureFolder ("frames");

    // The framework reads a frame of up to 5,760 bytes. A sample that claims
    // more than 64 bits takes its frame from the byte rate instead (a format
    // chunk of 14 bytes gets its bits from the "da" of the data chunk after it),
    // and its width from the frame over the channels; a frame that is not a
    // whole number of such samples would be read out of step with them.
    const WaveFormat byteRate5768 { 1, 1400, 44100, 100, 5768 };
    const WaveFormat byteRate4 { 1, 2, 44100, 100, 4 };
    const WaveFormat byteRate19 { 1, 9, 44100, 100, 19 }; // 9 samples of 16 bits and a byte
    const WaveFormat shortFormat { 1, 2, 44100, 16, -1, -1, 14 };
    const WaveFormat sixOf24 { extensible, 6, 48000, 24 }, eightOfFloat { extensible, 8, 96000, 32, -1, -1, 40, true };
    const WaveFormat trapping { 1, 2, -1, 100, 4, (juce::int64) 0x80000000 };
    const auto stereo16 = interleaved (2, 16, false, 300, 1, Order::little);
    const auto wavOf = [] (const WaveFormat& format, const juce::MemoryBlock& data)
    {
        return riff ({ formatChunk (format), chunk ("data", data) });
    };
    const auto zeros = [] (int frameBytes) { return juce::MemoryBlock ((size_t) (300 * frameBytes), true); };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool loads;
    } cases[] = {
        { "WAV, 1 channel of 16 bits", wav (1, 16, false), true },
        { "WAV, 2 channels of 24 bits", wav (2, 24, false), true },
        { "WAV, 6 channels of float", wav (6, 32, true), true },
        { "WAV, 8 channels of 32 bits", wav (8, 32, false), true },
        { "WAV, 32 channels of 16 bits", wav (32, 16, false), true },
        { "WAV, 1,440 channels of float: 5,760 bytes a frame", wav (1440, 32, true), true },
        { "WAV, 2,880 channels of 16 bits", wav (2880, 16, false), true },
        { "WAV, 1,441 channels of float", wav (1441, 32, true), false },
        { "WAV, 2,000 channels of float", wav (2000, 32, true), false },
        { "WAV, 2,881 channels of 16 bits", wav (2881, 16, false), false },
        { "WAV, 65,535 channels, a count the reader takes as -1", wavOf ({ 1, 65535, 44100, 8 }, zeros (1)), false },
        { "WAV whose byte rate makes a frame of 4 bytes", wavOf (byteRate4, stereo16), true },
        { "WAV whose byte rate makes a frame of 5,768 bytes", wavOf (byteRate5768, zeros (5768)), false },
        { "WAV whose byte rate makes a frame of 19 bytes for 9 channels",
          wavOf (byteRate19, interleaved (19, 8, false, 300, 1, Order::little)), false },
        { "WAV whose format chunk ends before its bits", wavOf (shortFormat, stereo16), true },
        { "WAV of rate -1 and -2^31 bytes a second", wavOf (trapping, stereo16), false },
        { "WAV, extensible, 6 channels of 24 bits", wavOf (sixOf24, interleaved (6, 24, false, 300, 1, Order::little)), true },
        { "WAV, extensible, 8 channels of float", wavOf (eightOfFloat, interleaved (8, 32, true, 300, 1, Order::little)), true },
        { "AIFF, 2 channels of 16 bits", aiff (2, 16), true },
        { "AIFF, 32 channels of 24 bits", aiff (32, 24), true },
        { "AIFF, 2,880 channels of 16 bits", aiff (2880, 16), true },
        { "AIFF, 2,881 channels of 16 bits", aiff (2881, 16), false },
        { "AIFF, 1,921 channels of 24 bits", aiff (1921, 24), false },
        { "AIFF, 65,535 channels", aiff (65535, 8, 300, 1), false },
        // Its version chunk ends the reader's walk before the sound: it read
        // from wherever its unset start of the sound pointed (and, with a
        // frame of no bytes, the first read divided by zero).
        { "AIFF of 4-bit samples and an unknown version", aiff (1, 4, 300, 1, 1u), false },
        { "AIFF of 16-bit samples and an unknown version", aiff (2, 16, 300, {}, 1u), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (folder, juce::String (c.name).startsWith ("AIFF") ? "sound.aiff" : "sound.wav", c.bytes);
        const auto loads = [&]
        {
            const auto samples = openedSamples (file);
            return loadRoot (file) != nullptr && ! samples.empty() && samples == frameworkSamples (file);
        };
        const auto refused = [&] { return loadRoot (file) == nullptr && openedSamples (file).empty(); };
        EXPECT_EQ (c.loads ? inChild (loads) : inChild (refused), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileFrames, AWavOfTwoDataChunksGivesTheLastAsTheFrameworkDid)
{
    const auto folder = vell::testkit::fixtureFolder ("two-data");
    const WaveFormat stereo { 3, 2, 44100, 32 }, mono { 3, 1, 44100, 32 };
    const auto fmt = formatChunk (stereo);
    const auto first = chunk ("data", interleaved (2, 32, true, 300, 1, Order::little));
    const auto second = chunk ("data", interleaved (2, 32, true, 400, 2, Order::little));
    const auto secondMono = chunk ("data", interleaved (1, 32, true, 400, 2, Order::little));
    const auto list = chunk ("LIST", juce::MemoryBlock ("INFOx", 5)); // odd: a pad byte follows
    const auto empty = chunk ("JUNK", {});

    // RF64: its size chunk gives the RIFF's size and every data chunk's length.
    const auto rf64 = [&]
    {
        juce::MemoryOutputStream sizes;
        sizes.writeInt64 ((juce::int64) (4 + 36 + fmt.getSize() + first.getSize() + 8 + 2400));
        sizes.writeInt64 (2400);
        sizes.writeInt64 (300);
        sizes.writeInt (0);
        const auto data = [] (int seed)
        {
            return chunk ("data", interleaved (2, 32, true, 300, seed, Order::little), Order::little, 0xffffffffu);
        };
        auto bytes = riff ({ chunk ("ds64", sizes.getMemoryBlock()), fmt, data (1), data (2) });
        bytes.copyFrom ("RF64\xff\xff\xff\xff", 0, 8);
        return bytes;
    }();

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::vector<float> sound;
    } cases[] = {
        { "one, and a list after it", riff ({ fmt, first, list }), rampSamples (1, 2, 300) },
        { "one after the other", riff ({ fmt, first, second }), rampSamples (2, 2, 400) },
        { "a list of odd length between them", riff ({ fmt, first, list, second }), rampSamples (2, 2, 400) },
        { "another format between them", riff ({ fmt, first, formatChunk (mono), secondMono }), rampSamples (2, 1, 400) },
        { "the second past the RIFF's size", riff ({ fmt, first, second }, 2), rampSamples (1, 2, 300) },
        { "an empty chunk of an unknown name between them", riff ({ fmt, first, empty, second }), rampSamples (1, 2, 300) },
        { "RF64", rf64, rampSamples (2, 2, 300) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (folder, "two.wav", c.bytes);
        EXPECT_EQ (inChild ([&] { return frameworkSamples (file) == c.sound; }), ChildEnd::returnedTrue) << "the fixture";
        const auto loads = [&] { return openedSamples (file) == c.sound && loadRoot (file) != nullptr; };
        EXPECT_EQ (inChild (loads), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileFrames, AnAiffOfTwoSoundChunksGivesTheLastAsTheFrameworkDid)
{
    const auto folder = vell::testkit::fixtureFolder ("two-ssnd");
    const auto common = [] (int frames, int extraBytes = 0)
    {
        juce::MemoryOutputStream body;
        body.writeShortBigEndian (2);
        body.writeIntBigEndian (frames);
        body.writeShortBigEndian (16);
        const juce::uint8 rate44100[10] = { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 };
        body.write (rate44100, sizeof (rate44100));
        body.writeRepeatedByte (0, (size_t) extraBytes);
        return chunk ("COMM", body.getMemoryBlock(), Order::big);
    };
    const auto sound = [] (int frames, int seed)
    {
        juce::MemoryOutputStream body;
        body.writeIntBigEndian (0); // offset
        body.writeIntBigEndian (0); // block size
        body << interleaved (2, 16, false, frames, seed, Order::big);
        return chunk ("SSND", body.getMemoryBlock(), Order::big);
    };
    const auto version = []
    {
        juce::MemoryOutputStream number;
        number.writeIntBigEndian ((int) 0xa2805140u);
        return chunk ("FVER", number.getMemoryBlock(), Order::big);
    }();
    const auto tag = chunk ("ID3 ", juce::MemoryBlock ("ID3", 3), Order::big);
    const auto marks = chunk ("MARK", juce::MemoryBlock (2, true), Order::big);

    // A FORM of `kind` holding `chunks`, its size counting `counted` of them.
    const auto form = [] (const char* kind, const std::vector<juce::MemoryBlock>& chunks,
                          size_t counted = std::numeric_limits<size_t>::max())
    {
        juce::MemoryOutputStream body;
        size_t size = 4;
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            body << chunks[i];
            size += i < counted ? chunks[i].getSize() : 0;
        }
        juce::MemoryOutputStream out;
        out.write ("FORM", 4);
        out.writeIntBigEndian ((int) size);
        out.write (kind, 4);
        out << body.getMemoryBlock();
        return out.getMemoryBlock();
    };

    // The framework's reader takes the last sound chunk, and stops at the
    // FORM's end or, in a file with a version chunk, at the first chunk it
    // does not read. Its length is the least of the common chunk's and of
    // every sound chunk's since, each counted with its offset and block size:
    // a chunk of 300 frames gives 302, the last two from the bytes after it.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        int seed, frames;
    } cases[] = {
        { "one, and a tag after it", form ("AIFF", { common (300), sound (300, 1), tag }), 1, 300 },
        { "one after the other", form ("AIFF", { common (400), sound (300, 1), sound (400, 2) }), 2, 302 },
        { "marks and a tag between them", form ("AIFF", { common (400), sound (300, 1), marks, tag, sound (400, 2) }), 2, 302 },
        { "the first before the common chunk", form ("AIFF", { sound (300, 1), common (400), sound (400, 2) }), 2, 400 },
        { "the second past the FORM's size", form ("AIFF", { common (300), sound (300, 1), sound (400, 2) }, 2), 1, 300 },
        { "AIFC: a tag between them ends the walk",
          form ("AIFC", { common (400), version, sound (300, 1), tag, sound (400, 2) }), 1, 302 },
        { "AIFC: marks between them", form ("AIFC", { common (400), version, sound (300, 1), marks, sound (400, 2) }), 2, 302 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (folder, "two.aiff", c.bytes);
        const auto fixture = [&]
        {
            const auto framework = frameworkSamples (file);
            const auto signal = rampSamples (c.seed, 1, 300);
            return framework.size() == (size_t) (2 * c.frames) && std::equal (signal.begin(), signal.end(), framework.begin());
        };
        EXPECT_EQ (inChild (fixture), ChildEnd::returnedTrue) << "the fixture";
        // Frames the framework read from the bytes after the chunk are
        // silence here; every frame of the chunk itself is the same.
        const auto loads = [&]
        {
            const auto ours = openedSamples (file), framework = frameworkSamples (file);
            if (ours.size() != framework.size() || loadRoot (file) == nullptr)
                return false;
            for (size_t channel = 0; channel < 2; ++channel)
                for (size_t i = 0; i < 300; ++i)
                    if (ours[channel * (size_t) c.frames + i] != framework[channel * (size_t) c.frames + i])
                        return false;
            return true;
        };
        EXPECT_EQ (inChild (loads), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileFrames, ASampleNarrowerThanItsBytesReadsAsThoseBytes)
{
    const auto folder = vell::testkit::fixtureFolder ("widths");

    // WAV and AIFF store a sample of a width that is not a whole number of
    // bytes in the top bits of the whole bytes that hold it, the rest zeros:
    // a 12-bit file holds the bytes of a 16-bit one whose lowest four bits are
    // zero. Each kind is written saying `bits`, and saying `held`, the bits of
    // those bytes, with the same sound. The framework's reader alone takes
    // each width and gives no sound.
    const struct
    {
        const char* name;
        std::function<juce::MemoryBlock (int channels, int bits, int held)> make;
    } kinds[] = {
        { "WAV", [] (int channels, int bits, int held)
          {
              const WaveFormat format { 1, channels, 44100, bits, channels * held / 8 };
              return riff ({ formatChunk (format), chunk ("data", interleaved (channels, held, false, 300, 1, Order::little)) });
          } },
        { "WAV, extensible", [] (int channels, int bits, int held)
          {
              const WaveFormat format { extensible, channels, 44100, bits, channels * held / 8 };
              return riff ({ formatChunk (format), chunk ("data", interleaved (channels, held, false, 300, 1, Order::little)) });
          } },
        { "AIFF", [] (int channels, int bits, int) { return aiff (channels, bits); } },
        { "AIFC, little-endian", [] (int channels, int bits, int) { return aiff (channels, bits, 300, {}, 0xa2805140u, "sowt"); } },
    };

    for (const auto& kind : kinds)
    {
        for (const int bits : { 4, 12, 18, 20, 28 })
        {
            for (const int channels : { 1, 2 })
            {
                const auto name = juce::String (kind.name) + ", " + juce::String (channels) + " x " + juce::String (bits) + " bits";
                SCOPED_TRACE (name);
                const int held = (bits + 7) / 8 * 8;
                const auto extension = kind.name[0] == 'A' ? ".aiff" : ".wav";
                const auto narrow = writeBytes (folder, "narrow" + juce::String (extension), kind.make (channels, bits, held));
                const auto whole = writeBytes (folder, "whole" + juce::String (extension), kind.make (channels, held, held));
                const auto reads = [&]
                {
                    const auto ours = openedSamples (narrow), expected = frameworkSamples (whole);
                    const bool sounds = std::any_of (expected.begin(), expected.end(), [] (float x) { return x != 0.0f; });
                    return sounds && ours == expected && loadRoot (narrow) != nullptr;
                };
                EXPECT_EQ (inChild ([&] { return frameworkHearsSound (narrow); }), ChildEnd::returnedFalse) << "the fixture";
                EXPECT_EQ (inChild (reads), ChildEnd::returnedTrue);
            }
        }
    }
}

TEST (SoundFileFrames, SamplesNoReaderDecodesAreRefusedRatherThanSilent)
{
    const auto folder = vell::testkit::fixtureFolder ("undecoded");
    const auto wavOf = [] (const WaveFormat& format, int held)
    {
        return riff ({ formatChunk (format), chunk ("data", interleaved (format.channels, held, false, 300, 1, Order::little)) });
    };
    const WaveFormat packed { 1, 2, 44100, 12, 3 }, inFour { 1, 2, 44100, 20, 8 }, floats { 3, 2, 44100, 20, 6 };
    const WaveFormat extensibleFloats { extensible, 2, 44100, 20, 6, -1, 40, true };
    const WaveFormat byteRate3 { 1, 2, 44100, 100, 3 }; // a frame of 3 bytes: two samples of 12 bits

    // The framework's reader alone takes each and gives no sound.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "WAV, 12-bit samples packed in 3 bytes a stereo frame", wavOf (packed, 12) },
        { "WAV, 20-bit samples in 4 bytes", wavOf (inFour, 32) },
        { "WAV of 20-bit floats", wavOf (floats, 24) },
        { "WAV, extensible, of 20-bit floats", wavOf (extensibleFloats, 24) },
        { "WAV whose byte rate makes 12-bit samples", wavOf (byteRate3, 12) },
        { "AIFF of 40-bit samples", aiff (1, 40) },
        { "AIFC of 12-bit floats", aiff (2, 12, 300, {}, 0xa2805140u, "fl32") },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        const auto file = writeBytes (folder, juce::String (name).startsWith ("AI") ? "sound.aiff" : "sound.wav", bytes);
        const auto refused = [&] { return loadRoot (file) == nullptr && openedSamples (file).empty(); };
        const auto takenAsSilence = [&] { return ! frameworkSamples (file).empty() && ! frameworkHearsSound (file); };
        EXPECT_EQ (inChild (takenAsSilence), ChildEnd::returnedTrue) << "the fixture";
        EXPECT_EQ (inChild (refused), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileFrames, FloatsAreReadAtTheirOwnWidthOrRefusedNeverAsNoise)
{
    const auto folder = vell::testkit::fixtureFolder ("floats");

    // Half floats (IEEE 754 binary16), little-endian, `frames` frames of
    // `channels` channels of signal 1, which they hold exactly.
    const auto halves = [] (int channels, int frames)
    {
        juce::MemoryOutputStream out;

        for (int i = 0; i < frames; ++i)
        {
            for (int c = 0; c < channels; ++c)
            {
                const auto x = testSample (1, c, i);
                int exponent = 0;
                const auto fraction = std::frexp (std::abs (x), &exponent); // 0.5 .. 1
                const auto sign = x < 0 ? 0x8000 : 0;
                const auto bits = sign | ((exponent + 14) << 10) | (int) std::lround ((fraction * 2 - 1) * 1024);
                out.writeShort ((short) (x == 0.0f ? 0 : bits));
            }
        }

        return out.getMemoryBlock();
    };

    // Half floats at the edges of their range, and what each stands for: the
    // smallest and largest below the normal range, the smallest normal, one,
    // minus two, a third, the largest, minus infinity and minus zero.
    const juce::uint16 edgeBits[] = { 0x0001, 0x03ff, 0x0400, 0x3c00, 0xc000, 0x3555, 0x7bff, 0xfc00, 0x8000 };
    const float edgeValues[] = { 5.9604645e-8f, 6.0975552e-5f, 6.1035156e-5f, 1.0f, -2.0f, 0.333251953125f,
                                 65504.0f, -std::numeric_limits<float>::infinity(), -0.0f };
    juce::MemoryOutputStream edgeData;
    std::vector<float> edges;

    for (int i = 0; i < 297; ++i)
    {
        edgeData.writeShort ((short) edgeBits[i % 9]);
        edges.push_back (edgeValues[i % 9]);
    }

    const auto wavOf = [] (const WaveFormat& format, const juce::MemoryBlock& data)
    {
        return riff ({ formatChunk (format), chunk ("data", data) });
    };
    const auto extensibleOf = [] (int channels, int bits)
    {
        return WaveFormat { extensible, channels, 44100, bits, -1, -1, 40, true };
    };
    const auto junk = [] (int channels, int bits) { return interleaved (channels, bits, false, 300, 1, Order::little); };

    // Each file, what it loads (nothing where it is refused), and whether the
    // framework's reader alone garbles it: reads it as integers of its width,
    // or as floats of a width it takes from the byte rate.
    struct Case
    {
        juce::String name;
        juce::MemoryBlock bytes;
        std::optional<std::vector<float>> sound;
        bool garbled;
    };

    std::vector<Case> cases {
        { "WAV of half floats, mono", wavOf ({ 3, 1, 44100, 16 }, halves (1, 300)), rampSamples (1, 1, 300), true },
        { "WAV of half floats, stereo", wavOf ({ 3, 2, 44100, 16 }, halves (2, 300)), rampSamples (1, 2, 300), true },
        { "WAV, extensible, of half floats", wavOf (extensibleOf (2, 16), halves (2, 300)), rampSamples (1, 2, 300), true },
        { "WAV of half floats at the edges of their range", wavOf ({ 3, 1, 44100, 16 }, edgeData.getMemoryBlock()), edges, true },
        { "WAV of 8-bit floats", wavOf ({ 3, 2, 44100, 8 }, junk (2, 8)), std::nullopt, true },
        { "WAV of 24-bit floats", wavOf ({ 3, 2, 44100, 24 }, junk (2, 24)), std::nullopt, true },
        { "WAV, extensible, of 24-bit floats", wavOf (extensibleOf (2, 24), junk (2, 24)), std::nullopt, true },
        { "WAV of 64-bit floats", wavOf ({ 3, 1, 44100, 64 }, junk (2, 32)), std::nullopt, false },
        { "WAV, extensible, of 64-bit floats", wavOf (extensibleOf (1, 64), junk (2, 32)), std::nullopt, false },
        { "AIFC of 32-bit floats", aiff (2, 32, 300, {}, 0xa2805140u, "fl32", true), rampSamples (1, 2, 300), false },
        { "AIFC of 32-bit floats named in capitals", aiff (2, 32, 300, {}, 0xa2805140u, "FL32", true), rampSamples (1, 2, 300), false },
        { "AIFC whose fl32 floats say 16 bits", aiff (2, 16, 300, {}, 0xa2805140u, "fl32"), std::nullopt, true },
        { "AIFC whose fl32 floats say 24 bits", aiff (2, 24, 300, {}, 0xa2805140u, "fl32"), std::nullopt, true },
        { "AIFC of 64-bit floats", aiff (1, 64, 300, 2, 0xa2805140u, "fl64", true), std::nullopt, false },
    };

    // Floats that say no bits, or more than 64: for the latter the reader
    // takes its frame from the byte rate, here one of half floats or of
    // 32-bit floats a stereo frame.
    for (const int bits : { 0, 65, 96, 128, 65535 })
    {
        const int frameBytes = bits % 2 == 0 ? 8 : 4;
        const auto data = junk (2, frameBytes * 4);
        auto extensibleFormat = extensibleOf (2, bits);
        extensibleFormat.frameBytes = frameBytes;
        const auto says = juce::String (bits) + "-bit floats in " + juce::String (frameBytes) + " bytes a frame";
        cases.push_back ({ "WAV of " + says, wavOf ({ 3, 2, 44100, bits, frameBytes }, data), std::nullopt, bits > 64 });
        cases.push_back ({ "WAV, extensible, of " + says, wavOf (extensibleFormat, data), std::nullopt, bits > 64 });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (folder, c.name.startsWith ("AI") ? "sound.aiff" : "sound.wav", c.bytes);
        const auto garbles = [&]
        {
            const auto framework = frameworkSamples (file);
            return c.sound.has_value() ? ! framework.empty() && framework != *c.sound : frameworkHearsSound (file);
        };

        if (c.garbled)
        {
            EXPECT_EQ (inChild (garbles), ChildEnd::returnedTrue) << "the fixture";
        }

        const auto loads = [&] { return openedSamples (file) == *c.sound && loadRoot (file) != nullptr; };
        const auto refused = [&] { return loadRoot (file) == nullptr && openedSamples (file).empty(); };
        EXPECT_EQ (c.sound.has_value() ? inChild (loads) : inChild (refused), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileFrames, SizesAndSpeakerMasksTheReaderCannotCountAreShownWithinBounds)
{
    const auto folder = vell::testkit::fixtureFolder ("counts");
    const auto data = interleaved (2, 16, false, 300, 1, Order::little);

    // RF64 whose size chunk gives its data `dataBytes`: the reader adds that
    // to a position in 64 signed bits.
    const auto rf64 = [&] (juce::uint64 dataBytes)
    {
        juce::MemoryOutputStream sizes;
        sizes.writeInt64 (0); // the RIFF's size, written below
        sizes.writeInt64 ((juce::int64) dataBytes);
        sizes.writeInt64 (300);
        sizes.writeInt (0);
        auto bytes = riff ({ chunk ("ds64", sizes.getMemoryBlock()), formatChunk ({ 1, 2, 44100, 16 }),
                             chunk ("data", data, Order::little, 0xffffffffu) });
        bytes.copyFrom ("RF64\xff\xff\xff\xff", 0, 8);
        const auto riffBytes = juce::ByteOrder::swapIfBigEndian ((juce::uint64) bytes.getSize() - 8);
        bytes.copyFrom (&riffBytes, 20, 8);
        return bytes;
    };

    // An extensible format whose speaker mask is `speakers`: the reader takes
    // it as a signed number and negates it.
    const auto speakers = [&] (juce::uint32 mask)
    {
        return riff ({ formatChunk ({ extensible, 2, 44100, 16, -1, -1, 40, false, mask }), chunk ("data", data) });
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool beyondTheFile;
    } cases[] = {
        { "RF64 of 2^63 - 1 bytes of data", rf64 ((juce::uint64) std::numeric_limits<juce::int64>::max()), true },
        { "RF64 of 2^40 bytes of data, cut short", rf64 ((juce::uint64) 1 << 40), true },
        { "RF64 of its own 1,200 bytes of data", rf64 (1200), false },
        { "speakers 0x80000000", speakers (0x80000000u), false },
        { "speakers 0xffffffff", speakers (0xffffffffu), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeBytes (folder, "sound.wav", c.bytes);

        // The sound, and where its data size goes beyond the file, silence
        // for as many frames as the whole file could hold, as every build
        // loaded it.
        const auto frames = c.beyondTheFile ? (size_t) file.getSize() / 4 : 300u;
        const auto sound = rampSamples (1, 2, 300);
        std::vector<float> expected;

        for (size_t channel = 0; channel < 2; ++channel)
        {
            expected.insert (expected.end(), sound.begin() + (long) (channel * 300), sound.begin() + (long) (channel * 300 + 300));
            expected.resize (expected.size() + frames - 300, 0.0f);
        }

        const auto bounded = [&]
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            const auto reader = createReaderByContent (std::make_unique<juce::FileInputStream> (file), formats);
            return reader != nullptr && reader->lengthInSamples <= file.getSize()
                   && reader->metadataValues.getValue ("ChannelMask", "0").getLargeIntValue() >= 0;
        };
        const auto loads = [&] { return openedSamples (file) == expected && loadRoot (file) != nullptr; };
        EXPECT_EQ (inChild (bounded), ChildEnd::returnedTrue);
        EXPECT_EQ (inChild (loads), ChildEnd::returnedTrue);
    }
}
