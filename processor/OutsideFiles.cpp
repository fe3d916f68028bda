#include "processor/OutsideFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" dirent* __real_readdir (DIR*);

namespace vell
{
namespace
{
// The most generations kept beside one file; past it nothing more is written.
constexpr int maxGenerations = 1000;

juce::File generation (const juce::File& file, const juce::String& word, int n)
{
    const auto name = file.getFileName() + "." + word + (n > 1 ? " " + juce::String (n) : juce::String());
    return file.getSiblingFile (name);
}

enum class Move
{
    done,
    taken,
    failed
};

// Renames without ever replacing what is at `to`.
Move moveWithoutReplacing (const juce::File& from, const juce::File& to)
{
    const auto* source = from.getFullPathName().toRawUTF8();
    const auto* target = to.getFullPathName().toRawUTF8();

    if (::renameat2 (AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
        return Move::done;
    if (errno == EEXIST)
        return Move::taken;
    if (errno != EINVAL && errno != ENOSYS)
        return Move::failed;

    // A file system without that flag: a new hard link never replaces either.
    if (::link (source, target) == 0)
    {
        ::unlink (source);
        return Move::done;
    }
    return errno == EEXIST ? Move::taken : Move::failed;
}

bool isFolder (const juce::File& file)
{
    struct stat info {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
}

// The path a write to `file` lands on: the file itself, or where its link
// (and the links that link leads through) ends, which may not exist yet.
// Empty when the links go round in a circle.
juce::String writtenThrough (const juce::File& file)
{
    auto path = file.getFullPathName();
    for (int hops = 0; hops < 40; ++hops)
    {
        struct stat info {};
        if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISLNK (info.st_mode))
            return path;

        std::vector<char> link ((size_t) info.st_size + 256);
        const auto length = ::readlink (path.toRawUTF8(), link.data(), link.size());
        if (length <= 0 || (size_t) length >= link.size())
            return {};
        const auto text = textFromSystem (link.data(), (size_t) length);
        if (! text.has_value())
            return {};
        path = text->startsWithChar ('/') ? *text : path.substring (0, path.lastIndexOfChar ('/') + 1) + *text;
    }
    return {};
}

bool somethingAt (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0;
}

// Reads what the descriptor holds, up to one byte past the bound so that a file
// grown since it was measured is still caught.
OutsideFile::Status readAll (int fd, size_t expected, juce::int64 maxBytes, juce::MemoryBlock& into)
{
    const auto limit = (size_t) maxBytes + 1;
    into.setSize (std::min (expected + 1, limit));
    size_t total = 0;
    while (total < limit)
    {
        if (total == into.getSize())
            into.setSize (std::min (limit, total * 2 + 1024));

        const auto n = ::read (fd, static_cast<char*> (into.getData()) + total, into.getSize() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return OutsideFile::Status::unreadable;
        if (n == 0)
            break;
        total += (size_t) n;
    }

    if (total > (size_t) maxBytes)
        return OutsideFile::Status::tooLarge;
    into.setSize (total);
    return OutsideFile::Status::read;
}

// The part of a file's name its temporary carries: the name itself, or as
// many of its letters as leave the temporary's own name within what the file
// system takes (a letter is never cut in two).
juce::String nameForTemporary (const juce::String& name)
{
    constexpr size_t room = NAME_MAX - (1 + 1 + 8 + 5); // ".", ".", eight hex digits, ".part"
    const auto* start = name.toRawUTF8();
    if (std::strlen (start) <= room)
        return name;

    auto end = name.getCharPointer();
    for (auto p = end; ! p.isEmpty();)
    {
        p.getAndAdvance();
        if ((size_t) (p.getAddress() - start) > room)
            break;
        end = p;
    }
    return juce::String (name.getCharPointer(), end);
}
} // namespace

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto n = ::write (fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= (size_t) n;
    }
    return true;
}

OutsideFile readOutsideFile (const juce::File& file, juce::int64 maxBytes)
{
    OutsideFile result;
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        result.status = errno == ENOENT || errno == ENOTDIR ? OutsideFile::Status::missing
                                                            : OutsideFile::Status::unreadable;
        return result;
    }

    struct stat info {};
    if (::fstat (fd, &info) != 0)
        result.status = OutsideFile::Status::unreadable;
    else if (! S_ISREG (info.st_mode))
        result.status = OutsideFile::Status::notAFile;
    else if ((juce::int64) info.st_size > maxBytes)
        result.status = OutsideFile::Status::tooLarge;
    else
        result.status = readAll (fd, (size_t) info.st_size, maxBytes, result.bytes);

    if (! result.wasRead())
        result.bytes.reset();
    ::close (fd);
    return result;
}

bool keepAside (const juce::File& file, const juce::String& word, juce::int64 maxBytes)
{
    if (! somethingAt (file))
        return true;
    if (isFolder (file))
        return false;

    const auto current = readOutsideFile (file, maxBytes);
    for (int n = 1; n <= maxGenerations; ++n)
    {
        const auto older = generation (file, word, n);
        if (current.wasRead() && somethingAt (older))
        {
            const auto kept = readOutsideFile (older, maxBytes);
            if (kept.wasRead() && kept.bytes == current.bytes)
                return ::unlink (file.getFullPathName().toRawUTF8()) == 0;
        }

        switch (moveWithoutReplacing (file, older))
        {
            case Move::done: return true;
            case Move::taken: continue;
            case Move::failed: return false;
        }
    }
    return false;
}

bool writeWholeFile (const juce::File& file, const void* data, size_t size)
{
    const auto target = writtenThrough (file);
    if (target.isEmpty())
        return false;

    // Hidden, and without the file's extension, so that no listing of
    // presets, maps or templates takes a temporary left by a killed save.
    const auto slash = target.lastIndexOfChar ('/');
    const auto folder = target.substring (0, slash + 1);
    const auto name = nameForTemporary (target.substring (slash + 1));

    // Only a file may be written over, and only one this program may write:
    // a link to a device, a FIFO or a file made read-only keeps what it is.
    struct stat before {};
    const bool replacing = ::stat (target.toRawUTF8(), &before) == 0;
    if (replacing && (! S_ISREG (before.st_mode) || ::faccessat (AT_FDCWD, target.toRawUTF8(), W_OK, AT_EACCESS) != 0))
        return false;

    juce::Random random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto temporary = folder + "." + name + "." + juce::String::toHexString (random.nextInt()) + ".part";
        const auto* path = temporary.toRawUTF8();
        const int fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;

        bool written = writeAll (fd, static_cast<const char*> (data), size)
                       && (! replacing || ::fchmod (fd, before.st_mode & 07777) == 0) && ::fsync (fd) == 0;
        written = ::close (fd) == 0 && written;
        if (written && ::rename (path, target.toRawUTF8()) == 0)
            return true;

        ::unlink (path);
        return false;
    }
    return false;
}

juce::File fileInFolder (const juce::File& folder, const juce::String& name)
{
    return juce::File (folder.getFullPathName().trimCharactersAtEnd ("/") + "/" + name);
}

bool isShortestUtf8 (const char* bytes, size_t length) noexcept
{
    if (length > (size_t) std::numeric_limits<int>::max() || ! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return false;

    // The framework's check lets overlong forms through (and stops at a zero
    // byte); a letter written in more bytes than it needs, or a zero, would
    // make Strings that count its bytes and Strings that decode them disagree.
    size_t spelled = 0;
    for (juce::CharPointer_UTF8 p (bytes); (size_t) (p.getAddress() - bytes) < length;)
    {
        const auto letter = p.getAndAdvance();
        if (letter == 0)
            return false;
        spelled += juce::CharPointer_UTF8::getBytesRequiredFor (letter);
    }
    return spelled == length;
}

std::optional<juce::String> textFromSystem (const char* bytes, size_t length)
{
    if (! isShortestUtf8 (bytes, length))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, (int) length);
}

FolderListing listFolder (const juce::File& folder, const std::function<bool (const FolderEntry&)>& visit)
{
    FolderListing result;
    DIR* listing = ::opendir (folder.getFullPathName().toRawUTF8());
    if (listing == nullptr)
        return result;
    result.opened = true;
    const auto parent = juce::File::addTrailingSeparator (folder.getFullPathName());

    while (const auto* entry = __real_readdir (listing))
    {
        const auto* name = entry->d_name;
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        const auto text = textFromSystem (name, std::strlen (name));
        if (! text.has_value())
        {
            ++result.skippedNames;
            continue;
        }

        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
        {
            struct stat info {};
            isFolder = ::fstatat (::dirfd (listing), name, &info, 0) == 0 && S_ISDIR (info.st_mode);
        }

        // Not getChildFile: a name may begin with "~" or look like a relative path.
        if (! visit ({ juce::File::createFileWithoutCheckingPath (parent + *text), isFolder }))
        {
            result.stopped = true;
            break;
        }
    }
    ::closedir (listing);
    return result;
}

bool clearForWriting (const juce::File& file, const juce::String& word, juce::int64 maxBytes,
                      const std::function<bool (const juce::MemoryBlock&)>& usable)
{
    if (! somethingAt (file))
        return true;
    if (isFolder (file))
        return false;

    const auto current = readOutsideFile (file, maxBytes);
    if (current.wasRead() && (current.bytes.isEmpty() || usable (current.bytes)))
        return true;

    return keepAside (file, word, maxBytes);
}
} // namespace vell

// Every listing of a folder in the program, the framework's own included (its
// directory iterators, and with them its file browser), reads the entries
// through here: the link passes --wrap=readdir. An entry whose name is not
// UTF-8 in its shortest form is passed over, as the framework would copy its
// bytes past the String it sized for them. listFolder reads the real entries
// to count what it skips.
extern "C" dirent* __wrap_readdir (DIR* listing)
{
    for (;;)
    {
        auto* entry = __real_readdir (listing);
        if (entry == nullptr || vell::isShortestUtf8 (entry->d_name, std::strlen (entry->d_name)))
            return entry;
    }
}

