// Every link of a chained Ogg Vorbis file plays, as encoders and taggers
// write them: links tagged with large cover pictures, links whose pages lie
// about their granule positions, a link whose first page is damaged; a read
// at any position gives what a read in order gives; opening a chain reads
// little more than the decoder alone reads to open and play it, and a
// refused or damaged chain leaves no memory behind. Each file is opened in a
// child process with a time limit, as a hang or a crash there would end the
// test program.
#include "engine/RootSample.h"
#include "engine/SoundFileReader.h"
#include "tests/OggFixtures.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <functional>
#include <vector>

#include <malloc.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;
using namespace vell::testkit::ogg;

namespace
{
juce::MemoryBlock joinedBytes (const std::vector<juce::MemoryBlock>& parts)
{
    juce::MemoryOutputStream bytes;

    for (const auto& part : parts)
        bytes << part;

    return bytes.getMemoryBlock();
}

// `link` tagged by vorbiscomment with a title and a front cover of
// `pictureBytes` bytes as METADATA_BLOCK_PICTURE, as taggers write cover art.
juce::File withCover (const juce::File& link, const juce::String& name, int pictureBytes)
{
    juce::MemoryOutputStream block;
    block.writeIntBigEndian (3); // front cover
    block.writeIntBigEndian (10);
    block.write ("image/jpeg", 10);
    block.writeIntBigEndian (0); // no description
    block.writeIntBigEndian (1200);
    block.writeIntBigEndian (1200);
    block.writeIntBigEndian (24);
    block.writeIntBigEndian (0);
    block.writeIntBigEndian (pictureBytes);
    juce::Random random (pictureBytes);

    for (int i = 0; i < pictureBytes; ++i)
        block.writeByte ((char) random.nextInt (256));

    const auto folder = link.getParentDirectory();
    const auto comments = folder.getChildFile (name + ".txt");
    const auto tagged = folder.getChildFile (name + ".ogg");
    {
        comments.deleteFile();
        juce::FileOutputStream out (comments);
        out << "TITLE=" << name << "\nMETADATA_BLOCK_PICTURE=" << juce::Base64::toBase64 (block.getData(), block.getDataSize())
            << "\n";
    }
    vell::testkit::tool ({ "vorbiscomment", "-w", "-c", comments.getFullPathName(), link.getFullPathName(), tagged.getFullPathName() });
    EXPECT_GT (tagged.getSize(), (juce::int64) pictureBytes);
    return tagged;
}

// `count` links of `seconds` each, a tone of its own under a serial number
// of its own, each with a cover of the bytes `coverBytes` gives it (none
// where it gives 0).
std::vector<juce::File> tracks (const juce::File& folder, const juce::String& name, int count, double seconds,
                                const std::function<int (int)>& coverBytes)
{
    std::vector<juce::File> parts;

    for (int i = 0; i < count; ++i)
    {
        const auto trackName = name + " " + juce::String (i);
        const auto plain = encodeLink (folder, trackName, 2, 44100, 220 + 20 * i, 300 + i, seconds);
        parts.push_back (coverBytes (i) > 0 ? withCover (plain, trackName + " tagged", coverBytes (i)) : plain);
    }

    return parts;
}

// The frames of each link of `parts` as the framework's reader gives them
// alone, added up: where each link of their chain ends.
std::vector<juce::int64> linkEnds (const std::vector<juce::File>& parts)
{
    std::vector<juce::int64> ends;
    juce::int64 end = 0;

    for (const auto& part : parts)
        ends.push_back (end += (juce::int64) frameworkSound (part).frames());

    return ends;
}

// Whether `got` gives `expected` but for one place where it gives at most
// `mostMore` frames more (a link of which the decoder gives all its packets
// give, where the clean link trimmed its end), the sound after that place
// the same, shifted by as much.
bool sameButForOneShift (const Sound& got, const Sound& expected, size_t mostMore)
{
    const auto more = (juce::int64) got.frames() - (juce::int64) expected.frames();

    if (got.channels != expected.channels || got.rate != expected.rate || expected.samples.empty() || more < 0
        || more > (juce::int64) mostMore)
    {
        std::fprintf (stderr, "%zu frames where %zu and at most %zu more belong\n", got.frames(), expected.frames(), mostMore);
        return false;
    }

    const auto frameSame = [&] (size_t gotFrame, size_t expectedFrame)
    {
        for (int c = 0; c < got.channels; ++c)
            if (got.at (c, gotFrame) != expected.at (c, expectedFrame))
                return false;
        return true;
    };

    size_t first = 0;

    while (first < expected.frames() && frameSame (first, first))
        ++first;

    // The frames given more may happen to match the first ones after them.
    for (auto place = first; place + (size_t) more >= first && place <= first; --place)
    {
        auto after = place;

        while (after < expected.frames() && frameSame (after + (size_t) more, after))
            ++after;

        if (after == expected.frames())
            return true;

        if (place == 0)
            break;
    }

    std::fprintf (stderr, "the sound differs from frame %zu on, %lld frames given more\n", first, (long long) more);
    return false;
}

// The Ogg stream `bytes` with the granule position of each of its pages
// that `lies` names (by their index among the pages that claim one past the
// headers, and their count) set to what it gives, checksums made right.
juce::MemoryBlock withAudioPagesClaiming (juce::MemoryBlock bytes, const std::function<std::optional<juce::uint64> (size_t, size_t)>& lies)
{
    std::vector<size_t> audio;
    const auto pages = pagesOf (bytes);

    for (size_t page = 0; page < pages.size(); ++page)
        if (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (bytes.getData()) + pages[page].first + 6) != 0)
            audio.push_back (page);

