#include "engine/SoundFileLayout.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "engine/VorbisPackets.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

namespace vell::brisanca::soundfile
{
namespace
{
// Ogg pages walked while looking for the end of a stream's headers and pages,
// or through a chain of streams: a gigabyte of a real stream's pages.
constexpr int mostOggPages = 1 << 18;

// The longest sound the instrument keeps of a file (loadRoot): a chain of
// Ogg streams is walked, and shown to its reader, no further than its links
// need to hold this much.
constexpr juce::int64 keptSeconds = 60;

// The most bytes of the headers the decoder builds its tables from (each
// link's identification and setup packets) of the links of a chain its
// reader is shown. The decoder builds its tables from a link's headers as it
// finds the link and again as it plays it: a link of 4 KB of them costs it
// some 40 KB of memory and 3 ms, so a chain of a thousand tiny links is shown
// some 4 seconds' worth of them, and chains of recordings or takes hold the
// sound kept in far fewer. Comments, cover pictures among them, build
// nothing and count for nothing here.
constexpr juce::int64 mostOggHeaderBytes = (juce::int64) 4 << 20;

// The most streams a link may begin with; a real one has one or two.
constexpr size_t mostStreamsInLink = 64;

// The serial numbers a later link's streams are shown under where an earlier
// link has used theirs are the first free ones from here.
constexpr juce::uint32 firstStandInSerial = 0x4c696e6b;

// What a walk through Ogg pages may pass over between them, in all: a chain
// made by joining files has no gap between its pages, a damaged one a few,
// and a file of gaps costs no more to walk than reading a part of it.
juce::int64 oggGapBudget (juce::int64 fileSize)
{
    return fileSize / 16 + ((juce::int64) 1 << 20);
}

// Where the Ogg page at or after `at` starts, or -1: looked for within the
// next 64 KB and within `gapsLeft`, the bytes the walk may still pass over,
// which it spends.
juce::int64 nextOggPage (FileBytes& file, juce::int64 at, juce::int64& gapsLeft)
{
    const auto length = std::min<juce::int64> (searchBytes, gapsLeft + 4);
    const auto start = file.find (at, length, "OggS");
    gapsLeft -= start >= 0 ? start - at : length;
    return start;
}

// An Ogg page's header: where the page lies, its flags, granule position and
// serial number, and the first bytes of its first packet.
struct OggPage
{
    juce::int64 start = 0, end = 0;
    bool firstOfStream = false;
    juce::int64 granule = 0;
    juce::uint32 serial = 0;

    // Whether the page lies wholly within the file, and whether its checksum
    // holds: the decoder passes over a page whose checksum fails.
    bool whole = false, checked = false;

    // The packets that end on the page.
    int packetsEnded = 0;

    // Whether the page's body begins as a Vorbis identification header does,
    // whatever its flags say.
    bool beginsIdentification = false;

