#pragma once

// What the sound file reader's walks through a file's structure share: how a
// file is shown to the reader it chooses, and the file's bytes as the walks
// read them.

#include <juce_core/juce_core.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace vell::brisanca::soundfile
{
// What a reader may take while it opens beyond the header bytes the file's
// structure justifies: its own reading ahead, an MP3 reader's search for its
// first frame, an Ogg reader's look at the stream's last pages.
constexpr juce::int64 openingSlack = (juce::int64) 2 << 20;

// Where the first MPEG frames, or the next Ogg page, are looked for.
constexpr int searchBytes = 64 * 1024;

enum class Reader
{
    wav,
    aiff,
    flac,
    ogg,
    mp3,
    system // the system's decoder, shown the file from tailStart to tailEnd
};

// An Ogg page of the file, shown to the reader with a serial number and a
// granule position of its own and the checksum that goes with them.
struct PageRewrite
{
    juce::int64 at = 0; // where the page starts in the file
    juce::uint32 serial = 0;
    juce::int64 granule = 0;
    juce::uint32 checksum = 0;
};

// How a file is shown to its reader: `head`, then the file's bytes from
// tailStart to tailEnd, with the pages of `rewrites` rewritten.
struct Layout
{
    Reader reader = Reader::mp3;
    juce::MemoryBlock head;
    juce::int64 tailStart = 0, tailEnd = 0;
    juce::int64 openingBytes = openingSlack; // the most the reader may take while it opens
    std::vector<PageRewrite> rewrites;       // in the order of their pages

    // The samples of a chain of Ogg streams in its links past those the
    // reader is shown: its length as the reader gives it counts them too.
    juce::int64 soundPastShown = 0;
};

inline bool is (const void* bytes, const char* name)
{
    return std::memcmp (bytes, name, std::strlen (name)) == 0;
}

// Reads whole pieces of a stream by position; never past its end, nor once
// `stopped` answers true. A walk forward through the file looks at it through
// a window of it instead (`view` and `find`), so each byte comes from the
// stream once however often the walk looks at it.
// stream once however often the walk looks at it.
class FileBytes
{
public:
    FileBytes (juce::InputStream& s, const std::function<bool()>& stop)
        : stream (s), size (std::max<juce::int64> (0, s.getTotalLength())), stopped (stop)
    {
    }

    bool read (juce::int64 at, void* dest, juce::int64 count)
    {
        return at >= 0 && count >= 0 && count <= size - at && count <= std::numeric_limits<int>::max()
               && ! (stopped && stopped()) && stream.setPosition (at) && stream.read (dest, (int) count) == (int) count;
    }

    // The `count` bytes from `at` (at most a window's worth), through the
    // window; null where they are not all in the file or the stream fails.
    // Valid until the next look through the window.
    const juce::uint8* view (juce::int64 at, int count)
    {
        if (at < 0 || count < 0 || count > windowBytes || count > size - at)
            return nullptr;

        if (at < windowStart || at + count > windowStart + windowFill)
        {
            const auto fill = (int) std::min<juce::int64> (windowBytes, size - at);

            if (window == nullptr)
                window.malloc ((size_t) windowBytes);

            windowFill = 0;

            if (! read (at, window, fill))
                return nullptr;

            windowStart = at;
            windowFill = fill;
        }

        return window + (at - windowStart);
    }

    // Where `signature` first stands wholly within the `length` bytes from
    // `at`, or -1. Looks through the window for the signature's first byte,
    // and compares the rest only where that stands.
    juce::int64 find (juce::int64 at, juce::int64 length, const char* signature)
    {
        const auto signatureBytes = (juce::int64) std::strlen (signature);
        const auto end = std::min (size, at + length);

        for (auto from = at; from >= 0 && from + signatureBytes <= end;)
        {
            // What the window already holds from here, else a window's worth.
            const auto held = from >= windowStart ? windowStart + windowFill - from : 0;
            const auto span = (int) std::min (end - from, held >= signatureBytes ? held : (juce::int64) windowBytes);
            const auto* bytes = view (from, span);

            if (bytes == nullptr)
                return -1;

            const auto* last = bytes + span - signatureBytes; // the last place it can start

            for (auto* p = bytes; p <= last; ++p)
            {
                p = static_cast<const juce::uint8*> (std::memchr (p, signature[0], (size_t) (last - p + 1)));

                if (p == nullptr)
                    break;

                if (std::memcmp (p, signature, (size_t) signatureBytes) == 0)
                    return from + (p - bytes);
            }

            from += span - signatureBytes + 1;
        }

        return -1;
    }

    juce::InputStream& stream;
    const juce::int64 size;

private:
    static constexpr int windowBytes = 64 * 1024;

    const std::function<bool()>& stopped;
    juce::HeapBlock<juce::uint8> window;
    juce::int64 windowStart = 0;
    int windowFill = 0;
};

// Ogg: the pages up to where they stop, and of a chain of streams the links
// the reader can play, as far as they hold the sound the instrument keeps.
std::optional<Layout> oggLayout (FileBytes& file);
} // namespace vell::brisanca::soundfile
