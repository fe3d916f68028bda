// The check of a Vorbis stream's three headers before the decoder sees them:
// every stream oggenc writes passes it, hand-made headers that hold one value
// libvorbis cannot use are each refused, and of thousands of headers of a
// real stream changed byte by byte, none it passes makes libvorbis crash,
// hang or refuse the stream (each is decoded in a child process, with its
// audio packets, by libvorbis itself).
#include "engine/VorbisHeaders.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

using namespace vell::brisanca;
using vell::testkit::ChildEnd;
using vell::testkit::inChild;

namespace
{
using Packet = std::vector<std::uint8_t>;

struct Stream
{
    Packet identification, comment, setup;
    std::vector<Packet> audio;
};

bool passes (const Stream& stream) { return vorbisHeadersDecodable (stream.identification, stream.comment, stream.setup); }

// The packets of the first stream of the Ogg file `file`.
Stream streamOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes));

    ogg_sync_state sync;
    ogg_sync_init (&sync);
    std::memcpy (ogg_sync_buffer (&sync, (long) bytes.getSize()), bytes.getData(), bytes.getSize());
    ogg_sync_wrote (&sync, (long) bytes.getSize());

    ogg_stream_state packets;
    ogg_page page;
    ogg_packet packet;
    std::vector<Packet> all;

    ogg_stream_init (&packets, 0);

    while (ogg_sync_pageout (&sync, &page) == 1)
    {
        if (ogg_page_bos (&page) != 0)
            ogg_stream_reset_serialno (&packets, ogg_page_serialno (&page));

        ogg_stream_pagein (&packets, &page);

        while (ogg_stream_packetout (&packets, &packet) == 1)
            all.emplace_back (packet.packet, packet.packet + packet.bytes);
    }

    ogg_stream_clear (&packets);
    ogg_sync_clear (&sync);
    EXPECT_GE (all.size(), 4u) << file.getFileName();
    all.resize (std::max<size_t> (all.size(), 3));
    return { all[0], all[1], all[2], std::vector<Packet> (all.begin() + 3, all.end()) };
}

// Whether libvorbis takes the stream's headers and builds its decoder from
// them, then decodes every audio packet. A crash or hang here ends the child
// process it runs in.
bool libvorbisDecodes (const Stream& stream)
{
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init (&info);
    vorbis_comment_init (&comment);
    bool taken = true;
    long number = 0;

    for (const auto* header : { &stream.identification, &stream.comment, &stream.setup })
    {
        ogg_packet packet { const_cast<std::uint8_t*> (header->data()), (long) header->size(), number == 0, 0, 0, number };
        taken = taken && vorbis_synthesis_headerin (&info, &comment, &packet) == 0;
        ++number;
    }

    vorbis_dsp_state decoder;
    taken = taken && vorbis_synthesis_init (&decoder, &info) == 0;

    if (taken)
    {
        vorbis_block block;
        vorbis_block_init (&decoder, &block);

        for (const auto& audio : stream.audio)
        {
            ogg_packet packet { const_cast<std::uint8_t*> (audio.data()), (long) audio.size(), 0, 0, -1, number++ };

            if (vorbis_synthesis (&block, &packet) == 0)
                vorbis_synthesis_blockin (&decoder, &block);

            float** pcm = nullptr;

            for (int frames; (frames = vorbis_synthesis_pcmout (&decoder, &pcm)) > 0;)
                vorbis_synthesis_read (&decoder, frames);
        }

        vorbis_block_clear (&block);
        vorbis_dsp_clear (&decoder);
    }

    vorbis_comment_clear (&comment);
    vorbis_info_clear (&info);
    return taken;
}

// A header written field by field, each field named so that a case can
// change it; fields of one name are told apart by a number after the name.
struct Field
{
    std::string name;
    std::uint64_t value;
    int bits;
};

using Fields = std::vector<Field>;

// The fields packed least significant bit first, as Vorbis packs them.
Packet packed (const Fields& fields)
{
    Packet bytes;
    size_t at = 0;

    for (const auto& field : fields)
        for (int bit = 0; bit < field.bits; ++bit, ++at)
        {
            if (at % 8 == 0)
                bytes.push_back (0);

            bytes.back() |= (std::uint8_t) (((field.value >> bit) & 1) << (at % 8));
        }

    return bytes;
}

