/*
 * Resolves symbolic links to tell whether a file lies in a folder, and writes new files through a
 * buffered stream. createNewFile opens the descriptor and hands it to a NewFileStream, which
 * closes it when destroyed. Written bytes gather in the buffer and go out through writeOut when it
 * would overflow, on a seek, a flush or destruction. One error flag gathers failures and is never
 * cleared.
 */
#include "shore/OwnedFiles.h"

#include "processor/OutsideFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vell::brisanca
{
juce::String realPath (const juce::File& file)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return {};

    char* resolved = ::realpath (path.toRawUTF8(), nullptr);
    if (resolved == nullptr)
        return {};

    const auto result = vell::textFromSystem (resolved, std::strlen (resolved));
    std::free (resolved);
    return result.value_or (juce::String());
}

bool liesReallyInside (const juce::File& file, const juce::File& folder)
{
    const auto real = realPath (file);
    auto realFolder = realPath (folder);
    if (real.isEmpty() || realFolder.isEmpty())
        return false;

    // Without the slash, /a/Takes2/x would pass as lying inside /a/Takes.
    if (! realFolder.endsWithChar ('/'))
        realFolder += "/";
    return real.length() > realFolder.length() && real.startsWith (realFolder);
}

NewFileStream::NewFileStream (int descriptorToOwn, size_t bufferBytes)
    : descriptor (descriptorToOwn), buffer (std::max<size_t> (bufferBytes, 1)), capacity (std::max<size_t> (bufferBytes, 1))
{
}

NewFileStream::~NewFileStream()
{
    // A failure here can no longer be read from failed(), so callers who need the result flush
    // first.
    flush();
    ::close (descriptor);
}

bool NewFileStream::writeOut (const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto written = ::write (descriptor, data, numBytes);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            error = true;
            return false;
        }
        // The system may take fewer bytes than asked: 1000 taken of 4096 leaves 3096 for the next
        // round.
        data += written;
        numBytes -= (size_t) written;
    }
    return true;
}

void NewFileStream::flush()
{
    if (used > 0)
        writeOut (buffer.get(), used);
    // Emptied even after a failure: those bytes are dropped, not retried.
    used = 0;
}

bool NewFileStream::setPosition (juce::int64 newPosition)
{
    // Buffered bytes belong at the old offset, so they go out before it moves.
    flush();
    if (::lseek (descriptor, (off_t) newPosition, SEEK_SET) < 0)
    {
        error = true;
        return false;
    }
    position = newPosition;
    return true;
}

bool NewFileStream::write (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    position += (juce::int64) numBytes;

    // With capacity 100 and 80 used, 30 more bytes flush the 80 first and are then buffered; 100
    // or more bypass the buffer, still in order.
    if (used + numBytes > capacity)
        flush();

    if (numBytes >= capacity)
    {
        writeOut (bytes, numBytes);
    }
    else
    {
        std::memcpy (buffer.get() + used, bytes, numBytes);
        used += numBytes;
    }
    return ! error;
}

NewFile createNewFile (const juce::File& file, size_t bufferBytes)
{
    NewFile result;
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return result;

    // O_EXCL with O_CREAT fails on any name that exists, a symbolic link
    // included, whatever it points at; O_NOFOLLOW says the same once more.
    const int descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        result.nameTaken = errno == EEXIST || errno == ELOOP;
        return result;
    }

    result.stream = std::make_unique<NewFileStream> (descriptor, bufferBytes);
    return result;
}
} // namespace vell::brisanca
