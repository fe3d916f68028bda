#include "processor/HostStateDecoding.h"

#include "processor/SafeXml.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace vell::brisanca
{
namespace
{
// Starts the bytes a faulty state text gives; then one byte, the fault.
constexpr char faultyTextMagic[4] = { 'V', 'B', 'X', '!' };

// Reads the framework's binary form of a tree without allocating, every step
// checked against the bytes left.
class BinaryTreeCheck
{
public:
    BinaryTreeCheck (const void* data, size_t size, int maxDepthToUse)
        : next (static_cast<const juce::uint8*> (data)), left (size), maxDepth (maxDepthToUse) {}

    enum class Tree
    {
        bad,
        whole,
        none, // an empty type name: the framework reads no tree and stops there
    };

    Tree tree (int depth)
    {
        const auto type = string();
        if (! type)
            return Tree::bad;
        if (*type == 0)
            return Tree::none;
        if (depth > maxDepth)
            return Tree::bad;

        // At a negative count of properties the framework ends this tree
        // there, and its parent reads on from the next byte.
        const auto properties = count();
        if (! properties)
            return Tree::bad;
        if (*properties < 0)
            return Tree::whole;
        for (juce::int64 i = 0; i < *properties; ++i)
        {
            const auto name = string();
            if (! name || (*name > 0 && ! value (depth)))
                return Tree::bad;
        }

        const auto children = count();
        if (! children)
            return Tree::bad;
        // A child without a type ends only this tree's children: the
        // framework goes on with its parent's next child.
        for (juce::int64 i = 0; i < *children; ++i)
        {
            const auto child = tree (depth + 1);
            if (child == Tree::bad)
                return Tree::bad;
            if (child == Tree::none)
                break;
        }
        return Tree::whole;
    }

private:
    const juce::uint8* next;
    size_t left;
    const int maxDepth;

    bool skip (juce::uint64 bytes)
    {
        if (bytes > left)
            return false;
        next += bytes;
        left -= (size_t) bytes;
        return true;
    }

    // A string ends at a zero byte, which must lie within the bytes; gives its length.
    std::optional<size_t> string()
    {
        const auto* end = static_cast<const juce::uint8*> (std::memchr (next, 0, left));
        if (end == nullptr)
            return std::nullopt;
        const auto length = (size_t) (end - next);
        skip (length + 1);
        return length;
    }

    // A compressed int: a byte with the number of bytes that follow (its top
    // bit for a negative value), then those bytes, least significant first.
    std::optional<juce::int64> compressedInt()
    {
        if (left == 0)
            return std::nullopt;
        const auto head = *next;
        skip (1);
        const int bytes = head & 0x7f;
        if (bytes > 4 || (size_t) bytes > left)
            return std::nullopt;
        juce::uint32 magnitude = 0;
        for (int i = 0; i < bytes; ++i)
            magnitude |= (juce::uint32) next[i] << (8 * i);
        skip ((juce::uint64) bytes);
        // -2^31 is no number of ours: the framework negates it, or counts a
        // list down from it, past what an int holds.
        if (magnitude == 0x80000000u)
            return std::nullopt;
        const auto number = (juce::int64) (juce::int32) magnitude; // read back as an int
        return (head & 0x80) != 0 ? -number : number;
    }

    // A count of things that follow: each takes at least a byte, so it is never
    // more than the bytes left. A negative count reads nothing.
    std::optional<juce::int64> count()
    {
        const auto n = compressedInt();
        if (! n || *n > (juce::int64) left)
            return std::nullopt;
        return n;
    }

    bool value (int depth)
    {
        const auto bytes = compressedInt();
        if (! bytes)
            return false;
        if (*bytes <= 0)
            return true; // no value: nothing more is read
        if (left == 0)
            return false;
        const auto marker = *next;
        skip (1);

        switch (marker)
        {
            case 1: return skip (4);                                      // int
            case 2: case 3: return true;                                  // bool
            case 4: case 6: return skip (8);                              // double, int64
            case 7:                                                       // array
            {
                const auto items = count();
                if (! items || depth > maxDepth)
                    return false;
                for (juce::int64 i = 0; i < *items; ++i)
                    if (! value (depth + 1))
                        return false;
                return true;
            }
            default: return skip ((juce::uint64) *bytes - 1); // text, bytes, or a kind skipped whole
        }
    }
};
} // namespace

StateTextFault checkStateText (juce::StringRef text)
{
    const auto size = vell::base64TextSize (text);
    if (! size)
        return StateTextFault::damaged;
    return *size > (juce::uint64) maxHostStateBytes ? StateTextFault::tooLarge : StateTextFault::none;
}

juce::MemoryBlock bytesOfFaultyStateText (StateTextFault fault)
{
    juce::MemoryBlock bytes (faultyTextMagic, sizeof (faultyTextMagic));
    const auto code = (char) fault;
    bytes.append (&code, 1);
    return bytes;
}

StateTextFault faultOfStateText (const void* data, size_t size)
{
    if (data == nullptr || size != sizeof (faultyTextMagic) + 1 || std::memcmp (data, faultyTextMagic, sizeof (faultyTextMagic)) != 0)
        return StateTextFault::none;
    const auto code = static_cast<const juce::uint8*> (data)[sizeof (faultyTextMagic)];
    return code == (juce::uint8) StateTextFault::damaged || code == (juce::uint8) StateTextFault::tooLarge
               ? (StateTextFault) code
               : StateTextFault::none;
}

bool mendVst3PrivateDataClaim (juce::MemoryBlock& chunk)
{
    // The framework compares the chunk's last bytes as a text with the name:
    // the bytes themselves, as a text ends at a zero byte.
    constexpr auto nameSize = vst3PrivateDataName.size();
    constexpr auto tail = 8 + nameSize; // the size, then the name
    const auto size = chunk.getSize();
    const auto* bytes = static_cast<const char*> (chunk.getData());
    if (size < tail || std::memcmp (bytes + size - nameSize, vst3PrivateDataName.data(), nameSize) != 0)
        return false;

    // It reads the data back from before the size, then the eight zero bytes
    // before the data: all of it must lie within the chunk.
    auto* claim = static_cast<char*> (chunk.getData()) + size - tail;
    const auto claimed = (juce::uint64) juce::ByteOrder::littleEndianInt64 (claim);
    if (size >= tail + 8 && claimed <= size - tail - 8)
        return false;

    if (size >= tail + 8)
        std::memset (claim, 0, 8);
    else
        chunk.setSize (size - tail); // fewer than eight bytes, which cannot end in the name
    return true;
}

bool isBoundedBinaryTree (const void* data, size_t size, int maxDepth)
{
    if (data == nullptr)
        return size == 0;
    return BinaryTreeCheck (data, size, maxDepth).tree (0) != BinaryTreeCheck::Tree::bad;
}
} // namespace vell::brisanca