    // The Vorbis identification header the page begins with, as libvorbisfile
    // takes it: a whole first packet of a stream's first page that continues
    // no packet, starting "\x01vorbis"; 0 channels when there is none.
    int channels = 0;
    juce::uint32 rate = 0;
    int longestBlock = 0;
};

// The bytes of a Vorbis identification header the walk reads: up to its
// block sizes.
constexpr int identificationBytes = 29;

// The page whose header `header` holds (27 bytes and its segment table),
// starting at `start` of a file of `fileSize` bytes; `first` holds the first
// `firstBytes` bytes of its body.
OggPage parseOggPage (const juce::uint8* header, juce::int64 start, juce::int64 fileSize, const juce::uint8* first, int firstBytes)
{
    OggPage page;
    page.start = start;
    page.firstOfStream = (header[5] & 2) != 0;
    page.granule = (juce::int64) juce::ByteOrder::littleEndianInt64 (header + 6);
    page.serial = juce::ByteOrder::littleEndianInt (header + 14);

    juce::int64 body = 0, firstPacket = -1;

    for (int segment = 0; segment < header[26]; ++segment)
    {
        body += header[27 + segment];

        if (header[27 + segment] < 255)
        {
            ++page.packetsEnded;

            if (firstPacket < 0)
                firstPacket = body;
        }
    }

    const auto length = 27 + header[26] + body;
    page.end = std::min (fileSize, start + length);
    page.whole = start + length <= fileSize;
    page.beginsIdentification = firstBytes >= 7 && first[0] == 1 && is (first + 1, "vorbis");

    if (page.beginsIdentification && page.firstOfStream && (header[5] & 1) == 0 && firstPacket >= identificationBytes
        && firstBytes >= identificationBytes)
    {
        page.channels = first[11];
        page.rate = juce::ByteOrder::littleEndianInt (first + 12);
        page.longestBlock = 1 << (first[28] >> 4);
    }

    return page;
}

// The checksum of the whole Ogg page `bytes` of `length` bytes, as libogg
// computes it, with the page's serial number and granule position taken as
// `serial` and `granule`.
juce::uint32 oggChecksum (const juce::uint8* bytes, juce::int64 length, juce::uint32 serial, juce::int64 granule)
{
    juce::uint8 header[27 + 255];
    const int headerBytes = 27 + bytes[26];
    std::memcpy (header, bytes, (size_t) headerBytes);

    for (int byte = 0; byte < 8; ++byte)
        header[6 + byte] = (juce::uint8) ((juce::uint64) granule >> (8 * byte));

    for (int byte = 0; byte < 4; ++byte)
        header[14 + byte] = (juce::uint8) (serial >> (8 * byte));

    ogg_page page { header, headerBytes, const_cast<juce::uint8*> (bytes + headerBytes), (long) (length - headerBytes) };
    ogg_page_checksum_set (&page);
    return juce::ByteOrder::littleEndianInt (header + 22);
}

bool oggChecksumHolds (const juce::uint8* bytes, juce::int64 length)
{
    return oggChecksum (bytes, length, juce::ByteOrder::littleEndianInt (bytes + 14),
                        (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + 6))
           == juce::ByteOrder::littleEndianInt (bytes + 22);
}

// The page at or after `at`, or nothing where the pages stop. The window
// holds the whole page after it, where it is whole.
std::optional<OggPage> readOggPage (FileBytes& file, juce::int64 at, juce::int64& gapsLeft)
{
    const auto start = nextOggPage (file, at, gapsLeft);
    juce::uint8 header[27 + 255];
    const auto* fixed = start >= 0 ? file.view (start, 27) : nullptr;

    if (fixed == nullptr)
        return {};

    std::memcpy (header, fixed, 27);
    const auto* segments = file.view (start + 27, header[26]);

    if (segments == nullptr)
        return {};

    std::memcpy (header + 27, segments, header[26]);
    juce::int64 length = 27 + header[26];

    for (int segment = 0; segment < header[26]; ++segment)
        length += header[27 + segment];

    // The whole page where the file holds it, else the first bytes of its body.
    const bool whole = start + length <= file.size;
    const auto firstBytes = (int) std::clamp<juce::int64> ((whole ? start + length : file.size) - start - 27 - header[26], 0,
                                                           identificationBytes);
    const auto* bytes = whole ? file.view (start, (int) length) : file.view (start + 27 + header[26], firstBytes);
    juce::uint8 first[identificationBytes] {};

    if (bytes != nullptr)
        std::memcpy (first, whole ? bytes + 27 + header[26] : bytes, (size_t) firstBytes);

    auto page = parseOggPage (header, start, file.size, first, bytes != nullptr ? firstBytes : 0);
    page.checked = whole && bytes != nullptr && oggChecksumHolds (bytes, length);
    return page;
}

// The page that starts at `at`, read by its header alone (and, for a
// stream's first page, the first bytes of its body), or the next one found
// after it; nothing where the pages stop. Its checksum is not looked at.
std::optional<OggPage> readOggPageHeader (FileBytes& file, juce::int64 at, juce::int64& gapsLeft)
{
    juce::uint8 header[27 + 255];
    auto start = at;

    if (! file.read (start, header, 27) || ! is (header, "OggS"))
    {
        start = nextOggPage (file, at, gapsLeft);

        if (start < 0 || ! file.read (start, header, 27))
            return {};
    }

    if (! file.read (start + 27, header + 27, header[26]))
        return {};

    const auto bodyStart = start + 27 + header[26];
    juce::uint8 first[identificationBytes] {};
    int firstBytes = 0;

    if ((header[5] & 2) != 0)
    {
        firstBytes = (int) std::clamp<juce::int64> (file.size - bodyStart, 0, identificationBytes);

        if (! file.read (bodyStart, first, firstBytes))
            firstBytes = 0;
    }

    return parseOggPage (header, start, file.size, first, firstBytes);
}

// The file's last page whose checksum holds (looked for among the last 16
// that may start in its last 64 KB), where libvorbisfile looks for the end of
// a stream, and the granule position of the page of its stream before it
// there that claims one; nothing when the file does not end in pages.
struct LastOggPage
{
    juce::uint32 serial = 0;
    juce::int64 granule = 0;
    int packetsEnded = 0;
    std::optional<juce::int64> granuleBefore;
};

std::optional<LastOggPage> lastOggPage (FileBytes& file)
{
    const auto count = (int) std::min<juce::int64> (file.size, searchBytes);
    juce::HeapBlock<juce::uint8> bytes ((size_t) count);

    if (! file.read (file.size - count, bytes, count))
        return {};

    std::optional<LastOggPage> last;
    int looked = 0;

    for (int i = count - 27; i >= 0 && looked < 16; --i)
    {
        if (! is (bytes + i, "OggS") || bytes[i + 4] != 0)
            continue;

        ++looked;
        const int headerBytes = 27 + bytes[i + 26];
        juce::int64 length = headerBytes;

        for (int segment = 27; segment < headerBytes && i + segment < count; ++segment)
            length += bytes[i + segment];

        if (i + headerBytes > count || i + length > count || ! oggChecksumHolds (bytes + i, length))
            continue;

        const auto serial = juce::ByteOrder::littleEndianInt (bytes + i + 14);
        const auto granule = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + i + 6);

        if (! last.has_value())
        {
            last = LastOggPage { serial, granule, parseOggPage (bytes + i, 0, length, nullptr, 0).packetsEnded };
        }
        else if (serial == last->serial && granule != -1)
        {
            last->granuleBefore = granule;
            break;
        }
    }

