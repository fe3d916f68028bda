#include "engine/SoundFileLayout.h"

#include <algorithm>
#include <set>
#include <utility>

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

// The most links of a chain of Ogg streams its reader is shown: libvorbisfile
// keeps some 40 KB for every link and takes milliseconds to find each, and
// chains of recordings or takes hold the sound kept in far fewer.
constexpr int mostOggLinks = 256;

// The most streams a later link of a chain may begin with; a real one has
// one or two.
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
};

// The checksum of the whole Ogg page `bytes` of `length` bytes, as libogg
// computes it, with the page's serial number taken as `serial`.
juce::uint32 oggChecksum (const juce::uint8* bytes, juce::int64 length, juce::uint32 serial)
{
    juce::uint8 header[27 + 255];
    const int headerBytes = 27 + bytes[26];
    std::memcpy (header, bytes, (size_t) headerBytes);

    for (int byte = 0; byte < 4; ++byte)
        header[14 + byte] = (juce::uint8) (serial >> (8 * byte));

    ogg_page page { header, headerBytes, const_cast<juce::uint8*> (bytes + headerBytes), (long) (length - headerBytes) };
    ogg_page_checksum_set (&page);
    return juce::ByteOrder::littleEndianInt (header + 22);
}

bool oggChecksumHolds (const juce::uint8* bytes, juce::int64 length)
{
    return oggChecksum (bytes, length, juce::ByteOrder::littleEndianInt (bytes + 14)) == juce::ByteOrder::littleEndianInt (bytes + 22);
}

// The page at or after `at`, or nothing where the pages stop.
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

    OggPage page;
    page.start = start;
    page.firstOfStream = (header[5] & 2) != 0;
    page.granule = (juce::int64) juce::ByteOrder::littleEndianInt64 (header + 6);
    page.serial = juce::ByteOrder::littleEndianInt (header + 14);

    juce::int64 body = 0, firstPacket = -1;

    for (int segment = 0; segment < header[26]; ++segment)
    {
        body += header[27 + segment];

        if (firstPacket < 0 && header[27 + segment] < 255)
            firstPacket = body;
    }

    const auto length = 27 + header[26] + body;
    page.end = std::min (file.size, start + length);
    page.whole = start + length <= file.size;

    for (int segment = 0; segment < header[26]; ++segment)
        if (header[27 + segment] < 255)
            ++page.packetsEnded;

    if (page.whole)
    {
        const auto* bytes = file.view (start, (int) length);
        page.checked = bytes != nullptr && oggChecksumHolds (bytes, length);
    }

    const auto* opening = body >= 7 ? file.view (start + 27 + header[26], 7) : nullptr;
    page.beginsIdentification = opening != nullptr && opening[0] == 1 && is (opening + 1, "vorbis");

    constexpr int identificationBytes = 16;
    const auto* identification = page.firstOfStream && (header[5] & 1) == 0 && firstPacket >= identificationBytes
                                     ? file.view (start + 27 + header[26], identificationBytes)
                                     : nullptr;

    if (identification != nullptr && identification[0] == 1 && is (identification + 1, "vorbis"))
    {
        page.channels = identification[11];
        page.rate = juce::ByteOrder::littleEndianInt (identification + 12);
    }

    return page;
}

// The serial number and granule position of the file's last page whose
// checksum holds (looked for among the last 16 that may start in its last
// 64 KB), where libvorbisfile looks for the end of a stream; nothing when the
// file does not end in pages.
std::optional<std::pair<juce::uint32, juce::int64>> lastOggPage (FileBytes& file)
{
    const auto count = (int) std::min<juce::int64> (file.size, searchBytes);
    juce::HeapBlock<juce::uint8> bytes ((size_t) count);

    if (! file.read (file.size - count, bytes, count))
        return {};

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

        if (i + headerBytes <= count && i + length <= count && oggChecksumHolds (bytes + i, length))
            return std::pair { juce::ByteOrder::littleEndianInt (bytes + i + 14),
                               (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes + i + 6) };
    }

    return {};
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

} // namespace

