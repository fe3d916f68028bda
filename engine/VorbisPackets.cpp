#include "engine/VorbisPackets.h"

#include "engine/VorbisHeaders.h"

#include <algorithm>
#include <cstring>

namespace vell::brisanca::soundfile
{
namespace
{
// The most pages missing at a hole whose packets a page after it may claim:
// a damaged file loses a few.
constexpr juce::int64 mostMissingPages = 16;
} // namespace

VorbisPackets::VorbisPackets()
{
    vorbis_info_init (&info);
    vorbis_comment_init (&comment);
}

VorbisPackets::~VorbisPackets()
{
    vorbis_comment_clear (&comment);
    vorbis_info_clear (&info);
}

int VorbisPackets::longestBlock() const
{
    return state == Headers::decodable ? (int) vorbis_info_blocksize (const_cast<vorbis_info*> (&info), 1) : 0;
}

void VorbisPackets::take (const juce::uint8* page, juce::int64 length)
{
    const int segments = page[26];
    const auto sequence = (juce::int64) juce::ByteOrder::littleEndianInt (page + 18);

    // As libogg takes pages: a page out of sequence drops the packet that was
    // being put together, and a page that continues a packet the stream does
    // not have begins with the rest of one it passes over.
    if (nextSequence >= 0 && sequence != nextSequence)
    {
        inPacket = false;
        missingPages += std::clamp<juce::int64> (sequence - nextSequence, 1, mostMissingPages);
    }

    nextSequence = sequence + 1;
    bool passing = (page[5] & 1) != 0 && ! inPacket;
    const auto* body = page + 27 + segments;
    juce::int64 at = 0;
    int packetsEnded = 0;

    for (int segment = 0; segment < segments && state != Headers::refused; ++segment)
    {
        const int bytes = page[27 + segment];

        if (27 + segments + at + bytes > length)
            break;

        const auto* piece = body + at;
        at += bytes;

        if (passing)
        {
            passing = bytes == 255;
            continue;
        }

        if (! inPacket)
        {
            packet.clear();
            packetBytes = 0;
            inPacket = true;
        }

        if (state == Headers::coming)
            packet.insert (packet.end(), piece, piece + bytes); // grows by doubling: a large header costs its own size
        else
            for (int i = 0; i < bytes && packetBytes + i < (juce::int64) sizeof (opening); ++i)
                opening[packetBytes + i] = piece[i];

        packetBytes += bytes;

        if (bytes < 255)
        {
            inPacket = false;
            ++packetsEnded;
            takePacket();
        }
    }

    claim = (juce::int64) juce::ByteOrder::littleEndianInt64 (page + 6);
    checked = state == Headers::decodable && soundSeen && claim != -1;

    if (checked)
        believe (claim, packetsEnded);
}

void VorbisPackets::takePacket()
{
    if (state == Headers::coming)
    {
        if (headerPackets.size() != 1)
            tableBytes += (juce::int64) packet.size();

        headerPackets.push_back (std::move (packet));
        packet.clear();

        if (headerPackets.size() == 3)
            readHeaders();

        return;
    }

    if (state != Headers::decodable)
        return;

    // The block of an audio packet is named by its first bits: a packet that
    // names none gives nothing, as the decoder passes over it.
    ogg_packet audio {};
    audio.packet = opening;
    audio.bytes = (long) std::min<juce::int64> (packetBytes, (juce::int64) sizeof (opening));
    const long block = vorbis_packet_blocksize (&info, &audio);

    if (block < 0)
        return;

    lastGiven = lastBlock >= 0 ? (lastBlock + block) / 4 : 0;
    decoded += lastGiven;

    lastBlock = block;
    soundSeen = true;
}

void VorbisPackets::readHeaders()
{
    const auto span = [&] (int i)
    { return std::span<const std::uint8_t> (headerPackets[(size_t) i]); };

    state = vorbisHeadersDecodable (span (0), span (1), span (2)) ? Headers::decodable : Headers::refused;

    for (int i = 0; i < 3 && state == Headers::decodable; ++i)
    {
        ogg_packet header {};
        header.packet = headerPackets[(size_t) i].data();
        header.bytes = (long) headerPackets[(size_t) i].size();
        header.b_o_s = i == 0;
        header.packetno = i;

        if (vorbis_synthesis_headerin (&info, &comment, &header) != 0)
            state = Headers::refused;
    }

    headerPackets.clear();
}

void VorbisPackets::believe (juce::int64 claimedGranule, int packetsEnded)
{
    if (start < 0)
    {
        // The first page holding sound places it: its packets' sound ends
        // where it says, and a stream that begins before 0 starts at 0. The
        // decoder trims the start of a stream that begins before 0 only out
        // of what the page's last packet gives: a page that claims less than
        // that leaves lies, and is believed at what its packets give.
        if (claimedGranule < decoded - lastGiven)
            claimedGranule = decoded;

        base = claimedGranule - decoded;
        start = std::max<juce::int64> (0, base);
        granule = claimedGranule;
        missingPages = 0;
        return;
    }

    if (missingPages > 0)
    {
        const auto most = granule + (packetsEnded + 255 * missingPages) * (juce::int64) (longestBlock() / 2);
        granule = std::min (claimedGranule, most);
        base = granule - decoded;
        missingPages = 0;
        return;
    }

    // Past the first, a page claims what its packets give, or less where the
    // stream ends within them; one that claims more, or less than the page
    // before it, is believed at what they give.
    const auto given = base + decoded;
    granule = claimedGranule < granule ? given : std::min (claimedGranule, given);
}
} // namespace vell::brisanca::soundfile
