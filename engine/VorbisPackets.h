#pragma once

// The packets of one Vorbis stream of an Ogg file, followed page by page as
// the decoder takes them, for the walk through the file's pages.

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

#include <vorbis/codec.h>

namespace vell::brisanca::soundfile
{
// Follows the pages of one link's Vorbis stream: assembles its three header
// packets from them (a packet may span pages; what is kept is no more than
// the pages held), reads the headers as the decoder will, and counts the
// samples its audio packets give, as libvorbisfile counts them: the first
// gives none, each after it a quarter of its block and of the one before.
//
// A page's granule position is believed only as far as the packets before it
// bear it out: one claiming more sound than the stream's packets give, or
// less than the page before it, is believed at what they give. The first page
// holding sound may claim less than its packets give by what its last packet
// gives (the decoder trims that much from the start), and one claiming less
// still is believed at what they give too. After a hole (a page missing by its sequence
// number, passed over for its checksum or lost in a gap) the next page may
// claim what the packets lost with the missing pages, up to 16 pages of 255
// packets of the longest block, could have given.
class VorbisPackets
{
public:
    VorbisPackets();
    ~VorbisPackets();

    VorbisPackets (const VorbisPackets&) = delete;
    VorbisPackets& operator= (const VorbisPackets&) = delete;

    enum class Headers
    {
        coming,
        refused, // the decoder could not use them: a value it would divide by, index with or allocate from lies
        decodable
    };

    // Takes the stream's next page, whole and with its checksum holding.
    void take (const juce::uint8* page, juce::int64 length);

    Headers headers() const { return state; }

    // The granule position believed of the stream's latest page that claims
    // one, and where the page last taken claimed more than is believed, what
    // it is to be shown claiming instead.
    juce::int64 believed() const { return granule; }
    std::optional<juce::int64> corrected() const { return checked && claim != granule ? std::optional (granule) : std::nullopt; }

    // The samples the stream holds up to the page last taken: what its
    // granule position believed says, less where its sound starts (the
    // first page holding sound's position less what that page's packets
    // give, or 0), as libvorbisfile counts a link's length.
    juce::int64 sound() const { return start >= 0 ? std::max<juce::int64> (0, granule - start) : 0; }
    juce::int64 soundStart() const { return start; }

    // The longest block of the stream, once its headers are decodable.
    int longestBlock() const;

    // The bytes of the headers the decoder builds its tables from (the
    // identification and setup packets); the comment packet, cover pictures
    // and all, builds none.
    juce::int64 decoderBytes() const { return tableBytes; }

private:
    void takePacket();
    void readHeaders();
    void believe (juce::int64 claimedGranule, int packetsEnded);

    vorbis_info info;
    vorbis_comment comment;
    Headers state = Headers::coming;
    std::vector<std::vector<juce::uint8>> headerPackets;
    std::vector<juce::uint8> packet; // the header packet being put together
    juce::uint8 opening[2] {};  // the first bytes of the audio packet being put together
    juce::int64 packetBytes = 0;
    bool inPacket = false;
    juce::int64 nextSequence = -1, missingPages = 0;

    long lastBlock = -1;
    juce::int64 decoded = 0;        // the samples the audio packets ended so far give
    juce::int64 lastGiven = 0;      // what the latest of them gave
    juce::int64 tableBytes = 0;
    juce::int64 base = 0;           // the granule position before the first of them, as the pages bear it out
    juce::int64 start = -1;         // where the link's sound starts
    juce::int64 claim = -1, granule = -1;
    bool soundSeen = false;         // whether an audio packet has ended
    bool checked = false;           // whether the page last taken claimed a granule position that was weighed
};
} // namespace vell::brisanca::soundfile
