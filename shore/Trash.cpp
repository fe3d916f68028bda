#include "shore/Trash.h"

#if ! JUCE_WINDOWS
  #include <cerrno>
  #include <cstdio>
  #include <fcntl.h>
  #include <sys/stat.h>
  #include <unistd.h>
#endif

namespace vell::brisanca
{
namespace
{
// How many numbered names are tried before a crowded Trash counts as full.
constexpr int maxNames = 10000;

// The name a trashed file takes on its `n`th try: its own, then "stem.n.ext".
juce::String trashName (const juce::File& file, int n)
{
    if (n == 1)
        return file.getFileName();
    return file.getFileNameWithoutExtension() + "." + juce::String (n) + file.getFileExtension();
}

#if ! JUCE_WINDOWS
// A folder that is there, or is made now with `mode`.
bool haveFolder (const juce::File& folder, mode_t mode)
{
    if (folder.isDirectory())
        return true;
    return ::mkdir (folder.getFullPathName().toRawUTF8(), mode) == 0 || (errno == EEXIST && folder.isDirectory());
}

// Anything at `f`, a dangling link included.
bool taken (const juce::File& f)
{
    struct stat st;
    return ::lstat (f.getFullPathName().toRawUTF8(), &st) == 0;
}

enum class Claim
{
    made,
    taken,
    failed,
};

// Creates `info` only if nothing is there yet, holding `text`.
Claim claimInfo (const juce::File& info, const juce::String& text)
{
    const int fd = ::open (info.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return errno == EEXIST ? Claim::taken : Claim::failed;

    const auto* bytes = text.toRawUTF8();
    const auto size = (ssize_t) text.getNumBytesAsUTF8();
    const bool written = ::write (fd, bytes, (size_t) size) == size;
    if (::close (fd) == 0 && written)
        return Claim::made;
    info.deleteFile();
    return Claim::failed;
}

// Moves `file` to `destination`; across file systems as a copy, then removal.
bool moveFile (const juce::File& file, const juce::File& destination)
{
    if (::rename (file.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    if (file.copyFileTo (destination) && file.deleteFile())
        return true;
    destination.deleteFile();
    return false;
}
#endif
} // namespace

juce::File homeTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto base = juce::File::isAbsolutePath (dataHome)
                          ? juce::File (dataHome)
                          : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Trash");
}

juce::String trashInfoPath (const juce::String& absolutePath)
{
    static const char* const hex = "0123456789ABCDEF";
    juce::String escaped;
    for (const auto* p = absolutePath.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                           || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
            escaped << (char) c;
        else
            escaped << '%' << hex[c >> 4] << hex[c & 15];
    }
    return escaped;
}

bool moveIntoTrash (const juce::File& file, const juce::File& trash, juce::Time when)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (file, trash, when);
    return false;
#else
    if (! file.exists() || ! trash.getParentDirectory().createDirectory().wasOk() || ! haveFolder (trash, 0700))
        return false;
    const auto files = trash.getChildFile ("files"), info = trash.getChildFile ("info");
    if (! haveFolder (files, 0700) || ! haveFolder (info, 0700))
        return false;

    const auto text = "[Trash Info]\nPath=" + trashInfoPath (file.getFullPathName())
                      + "\nDeletionDate=" + when.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    for (int n = 1; n <= maxNames; ++n)
    {
        const auto name = trashName (file, n);
        const auto infoFile = info.getChildFile (name + ".trashinfo");
        const auto destination = files.getChildFile (name);
        if (taken (destination))
            continue;

        const auto claim = claimInfo (infoFile, text);
        if (claim == Claim::taken)
            continue;
        if (claim == Claim::failed)
            return false;

        if (moveFile (file, destination))
            return true;
        infoFile.deleteFile();
        return false;
    }
    return false;
#endif
}

bool moveToTrash (const juce::File& file)
{
#if JUCE_LINUX || JUCE_BSD
    return moveIntoTrash (file, homeTrashFolder(), juce::Time::getCurrentTime());
#else
    return file.moveToTrash();
#endif
}
} // namespace vell::brisanca