// Ogg: the pages up to where they stop (a stream followed by zeros ends
// there). The reader may take, while it opens, every link's header pages
// (those before its first page holding sound) and what finding each link
// costs it.
//
// The walk goes through the pages until they stop, or until the links it has
// seen hold the sound the instrument keeps, and passes over a page whose
// checksum fails, as the decoder does. Every first page of a stream that
// follows other pages begins a new link, whatever its serial number. The
// reader is shown only the links before the first it could not play: one
// whose Vorbis stream has another rate than the first link's, or none the
// walk can see (the framework's reader takes its rate from the first link and
// would play a later link at the wrong pitch), or whose header pages are cut
// short or fail their checksum (libvorbisfile would refuse the whole chain),
// and no more than `mostOggLinks`. A link of another channel count is shown:
// its decoding is mapped to the first link's channels (__wrap_ov_read_float
// below). It is also shown only the pages before a gap of more than 64 KB or
// where the gaps between them have cost the walk all it may pass over.
//
// libvorbisfile tells links apart by their serial numbers alone, so a link's
// stream whose serial number an earlier link's uses is shown to the reader
// under a serial number of its own (its pages' checksums made anew).
//
// A file of one link is shown whole, as libvorbisfile takes it, when its last
// page belongs to that link and, where it is the Vorbis stream's, lies no
// earlier in its sound than the pages the walk has seen: a stream longer than
// the sound kept is not walked to its end, and a file broken by a gap still
// plays past it.
std::optional<Layout> oggLayout (FileBytes& file)
{
    struct Link
    {
        juce::int64 start = 0;
        int channels = 0;
        juce::uint32 rate = 0;
        juce::uint32 vorbisSerial = 0; // of the stream whose identification gave the channels and rate
        int headerPackets = 0;         // of the Vorbis stream, ended so far
        juce::int64 firstGranule = -1, granule = -1; // of the Vorbis stream's first and latest pages holding sound

        // The serial number of each of its streams, in the file and as the
        // reader is shown it.
        std::vector<std::pair<juce::uint32, juce::uint32>> serials;

        // The frames the link gives at least: those its pages hold after
        // its first page holding sound (the decoder may drop frames before).
        juce::int64 sound() const { return firstGranule >= 0 ? std::max<juce::int64> (0, granule - firstGranule) : 0; }
        bool headersEnded() const { return headerPackets >= 3; }
    };

    enum class Stop
    {
        pagesStop,
        soundKept,
        linkRefused,
        notVorbis
    };

    Layout layout { Reader::ogg };
    Link first, current;
    std::set<juce::uint32> shownBefore; // the serial numbers of the links before the current one, as shown
    juce::uint32 standIn = firstStandInSerial;
    juce::int64 at = 0, end = -1, headerBytes = 0, largestPage = 0, soundBefore = 0, gapsLeft = oggGapBudget (file.size);
    int links = 0;
    bool inGroup = false, inHeaders = false;
    auto stop = Stop::pagesStop;

    // Whether the link now ending is one the reader would play at another rate.
    const auto changes = [&] { return links > 1 && first.channels > 0 && (current.channels == 0 || current.rate != first.rate); };

    // Ends the pages shown before the link now ending.
    const auto refuseCurrent = [&]
    {
        end = current.start;
        --links;
        stop = Stop::linkRefused;
    };

    for (int count = 0; count < mostOggPages; ++count)
    {
        const auto page = readOggPage (file, at, gapsLeft);

        // The pages stop where none follows, or at one the file cuts short.
        if (! page.has_value() || ! page->whole)
        {
            end = page.has_value() ? page->start : at;
            break;
        }

        if (! page->checked)
        {
            // A later link's header page, or a first page that would begin a
            // link, fails its checksum: the decoder would refuse that link.
            if (links > 1 && ! current.headersEnded())
            {
                refuseCurrent();
                break;
            }

            if (links > 0 && ! inGroup && page->firstOfStream && page->beginsIdentification)
            {
                end = page->start;
                stop = Stop::linkRefused;
                break;
            }

            at = page->end;
            continue;
        }

        // libvorbisfile refuses a file whose first page is not the first of a stream.
        if (links == 0 && ! page->firstOfStream)
        {
            stop = Stop::notVorbis;
            break;
        }

        // A link begins with the first pages of its streams, one after another.
        if (page->firstOfStream)
        {
            if (! inGroup)
            {
                if (links > 1 && ! current.headersEnded())
                {
                    refuseCurrent();
                    break;
                }

                if (links == mostOggLinks)
                {
                    end = page->start;
                    stop = Stop::linkRefused;
                    break;
                }

                if (inHeaders)
                    headerBytes += page->start - current.start;

                if (links > 0)
                {
                    soundBefore += current.sound();

                    for (const auto& serial : current.serials)
                        shownBefore.insert (serial.second);
                }

                ++links;
                current = { page->start };
                inGroup = inHeaders = true;
            }

            const auto sameSerial = [&] (const auto& serial) { return serial.first == page->serial; };

            // A stream that comes twice in a later link's first pages, or one
            // of too many, makes the decoder refuse the link.
            if (links > 1 && (current.serials.size() == mostStreamsInLink
                              || std::any_of (current.serials.begin(), current.serials.end(), sameSerial)))
            {
                refuseCurrent();
                break;
            }

            auto shown = page->serial;

            if (links > 1)
            {
                const auto taken = [&] (juce::uint32 serial)
                {
                    return shownBefore.count (serial) > 0
                           || std::any_of (current.serials.begin(), current.serials.end(),
                                           [&] (const auto& s) { return s.first == serial || s.second == serial; });
                };

                if (taken (shown))
                {
                    while (taken (standIn) || standIn == page->serial)
                        ++standIn;

                    shown = standIn++;
                }
            }

            current.serials.emplace_back (page->serial, shown);

            if (current.channels == 0 && page->channels > 0)
            {
                current.channels = page->channels;
                current.rate = page->rate;
                current.vorbisSerial = page->serial;
            }
        }
        else if (inGroup)
        {
            inGroup = false;

            if (links == 1)
            {
                first = current;

                // libvorbisfile refuses a file whose first link holds no Vorbis stream.
                if (first.channels == 0)
                {
                    stop = Stop::notVorbis;
                    break;
                }
            }
            else if (changes())
            {
                refuseCurrent();
                break;
            }
        }

        // A later link's pages of a stream shown under another serial number.
        if (links > 1)
        {
            for (const auto& [inFile, shown] : current.serials)
            {
                if (inFile == page->serial && shown != inFile)
                {
                    const auto length = page->end - page->start;
                    const auto* bytes = file.view (page->start, (int) length);

                    if (bytes == nullptr)
                        return {};

                    layout.rewrites.push_back ({ page->start, shown, oggChecksum (bytes, length, shown) });
                }
            }
        }

        if (current.channels > 0 && page->serial == current.vorbisSerial)
        {
            if (! current.headersEnded())
            {
                current.headerPackets += page->packetsEnded;
            }
            else if (page->granule > 0)
            {
                if (current.firstGranule < 0)
                    current.firstGranule = page->granule;

                current.granule = page->granule;
            }
        }

        // The first page holding sound has a positive granule position.
        if (inHeaders && page->granule > 0)
        {
            headerBytes += page->start - current.start;
            inHeaders = false;
        }

        largestPage = std::max (largestPage, page->end - page->start);
        at = page->end;

        // The links seen hold the sound the instrument keeps.
        if (! inGroup && first.channels > 0 && soundBefore + current.sound() >= (juce::int64) first.rate * keptSeconds)
        {
            end = at;
            stop = Stop::soundKept;
            break;
        }
    }

    if (stop == Stop::pagesStop)
    {
        // A later link of another rate, or whose headers the pages cut
        // short, and what follows it, is not shown.
        if (changes() || (links > 1 && ! current.headersEnded()))
            refuseCurrent();
        else if (inHeaders)
            headerBytes += (end >= 0 ? end : at) - current.start;
    }

    // Headers never lie beyond where the pages stop, nor does a link the walk
    // has not seen.
    layout.tailEnd = end >= 0 ? end : at;

    if (stop == Stop::notVorbis)
    {
        layout.tailEnd = file.size;
    }
    else if (links == 1 && stop != Stop::linkRefused)
    {
        const auto last = lastOggPage (file);
        const auto ofTheLink = [&] (const auto& serial) { return last.has_value() && serial.first == last->first; };

        if (std::any_of (current.serials.begin(), current.serials.end(), ofTheLink)
            && (last->first != current.vorbisSerial || last->second >= current.granule))
            layout.tailEnd = file.size;
    }

    while (! layout.rewrites.empty() && layout.rewrites.back().at >= layout.tailEnd)
        layout.rewrites.pop_back();

    layout.openingBytes = openingSlack + headerBytes + std::max (0, links - 1) * oggLinkCost (file.size, largestPage);
    return layout;
}
} // namespace vell::brisanca::soundfile