Fields::iterator fieldNamed (Fields& fields, const std::string& name)
{
    const auto found = std::find_if (fields.begin(), fields.end(), [&] (const Field& field) { return field.name == name; });
    EXPECT_NE (found, fields.end()) << name;
    return found;
}

void set (Fields& fields, const std::string& name, std::uint64_t value)
{
    if (auto field = fieldNamed (fields, name); field != fields.end())
        field->value = value;
}

void append (Fields& fields, std::initializer_list<Field> more) { fields.insert (fields.end(), more); }

void appendOpening (Fields& fields, int type)
{
    append (fields, { { "type", (std::uint64_t) type, 8 } });

    for (const char letter : std::string ("vorbis"))
        append (fields, { { "magic", (std::uint64_t) letter, 8 } });
}

// A codebook of `lengths` (codeword lengths less one, all entries used),
// with a lookup table of type 1 of one-bit values when `lookup`.
void appendBook (Fields& fields, int number, int dimensions, const std::vector<int>& lengths, bool lookup)
{
    const auto book = "book " + std::to_string (number) + " ";
    append (fields, { { book + "sync", 0x564342, 24 },
                      { book + "dimensions", (std::uint64_t) dimensions, 16 },
                      { book + "entries", lengths.size(), 24 },
                      { book + "ordered", 0, 1 },
                      { book + "sparse", 0, 1 } });

    for (size_t i = 0; i < lengths.size(); ++i)
        append (fields, { { book + "length " + std::to_string (i), (std::uint64_t) lengths[i], 5 } });

    append (fields, { { book + "lookup", lookup ? 1u : 0u, 4 } });

    if (lookup)
    {
        append (fields, { { book + "least", 0, 32 }, { book + "step", 0x60200000, 32 }, { book + "value bits", 0, 4 }, { book + "sequence", 0, 1 } });

        for (int value = 0; value < 2; ++value) // two values a dimension: 2^dimensions entries
            append (fields, { { book + "value " + std::to_string (value), (std::uint64_t) value, 1 } });
    }
}

// A small identification header of three channels, blocks of 256 and 2048.
Fields identificationFields()
{
    Fields fields;
    appendOpening (fields, 1);
    append (fields, { { "version", 0, 32 },
                      { "channels", 3, 8 },
                      { "rate", 44100, 32 },
                      { "highest bit rate", 0, 32 },
                      { "nominal bit rate", 0, 32 },
                      { "lowest bit rate", 0, 32 },
                      { "short block", 8, 4 },
                      { "long block", 11, 4 },
                      { "framing", 1, 1 } });
    return fields;
}

Fields commentFields()
{
    Fields fields;
    appendOpening (fields, 3);
    append (fields, { { "vendor bytes", 1, 32 }, { "vendor", 'x', 8 }, { "comments", 1, 32 }, { "comment bytes", 3, 32 }, { "comment", 'a' | ('=' << 8) | ('b' << 16), 24 }, { "framing", 1, 1 } });
    return fields;
}

