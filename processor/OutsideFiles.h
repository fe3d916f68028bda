#pragma once

// Files that reach the instrument from outside: the user's maps, templates,
// presets, settings and remembered folder, which other programs and other
// people may have written. Every one is opened here, and a file the instrument
// is about to write over is kept beside it when it could not be used.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace vell
{
struct OutsideFile
{
    enum class Status
    {
        missing,    // nothing at the path (also a link that leads nowhere)
        notAFile,   // a folder, a FIFO, a device or a socket
        tooLarge,   // more bytes than the reader takes
        unreadable, // there, but it cannot be opened or read
        read        // `bytes` holds the whole file
    };

    Status status = Status::missing;
    juce::MemoryBlock bytes;

    bool wasRead() const { return status == Status::read; }
};

// Reads `file` whole when it is a regular file of at most `maxBytes`. It is
// opened without blocking and checked on the open descriptor before anything is
// read, so a FIFO or a device in its place never holds the calling thread.
OutsideFile readOutsideFile (const juce::File& file, juce::int64 maxBytes);

// Moves whatever lies at `file` out of the way of a write, to the first of
// "<name>.<word>", "<name>.<word> 2", "<name>.<word> 3", ... that is free;
// an older generation is never replaced. When the file's bytes equal those of a
// generation already there (compared up to `maxBytes`), it is removed instead.
// A folder is never moved. Returns true when nothing is left at the path.
bool keepAside (const juce::File& file, const juce::String& word, juce::int64 maxBytes);

// Before a write over `file`: a file that `usable` accepts, an empty one and a
// missing one may be written over; anything else is kept aside under `word`
// first. Returns false when the write must not happen (a folder is in the way,
// or what is there could not be kept).
bool clearForWriting (const juce::File& file, const juce::String& word, juce::int64 maxBytes,
                      const std::function<bool (const juce::MemoryBlock&)>& usable);

// Writes every byte to the open descriptor, as many calls as that takes;
// false at an error.
bool writeAll (int fd, const char* data, size_t size);

// Writes `size` bytes as the whole of `file` through a temporary file beside
// it, which takes the file's place only once every byte is written: a full
// disk or a failed write leaves the old file as it was and returns false.
// The temporary is hidden and ends in ".part", so no listing by extension
// takes one a killed save left; its name carries as much of the file's name
// as keeps it within the longest name the system takes. A file written over keeps its permissions; a
// link is written through, to a temporary beside the file it leads to. What
// is not a file (a folder, a FIFO, a device), or a file this program may not
// write, is never written over: the write returns false.
bool writeWholeFile (const juce::File& file, const void* data, size_t size);

// The file named `name` (which holds no "/") in `folder`, whatever the name
// starts with: the framework's getChildFile takes a name starting "~" for the
// path of a user's home folder.
juce::File fileInFolder (const juce::File& folder, const juce::String& name);

// Whether `length` bytes the system gave are UTF-8 in its shortest form (no
// stray bytes, no overlong forms, no zero byte).
bool isShortestUtf8 (const char* bytes, size_t length) noexcept;

// The text of a name or path the system gave as `length` bytes, or nothing when
// they are not UTF-8 in its shortest form: a String made of them would overflow
// or name another file.
std::optional<juce::String> textFromSystem (const char* bytes, size_t length);

// One entry of a listed folder; a link counts as what it leads to.
struct FolderEntry
{
    juce::File file;
    bool isFolder = false;
};

struct FolderListing
{
    bool opened = false;  // the folder could be opened for listing
    bool stopped = false; // `visit` asked to stop before the end
    int skippedNames = 0; // entries left out because their names are not UTF-8
};

// Lists the entries of `folder` itself (not those of its sub-folders), hidden
// ones included, in the system's order, handing each to `visit` until it
// returns false. An entry whose name is not UTF-8 is skipped and counted (the
// framework's own listings pass over such names without a count).
FolderListing listFolder (const juce::File& folder, const std::function<bool (const FolderEntry&)>& visit);
} // namespace vell
