#pragma once

// Copies that are whole or not there at all, for moving a user's file to
// another file system: only a regular file is read (never through a symbolic
// link, never a device or a FIFO), at most the size it had when opened, and
// every write, the flush to disk and the size of the copy are checked.

#include <sys/stat.h>

namespace vell::brisanca
{
// Copies the entry `name` of the open folder `folder` into `destination`,
// which must not exist yet, with the source's permission bits. True when the
// copy holds every byte; `copied` then describes the file that was read.
// False, with nothing left at `destination`, when the entry is not a regular
// file, cannot be read, or any write, flush or sync fails.
bool copyWholeFile (int folder, const char* name, const char* destination, struct stat& copied);
} // namespace vell::brisanca