    return last;
}

// What libvorbisfile reads, at most, to find where one link of a chained
// stream ends and the next begins: a bisection over the file, each step
// reading on from where it lands to the next page, then the last 64 KB before
// the next link for this one's last page, and the next link's first pages.
juce::int64 oggLinkCost (juce::int64 fileSize, juce::int64 largestPage)
{
    int steps = 2;

    for (auto span = fileSize / searchBytes; span > 0; span >>= 1)
        ++steps;

    return 4 * (juce::int64) searchBytes + steps * (largestPage + 4096);
}

// A link's Vorbis stream counted by its pages' headers alone: its granule
// positions believed as far as the packets the pages end can bear them out,
// each giving at most half the stream's longest block.
struct LinkCount
{
    juce::uint32 serial = 0;
    int longestBlock = 0;
    int headerPackets = 0;      // ended so far, up to 3
    juce::int64 audioPackets = 0;
    juce::int64 start = -1, granule = -1;
    juce::int64 lastPage = -1, lastPageEnd = -1, lastClaim = -1; // its last page claiming a granule position, and what it claims

    void take (const OggPage& page)
    {
        const int headers = std::min (page.packetsEnded, 3 - headerPackets);
        headerPackets += headers;
        const int audio = page.packetsEnded - headers;
        audioPackets += audio;

        if (page.granule == -1 || audioPackets == 0)
            return;

        const auto most = (juce::int64) (longestBlock / 2);

        if (start < 0)
        {
            start = std::max<juce::int64> (0, page.granule - (audioPackets - 1) * most);
            granule = page.granule;
        }
        else
        {
            granule = std::min (page.granule, granule + audio * most);
        }

        lastPage = page.start;
        lastPageEnd = page.end;
        lastClaim = page.granule;
    }

