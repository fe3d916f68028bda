// What an Ogg Vorbis file's pages say, weighed against what they hold: a page
// whose granule position lies costs no sound, a file shows its whole length
// however it ends and however many links it has, a chain of short links keeps
// its whole minute, and a link whose headers the decoder cannot use is never
// shown to it. Each file is opened in a child process with a time limit, as a
// hang or a crash there would end the test program.
#include "engine/RootSample.h"
#include "engine/SoundFileReader.h"
#include "tests/OggFixtures.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;
using namespace vell::testkit::ogg;

namespace
{
// `count` copies of the link `link`, each under a serial number of its own.
juce::MemoryBlock chainOf (const juce::MemoryBlock& link, int count)
{
    juce::MemoryOutputStream chain;

    for (int i = 0; i < count; ++i)
        chain << withSerial (link, 500 + (juce::uint32) i);

    return chain.getMemoryBlock();
}

// `count` times the sound `link`, one after another.
Sound repeated (const Sound& link, int count)
{
    Sound sound { link.channels, link.rate, {} };

    for (int channel = 0; channel < link.channels; ++channel)
        for (int i = 0; i < count; ++i)
            for (size_t frame = 0; frame < link.frames(); ++frame)
                sound.samples.push_back (link.at (channel, frame));

    return sound;
}

// The Ogg stream `link` with byte `offset` of its setup header (the third
// header packet, which oggenc puts whole on the second page) set to `value`,
// the page's checksum made right.
juce::MemoryBlock withSetupByte (juce::MemoryBlock link, size_t offset, juce::uint8 value)
{
    const auto* data = static_cast<const char*> (link.getData());
    size_t setup = 0;

    while (setup + 7 < link.getSize() && std::memcmp (data + setup, "\x05vorbis", 7) != 0)
        ++setup;

    link[setup + offset] = (char) value;
    checksumMadeRight (link, pagesOf (link)[1].first);
    return link;
}

// What the sound's length is as the shore shows it, and the bytes opening it took.
struct Opened
{
    juce::int64 frames = -1, read = 0;
};

Opened openedLength (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    Opened opened;
    std::unique_ptr<juce::AudioFormatReader> reader (
        createReaderByContent (std::make_unique<vell::testkit::CountingStream> (file, opened.read), formats));
    opened.frames = reader != nullptr ? openSoundFile (file, formats).frames : -1;
    return opened;
}
} // namespace