// A small setup header libvorbis takes: four books (residue values, a
// classbook of two entries, an ordered book, a book of one codeword), a
// floor of type 1, a residue of type 2, a mapping of two submaps with one
// coupling step, and two modes.
Fields setupFields()
{
    Fields fields;
    appendOpening (fields, 5);
    append (fields, { { "books", 3, 8 } });
    appendBook (fields, 0, 2, { 1, 1, 1, 1 }, true);
    appendBook (fields, 1, 1, { 0, 0 }, false);
    append (fields, { { "book 2 sync", 0x564342, 24 },
                      { "book 2 dimensions", 1, 16 },
                      { "book 2 entries", 4, 24 },
                      { "book 2 ordered", 1, 1 },
                      { "book 2 first length", 1, 5 }, // less one
                      { "book 2 run", 4, 3 },
                      { "book 2 lookup", 0, 4 } });
    appendBook (fields, 3, 1, { 0 }, false);

    append (fields, { { "time domains", 0, 6 }, { "time domain", 0, 16 } });

    append (fields, { { "floors", 0, 6 },
                      { "floor type", 1, 16 },
                      { "floor partitions", 1, 5 },
                      { "floor partition class", 0, 4 },
                      { "floor class dimensions", 1, 3 }, // less one
                      { "floor class subclass bits", 0, 2 },
                      { "floor subclass book", 3, 8 }, // more one
                      { "floor multiplier", 1, 2 },
                      { "floor range bits", 8, 4 },
                      { "floor x 0", 64, 8 },
                      { "floor x 1", 128, 8 } });

    append (fields, { { "residues", 0, 6 },
                      { "residue type", 2, 16 },
                      { "residue begin", 0, 24 },
                      { "residue end", 256, 24 },
                      { "residue partition size", 15, 24 }, // less one
                      { "residue classifications", 1, 6 }, // less one
                      { "residue classbook", 1, 8 },
                      { "residue cascade 0", 0, 3 },
                      { "residue cascade more 0", 0, 1 },
                      { "residue cascade 1", 1, 3 },
                      { "residue cascade more 1", 0, 1 },
                      { "residue book", 0, 8 } });

    append (fields, { { "mappings", 0, 6 },
                      { "mapping type", 0, 16 },
                      { "mapping has submaps", 1, 1 },
                      { "mapping submaps", 1, 4 }, // less one
                      { "mapping coupled", 1, 1 },
                      { "mapping coupling steps", 0, 8 }, // less one
                      { "coupling magnitude", 0, 2 },
                      { "coupling angle", 1, 2 },
                      { "mapping reserved", 0, 2 },
                      { "mapping mux 0", 0, 4 },
                      { "mapping mux 1", 1, 4 },
                      { "mapping mux 2", 0, 4 } });

    for (int submap = 0; submap < 2; ++submap)
        append (fields, { { "submap time", 0, 8 }, { "submap floor " + std::to_string (submap), 0, 8 }, { "submap residue " + std::to_string (submap), 0, 8 } });

    append (fields, { { "modes", 1, 6 } });

    for (int mode = 0; mode < 2; ++mode)
    {
        const auto name = "mode " + std::to_string (mode) + " ";
        append (fields, { { name + "block flag", (std::uint64_t) mode, 1 },
                          { name + "window", 0, 16 },
                          { name + "transform", 0, 16 },
                          { name + "mapping", 0, 8 } });
    }

    append (fields, { { "framing", 1, 1 } });
    return fields;
}

struct HandMade
{
    Fields identification = identificationFields(), comment = commentFields(), setup = setupFields();

    Stream stream() const { return { packed (identification), packed (comment), packed (setup), {} }; }
};

// A stream's headers with each of a few thousand single-byte changes: every
// bit of the identification and setup headers flipped in turn, and bytes of
// the setup header set to other values at random (seeded, so every run tries
// the same). Each is named by its packet, byte and new value.
struct Change
{
    bool inSetup;
    size_t at;
    std::uint8_t value;

    Stream applied (Stream stream) const
    {
        (inSetup ? stream.setup : stream.identification)[at] = value;
        return stream;
    }
};

std::vector<Change> changesOf (const Stream& stream, int randomChanges)
{
    std::vector<Change> changes;

    for (const bool inSetup : { false, true })
    {
        const auto& packet = inSetup ? stream.setup : stream.identification;

        for (size_t at = 0; at < packet.size(); ++at)
            for (int bit = 0; bit < 8; ++bit)
                changes.push_back ({ inSetup, at, (std::uint8_t) (packet[at] ^ (1 << bit)) });
    }

    std::mt19937 random (73);

    for (int i = 0; i < randomChanges; ++i)
    {
        const auto at = random() % stream.setup.size();
        const auto value = (std::uint8_t) (stream.setup[at] + 1 + random() % 255);
        changes.push_back ({ true, at, value });
    }

    return changes;
}