    juce::int64 sound() const { return start >= 0 ? std::max<juce::int64> (0, granule - start) : 0; }
};

// What the pages from `at` on hold past those shown to the reader, read by
// their headers alone, up to where they stop or a link the reader would not
// play begins (one of another rate than `rate`, or none the walk can see):
// the sound left of the link `current`, whose Vorbis stream has been counted
// up to `at`, and of the links after it.
struct PagesPast
{
    juce::int64 sound = 0;  // of those links past the pages shown
    juce::int64 end = 0;    // where the pages stop
    int linksAfter = 0;     // how many links follow `current`
    LinkCount current;      // as counted to its end
};

PagesPast countPagesPast (FileBytes& file, juce::int64 at, juce::int64 gapsLeft, LinkCount current, juce::uint32 rate, int pagesLeft)
{
    PagesPast past;
    const auto shownOfCurrent = current.granule;
    LinkCount link = current;
    bool inGroup = false, ended = false;

    // Counts the link now ending: of `current`, what follows the pages shown.
    const auto count = [&]
    {
        if (past.linksAfter == 0)
            past.current = link;

        past.sound += past.linksAfter == 0 ? std::max<juce::int64> (0, link.granule - shownOfCurrent) : link.sound();
    };

    for (int pages = 0; pages < pagesLeft; ++pages)
    {
        const auto page = readOggPageHeader (file, at, gapsLeft);

        if (! page.has_value() || ! page->whole)
            break;

        if (page->firstOfStream && ! inGroup)
        {
            // A link whose headers the pages cut short gives nothing.
            if (link.headerPackets < 3)
            {
                ended = true;
                break;
            }

            count();
            ++past.linksAfter;
            link = {};
            inGroup = true;
        }
        else if (! page->firstOfStream && inGroup)
        {
            inGroup = false;

            if (link.longestBlock == 0)
            {
                ended = true;
                break;
            }
        }

        if (page->firstOfStream && link.longestBlock == 0 && page->channels > 0)
        {
            if (page->rate != rate)
            {
                ended = true;
                break;
            }

            link.serial = page->serial;
            link.longestBlock = page->longestBlock;
        }

        if (link.longestBlock > 0 && page->serial == link.serial)
            link.take (*page);

        at = page->end;
    }

    if (! ended && link.headerPackets >= 3)
        count();

    past.end = at;
    return past;
}
// One link of an Ogg file as the walk through its pages finds it: its pages,
// its streams and the sound its Vorbis stream's packets give, and whatever
// the decoder would refuse it for. Which links are shown is decided from
// these alone, by the same rules for the first link as for the rest.
struct OggLink
{
    juce::int64 start = 0, end = 0; // its pages, up to where the walk left them
    int channels = 0;               // of its Vorbis stream; 0 where it has none
    juce::uint32 rate = 0;
    juce::uint32 vorbisSerial = 0;  // of the stream whose identification gave the channels and rate
    int longestBlock = 0;
    std::unique_ptr<VorbisPackets> vorbis = std::make_unique<VorbisPackets>();

    // The serial number of each of its streams, in the file and as the
    // reader is shown it.
    std::vector<std::pair<juce::uint32, juce::uint32>> serials;

    juce::int64 headerPageBytes = 0; // its pages before the first holding sound

    bool firstPagesLost = false;   // its first pages failed their checksum, or the file begins without them
    bool headerPageFailed = false; // a page before its headers ended failed its checksum
    bool streamsRefused = false;   // a stream comes twice among its first pages, or one of too many
    bool atTheMinute = false;      // the walk stopped in it, the links walked holding the sound kept

    // Whether the decoder can find the link and read its headers.
    bool findable() const
    {
        return ! firstPagesLost && ! headerPageFailed && ! streamsRefused && channels > 0
               && vorbis->headers() == VorbisPackets::Headers::decodable;
    }
};

// The walk through an Ogg file's pages, a link at a time: it goes through
// the pages until they stop, passing over a page whose checksum fails, as the
// decoder does. Every first page of a stream that follows other pages begins
// a new link, whatever its serial number. Each link's Vorbis stream is
// followed packet by packet (VorbisPackets), and a page whose granule
// position claims other than what is believed is rewritten to claim that, so
// one page that lies neither ends the walk nor moves the decoder's count of
// where it is. libvorbisfile tells links apart by their serial numbers
// alone, so a link's stream whose serial number an earlier link's uses is
// rewritten under a serial number of its own (its pages' checksums made
// anew).
class OggPageWalk
{
public:
    explicit OggPageWalk (FileBytes& bytes) : gapsLeft (oggGapBudget (bytes.size)), file (bytes) {}

