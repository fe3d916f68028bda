#pragma once

// The user's trash, from which a file manager can put a deleted take or sound
// back. On Linux it is the home Trash as freedesktop.org desktops share it;
// elsewhere the system's own.

#include <juce_core/juce_core.h>

namespace vell::brisanca
{
// The home Trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when
// XDG_DATA_HOME is unset or not an absolute path. Creates nothing.
juce::File homeTrashFolder();

// Moves `file` into the Trash folder `trash` (made, with its "files" and
// "info" folders, when missing), when it is a regular file (not a link, a
// device or a FIFO) whose folder, every link resolved, is `within` or lies
// below it; the folder is opened once, checked and moved from. First
// "info/NAME.trashinfo" is created exclusively with the file's escaped
// absolute path and `when` as local time, then the file goes to "files/NAME".
// NAME is the file's name, or, when that name is taken in either folder, the
// name with ".2", ".3", ... before its extension; a name too long to carry
// ".trashinfo" is shortened at the end of its stem. A file on another file
// system is copied whole, every write checked, then removed. False, with the
// file where it was and nothing left in the Trash for it, when it cannot.
bool moveIntoTrash (const juce::File& file, const juce::File& within, const juce::File& trash, juce::Time when);

// The "Path" line's value: every byte of the UTF-8 path except letters,
// digits, "-", ".", "_", "~" and "/" written as %XX.
juce::String trashInfoPath (const juce::String& absolutePath);

// Moves `file`, when it lies in `within` as moveIntoTrash() checks, to the
// user's trash: on Linux into the home Trash, now; elsewhere through the
// system. False when it cannot.
bool moveToTrash (const juce::File& file, const juce::File& within);
} // namespace vell::brisanca