// How libvorbis, in a child process, ends with every change in `changes`:
// returning true when it took each stream and decoded it.
ChildEnd decodedInChild (const Stream& stream, const std::vector<Change>& changes)
{
    return inChild ([&]
    {
        bool all = true;

        for (const auto& change : changes)
            all = libvorbisDecodes (change.applied (stream)) && all;

        return all;
    }, 60);
}

// The changes among `changes` that libvorbis does not decode safely, found
// by halving a batch that did not end well until each such change stands
// alone.
void findFaults (const Stream& stream, const std::vector<Change>& changes, std::vector<std::string>& faults)
{
    const auto end = decodedInChild (stream, changes);

    if (end == ChildEnd::returnedTrue)
        return;

    if (changes.size() == 1)
    {
        const auto& change = changes.front();
        faults.push_back ((change.inSetup ? "setup" : "identification") + std::string (" byte ") + std::to_string (change.at)
                          + " set to " + std::to_string (change.value) + ": libvorbis " + ::testing::PrintToString (end));
        return;
    }

    const auto half = changes.begin() + (std::ptrdiff_t) (changes.size() / 2);
    findFaults (stream, { changes.begin(), half }, faults);
    findFaults (stream, { half, changes.end() }, faults);
}

// Whether libvorbisfile, given the Ogg file `file` whole, opens it, seeks
// and reads it to its end, as the framework's reader does.
bool libvorbisfilePlays (const juce::File& file)
{
    OggVorbis_File opened;

    if (ov_fopen (file.getFullPathName().toRawUTF8(), &opened) != 0)
        return false;

    ov_pcm_seek (&opened, 100);
    float** pcm = nullptr;
    int link = 0;

    while (ov_read_float (&opened, &pcm, 4096, &link) > 0)
        ;

    ov_clear (&opened);
    return true;
}

// The Ogg file `bytes`, of three pages, with byte `at` of its setup header
// (on its second page) set to `value` and that page's checksum made right.
juce::MemoryBlock withSetupByte (juce::MemoryBlock bytes, size_t at, std::uint8_t value)
{
    auto* data = static_cast<std::uint8_t*> (bytes.getData());
    const auto pageLength = [&] (size_t page)
    {
        size_t length = 27 + data[page + 26];

        for (int segment = 0; segment < data[page + 26]; ++segment)
            length += data[page + 27 + segment];

        return length;
    };

    const auto second = pageLength (0), header = 27 + (size_t) data[second + 26];
    const std::uint8_t opening[] = { 5, 'v', 'o', 'r', 'b', 'i', 's' };
    auto* setup = std::search (data + second + header, data + second + pageLength (second), opening, opening + 7);
    setup[at] = value;
    ogg_page page { data + second, (long) header, data + second + header, (long) (pageLength (second) - header) };
    ogg_page_checksum_set (&page);
    return bytes;
}
} // namespace

TEST (VorbisHeaders, EveryStreamOggencWritesPasses)
{
    const auto folder = vell::testkit::fixtureFolder ("vorbis headers");
    const struct
    {
        const char* name;
        int channels, rate;
        juce::StringArray options;
    } encodings[] = {
        { "mono 8 kHz, lowest quality", 1, 8000, { "-q", "-1" } },
        { "mono 22.05 kHz", 1, 22050, { "-q", "3" } },
        { "stereo 44.1 kHz, lowest quality", 2, 44100, { "-q", "-1" } },
        { "stereo 44.1 kHz", 2, 44100, { "-q", "3" } },
        { "stereo 44.1 kHz, highest quality", 2, 44100, { "-q", "10" } },
        { "stereo 48 kHz at a managed bit rate", 2, 48000, { "--managed", "-b", "128" } },
        { "stereo 96 kHz, highest quality", 2, 96000, { "-q", "10" } },
        { "5.1 at 48 kHz", 6, 48000, { "-q", "5" } },
        { "5.1 at 44.1 kHz, lowest quality", 6, 44100, { "-q", "-1" } },
        { "three channels at 32 kHz", 3, 32000, { "-q", "6" } },
    };

    for (const auto& encoding : encodings)
    {
        SCOPED_TRACE (encoding.name);
        const auto file = vell::testkit::oggSound (folder, encoding.name, encoding.channels, encoding.rate, 0.3,
                                                   { "pinknoise" }, encoding.options);
        EXPECT_TRUE (passes (streamOf (file)));
    }
}

