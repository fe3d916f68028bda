// Chained Ogg Vorbis files: streams joined end to end, as tools that cut or
// join recordings write them. Each is opened in a child process with a time
// limit, as a hang or a crash there would end the test program: a chain of
// any length opens with every link's samples, a link of another channel
// count plays in the first link's channels, a link of another rate ends the
// sound, and pages of another stream with gaps between them are walked at no
// more cost than reading the file. The files are made here with sox and
// oggenc, or byte by byte.
#include "engine/RootSample.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <utility>
#include <vector>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;

namespace
{
// Short Ogg Vorbis streams of 1.5 s, each with its own serial number, made
// once for the test.
struct Links
{
    juce::File folder;
    std::vector<juce::File> stereo; // 44.1 kHz stereo, each a tone of its own
    juce::File mono, six, halfRate; // 44.1 kHz mono and 6 channels, 22.05 kHz stereo
};

Links makeLinks (int count)
{
    Links links;
    links.folder = vell::testkit::fixtureFolder ("links");
    const auto encode = [&] (const juce::String& name, int channels, int rate, int hz, int serial)
    {
        const auto wav = links.folder.getChildFile (name + ".wav"), ogg = links.folder.getChildFile (name + ".ogg");
        vell::testkit::tool ({ "sox", "-R", "-n", "-r", juce::String (rate), "-c", juce::String (channels), "-b", "16",
                               wav.getFullPathName(), "synth", "1.5", "sine", juce::String (hz), "gain", "-3" });
        vell::testkit::tool ({ "oggenc", "-Q", "-s", juce::String (serial), wav.getFullPathName(), "-o", ogg.getFullPathName() });
        return ogg;
    };

    for (int i = 0; i < count; ++i)
        links.stereo.push_back (encode ("stereo" + juce::String (i), 2, 44100, 200 + 10 * i, 1000 + i));

    links.mono = encode ("mono", 1, 44100, 330, 7);
    links.six = encode ("six", 6, 44100, 440, 9);
    links.halfRate = encode ("half", 2, 22050, 550, 8);
    return links;
}

juce::File joined (const juce::File& file, const std::vector<juce::File>& parts)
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
Sound openedSound (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto opened = openSoundFile (file, formats);

    if (opened.reader == nullptr)
        return {};

    return { (int) opened.reader->numChannels, opened.reader->sampleRate, vell::testkit::samplesOf (*opened.reader, opened.frames) };
}

// The sound the framework's own reader gives for the whole file, the links
// joined as libvorbisfile decodes them.
Sound frameworkSound (const juce::File& file)
{
    juce::OggVorbisAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    return { (int) reader->numChannels, reader->sampleRate, vell::testkit::samplesOf (*reader, reader->lengthInSamples) };
}

// The sound a chain of `parts` gives: each part as the framework's reader
// gives it alone, in the first part's channels (a part's first channels
// where it has more, its channels again in turn where it has fewer), up to
// the first part of another rate.
Sound chainSound (const std::vector<juce::File>& parts)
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

bool same (const Sound& got, const Sound& expected)
{
    const bool same = ! expected.samples.empty() && got.channels == expected.channels && got.rate == expected.rate
                      && got.samples == expected.samples;

    if (! same)
        std::fprintf (stderr, "%d channels at %g Hz, %zu frames where %d channels at %g Hz, %zu frames belong\n", got.channels,
                      got.rate, got.frames(), expected.channels, expected.rate, expected.frames());

    return same;
}

// A page of an Ogg stream whose first page the file does not hold: one of
// the pages a walk through the file must pass, with its checksum.
juce::MemoryBlock strayPage (int sequence)
{
    juce::uint8 page[27 + 1 + 2] { 'O', 'g', 'g', 'S' };
    const auto put = [&] (int at, juce::uint32 value)
    {
        for (int byte = 0; byte < 4; ++byte)
            page[at + byte] = (juce::uint8) (value >> (8 * byte));
    };

    put (14, 0xbeef); // serial number
    put (18, (juce::uint32) sequence);
    page[26] = 1; // one segment of two bytes
    page[27] = 2;
    juce::uint32 crc = 0;

    for (auto byte : page)
    {
        crc ^= (juce::uint32) byte << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    put (22, crc);
    return { page, sizeof (page) };
}
} // namespace

TEST (SoundFileChains, AChainPlaysEveryLinkInTheFirstLinksChannelsUntilAChangeOfRate)
{
    const auto links = makeLinks (60);
    const auto& stereo = links.stereo;
    const auto file = [&] (const char* name) { return links.folder.getChildFile (name); };
    const auto part = [&] (int from, int to) { return std::vector<juce::File> (stereo.begin() + from, stereo.begin() + to); };
    const auto with = [] (std::vector<juce::File> parts, const std::vector<juce::File>& more)
    {
        parts.insert (parts.end(), more.begin(), more.end());
        return parts;
    };

    // Each chain, and whether the framework's reader given it whole reads
    // it safely (no link has fewer channels than the first, none another
    // rate): what every older build gave, the same sound.
    const struct
    {
        const char* name;
        std::vector<juce::File> parts;
        bool asTheFrameworkReadsIt;
    } cases[] = {
        { "30 links", part (0, 30), true },
        { "60 links", part (0, 60), true },
        { "a stereo link after a mono one", { links.mono, stereo[0] }, true },
        { "15 stereo links, a 6-channel one, 14 more", with (with (part (0, 15), { links.six }), part (15, 29)), true },
        { "a mono link after a stereo one", { stereo[0], links.mono }, false },
        { "a mono link after 10 stereo ones, 10 more after it", with (with (part (0, 10), { links.mono }), part (10, 20)), false },
        { "a stereo link after a 6-channel one", { links.six, stereo[0] }, false },
        { "a link at half the rate", { stereo[0], links.halfRate }, false },
        { "a link at half the rate between stereo ones", with (with (part (0, 2), { links.halfRate }), part (2, 4)), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chain = joined (file ("chain.ogg"), c.parts);
        EXPECT_EQ (inChild ([&]
        {
            const auto got = openedSound (chain);
            return same (got, chainSound (c.parts)) && (! c.asTheFrameworkReadsIt || same (got, frameworkSound (chain)))
                   && loadRoot (chain) != nullptr;
        }), ChildEnd::returnedTrue);
    }

    // A stereo link of 0.3 s after a mono one: every older build gave the
    // mono link's 13,230 frames and the stereo link's as many.
    const auto wav = file ("short.wav"), shortMono = file ("short mono.ogg"), shortStereo = file ("short stereo.ogg");
    vell::testkit::tool ({ "sox", "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", wav.getFullPathName(), "synth", "0.3", "sine", "330" });
    vell::testkit::tool ({ "oggenc", "-Q", "-s", "21", wav.getFullPathName(), "-o", shortMono.getFullPathName() });
    vell::testkit::tool ({ "sox", "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.getFullPathName(), "synth", "0.3", "sine", "550" });
    vell::testkit::tool ({ "oggenc", "-Q", "-s", "22", wav.getFullPathName(), "-o", shortStereo.getFullPathName() });
    const auto monoFirst = joined (file ("mono first.ogg"), { shortMono, shortStereo });
    EXPECT_EQ (inChild ([&] { return openedSound (monoFirst).frames() == 26460; }), ChildEnd::returnedTrue);

    // Links followed by a page header that claims the first link's serial
    // number but fails its checksum: the decoder passes over it and finds the
    // later links, where a look at the last page's header alone takes the
    // file for one stream, and shows the reader every link.
    juce::MemoryBlock firstPage;
    ASSERT_TRUE (stereo[0].loadFileAsData (firstPage));
    const auto disguised = [&] (const char* name, const std::vector<juce::File>& parts)
    {
        const auto chain = joined (file (name), parts);
        auto out = chain.createOutputStream();
        EXPECT_NE (out, nullptr);
        out->write (firstPage.getData(), 27);
        out->writeByte (0);
        return chain;
    };

    // A mono link so disguised plays in both channels, as a link the walk
    // sees does.
    const auto mixed = disguised ("disguised mixed.ogg", { stereo[0], links.mono });
    EXPECT_EQ (inChild ([&] { return same (openedSound (mixed), chainSound ({ stereo[0], links.mono })); }), ChildEnd::returnedTrue)
        << "the disguised mono link";

    // A link at half the rate so disguised ends the sound: the first link's
    // samples, then silence however long the later links are, or nothing.
    const auto halfRate = disguised ("disguised half rate.ogg", { stereo[0], links.halfRate, stereo[1] });
    EXPECT_EQ (inChild ([&]
    {
        const auto expected = frameworkSound (stereo[0]), got = openedSound (halfRate);

        if (got.channels == 0)
            return true;

        if (got.channels != 2 || got.frames() <= expected.frames())
            return false;

        for (int channel = 0; channel < 2; ++channel)
            for (size_t frame = 0; frame < got.frames(); ++frame)
                if (got.at (channel, frame) != (frame < expected.frames() ? expected.at (channel, frame) : 0.0f))
                    return false;

        return true;
    }), ChildEnd::returnedTrue) << "the disguised link at half the rate";

    // 60 links so disguised need more than one stream may take while its
    // reader opens: the reader is stopped there and the file refused, where a
    // reader starved of bytes once looked for pages forever.
    const auto sixty = disguised ("disguised 60.ogg", part (0, 60));
    EXPECT_EQ (inChild ([&] { return openedSound (sixty).channels == 0; }), ChildEnd::returnedTrue) << "the disguised chain";
}

TEST (SoundFileChains, PagesWithGapsBetweenThemCostNoMoreThanReadingTheFile)
{
    const auto links = makeLinks (1);
    const auto folder = links.folder;
    juce::MemoryBlock first;
    ASSERT_TRUE (links.stereo[0].loadFileAsData (first));
    const auto firstBytes = (juce::int64) first.getSize();

    // A stream, then 270,000 pages of another one byte apart: 8 MB.
    juce::MemoryOutputStream close;
    close << first;

    for (int page = 0; page < 270000; ++page)
        close << strayPage (page) << juce::MemoryBlock (1, true);

    // A stream, then 20,000 pages of another 65,000 bytes apart: 1.3 GB,
    // sparse.
    std::vector<std::pair<juce::int64, juce::MemoryBlock>> pieces { { 0, first } };

    for (int page = 0; page < 20000; ++page)
        pieces.emplace_back (firstBytes + page * (juce::int64) 65000, strayPage (page));

    // What each file is, and the most that opening it may read of it: a
    // file of pages costs no more than reading it once, and the walk looks
    // through at most a sixteenth of a file of gaps.
    const auto closeFile = folder.getChildFile ("close.ogg");
    ASSERT_TRUE (closeFile.replaceWithData (close.getData(), close.getDataSize()));
    const auto apartSize = firstBytes + 20000 * (juce::int64) 65000;
    const auto apart = vell::testkit::sparseFile (folder.getChildFile ("apart.ogg"), pieces, apartSize);
    constexpr juce::int64 megabyte = 1 << 20;

    const struct
    {
        const char* name;
        juce::File file;
        juce::int64 mostRead;
    } cases[] = {
        { "pages one byte apart", closeFile, closeFile.getSize() + 4 * megabyte },
        { "pages 65,000 bytes apart", apart, apartSize / 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (inChild ([&]
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            juce::int64 read = 0;
            const bool opens = createReaderByContent (std::make_unique<vell::testkit::CountingStream> (c.file, read), formats) != nullptr;

            if (read > c.mostRead)
                std::fprintf (stderr, "%lld bytes read where %lld may be\n", (long long) read, (long long) c.mostRead);

            // The file opens or is refused as the framework's reader alone
            // takes it.
            return read <= c.mostRead && opens == (frameworkSound (c.file).channels > 0);
        }, 60), ChildEnd::returnedTrue);
    }
}
