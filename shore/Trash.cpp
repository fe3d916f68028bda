#include "shore/Trash.h"

#include "shore/OwnedFiles.h"

#if ! JUCE_WINDOWS
  #include "shore/OpenDescriptor.h"
  #include "shore/WholeCopy.h"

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

// The longest file name the file systems a Trash lies on take, in bytes.
constexpr int longestFileName = 255;
const char* const infoExtension = ".trashinfo";

// The name a trashed file takes on its `n`th try: its own, then "stem.n.ext".
// A name too long to carry ".trashinfo" loses the end of its stem; the info
// file keeps the whole path.
juce::String trashName (const juce::File& file, int n)
{
    const auto bytes = [] (const juce::String& s) { return (int) s.getNumBytesAsUTF8(); };
    const auto count = n == 1 ? juce::String() : "." + juce::String (n);
    auto stem = file.getFileNameWithoutExtension();
    auto extension = file.getFileExtension();
    auto room = longestFileName - bytes (infoExtension) - bytes (count) - bytes (extension);
    if (room < 1)
    {
        stem += extension; // an extension too long to keep whole
        extension = {};
        room = longestFileName - bytes (infoExtension) - bytes (count);
    }
    while (bytes (stem) > room)
        stem = stem.dropLastCharacters (1);
    return stem + count + extension;
}

#if ! JUCE_WINDOWS
// How many folders up from a file its owning folder may lie.
constexpr int deepestFolder = 4096;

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

bool sameInode (const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether the open folder `folder` is `top` or lies below it, found by
// climbing from the folder itself rather than from any path to it.
bool folderLiesWithin (int folder, const struct stat& top)
{
    OpenDescriptor here (::dup (folder));
    for (int depth = 0; depth < deepestFolder && here.fd >= 0; ++depth)
    {
        struct stat st, above;
        if (::fstat (here.fd, &st) != 0)
            return false;
        if (sameInode (st, top))
            return true;
        OpenDescriptor up (::openat (here.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (up.fd < 0 || ::fstat (up.fd, &above) != 0 || sameInode (above, st))
            return false; // the root
        here = std::move (up);
    }
    return false;
}

// The real folder holding `file`, opened, when it is `within` or lies below
// it. What is decided here is what is moved from: a folder on the way that
// is swapped for a link afterwards cannot send the move elsewhere.
OpenDescriptor openFolderWithin (const juce::File& file, const juce::File& within)
{
    struct stat top;
    const auto real = realPath (file.getParentDirectory());
    if (real.isEmpty() || ::stat (within.getFullPathName().toRawUTF8(), &top) != 0)
        return OpenDescriptor (-1);

    OpenDescriptor folder (::open (real.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.fd >= 0 && ! folderLiesWithin (folder.fd, top))
        return OpenDescriptor (-1);
    return folder;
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

// Moves the entry `name` of the open folder `folder` to `destination`; across
// file systems as a whole copy, then removal of the very file copied.
bool moveFile (int folder, const char* name, const juce::File& destination)
{
    const auto path = destination.getFullPathName();
    const auto* target = path.toRawUTF8();
    if (::renameat (folder, name, AT_FDCWD, target) == 0)
        return true;
    if (errno != EXDEV)
        return false;

    struct stat copied, now;
    if (! copyWholeFile (folder, name, target, copied))
        return false;
    if (::fstatat (folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameInode (now, copied) && now.st_size == copied.st_size
        && ::unlinkat (folder, name, 0) == 0)
        return true;
    ::unlink (target);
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

bool moveIntoTrash (const juce::File& file, const juce::File& within, const juce::File& trash, juce::Time when)
{
#if JUCE_WINDOWS
    juce::ignoreUnused (file, within, trash, when);
    return false;
#else
    const auto folder = openFolderWithin (file, within);
    const auto name = file.getFileName();
    struct stat st;
    if (folder.fd < 0 || ::fstatat (folder.fd, name.toRawUTF8(), &st, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (st.st_mode))
        return false;

    if (! trash.getParentDirectory().createDirectory().wasOk() || ! haveFolder (trash, 0700))
        return false;
    const auto files = trash.getChildFile ("files"), info = trash.getChildFile ("info");
    if (! haveFolder (files, 0700) || ! haveFolder (info, 0700))
        return false;

    const auto text = "[Trash Info]\nPath=" + trashInfoPath (file.getFullPathName())
                      + "\nDeletionDate=" + when.formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    for (int n = 1; n <= maxNames; ++n)
    {
        const auto trashed = trashName (file, n);
        const auto infoFile = info.getChildFile (trashed + infoExtension);
        const auto destination = files.getChildFile (trashed);
        if (taken (destination))
            continue;

        const auto claim = claimInfo (infoFile, text);
        if (claim == Claim::taken)
            continue;
        if (claim == Claim::failed)
            return false;

        if (moveFile (folder.fd, name.toRawUTF8(), destination))
            return true;
        infoFile.deleteFile();
        return false;
    }
    return false;
#endif
}

bool moveToTrash (const juce::File& file, const juce::File& within)
{
#if JUCE_LINUX || JUCE_BSD
    return moveIntoTrash (file, within, homeTrashFolder(), juce::Time::getCurrentTime());
#else
    return liesReallyInside (file, within) && file.existsAsFile() && file.moveToTrash();
#endif
}
} // namespace vell::brisanca