TEST (VorbisHeaders, AHeaderHoldingAValueTheDecoderCannotUseIsRefused)
{
    // The hand-made headers pass, and libvorbis takes them and builds its
    // decoder from them: each case below differs from them in one way.
    const HandMade good;
    ASSERT_TRUE (passes (good.stream()));
    EXPECT_EQ (inChild ([&] { return libvorbisDecodes (good.stream()); }), ChildEnd::returnedTrue);

    const auto identification = [] (const std::string& name, std::uint64_t value)
    { return [=] (HandMade& made) { set (made.identification, name, value); }; };
    const auto comment = [] (const std::string& name, std::uint64_t value)
    { return [=] (HandMade& made) { set (made.comment, name, value); }; };
    const auto setup = [] (const std::string& name, std::uint64_t value)
    { return [=] (HandMade& made) { set (made.setup, name, value); }; };

    const struct
    {
        const char* name;
        std::function<void (HandMade&)> change;
    } cases[] = {
        { "an identification header of another type", identification ("type", 3) },
        { "an identification header not marked vorbis", identification ("magic", 'V') },
        { "version 1", identification ("version", 1) },
        { "no channels", identification ("channels", 0) },
        { "a rate of 0", identification ("rate", 0) },
        { "short blocks of 32 samples", identification ("short block", 5) },
        { "long blocks shorter than the short ones", identification ("long block", 7) },
        { "long blocks of 16384 samples", identification ("long block", 14) },
        { "an identification header without its framing bit", identification ("framing", 0) },
        { "a vendor name longer than the comment header", comment ("vendor bytes", 1000) },
        { "more comments than the header holds", comment ("comments", 1000) },
        { "a comment longer than the header", comment ("comment bytes", 1000) },
        { "a comment header without its framing bit", comment ("framing", 0) },
        { "a setup header of another type", setup ("type", 1) },
        { "a codebook out of sync", setup ("book 1 sync", 0x564343) },
        { "a residue's book of dimension 0 (the decoder divides by it)", setup ("book 0 dimensions", 0) },
        { "a classbook of dimension 0", setup ("book 1 dimensions", 0) },
        { "a codebook of no entries", setup ("book 3 entries", 0) },
        { "a codebook of more dimensions and entries than 24 bits hold", setup ("book 0 entries", 1 << 22) },
        { "codeword lengths longer than the setup header", setup ("book 0 entries", 1 << 20) },
        { "a codebook of a lookup type that does not exist", setup ("book 0 lookup", 3) },
        { "a codebook of more codewords of a length than fit", setup ("book 0 length 0", 0) },
        { "a codebook leaving a branch of its codes bare", setup ("book 0 length 0", 2) },
        { "a codebook of a single codeword two bits long", setup ("book 3 length 0", 1) },
        { "an ordered codebook whose run passes its entries", setup ("book 2 run", 5) },
        { "an ordered codebook of more codewords of a length than fit", setup ("book 2 first length", 0) },
        { "a time domain value other than 0", setup ("time domain", 1) },
        { "a floor of type 2", setup ("floor type", 2) },
        { "a floor subclass book that does not exist", setup ("floor subclass book", 5) },
        { "a floor with two points at one x", setup ("floor x 1", 64) },
        { "a floor with a point at its left end", setup ("floor x 0", 0) },
        { "a floor of 64 points between its ends", [] (HandMade& made)
          {
              set (made.setup, "floor partitions", 8);
              set (made.setup, "floor class dimensions", 7);
              auto at = fieldNamed (made.setup, "floor partition class");
              at = made.setup.insert (at, 7, { "floor partition class", 0, 4 });
              at = fieldNamed (made.setup, "floor x 1") + 1;
              for (int x = 2; x < 64; ++x)
                  at = made.setup.insert (at, { "floor x", (std::uint64_t) (x + 128), 8 }) + 1;
          } },
        { "a residue of type 3", setup ("residue type", 3) },
        { "a residue that ends before it begins", setup ("residue begin", 300) },
        { "a residue classbook that does not exist", setup ("residue classbook", 4) },
        { "a residue classbook of fewer entries than the classifications", setup ("residue classbook", 3) },
        { "a residue book that does not exist", setup ("residue book", 4) },
        { "a residue book without values", setup ("residue book", 1) },
        { "a mapping of type 1", setup ("mapping type", 1) },
        { "a channel coupled with itself", setup ("coupling angle", 0) },
        { "a coupling step naming a fourth channel", setup ("coupling angle", 3) },
        { "a mapping's reserved bits set", setup ("mapping reserved", 1) },
        { "a channel in a third submap of two", setup ("mapping mux 1", 2) },
        { "a submap's floor that does not exist", setup ("submap floor 1", 1) },
        { "a submap's residue that does not exist", setup ("submap residue 1", 1) },
        { "a mode of window type 1", setup ("mode 1 window", 1) },
        { "a mode of transform type 1", setup ("mode 0 transform", 1) },
        { "a mode's mapping that does not exist", setup ("mode 1 mapping", 1) },
        { "a setup header without its framing bit", setup ("framing", 0) },
        { "a setup header cut short", [] (HandMade& made) { made.setup.resize (made.setup.size() / 2); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto made = good;
        c.change (made);
        EXPECT_FALSE (passes (made.stream()));
    }
}

TEST (VorbisHeaders, NoChangedByteOfARealStreamsHeadersThatPassesUpsetsTheDecoder)
{
    // The stream of the damaged file that crashed the host: 0.2 s of stereo
    // at quality 3; noise rather than a tone, so that its audio packets call
    // on many of its books.
    const auto folder = vell::testkit::fixtureFolder ("vorbis fuzz");
    const auto file = vell::testkit::oggSound (folder, "short", 2, 44100, 0.2, { "whitenoise" }, { "-q", "3" });
    const auto stream = streamOf (file);
    ASSERT_TRUE (passes (stream));

    // The damaged file itself: one byte of its setup header changed, its
    // page's checksum made right. Some such changes (a codebook's codeword
    // lengths that build no code) make libvorbis refuse to build its decoder,
    // and libvorbisfile then seeks and decodes with books left empty: a
    // division by a dimension of 0 (SIGFPE). Each change that takes
    // libvorbisfile down is refused.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    std::mt19937 random (1);
    int crashes = 0;

    for (int tried = 0; tried < 200 && crashes < 6; ++tried)
    {
        const auto at = 7 + random() % (stream.setup.size() - 7);
        const auto value = (std::uint8_t) (stream.setup[at] + 1 + random() % 255);
        const auto damaged = folder.getChildFile ("damaged.ogg");
        const auto changed = withSetupByte (bytes, at, value);
        ASSERT_TRUE (damaged.replaceWithData (changed.getData(), changed.getSize()));

        if (inChild ([&] { return libvorbisfilePlays (damaged); }, 60) == ChildEnd::crashed)
        {
            ++crashes;
            auto changedStream = stream;
            changedStream.setup[at] = value;
            EXPECT_FALSE (passes (changedStream)) << "setup byte " << at << " set to " << (int) value;
        }
    }

    EXPECT_GT (crashes, 0);

    std::vector<Change> passed;
    const auto changes = changesOf (stream, 4000);

    for (const auto& change : changes)
        if (passes (change.applied (stream)))
            passed.push_back (change);

    vell::testkit::reportFuzz ("changed Vorbis headers", (int) changes.size());
    vell::testkit::reportFuzz ("changed Vorbis headers that pass", (int) passed.size());

    std::vector<std::string> faults;
    constexpr size_t batch = 1000;

    for (size_t from = 0; from < passed.size(); from += batch)
        findFaults (stream, { passed.begin() + (std::ptrdiff_t) from, passed.begin() + (std::ptrdiff_t) std::min (passed.size(), from + batch) }, faults);

    EXPECT_TRUE (faults.empty()) << ::testing::PrintToString (faults);
}
