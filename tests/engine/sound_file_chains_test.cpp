// Chained Ogg Vorbis files: streams joined end to end, as tools that cut or
// join recordings write them. Each is opened in a child process with a time
// limit, as a hang or a crash there would end the test program: a chain opens
// with every link's samples, a link of another channel count plays in the
// first link's channels, a link of another rate or one cut short or damaged
// in its headers ends the sound, links under the same serial number play as
// links of their own, the sound past the minute kept costs nothing, and
// pages of another stream with gaps between them are walked at no more cost
// than reading the file. The files are made here with sox and oggenc, or
// byte by byte.
#include "engine/RootSample.h"
#include "tests/OggFixtures.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <functional>
#include <vector>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;
using namespace vell::testkit::ogg;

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
    { return encodeLink (links.folder, name, channels, rate, hz, serial); };

    for (int i = 0; i < count; ++i)
        links.stereo.push_back (encode ("stereo" + juce::String (i), 2, 44100, 200 + 10 * i, 1000 + i));

    links.mono = encode ("mono", 1, 44100, 330, 7);
    links.six = encode ("six", 6, 44100, 440, 9);
    links.halfRate = encode ("half", 2, 22050, 550, 8);
    return links;
}

// A page of an Ogg stream whose first page the file does not hold: one of
// the pages a walk through the file must pass, with its checksum.
juce::MemoryBlock strayPage (int sequence)
{
    juce::uint8 page[27 + 1 + 2] { 'O', 'g', 'g', 'S' };
    putLittleEndian (page + 14, 0xbeef); // serial number
    putLittleEndian (page + 18, (juce::uint32) sequence);
    page[26] = 1; // one segment of two bytes
    page[27] = 2;
    putLittleEndian (page + 22, oggChecksum (page, sizeof (page)));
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
    // rate): what every older build gave, the same length and, of a chain
    // longer than the minute kept, the same first minute.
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
            return sameMinute (got, chainSound (c.parts)) && (! c.asTheFrameworkReadsIt || sameMinute (got, frameworkSound (chain)))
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
    // file for one stream. The walk passes over it too, and shows the reader
    // the links as it shows them without it.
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

    // A mono link so disguised plays in both channels, a link at half the
    // rate ends the sound, and 60 links, more than one stream may take while
    // its reader opens, play as 60 (a reader starved of bytes by them once
    // looked for pages forever).
    const struct
    {
        const char* name;
        std::vector<juce::File> parts;
    } disguisedChains[] = {
        { "disguised mixed.ogg", { stereo[0], links.mono } },
        { "disguised half rate.ogg", { stereo[0], links.halfRate, stereo[1] } },
        { "disguised 60.ogg", part (0, 60) },
    };

    for (const auto& c : disguisedChains)
    {
        SCOPED_TRACE (c.name);
        const auto chain = disguised (c.name, c.parts);
        EXPECT_EQ (inChild ([&] { return sameMinute (openedSound (chain), chainSound (c.parts)); }), ChildEnd::returnedTrue);
    }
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

TEST (SoundFileChains, ALinkCutShortOrDamagedInItsHeadersEndsTheSoundAfterTheLinksBeforeIt)
{
    const auto links = makeLinks (2);
    const auto& stereo = links.stereo;

    // Ways a link's header pages are cut short or fail their checksum: the
    // decoder refuses such a link, and took the whole chain with it.
    const auto pageOf = [] (const juce::MemoryBlock& link, int page) { return pagesOf (link)[(size_t) page]; };
    const struct
    {
        const char* name;
        std::function<juce::MemoryBlock (juce::MemoryBlock)> damage;
    } damages[] = {
        { "cut after its first page",
          [&] (juce::MemoryBlock link)
          {
              link.setSize (pageOf (link, 0).second);
              return link;
          } },
        { "cut 40 bytes into its headers",
          [] (juce::MemoryBlock link)
          {
              link.setSize (40);
              return link;
          } },
        { "cut 40 bytes into its second page",
          [&] (juce::MemoryBlock link)
          {
              link.setSize (pageOf (link, 1).first + 40);
              return link;
          } },
        { "with a bit of its first page's checksum changed",
          [] (juce::MemoryBlock link)
          {
              link[22] ^= 1;
              return link;
          } },
        { "with a bit of its second page's checksum changed",
          [&] (juce::MemoryBlock link)
          {
              link[pageOf (link, 1).first + 22] ^= 1;
              return link;
          } },
    };

    // The links before the damaged one, and the damaged link: one of other
    // channels than the first link's, or of the same.
    const struct
    {
        const char* name;
        std::vector<juce::File> before;
        juce::File damaged;
    } chains[] = {
        { "a mono link after a stereo one", { stereo[0] }, links.mono },
        { "a stereo link after a stereo one", { stereo[0] }, stereo[1] },
        { "a stereo link after a stereo and a mono one", { stereo[0], links.mono }, stereo[1] },
    };

    for (const auto& chain : chains)
    {
        for (const auto& damage : damages)
        {
            SCOPED_TRACE (juce::String (chain.name) + ", " + damage.name);
            juce::MemoryBlock damaged;
            ASSERT_TRUE (chain.damaged.loadFileAsData (damaged));
            juce::MemoryOutputStream bytes;

            for (const auto& part : chain.before)
            {
                juce::MemoryBlock block;
                ASSERT_TRUE (part.loadFileAsData (block));
                bytes << block;
            }

            bytes << damage.damage (damaged);
            const auto file = links.folder.getChildFile ("damaged chain.ogg");
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
            EXPECT_EQ (inChild ([&] { return same (openedSound (file), chainSound (chain.before)) && loadRoot (file) != nullptr; }),
                       ChildEnd::returnedTrue);
        }
    }
}

TEST (SoundFileChains, LinksThatShareASerialNumberPlayAsLinksOfTheirOwn)
{
    // Files joined whose encoder gave each the same serial number (as
    // encoders asked for reproducible output do), once with another between.
    const auto folder = vell::testkit::fixtureFolder ("same serial");
    const auto stereo = encodeLink (folder, "stereo", 2, 44100, 220, 7);
    const auto otherTone = encodeLink (folder, "other tone", 2, 44100, 330, 7);
    const auto shorter = encodeLink (folder, "shorter", 2, 44100, 440, 7, 0.5);
    const auto mono = encodeLink (folder, "mono", 1, 44100, 550, 7);
    const auto at48k = encodeLink (folder, "48 kHz", 2, 48000, 660, 7);
    const auto monoAtHalfRate = encodeLink (folder, "mono 22 kHz", 1, 22050, 770, 7);
    const auto otherSerial = encodeLink (folder, "other serial", 2, 44100, 880, 8);

    const struct
    {
        const char* name;
        std::vector<juce::File> parts;
    } cases[] = {
        { "two stereo links", { stereo, otherTone } },
        { "a shorter link after a longer one", { stereo, shorter } },
        { "a mono link after a stereo one", { stereo, mono } },
        { "a link of another serial between two", { stereo, otherSerial, otherTone } },
        { "a 48 kHz link after a 44.1 kHz one", { stereo, at48k } },
        { "a 22.05 kHz mono link after a stereo one", { stereo, monoAtHalfRate } },
        { "a 44.1 kHz link after a 48 kHz and a 44.1 kHz one", { stereo, at48k, otherTone } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chain = joined (folder.getChildFile ("chain.ogg"), c.parts);
        EXPECT_EQ (inChild ([&] { return same (openedSound (chain), chainSound (c.parts)) && loadRoot (chain) != nullptr; }),
                   ChildEnd::returnedTrue);
    }
}

TEST (SoundFileChains, SoundPastTheMinuteKeptLeavesTheFirstMinuteWhole)
{
    // The walk through the pages stops once the links it has seen hold the
    // 60 s the instrument keeps. A chain is shown up to there; a stream of
    // one link whose last page lies beyond is shown whole, as ever; a link
    // under the same serial number after a long stream is not mistaken for
    // its end.
    const auto folder = vell::testkit::fixtureFolder ("long sounds");
    std::vector<juce::File> quarters;

    for (int i = 0; i < 4; ++i)
        quarters.push_back (encodeLink (folder, "quarter" + juce::String (i), 1, 22050, 300 + 100 * i, 11 + i, 25.0));

    const auto stream = encodeLink (folder, "stream", 1, 22050, 250, 21, 150.0);
    const auto after = encodeLink (folder, "after", 1, 22050, 350, 21, 1.0);
    const auto chain = joined (folder.getChildFile ("quarters.ogg"), quarters);
    const auto streamThenLink = joined (folder.getChildFile ("stream then link.ogg"), { stream, after });

    const struct
    {
        const char* name;
        juce::File file;
        std::function<Sound()> expected;
        bool whole; // whether all of the expected sound is given, or its first minute
    } cases[] = {
        { "four links of 25 s", chain, [&] { return chainSound (quarters); }, false },
        { "a stream of 150 s", stream, [&] { return frameworkSound (stream); }, true },
        { "a stream of 150 s, then a link of 1 s under its serial number", streamThenLink, [&] { return frameworkSound (stream); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (inChild ([&]
        {
            const auto got = openedSound (c.file);
            const auto expected = c.expected();
            return got.frames() >= (size_t) (60 * expected.rate)
                   && (c.whole ? same (got, expected) : same (firstSeconds (got), firstSeconds (expected)))
                   && loadRoot (c.file) != nullptr;
        }), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileChains, AChainOfThousandsOfTinyLinksCostsLittleMoreThanItsFirstLinks)
{
    // 14,000 links of 0.02 s (58 MB), each the same sound under its own
    // serial number: the decoder keeps some 40 KB for every link it is
    // shown, and takes milliseconds to find each and to play each. It is
    // shown the links whose headers make 4 MB, a thousand of them, and the
    // length is the whole chain's, counted from its pages' headers.
    const auto folder = vell::testkit::fixtureFolder ("tiny links");
    const auto tiny = encodeLink (folder, "tiny", 2, 44100, 440, 1, 0.02);
    juce::MemoryBlock link;
    ASSERT_TRUE (tiny.loadFileAsData (link));
    juce::MemoryOutputStream chainBytes;
    constexpr int linkCount = 14000;

    for (juce::uint32 serial = 100; serial < 100 + linkCount; ++serial)
        chainBytes << withSerial (link, serial);

    const auto chain = folder.getChildFile ("chain.ogg");
    ASSERT_TRUE (chain.replaceWithData (chainBytes.getData(), chainBytes.getDataSize()));
    constexpr juce::int64 megabyte = 1 << 20;

    EXPECT_EQ (inChild ([&]
    {
        const auto one = frameworkSound (tiny);
        Sound got;
        juce::int64 read = 0, length = 0;
        const auto memory = memoryTakenBy ([&]
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            std::unique_ptr<juce::AudioFormatReader> reader (
                createReaderByContent (std::make_unique<vell::testkit::CountingStream> (chain, read), formats));

            if (reader != nullptr)
            {
                length = reader->lengthInSamples;
                got = { (int) reader->numChannels, reader->sampleRate, vell::testkit::samplesOf (*reader, (juce::int64) (60 * reader->sampleRate)) };
            }
        });

        // The links it gives are the chain's first, each the tiny sound, and
        // silence after them.
        Sound expected { one.channels, one.rate, {} };
        size_t links = 0;

        while (links * one.frames() < got.frames() && got.at (0, links * one.frames() + 1) != 0.0f)
            ++links;

        for (int channel = 0; channel < one.channels; ++channel)
            for (size_t frame = 0; frame < got.frames(); ++frame)
                expected.samples.push_back (frame < links * one.frames() ? one.at (channel, frame % one.frames()) : 0.0f);

        std::fprintf (stderr, "%zu links, %lld bytes read, %lld bytes of memory taken\n", links, (long long) read, (long long) memory);
        return links >= 1000 && length == (juce::int64) (linkCount * one.frames()) && same (got, expected)
               && (! memoryIsMeasured || memory <= 4 * chain.getSize()) && read <= 1024 * megabyte;
    }), ChildEnd::returnedTrue);

    // Read by position, the links past those shown are as silent as read in
    // order, and the last links shown end where they do read so.
    EXPECT_EQ (inChild ([&] { return readsInPlace (chain, { 20 * 44100, 24 * 44100, 30 * 44100, 200 * 44100, 279 * 44100 }); }, 120),
               ChildEnd::returnedTrue);
}