    // The next link, walked to where the link after it begins, where the
    // pages stop, where the decoder would stop finding it, or at the end of
    // its first page of sound where it and the `soundBefore` samples of the
    // links before it hold the sound the instrument keeps; nothing where the
    // pages stop before another link begins.
    std::optional<OggLink> next (juce::int64 soundBefore);

    std::vector<PageRewrite> rewrites;
    juce::int64 at = 0;            // where the walk stands
    bool pagesStopped = false;     // the pages stop at `at`, or the walk has walked all it may
    juce::int64 largestPage = 0;
    juce::int64 gapsLeft;
    int pages = 0;

private:
    FileBytes& file;
    std::optional<OggPage> nextFirst; // the first page of the next link, read already
    juce::int64 lostLink = -1;        // where the next link's lost first pages were
    juce::uint32 firstRate = 0;
    int walked = 0; // links
    std::set<juce::uint32> shownBefore; // the serial numbers of the links before, as shown
    juce::uint32 standIn = firstStandInSerial;

    void ended (OggLink& link, juce::int64 linkEnd, bool inHeaders)
    {
        link.end = linkEnd;
        ++walked;

        if (inHeaders)
            link.headerPageBytes = linkEnd - link.start;

        for (const auto& serial : link.serials)
            shownBefore.insert (serial.second);
    }

    juce::uint32 serialShown (const OggLink& link, juce::uint32 serial, bool firstLink)
    {
        const auto taken = [&] (juce::uint32 s)
        {
            return shownBefore.count (s) > 0
                   || std::any_of (link.serials.begin(), link.serials.end(),
                                   [&] (const auto& pair) { return pair.first == s || pair.second == s; });
        };

        if (firstLink || ! taken (serial))
            return serial;

        while (taken (standIn) || standIn == serial)
            ++standIn;

        return standIn++;
    }
};

std::optional<OggLink> OggPageWalk::next (juce::int64 soundBefore)
{
    OggLink link;

    if (lostLink >= 0)
    {
        link.start = lostLink;
        link.firstPagesLost = true;
        lostLink = -1;
        ended (link, link.start, false);
        return link;
    }

    const bool firstLink = walked == 0;
    bool begun = false, inGroup = false, inHeaders = false;
    juce::int64 damaged = -1; // where the pages failing their checksum since the last that holds start

    for (; ! pagesStopped; ++pages)
    {
        if (pages >= mostOggPages)
        {
            pagesStopped = true;
            break;
        }

        auto page = nextFirst.has_value() ? nextFirst : readOggPage (file, at, gapsLeft);
        nextFirst.reset();

        // The pages stop where none follows, or at one the file cuts short.
        if (! page.has_value() || ! page->whole)
        {
            if (page.has_value())
                at = page->start;

            pagesStopped = true;
            break;
        }

        if (! page->checked)
        {
            // A header page fails its checksum: the decoder refuses the link.
            if (begun && link.vorbis->headers() == VorbisPackets::Headers::coming)
            {
                link.headerPageFailed = true;
                ended (link, page->start, inHeaders);
                return link;
            }

            // A first page that would begin the next link fails its checksum.
            if (begun && ! inGroup && page->firstOfStream && page->beginsIdentification)
            {
                lostLink = page->start;
                ended (link, page->start, inHeaders);
                return link;
            }

            if (damaged < 0)
                damaged = page->start;

            at = page->end;
            continue;
        }

        // A page of a stream the link does not have, after pages that failed
        // their checksum: the next link's first pages were lost there. And a
        // file that does not begin with a stream's first page has lost its
        // first link's.
        const auto ofLink = [&] (const auto& serial) { return serial.first == page->serial; };

        if (begun && damaged >= 0 && ! inGroup && ! page->firstOfStream
            && std::none_of (link.serials.begin(), link.serials.end(), ofLink))
        {
            lostLink = damaged;
            ended (link, damaged, inHeaders);
            return link;
        }

        if (! begun && ! page->firstOfStream)
        {
            link.start = page->start;
            link.firstPagesLost = true;
            ended (link, link.start, false);
            return link;
        }

        damaged = -1;

        // A link begins with the first pages of its streams, one after another.
        if (page->firstOfStream)
        {
            if (! inGroup)
            {
                if (begun)
                {
                    nextFirst = page;
                    ended (link, page->start, inHeaders);
                    return link;
                }

                begun = inGroup = inHeaders = true;
                link.start = page->start;
            }

            if (link.serials.size() == mostStreamsInLink || std::any_of (link.serials.begin(), link.serials.end(), ofLink))
            {
                link.streamsRefused = true;
                ended (link, page->start, inHeaders);
                return link;
            }

            link.serials.emplace_back (page->serial, serialShown (link, page->serial, firstLink));

            if (link.channels == 0 && page->channels > 0)
            {
                link.channels = page->channels;
                link.rate = page->rate;
                link.vorbisSerial = page->serial;
                link.longestBlock = page->longestBlock;
            }
        }
        else if (inGroup)
        {
            inGroup = false;

            if (firstLink)
                firstRate = link.rate;

            // A link that holds no Vorbis stream gives nothing.
            if (link.channels == 0)
            {
                ended (link, page->start, inHeaders);
                return link;
            }
        }

        const auto length = page->end - page->start;
        const auto* bytes = file.view (page->start, (int) length);

        if (bytes == nullptr)
        {
            pagesStopped = true;
            break;
        }

        std::optional<juce::int64> granuleShown;

        if (link.channels > 0 && page->serial == link.vorbisSerial)
        {
            link.vorbis->take (bytes, length);

            if (link.vorbis->headers() == VorbisPackets::Headers::refused)
            {
                ended (link, page->end, inHeaders);
                return link;
            }

            granuleShown = link.vorbis->corrected();
        }

        const auto ofPage = std::find_if (link.serials.begin(), link.serials.end(), ofLink);
        const auto serial = ofPage != link.serials.end() ? ofPage->second : page->serial;

        if (serial != page->serial || granuleShown.has_value())
        {
            const auto granule = granuleShown.value_or (page->granule);
            rewrites.push_back ({ page->start, serial, granule, oggChecksum (bytes, length, serial, granule) });
        }

        // The first page holding sound has a positive granule position.
        if (inHeaders && page->granule > 0)
        {
            link.headerPageBytes = page->start - link.start;
            inHeaders = false;
        }

        largestPage = std::max (largestPage, length);
        at = page->end;

        if (! inGroup && firstRate > 0 && soundBefore + link.vorbis->sound() >= (juce::int64) firstRate * keptSeconds)
        {
            link.atTheMinute = true;
            ++pages;
            ended (link, at, inHeaders);
            return link;
        }
    }

    if (! begun)
        return {};

    ended (link, at, inHeaders);
    return link;
}
} // namespace