    for (size_t i = 0; i < audio.size(); ++i)
        if (const auto claim = lies (i, audio.size()))
            bytes = withGranule (bytes, audio[i], *claim);

    return bytes;
}

// What libvorbisfile reads of `file` to open it and decode it to its end.
juce::int64 bytesTheDecoderReads (const juce::File& file)
{
    struct Source
    {
        std::FILE* file;
        juce::int64 read = 0;
    } source { std::fopen (file.getFullPathName().toRawUTF8(), "rb") };

    if (source.file == nullptr)
        return -1;

    ov_callbacks callbacks {};
    callbacks.read_func = [] (void* into, size_t size, size_t count, void* from) -> size_t
    {
        auto& s = *static_cast<Source*> (from);
        const auto got = std::fread (into, size, count, s.file);
        s.read += (juce::int64) (got * size);
        return got;
    };
    callbacks.seek_func = [] (void* from, ogg_int64_t offset, int whence)
    { return ::fseeko (static_cast<Source*> (from)->file, (off_t) offset, whence); };
    callbacks.tell_func = [] (void* from) { return (long) ::ftello (static_cast<Source*> (from)->file); };
    OggVorbis_File opened;

    if (ov_open_callbacks (&source, &opened, nullptr, 0, callbacks) != 0)
    {
        std::fclose (source.file);
        return -1;
    }

    float** pcm = nullptr;
    int link = 0;

    while (ov_read_float (&opened, &pcm, 4096, &link) > 0)
        ;

    ov_clear (&opened);
    std::fclose (source.file);
    return source.read;
}

// The bytes createReaderByContent reads of `file` to open it.
juce::int64 bytesOpeningReads (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::int64 read = 0;
    const std::unique_ptr<juce::AudioFormatReader> reader (
        createReaderByContent (std::make_unique<vell::testkit::CountingStream> (file, read), formats));
    return reader != nullptr ? read : -1;
}
} // namespace

