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
// "info" folders, when missing): first "info/NAME.trashinfo" is created
// exclusively with the file's escaped absolute path and `when` as local time,
// then the file goes to "files/NAME". NAME is the file's name, or, when that
// name is taken in either folder, the name with ".2", ".3", ... before its
// extension. A file on another file system is copied, then removed. False,
// with the file where it was and no info file left for it, when it cannot.
bool moveIntoTrash (const juce::File& file, const juce::File& trash, juce::Time when);

// The "Path" line's value: every byte of the UTF-8 path except letters,
// digits, "-", ".", "_", "~" and "/" written as %XX.
juce::String trashInfoPath (const juce::String& absolutePath);

// Moves `file` to the user's trash: on Linux into the home Trash, now;
// elsewhere through the system. False when it cannot.
bool moveToTrash (const juce::File& file);
} // namespace vell::brisanca
