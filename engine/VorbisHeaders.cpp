// The three headers of a Vorbis stream, read before the decoder sees them.
//
// libvorbis refuses much of what a damaged header holds, but not all of it:
// it takes a codebook of dimension 0 and later divides by that dimension when
// a residue uses the book (SIGFPE), or loops for ever working out the value
// table of such a book; it sorts a book's codewords on the stack, so a book
// of millions of codewords, a few bytes to write down, overflows it. A
// damaged header under a right page checksum would then take the whole
// process down. Here every header is read bit for bit as libvorbis reads it,
// refused wherever libvorbis itself would refuse it (when it reads the
// headers or when it builds its decoder from them), and refused besides where
// libvorbis would take a value it cannot safely decode with.
#include "VorbisHeaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace vell::brisanca::vorbisheaders
{
namespace
{
// The most codewords a book may use. libvorbis sorts them on the stack, 12
// bytes each, when it builds its decoder; the books encoders write use a few
// thousand at most.
constexpr std::int64_t mostUsedEntries = 1 << 16;

// Bits of a packet, least significant first, as libogg's bit reader takes
// them: a read that would run past the end gives -1 and spoils every read
// after it, so a header that ends too soon fails at its last check.
struct Bits
{
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0; // in bits
    bool overrun = false;

    std::int64_t read (int count)
    {
        if (overrun || at + (std::size_t) count > bytes.size() * 8)
        {
            overrun = true;
            return -1;
        }

        std::int64_t value = 0;

        for (int got = 0; got < count;)
        {
            const int bit = (int) (at & 7), take = std::min (8 - bit, count - got);
            value |= (std::int64_t) ((bytes[at >> 3] >> bit) & ((1 << take) - 1)) << got;
            got += take;
            at += (std::size_t) take;
        }

        return value;
    }

    // Passes over `count` bits; false where the packet holds fewer.
    bool skip (std::int64_t count)
    {
        if (overrun || count < 0 || (std::uint64_t) count > bytes.size() * 8 - at)
            return ! (overrun = true);

        at += (std::size_t) count;
        return true;
    }

    // Whole bytes not yet touched, as libvorbis weighs a length against the packet.
    std::int64_t bytesLeft() const { return (std::int64_t) bytes.size() - (std::int64_t) ((at + 7) / 8); }

    // Whether the packet begins with header type `type` and "vorbis".
    bool opens (int type)
    {
        if (read (8) != type)
            return false;

        for (const char letter : { 'v', 'o', 'r', 'b', 'i', 's' })
            if (read (8) != letter)
                return false;

        return true;
    }
};

// Bits needed to write `value`: 0 for 0, 1 for 1, 2 for 2 and 3, and so on.
int bitsFor (std::int64_t value)
{
    int bits = 0;

    for (; value > 0; value >>= 1)
        ++bits;

    return bits;
}

struct Codebook
{
    std::int64_t dimensions = 0, entries = 0;
    std::int64_t lookup = 0; // 0: no values, so no use in a residue or floor 0
};

struct Setup
{
    int channels = 0;
    std::vector<Codebook> books;
    std::int64_t floors = 0, residues = 0, mappings = 0;

    bool hasBook (std::int64_t book) const { return book >= 0 && book < (std::int64_t) books.size(); }

    // A book a residue or floor 0 takes vectors from.
    bool hasValueBook (std::int64_t book) const { return hasBook (book) && books[(size_t) book].lookup != 0; }
};

// Whether the codeword lengths of a book's used entries, in entry order,
// build a whole prefix code: neither more codewords of a length than fit, nor
// a branch left bare. libvorbis refuses either when it builds its decoder,
// but takes a book of a single codeword one bit long. This follows its own
// assignment of codewords, leaf by leaf.
bool codewordsFit (const std::vector<std::uint8_t>& lengths)
{
    std::uint32_t marker[33] = {}; // the next free codeword of each length

    for (const int length : lengths)
    {
        std::uint32_t entry = marker[length];

        if (length < 32 && (entry >> length) != 0)
            return false;

        for (int j = length; j > 0; --j)
        {
            if ((marker[j] & 1) != 0)
            {
                marker[j] = j == 1 ? marker[1] + 1 : marker[j - 1] << 1;
                break;
            }

            ++marker[j];
        }

        for (int j = length + 1; j < 33 && (marker[j] >> 1) == entry; ++j)
        {
            entry = marker[j];
            marker[j] = marker[j - 1] << 1;
        }
    }

    if (lengths.size() == 1 && marker[2] == 2)
        return true;

    for (int i = 1; i < 33; ++i)
        if ((marker[i] & (0xffffffffu >> (32 - i))) != 0)
            return false;

    return true;
}

// The values each dimension of a book of lookup type 1 takes: the most whose
// `dimensions`-th power does not pass `entries`.
std::int64_t lookup1Values (std::int64_t entries, std::int64_t dimensions)
{
    const auto fits = [&] (std::int64_t values)
    {
        std::int64_t product = 1;

        for (std::int64_t i = 0; i < dimensions; ++i)
        {
            if (entries / values < product)
                return false;

            product *= values;
        }

        return true;
    };

    auto values = std::max<std::int64_t> (1, (std::int64_t) std::floor (std::pow ((double) entries, 1.0 / (double) dimensions)));

    while (values > 1 && ! fits (values))
        --values;

    while (fits (values + 1))
        ++values;

    return values;
}

bool readCodebook (Bits& bits, Codebook& book)
{
    if (bits.read (24) != 0x564342)
        return false;

    book.dimensions = bits.read (16);
    book.entries = bits.read (24);

    if (book.dimensions < 1 || book.entries < 1 || bitsFor (book.dimensions) + bitsFor (book.entries) > 24)
        return false;

    std::vector<std::uint8_t> lengths; // of the used entries

    const auto use = [&] (std::int64_t length, std::int64_t count)
    {
        if ((std::int64_t) lengths.size() + count > mostUsedEntries)
            return false;

        lengths.insert (lengths.end(), (size_t) count, (std::uint8_t) length);
        return true;
    };

    switch (bits.read (1))
    {
        case 0: // a length for each entry, or for each entry marked used
        {
            const auto sparse = bits.read (1);

            if ((book.entries * (sparse != 0 ? 1 : 5) + 7) >> 3 > bits.bytesLeft())
                return false;

            for (std::int64_t i = 0; i < book.entries; ++i)
            {
                if (sparse != 0 && bits.read (1) != 1)
                    continue;

                const auto length = bits.read (5) + 1;

                if (length == 0 || ! use (length, 1))
                    return false;
            }

            break;
        }
        case 1: // runs of entries of each length, shortest first
        {
            auto length = bits.read (5) + 1;

            for (std::int64_t i = 0; i < book.entries; ++length)
            {
                const auto run = bits.read (bitsFor (book.entries - i));

                if (run < 0 || length > 32 || run > book.entries - i || (run > 0 && ((run - 1) >> (length - 1)) > 1)
                    || ! use (length, run))
                    return false;

                i += run;
            }

            break;
        }
        default: return false;
    }

    book.lookup = bits.read (4);

    if (book.lookup == 1 || book.lookup == 2)
    {
        bits.skip (32 + 32); // least value and step, as floats
        const auto valueBits = bits.read (4) + 1;
        bits.read (1); // whether values add up along the vector
        const auto values = book.lookup == 1 ? lookup1Values (book.entries, book.dimensions) : book.entries * book.dimensions;

        if (bits.overrun || (values * valueBits + 7) >> 3 > bits.bytesLeft() || ! bits.skip (values * valueBits))
            return false;
    }
    else if (book.lookup != 0)
    {
        return false;
    }

    return ! bits.overrun && (lengths.empty() || codewordsFit (lengths));
}

bool readCodebooks (Bits& bits, Setup& setup)
{
    const auto count = bits.read (8) + 1;

    for (std::int64_t i = 0; i < count; ++i)
        if (! readCodebook (bits, setup.books.emplace_back()))
            return false;

    return count > 0;
}

// Placeholders for a time domain transform that Vorbis I never gave one: each must say 0.
bool readTimeDomain (Bits& bits)
{
    const auto count = bits.read (6) + 1;

    for (std::int64_t i = 0; i < count; ++i)
        if (bits.read (16) != 0)
            return false;

    return count > 0;
}

bool readFloor0 (Bits& bits, const Setup& setup)
{
    const auto order = bits.read (8), rate = bits.read (16), barkMapSize = bits.read (16);
    bits.read (6); // amplitude bits
    bits.read (8); // amplitude offset
    const auto books = bits.read (4) + 1;

    if (order < 1 || rate < 1 || barkMapSize < 1 || books < 1)
        return false;

    for (std::int64_t i = 0; i < books; ++i)
        if (! setup.hasValueBook (bits.read (8)))
            return false;

    return true;
}

bool readFloor1 (Bits& bits, const Setup& setup)
{
    constexpr int mostPoints = 63; // besides the two ends

    const auto partitions = bits.read (5);
    std::vector<std::int64_t> partitionClasses;
    std::int64_t classes = 0;

    for (std::int64_t i = 0; i < partitions; ++i)
    {
        partitionClasses.push_back (bits.read (4));

        if (partitionClasses.back() < 0)
            return false;

        classes = std::max (classes, partitionClasses.back() + 1);
    }

    std::int64_t classDimensions[16] {};

    for (std::int64_t i = 0; i < classes; ++i)
    {
        classDimensions[i] = bits.read (3) + 1;
        const auto subclassBits = bits.read (2);

        if (subclassBits < 0 || (subclassBits > 0 && ! setup.hasBook (bits.read (8))))
            return false;

        for (int subclass = 0; subclass < (1 << subclassBits); ++subclass)
        {
            const auto book = bits.read (8) - 1; // -1: none

            if (book < -1 || book >= (std::int64_t) setup.books.size())
                return false;
        }
    }

    bits.read (2); // multiplier
    const auto rangeBits = bits.read (4);

    if (rangeBits < 0)
        return false;

    std::vector<std::int64_t> xs { 0, std::int64_t { 1 } << rangeBits };

    for (const auto partitionClass : partitionClasses)
    {
        if ((std::int64_t) xs.size() - 2 + classDimensions[partitionClass] > mostPoints)
            return false;

        for (std::int64_t i = 0; i < classDimensions[partitionClass]; ++i)
        {
            xs.push_back (bits.read ((int) rangeBits));

            if (xs.back() < 0 || xs.back() >= xs[1])
                return false;
        }
    }

    // The decoder draws a line between neighbouring points: two at one x
    // would give a line of no width.
    std::sort (xs.begin(), xs.end());
    return std::adjacent_find (xs.begin(), xs.end()) == xs.end();
}

bool readFloors (Bits& bits, Setup& setup)
{
    setup.floors = bits.read (6) + 1;

    for (std::int64_t i = 0; i < setup.floors; ++i)
    {
        const auto type = bits.read (16);

        if (! (type == 0 ? readFloor0 (bits, setup) : type == 1 && readFloor1 (bits, setup)))
            return false;
    }

    return setup.floors > 0;
}

// One residue, of any of the three types: they share one header.
bool readResidue (Bits& bits, const Setup& setup)
{
    const auto begin = bits.read (24), end = bits.read (24);
    bits.read (24); // partition size, less one
    const auto classifications = bits.read (6) + 1, classbook = bits.read (8);

    if (classbook < 0 || begin > end)
        return false;

    std::int64_t stageBooks = 0;

    for (std::int64_t i = 0; i < classifications; ++i)
    {
        auto cascade = bits.read (3);
        const auto more = bits.read (1);

        if (more < 0)
            return false;

        if (more == 1)
            cascade |= bits.read (5) << 3;

        if (cascade < 0)
            return false;

        for (; cascade != 0; cascade &= cascade - 1)
            ++stageBooks;
    }

    for (std::int64_t i = 0; i < stageBooks; ++i)
        if (! setup.hasValueBook (bits.read (8)))
            return false;

    if (! setup.hasBook (classbook))
        return false;

    // The classbook gives the classifications of `dimensions` partitions at
    // once, an entry for each way they may fall.
    const auto& book = setup.books[(size_t) classbook];
    std::int64_t ways = 1;

    for (std::int64_t i = 0; i < book.dimensions; ++i)
        if ((ways *= classifications) > book.entries)
            return false;

    return true;
}

bool readResidues (Bits& bits, Setup& setup)
{
    setup.residues = bits.read (6) + 1;

    for (std::int64_t i = 0; i < setup.residues; ++i)
    {
        const auto type = bits.read (16);

        if (type < 0 || type > 2 || ! readResidue (bits, setup))
            return false;
    }

    return setup.residues > 0;
}

bool readMapping (Bits& bits, const Setup& setup)
{
    const auto hasSubmaps = bits.read (1);
    const auto submaps = hasSubmaps == 1 ? bits.read (4) + 1 : 1;

    if (hasSubmaps < 0 || submaps < 1)
        return false;

    const auto coupled = bits.read (1);

    if (coupled < 0)
        return false;

    if (coupled == 1)
    {
        const auto steps = bits.read (8) + 1;
        const int channelBits = bitsFor (setup.channels - 1);

        if (steps < 1)
            return false;

        for (std::int64_t i = 0; i < steps; ++i)
        {
            const auto magnitude = bits.read (channelBits), angle = bits.read (channelBits);

            if (magnitude < 0 || angle < 0 || magnitude == angle || magnitude >= setup.channels || angle >= setup.channels)
                return false;
        }
    }

    if (bits.read (2) != 0) // reserved
        return false;

    if (submaps > 1)
        for (int channel = 0; channel < setup.channels; ++channel)
            if (const auto submap = bits.read (4); submap < 0 || submap >= submaps)
                return false;

    for (std::int64_t i = 0; i < submaps; ++i)
    {
        bits.read (8); // time domain placeholder
        const auto floor = bits.read (8), residue = bits.read (8);

        if (floor < 0 || floor >= setup.floors || residue < 0 || residue >= setup.residues)
            return false;
    }

    return true;
}

bool readMappings (Bits& bits, Setup& setup)
{
    setup.mappings = bits.read (6) + 1;

    for (std::int64_t i = 0; i < setup.mappings; ++i)
        if (bits.read (16) != 0 || ! readMapping (bits, setup))
            return false;

    return setup.mappings > 0;
}

bool readModes (Bits& bits, const Setup& setup)
{
    const auto modes = bits.read (6) + 1;

    for (std::int64_t i = 0; i < modes; ++i)
    {
        bits.read (1); // block flag: short or long
        const auto window = bits.read (16), transform = bits.read (16), mapping = bits.read (8);

        if (window != 0 || transform != 0 || mapping < 0 || mapping >= setup.mappings)
            return false;
    }

    return modes > 0;
}

// The channel count, or 0 where the identification header is not one the decoder takes.
int readIdentification (std::span<const std::uint8_t> packet)
{
    Bits bits { packet };

    if (! bits.opens (1) || bits.read (32) != 0) // version
        return 0;

    const auto channels = bits.read (8), rate = bits.read (32);
    bits.skip (3 * 32); // bit rates
    const auto shortBlock = bits.read (4), longBlock = bits.read (4);

    // Blocks of 64 to 8192 samples, the long ones no shorter.
    if (channels < 1 || rate < 1 || shortBlock < 6 || longBlock < shortBlock || longBlock > 13 || bits.read (1) != 1)
        return 0;

    return (int) channels;
}

bool commentDecodable (std::span<const std::uint8_t> packet)
{
    Bits bits { packet };

    if (! bits.opens (3))
        return false;

    const auto vendorBytes = bits.read (32);

    if (vendorBytes > bits.bytesLeft() || ! bits.skip (vendorBytes * 8))
        return false;

    const auto comments = bits.read (32);

    if (comments < 0 || comments > bits.bytesLeft() / 4)
        return false;

    for (std::int64_t i = 0; i < comments; ++i)
        if (const auto bytes = bits.read (32); bytes > bits.bytesLeft() || ! bits.skip (bytes * 8))
            return false;

    return bits.read (1) == 1;
}

bool setupDecodable (std::span<const std::uint8_t> packet, int channels)
{
    Bits bits { packet };
    Setup setup { channels };

    return bits.opens (5) && readCodebooks (bits, setup) && readTimeDomain (bits) && readFloors (bits, setup)
           && readResidues (bits, setup) && readMappings (bits, setup) && readModes (bits, setup) && bits.read (1) == 1;
}
} // namespace
} // namespace vell::brisanca::vorbisheaders

namespace vell::brisanca
{
bool vorbisHeadersDecodable (std::span<const std::uint8_t> identification, std::span<const std::uint8_t> comment,
                             std::span<const std::uint8_t> setup)
{
    using namespace vorbisheaders;
    const int channels = readIdentification (identification);
    return channels > 0 && commentDecodable (comment) && setupDecodable (setup, channels);
}
} // namespace vell::brisanca