TEST (SoundFileChainLinks, CoverPicturesCostNoLinkOfAChain)
{
    // Tracks tagged with their covers and joined, as a player's playlist is
    // saved: every link plays, however large its picture, and a read at any
    // link's end gives what a read in order gives.
    const auto folder = vell::testkit::fixtureFolder ("covers");
    const struct
    {
        const char* name;
        std::vector<juce::File> parts;
    } cases[] = {
        { "two 30 s links, the first with a 3 MB cover", tracks (folder, "thirty", 2, 30.0, [] (int i) { return i == 0 ? 3 << 20 : 0; }) },
        { "ten 2 s links with 0.75 to 1 MB covers",
          tracks (folder, "two", 10, 2.0, [] (int i) { return (3 << 18) + i * (1 << 18) / 9; }) },
        { "three 20 s tracks with 2 MB covers", tracks (folder, "twenty", 3, 20.0, [] (int) { return 2 << 20; }) },
        { "150 links of 0.6 s, a 40 KB cover each", tracks (folder, "short", 150, 0.6, [] (int) { return 40 << 10; }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto chain = joined (folder.getChildFile ("chain.ogg"), c.parts);
        auto ends = linkEnds (c.parts);

        // Past the minute kept (the chain of 90 s), at 64.8 s and 80 s.
        ends.push_back ((juce::int64) (64.8 * 44100));
        ends.push_back (80 * 44100);

        EXPECT_EQ (inChild ([&]
        {
            return sameMinute (openedSound (chain), chainSound (c.parts)) && readsInPlace (chain, ends) && loadRoot (chain) != nullptr;
        }, 120), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileChainLinks, PagesThatLieAboutTheirPositionsCostNoSoundInAnyLink)
{
    // Three links of 2 s and a stream of 10 s, each page whose granule
    // position lies changed with its checksum made right. A link gives what
    // its packets give, whichever link it is: at most the 1,024 frames the
    // clean link trims from its end more, and the links after it shift by as
    // much; a first page that claims 1 costs nothing at all.
    const auto folder = vell::testkit::fixtureFolder ("lying links");
    const auto parts = tracks (folder, "link", 3, 2.0, [] (int) { return 0; });
    const auto ten = encodeLink (folder, "ten", 2, 44100, 330, 9, 10.0);
    const auto allZero = [] (size_t, size_t) { return std::optional<juce::uint64> (0); };
    const auto firstOne = [] (size_t page, size_t) { return page == 0 ? std::optional<juce::uint64> (1) : std::nullopt; };
    const auto chainWith = [&] (size_t lying, const std::function<std::optional<juce::uint64> (size_t, size_t)>& lies)
    {
        std::vector<juce::MemoryBlock> links;

        for (size_t i = 0; i < parts.size(); ++i)
            links.push_back (i == lying ? withAudioPagesClaiming (bytesOf (parts[i]), lies) : bytesOf (parts[i]));

        return joinedBytes (links);
    };

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        std::function<Sound()> expected;
        size_t mostMore;
    } cases[] = {
        { "the second link's audio pages all claiming 0", chainWith (1, allZero), [&] { return chainSound (parts); }, 1024 },
        { "the first link's audio pages all claiming 0", chainWith (0, allZero), [&] { return chainSound (parts); }, 1024 },
        { "the last link's audio pages all claiming 0", chainWith (2, allZero), [&] { return chainSound (parts); }, 1024 },
        { "the second link's first audio page claiming 1", chainWith (1, firstOne), [&] { return chainSound (parts); }, 0 },
        { "the first link's first audio page claiming 1", chainWith (0, firstOne), [&] { return chainSound (parts); }, 0 },
        { "a 10 s stream's first audio page claiming 1", withAudioPagesClaiming (bytesOf (ten), firstOne),
          [&] { return frameworkSound (ten); }, 0 },
    };

    const auto ends = linkEnds (parts);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = written (folder.getChildFile ("lying.ogg"), c.bytes);
        EXPECT_EQ (inChild ([&]
        {
            return sameButForOneShift (openedSound (file), c.expected(), c.mostMore) && readsInPlace (file, ends)
                   && loadRoot (file) != nullptr;
        }, 60), ChildEnd::returnedTrue);
    }
}

TEST (SoundFileChainLinks, ADamagedFirstPageOfALaterLinkPlaysTheLinksBeforeItAndLeavesNothingBehind)
{
    // Sixteen links, the last with one byte of its first page changed and its
    // checksum left wrong: the decoder passes over that page and would
    // refuse the chain at the pages after it, whichever byte was hit, the
    // signature "vorbis" among them. The fifteen links before it play.
    const auto folder = vell::testkit::fixtureFolder ("damaged first page");
    const auto parts = tracks (folder, "link", 16, 1.0, [] (int) { return 0; });
    const std::vector<juce::File> before (parts.begin(), parts.end() - 1);
    std::vector<juce::MemoryBlock> links;

    for (const auto& part : before)
        links.push_back (bytesOf (part));

    for (const size_t byte : { 14, 18, 28, 29, 31, 34, 40 })
    {
        SCOPED_TRACE ("byte " + juce::String ((int) byte) + " of its first page changed");
        auto last = bytesOf (parts.back());
        last[byte] = (char) (last[byte] ^ 0x20);
        auto all = links;
        all.push_back (last);
        const auto file = written (folder.getChildFile ("damaged.ogg"), joinedBytes (all));

        // Opened thirty times over, the memory the process holds ends where
        // it was after the first.
        EXPECT_EQ (inChild ([&]
        {
            if (! same (openedSound (file), chainSound (before)) || loadRoot (file) == nullptr)
                return false;

            const auto held = [] { return (juce::int64) ::mallinfo2().uordblks; };
            const auto start = held();

            for (int load = 0; load < 30; ++load)
                if (loadRoot (file) == nullptr)
                    return false;

            const auto grew = held() - start;

            if (memoryIsMeasured && grew > 64 * 1024)
                std::fprintf (stderr, "30 loads left %lld bytes more held\n", (long long) grew);

            return ! memoryIsMeasured || grew <= 64 * 1024;
        }, 60), ChildEnd::returnedTrue);
    }

    // The chain whose first link so damaged is refused, as libvorbisfile
    // refuses it, and each refusal leaves nothing held either.
    auto firstDamaged = links;
    firstDamaged[0][29] ^= 0x20;
    const auto refused = written (folder.getChildFile ("refused.ogg"), joinedBytes (firstDamaged));
    EXPECT_EQ (inChild ([&]
    {
        loadRoot (refused);
        const auto start = (juce::int64) ::mallinfo2().uordblks;

        for (int load = 0; load < 30; ++load)
            if (loadRoot (refused) != nullptr)
                return false;

        return ! memoryIsMeasured || (juce::int64) ::mallinfo2().uordblks - start <= 64 * 1024;
    }, 60), ChildEnd::returnedTrue);
}

TEST (SoundFileChainLinks, OpeningAChainReadsNoMoreThanTheDecoderAloneAndOnePassOverTheFile)
{
    // A chain of 1,000 links of 0.05 s (4.5 MB) and one of 30 links of 2 s:
    // what opening reads, against what libvorbisfile reads to open and decode
    // the same file, and the file's size.
    const auto folder = vell::testkit::fixtureFolder ("opening costs");
    const auto tiny = encodeLink (folder, "tiny", 2, 44100, 440, 1, 0.05);
    std::vector<juce::MemoryBlock> tinyLinks;

    for (juce::uint32 serial = 100; serial < 1100; ++serial)
        tinyLinks.push_back (withSerial (bytesOf (tiny), serial));

    const struct
    {
        const char* name;
        juce::File file;
    } cases[] = {
        { "1,000 links of 0.05 s", written (folder.getChildFile ("tiny links.ogg"), joinedBytes (tinyLinks)) },
        { "30 links of 2 s", joined (folder.getChildFile ("thirty links.ogg"), tracks (folder, "two", 30, 2.0, [] (int) { return 0; })) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (inChild ([&]
        {
            const auto decoder = bytesTheDecoderReads (c.file), opening = bytesOpeningReads (c.file);
            std::fprintf (stderr, "%s: opening read %lld bytes, the decoder %lld, the file is %lld\n", c.name, (long long) opening,
                          (long long) decoder, (long long) c.file.getSize());
            return decoder > 0 && opening > 0 && opening <= decoder + c.file.getSize();
        }, 120), ChildEnd::returnedTrue);
    }
}
