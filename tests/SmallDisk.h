#pragma once

// A small memory file system of its own, mounted on a fresh folder in the
// test's HOME and unmounted when it goes: a disk that fills up, and a second
// file system to move files across. Mounting needs root; a test skips with
// the reason when it cannot mount.

#include "tests/SoundFixtures.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

namespace vell::testkit
{
class SmallDisk
{
public:
    SmallDisk (const juce::String& name, int kilobytes) : folder (fixtureFolder (name))
    {
        const auto options = "size=" + juce::String (kilobytes) + "k,mode=0700";
        if (::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0)
            mounted = true;
        else
            why = "cannot mount a small file system on " + folder.getFullPathName().toStdString() + ": " + std::strerror (errno);
    }

    ~SmallDisk()
    {
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
        folder.deleteRecursively();
    }

    SmallDisk (const SmallDisk&) = delete;
    SmallDisk& operator= (const SmallDisk&) = delete;

    const juce::File folder;
    bool mounted = false;
    std::string why; // why it is not mounted, for the skip message
};
} // namespace vell::testkit