TEST (SoundFileOggPages, APageWhoseGranulePositionLiesCostsNoSound)
{
    const auto folder = vell::testkit::fixtureFolder ("lying pages");
    const auto thirty = encodeLink (folder, "thirty", 2, 44100, 330, 5, 30.0);
    const auto long150 = encodeLink (folder, "long", 1, 22050, 250, 6, 150.0);
    const auto twenty = encodeLink (folder, "twenty", 2, 44100, 440, 0, 20.0);
    const auto twentyOther = encodeLink (folder, "twenty other", 2, 44100, 550, 0, 20.0);
    const auto huge = (juce::uint64) 6600000000000000000ull;
    const auto thirtyBytes = bytesOf (thirty), longBytes = bytesOf (long150);
    const auto lastOf = [] (const juce::MemoryBlock& bytes) { return pagesOf (bytes).size() - 1; };

    // Each file, what it is made from, and how much longer than that its
    // length may come out: a last page that lies is believed as far as the
    // packets on it can give, which the decoder may give in full.
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::function<Sound()> expected;
        juce::int64 longerBy;
    } cases[] = {
        { "a 30 s stream whose page 12 claims 3,000,000", withGranule (thirtyBytes, 12, 3000000), [&] { return frameworkSound (thirty); }, 0 },
        { "a 30 s stream whose page 12 claims 6.6e18", withGranule (thirtyBytes, 12, huge), [&] { return frameworkSound (thirty); }, 0 },
        { "a 30 s stream whose page 12 claims 1", withGranule (thirtyBytes, 12, 1), [&] { return frameworkSound (thirty); }, 0 },
        { "a 30 s stream whose last page claims 6.6e18", withGranule (thirtyBytes, lastOf (thirtyBytes), huge),
          [&] { return frameworkSound (thirty); }, 2048 },
        { "a 150 s stream whose page 8 claims 6.6e18", withGranule (longBytes, 8, huge), [&] { return frameworkSound (long150); }, 0 },
        { "a 150 s stream whose last page claims 6.6e18", withGranule (longBytes, lastOf (longBytes), huge),
          [&] { return frameworkSound (long150); }, 22050 },
        { "a chain of two 20 s links under serial 0, a page of the first claiming 6.6e18",
          [&]
          {
              juce::MemoryOutputStream chain;
              chain << withGranule (bytesOf (twenty), 5, huge) << bytesOf (twentyOther);
              return chain.getMemoryBlock();
          }(),
          [&] { return chainSound ({ twenty, twentyOther }); }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = written (folder.getChildFile ("lying.ogg"), c.bytes);
        EXPECT_EQ (inChild ([&]
        {
            const auto got = openedSound (file);
            const auto expected = c.expected();
            const auto longer = (juce::int64) got.frames() - (juce::int64) expected.frames();

            if (longer < 0 || longer > c.longerBy)
                std::fprintf (stderr, "%lld frames where %lld belong\n", (long long) got.frames(), (long long) expected.frames());

            // The sound before the lie, and after it, is the file's own.
            const auto seconds = (double) expected.frames() / expected.rate;
            return longer >= 0 && longer <= c.longerBy && same (firstSeconds (got, seconds), firstSeconds (expected, seconds))
                   && loadRoot (file) != nullptr;
        }, 60), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileOggPages, EveryFileShowsItsWholeLengthAndKeepsItsMinute)
{
    const auto folder = vell::testkit::fixtureFolder ("whole lengths");
    const auto stream = encodeLink (folder, "stream", 1, 22050, 250, 21, 150.0);
    const auto seventy = encodeLink (folder, "seventy", 1, 22050, 300, 22, 70.0);
    const auto thirty = encodeLink (folder, "thirty", 1, 22050, 400, 23, 30.0);
    const auto ninety = encodeLink (folder, "ninety", 1, 22050, 500, 24, 90.0);
    const auto half = encodeLink (folder, "half", 2, 44100, 600, 25, 0.5);
    const auto tenth = encodeLink (folder, "tenth", 2, 44100, 700, 26, 0.1);

    // What follows the last page of a stream: 200 KB that is not Ogg, or an
    // APE tag holding a 120 KB cover and an ID3v1 tag after it.
    juce::Random random (73);
    juce::MemoryBlock junk (200 * 1024), tags;

    for (size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = (char) random.nextInt (256);

    {
        juce::MemoryOutputStream ape;
        ape.write ("APETAGEX", 8);
        ape.writeInt (2000);
        ape.writeInt (120 * 1024 + 64);
        ape.writeInt (1);
        ape.writeInt ((int) 0xa0000000);
        ape.writeInt64 (0);
        ape.writeInt (120 * 1024);
        ape.writeInt (2);
        ape.write ("Cover Art (Front)", 18);
        juce::MemoryBlock cover (120 * 1024);

        for (size_t i = 0; i < cover.getSize(); ++i)
            cover[i] = (char) random.nextInt (256);

        ape << cover;
        ape.write ("APETAGEX", 8);
        ape.writeInt (2000);
        ape.writeInt (120 * 1024 + 64);
        ape.writeInt (1);
        ape.writeInt ((int) 0x80000000);
        ape.writeInt64 (0);
        ape.write ("TAG", 3);
        ape << juce::MemoryBlock (125, true);
        tags = ape.getMemoryBlock();
    }

    const auto followed = [&] (const juce::File& file, const juce::MemoryBlock& after)
    {
        auto bytes = bytesOf (file);
        bytes.append (after.getData(), after.getSize());
        return bytes;
    };

    const auto joinedBytes = [&] (const std::vector<juce::File>& parts)
    {
        juce::MemoryBlock bytes;

        for (const auto& part : parts)
        {
            const auto more = bytesOf (part);
            bytes.append (more.getData(), more.getSize());
        }

        return bytes;
    };

    // Each file and the sound it holds. Past the minute a stream is read by
    // its pages' headers alone: opening one that more follows reads no more
    // than opening the stream alone, a look through the last 64 KB and the
    // headers of its pages (far less than a sixteenth of it).
    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::function<Sound()> expected;
        bool streamAndMore;
    } cases[] = {
        { "a 150 s stream and 200 KB that is not Ogg", followed (stream, junk), [&] { return frameworkSound (stream); }, true },
        { "a 150 s stream, an APE tag of a 120 KB cover and an ID3v1 tag", followed (stream, tags),
          [&] { return frameworkSound (stream); }, true },
        { "a chain of 70 s and 30 s", joinedBytes ({ seventy, thirty }), [&] { return chainSound ({ seventy, thirty }); }, false },
        { "a chain of 70 s and 90 s", joinedBytes ({ seventy, ninety }), [&] { return chainSound ({ seventy, ninety }); }, false },
        { "a chain of 300 links of 0.5 s", chainOf (bytesOf (half), 300), [&] { return repeated (frameworkSound (half), 300); }, false },
        { "a chain of 1,000 links of 0.1 s", chainOf (bytesOf (tenth), 1000), [&] { return repeated (frameworkSound (tenth), 1000); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = written (folder.getChildFile ("whole.ogg"), c.bytes);
        EXPECT_EQ (inChild ([&]
        {
            const auto expected = c.expected();
            const auto opened = openedLength (file);
            const auto mostRead = c.streamAndMore ? openedLength (stream).read + 64 * 1024 + stream.getSize() / 16 : opened.read;

            if (opened.frames != (juce::int64) expected.frames() || opened.read > mostRead)
                std::fprintf (stderr, "%lld frames where %zu belong; %lld bytes read where %lld may be\n", (long long) opened.frames,
                              expected.frames(), (long long) opened.read, (long long) mostRead);

            const auto root = loadRoot (file);
            return opened.frames == (juce::int64) expected.frames() && opened.read <= mostRead
                   && sameMinute (openedSound (file), expected) && root != nullptr
                   && root->samples.size() == std::min<size_t> (expected.frames(), (size_t) (60 * expected.rate));
        }, 60), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileOggPages, ALinkWhoseHeadersTheDecoderCannotUseIsNeverShownToIt)
{
    // A 0.2 s stream, and a serial-0 chain of two 20 s links, whose setup
    // header has a byte changed that makes libvorbis divide by zero as it
    // decodes (the lengths of its first codebook's entries), with the page's
    // checksum made right. A first link so changed refuses the file; a later
    // one ends the sound before it.
    const auto folder = vell::testkit::fixtureFolder ("undecodable headers");
    const auto shortLink = vell::testkit::oggSound (folder, "short", 2, 44100, 0.2, { "sine", "440" }, { "-q", "3", "-s", "5" });
    const auto first = encodeLink (folder, "first", 2, 44100, 330, 0, 20.0);
    const auto second = encodeLink (folder, "second", 2, 44100, 550, 0, 20.0);

    const struct
    {
        size_t offset;
        juce::uint8 value;
    } changes[] = { { 16, 0 }, { 17, 0 }, { 18, 0 }, { 19, 0 }, { 16, 32 } };

    for (const auto& change : changes)
    {
        SCOPED_TRACE ("setup byte " + juce::String ((int) change.offset) + " set to " + juce::String (change.value));
        const auto alone = written (folder.getChildFile ("alone.ogg"), withSetupByte (bytesOf (shortLink), change.offset, change.value));
        EXPECT_EQ (inChild ([&] { return openedSound (alone).channels == 0 && loadRoot (alone) == nullptr; }), ChildEnd::returnedTrue);

        juce::MemoryOutputStream chain;
        chain << bytesOf (first) << withSetupByte (bytesOf (second), change.offset, change.value);
        const auto chained = written (folder.getChildFile ("chained.ogg"), chain.getMemoryBlock());
        EXPECT_EQ (inChild ([&] { return same (openedSound (chained), frameworkSound (first)) && loadRoot (chained) != nullptr; }),
                   ChildEnd::returnedTrue);

        juce::MemoryOutputStream firstChanged;
        firstChanged << withSetupByte (bytesOf (first), change.offset, change.value) << bytesOf (second);
        const auto refused = written (folder.getChildFile ("refused.ogg"), firstChanged.getMemoryBlock());
        EXPECT_EQ (inChild ([&] { return openedSound (refused).channels == 0 && loadRoot (refused) == nullptr; }), ChildEnd::returnedTrue);
    }
}

namespace
{
// `bytes` with one byte of a page's body, at `offset` into the pages of
// `pages` taken from `firstPage` on, changed to another value; the page's
// checksum made right.
juce::MemoryBlock withBodyByteChanged (juce::MemoryBlock bytes, size_t firstPage, size_t lastPage, juce::Random& random)
{
    const auto pages = pagesOf (bytes);
    lastPage = std::min (lastPage, pages.size() - 1);
    const auto page = pages[(size_t) random.nextInt ((int) (lastPage - firstPage + 1)) + firstPage];
    const auto* data = static_cast<const juce::uint8*> (bytes.getData());
    const auto header = (size_t) 27 + data[page.first + 26];
    if (page.second <= header)
        return bytes;
    const auto at = page.first + header + (size_t) random.nextInt ((int) (page.second - header));
    bytes[at] = (char) (juce::uint8) (data[at] + 1 + random.nextInt (255));
    checksumMadeRight (bytes, page.first);
    return bytes;
}
} // namespace

// Thousands of single bytes changed under right checksums, in the header
// pages and the audio pages of a short stream and of a chain of two links
// under one serial number: each file is opened and its sound read in a child
// process with a time limit, and none of them ends it by a signal. Files go
// a batch to a child; a batch that ends by a signal is opened again a file to
// a child, to name the file.
TEST (SoundFileOggPages, BytesChangedUnderRightChecksumsNeverEndTheProgram)
{
    const auto folder = vell::testkit::fixtureFolder ("changed bytes");
    const auto shortLink = bytesOf (vell::testkit::oggSound (folder, "short", 2, 44100, 0.2, { "sine", "440" }, { "-q", "3", "-s", "5" }));
    juce::MemoryOutputStream chain;
    chain << bytesOf (encodeLink (folder, "one", 2, 44100, 330, 0, 0.3)) << bytesOf (encodeLink (folder, "two", 1, 44100, 550, 0, 0.3));
    const auto chained = chain.getMemoryBlock();
    const auto secondLinkPage = pagesOf (bytesOf (folder.getChildFile ("one.ogg"))).size();

    struct Source
    {
        const char* name;
        const juce::MemoryBlock& bytes;
        size_t headerFrom, headerTo; // the pages of header packets changed
    };
    const Source sources[] = { { "short stream", shortLink, 0, 1 },
                               { "chain, first link", chained, 0, 1 },
                               { "chain, second link", chained, secondLinkPage, secondLinkPage + 1 } };

    // Each batch changes bytes of every source in turn: half in its header
    // pages, half anywhere in the file. 24 batches, or as many as fit in
    // VELL_FUZZ_SECONDS.
    constexpr int perBatch = 150;
    const auto openAll = [] (const std::vector<juce::File>& batch)
    {
        for (const auto& file : batch)
        {
            openedSound (file);
            loadRoot (file);
        }
        return true;
    };

    juce::Random random (0x0995);
    const auto ended = vell::testkit::failingBatchFiles ("changed Ogg bytes", 24, perBatch, [&] (int i)
    {
        const auto& source = sources[(size_t) i % std::size (sources)];
        const bool header = (i / (int) std::size (sources)) % 2 == 0;
        const auto changed = withBodyByteChanged (source.bytes, header ? source.headerFrom : 0,
                                                  header ? source.headerTo : pagesOf (source.bytes).size() - 1, random);
        return written (folder.getChildFile (juce::String (source.name) + " " + juce::String (i) + ".ogg"), changed);
    }, openAll);
    EXPECT_TRUE (ended.empty()) << ended.size() << " files, the first " << (ended.empty() ? juce::String() : ended.front());
}
