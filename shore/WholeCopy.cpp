/*
 * Copies one regular file and lets the result stay only if every step succeeded. The size read
 * from the open source sets how many bytes pass through the buffer; sync, size check and close
 * then decide whether the destination is kept or unlinked.
 */
#include "shore/WholeCopy.h"

#include "processor/OutsideFiles.h"
#include "shore/OpenDescriptor.h"

#include <algorithm>
#include <vector>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace vell::brisanca
{
namespace
{
constexpr size_t copyChunkBytes = 1 << 16;

// Reads exactly `n` bytes; false at an error or an early end.
bool readAll (int fd, char* data, size_t n)
{
    while (n > 0)
    {
        // A read may return fewer bytes than asked, so the loop goes on from where it stopped.
        const auto got = ::read (fd, data, n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        n -= (size_t) got;
    }
    return true;
}

bool copyBytes (int from, int to, off_t size)
{
    std::vector<char> chunk (copyChunkBytes);
    for (off_t left = size; left > 0;)
    {
        // 150000 bytes go as 65536, 65536 and 18928.
        const auto n = (size_t) std::min<off_t> (left, (off_t) chunk.size());
        if (! readAll (from, chunk.data(), n) || ! vell::writeAll (to, chunk.data(), n))
            return false;
        left -= (off_t) n;
    }
    return true;
}
} // namespace

bool copyWholeFile (int folder, const char* name, const char* destination, struct stat& copied)
{
    // Non-blocking, so that a FIFO put in the file's place cannot hold the open.
    OpenDescriptor from (::openat (folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // Checks the descriptor, not the name, so the file examined is the one read.
    if (from.fd < 0 || ::fstat (from.fd, &copied) != 0 || ! S_ISREG (copied.st_mode))
        return false;

    // O_EXCL fails on an existing file, so the unlink below only meets a file created here.
    OpenDescriptor to (::open (destination, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, copied.st_mode & 0777));
    if (to.fd < 0)
        return false;

    struct stat written;
    const bool whole = copyBytes (from.fd, to.fd, copied.st_size) && ::fsync (to.fd) == 0
                       && ::fstat (to.fd, &written) == 0 && written.st_size == copied.st_size;
    // The close comes first so that it runs even after a failed copy.
    if (to.close() && whole)
        return true;
    ::unlink (destination);
    return false;
}
} // namespace vell::brisanca
