#pragma once

// A POSIX file descriptor owned by one scope: closed when it goes.

#include <unistd.h>

#include <utility>

namespace vell::brisanca
{
struct OpenDescriptor
{
    explicit OpenDescriptor (int descriptor) : fd (descriptor) {}
    ~OpenDescriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    OpenDescriptor (const OpenDescriptor&) = delete;
    OpenDescriptor& operator= (const OpenDescriptor&) = delete;
    OpenDescriptor (OpenDescriptor&& other) noexcept : fd (std::exchange (other.fd, -1)) {}
    OpenDescriptor& operator= (OpenDescriptor&& other) noexcept
    {
        std::swap (fd, other.fd);
        return *this;
    }

    // Closes now, with the result: a full disk may report a lost write only here.
    bool close() { return ::close (std::exchange (fd, -1)) == 0; }

    int fd;
};
} // namespace vell::brisanca