// The framework's LV2 restore decodes the host's text with
// MemoryBlock::fromBase64Encoding, which sizes the block from the number the
// text begins with: a claim of -1 or 2^32 takes the host down as it cannot be
// allocated, and a large one swells it. The link passes --wrap for it, so the
// decode comes here: a text whose size agrees with its characters and stays
// within a state of ours is decoded as before; any other gives the bytes that
// name its fault, which the instrument refuses and says why. Every text the
// plug-ins and the app decode this way is a state of the instrument.
bool realDecodeText (juce::MemoryBlock&, juce::StringRef) asm ("__real__ZN4juce11MemoryBlock18fromBase64EncodingENS_9StringRefE");
bool decodeText (juce::MemoryBlock&, juce::StringRef) asm ("__wrap__ZN4juce11MemoryBlock18fromBase64EncodingENS_9StringRefE");

bool decodeText (juce::MemoryBlock& block, juce::StringRef text)
{
    using namespace vell::brisanca;
    if (const auto fault = checkStateText (text); fault != StateTextFault::none)
    {
        block = bytesOfFaultyStateText (fault);
        return false;
    }
    return realDecodeText (block, text);
}

// The framework's VST3 restore reads its private data (the bypass) from the
// end of the chunk with ValueTree::readFromData, which reserves room for as
// many children, and sizes bytes, as the data claims. The link passes --wrap
// for it: data whose claims do not fit its bytes reads as no tree.
juce::ValueTree realReadTree (const void*, size_t) asm ("__real__ZN4juce9ValueTree12readFromDataEPKvm");
juce::ValueTree readTree (const void*, size_t) asm ("__wrap__ZN4juce9ValueTree12readFromDataEPKvm");

juce::ValueTree readTree (const void* data, size_t size)
{
    using namespace vell::brisanca;
    if (size > (size_t) maxHostStateBytes || ! isBoundedBinaryTree (data, size, vell::defaultMaxXmlDepth))
        return {};
    return realReadTree (data, size);
}