// Ogg: the pages up to where they stop (a stream followed by zeros ends
// there), walked a link at a time (OggPageWalk), and of a chain of links
// those the reader can play, as far as they hold the sound the instrument
// keeps. The reader may take, while it opens, every link's header pages
// (those before its first page holding sound) and what finding each link
// costs it.
//
// Every link is weighed by the same rules, the first as the rest: the
// reader is shown the links before the first it could not play: one whose
// Vorbis stream has another rate than the first link's, or none the walk can
// see (the framework's reader takes its rate from the first link and would
// play a later link at the wrong pitch), or whose first pages or header pages
// fail their checksum or are cut short, or whose headers hold what the
// decoder cannot use (libvorbisfile would refuse the whole chain, or trap).
// A first link so refused refuses the file; a file that does not begin with
// a Vorbis stream's first pages is shown whole, as the reader refuses it. A
// link of another channel count is shown: its decoding is mapped to the first
// link's channels (__wrap_ov_read_float in SoundFileReader.cpp). Nor is a
// link shown once the links before it have made the decoder's headers the
// most it is given. The pages shown end before a gap of more than 64 KB or
// where the gaps between them have cost the walk all it may pass over.
//
// A file of one link is shown whole, as libvorbisfile takes it, when its last
// page belongs to that link and, where it is the Vorbis stream's, lies no
// earlier in its sound than the pages the walk has seen and claims no more
// than the page of its stream before it can bear out: a stream longer than
// the sound kept is not walked to its end, and a file broken by a gap still
// plays past it. Where its last page is not found so, the pages past those
// walked are read by their headers alone: a stream of one link is shown up
// to where they stop (with its last page claiming what is believed), and the
// sound of a chain's links past those shown is counted, so the reader gives
// the whole file's length.
std::optional<Layout> oggLayout (FileBytes& file)
{
    enum class Stop
    {
        pagesStop,
        soundKept,
        headersSpent,
        linkRefused,
        notVorbis
    };

    Layout layout { Reader::ogg };
    OggPageWalk walk (file);
    std::optional<OggLink> last; // the last link shown
    int links = 0;               // shown
    juce::int64 sound = 0, decoderBytes = 0, headerPageBytes = 0;
    juce::int64 end = -1;        // where the pages shown end, where the walk does not
    auto stop = Stop::pagesStop;

    while (auto link = walk.next (sound))
    {
        const bool first = links == 0;

        if (first && (link->firstPagesLost || link->channels == 0))
        {
            stop = Stop::notVorbis;
            break;
        }

        if (first && ! link->findable())
            return {};

        if (! first && (! link->findable() || link->rate != last->rate))
        {
            end = link->start;
            stop = Stop::linkRefused;
            break;
        }

        if (! first && decoderBytes >= mostOggHeaderBytes)
        {
            end = link->start;
            stop = Stop::headersSpent;
            break;
        }

        ++links;
        sound += link->vorbis->sound();
        decoderBytes += link->vorbis->decoderBytes();
        headerPageBytes += link->headerPageBytes;
        const bool atTheMinute = link->atTheMinute;
        last = std::move (link);

        if (atTheMinute)
        {
            end = walk.at;
            stop = Stop::soundKept;
            break;
        }
    }

    // Headers never lie beyond where the pages stop, nor does a link the walk
    // has not seen.
    layout.tailEnd = end >= 0 ? end : walk.at;

    if (stop == Stop::notVorbis)
    {
        layout.tailEnd = file.size;
    }
    else if ((links == 1 && stop == Stop::pagesStop) || stop == Stop::soundKept || stop == Stop::headersSpent)
    {
        const auto& current = *last;
        const auto lastPage = links == 1 ? lastOggPage (file) : std::nullopt;
        const auto ofTheLink = [&] (const auto& serial) { return lastPage.has_value() && serial.first == lastPage->serial; };
        const auto claimsTooMuch = [&]
        {
            return lastPage->granuleBefore.has_value()
                   && lastPage->granule - *lastPage->granuleBefore > lastPage->packetsEnded * (juce::int64) (current.longestBlock / 2);
        };

        if (std::any_of (current.serials.begin(), current.serials.end(), ofTheLink)
            && (lastPage->serial != current.vorbisSerial || (lastPage->granule >= current.vorbis->believed() && ! claimsTooMuch())))
        {
            layout.tailEnd = file.size;
        }
        else if (stop != Stop::pagesStop)
        {
            const LinkCount counted { current.vorbisSerial, current.longestBlock, 3, 1, current.vorbis->soundStart(), current.vorbis->believed() };
            const auto past = countPagesPast (file, layout.tailEnd, walk.gapsLeft, counted, last->rate, mostOggPages - walk.pages);

            if (links > 1 || past.linksAfter > 0)
            {
                layout.soundPastShown = past.sound;
            }
            else
            {
                // A stream of one link, followed by what is not its pages: shown
                // to where they stop, its last page claiming what is believed.
                layout.tailEnd = past.end;
                const auto& stream = past.current;

                if (stream.lastPage >= walk.at && stream.lastClaim != stream.granule)
                {
                    const auto length = stream.lastPageEnd - stream.lastPage;

                    if (const auto* bytes = file.view (stream.lastPage, (int) length))
                        layout.rewrites.push_back ({ stream.lastPage, stream.serial, stream.granule,
                                                     oggChecksum (bytes, length, stream.serial, stream.granule) });
                }
            }
        }
    }

    layout.rewrites.insert (layout.rewrites.begin(), walk.rewrites.begin(), walk.rewrites.end());

    while (! layout.rewrites.empty() && layout.rewrites.back().at >= layout.tailEnd)
        layout.rewrites.pop_back();

    layout.openingBytes = openingSlack + headerPageBytes + std::max (0, links - 1) * oggLinkCost (file.size, walk.largestPage);
    return layout;
}
} // namespace vell::brisanca::soundfile
