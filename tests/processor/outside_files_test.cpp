// Opening outside files without ever blocking, keeping a file the instrument
// is about to replace in numbered generations beside it, and listing folders
// whose names may not be UTF-8.
#include "processor/OutsideFiles.h"
#include "tests/OutsideFixtures.h"
#include "tests/Waiting.h"
#include "ui/editor/PresetMenu.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Status = vell::OutsideFile::Status;

namespace
{
// Gives each test its own empty folder under the home directory. Whatever an earlier run left
// there is deleted first, so a test must use a name no other test uses, or one would wipe the
// other's files.
juce::File freshFolder (const char* name)
{
    auto f = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    f.deleteRecursively();
    f.createDirectory();
    return f;
}
} // namespace

TEST (OutsideFiles, OnlyRegularFilesWithinTheBoundAreRead)
{
    const auto dir = freshFolder ("outside-read");
    const auto file = dir.getChildFile ("a.txt");
    ASSERT_TRUE (file.replaceWithText ("twelve bytes"));
    const auto link = dir.getChildFile ("link.txt");
    ASSERT_TRUE (file.createSymbolicLink (link, true));
    const auto dangling = dir.getChildFile ("dangling.txt");
    // gone.txt is never created, so the link itself exists but leads nowhere. The table expects
    // the same answer for it as for a name that isn't there at all.
    ASSERT_TRUE (dir.getChildFile ("gone.txt").createSymbolicLink (dangling, true));
    const auto fifo = dir.getChildFile ("fifo.txt");
    // A plain open of a FIFO for reading waits until some writer turns up, and none ever does
    // here.
    ASSERT_TRUE (vell::testkit::makeFifo (fifo));

    const struct
    {
        juce::File file;
        // The bound is inclusive: "twelve bytes" is 12 bytes long, so 12 reads it and 11 reports
        // tooLarge. /dev/zero never reaches an end, so it has to be refused for its type and not
        // for its length.
        juce::int64 bound;
        Status expected;
    } cases[] = {
        { file, 12, Status::read },
        { link, 12, Status::read },             // a link to a file is that file
        { file, 11, Status::tooLarge },
        { dir.getChildFile ("none.txt"), 12, Status::missing },
        { dangling, 12, Status::missing },
        { dir, 12, Status::notAFile },
        { fifo, 12, Status::notAFile },
        { juce::File ("/dev/zero"), 12, Status::notAFile },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        // Declared outside the lambda, which fills it by reference, so the outcome is still there
        // for the checks that follow the guarded call.
        vell::OutsideFile read;
        EXPECT_TRUE (vell::testkit::returnsByItself (dir, [&] { read = vell::readOutsideFile (c.file, c.bound); }));
        EXPECT_EQ (read.status, c.expected);
        // The bytes are looked at only after a successful read; every other case compares one
        // empty string with another.
        EXPECT_EQ (read.wasRead() ? read.bytes.toString() : juce::String(), c.expected == Status::read ? "twelve bytes" : "");
    }
}

// The oldest content holds the plain suffix and later ones take a number, so keeping a file never
// costs one that was kept before.
TEST (OutsideFiles, KeptGenerationsNeverReplaceAnOlderOne)
{
    const auto dir = freshFolder ("outside-keep");
    const auto file = dir.getChildFile ("Map.xml");

    for (const char* text : { "first", "second", "third" })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        ASSERT_TRUE (vell::keepAside (file, "bad", 1024));
        // Keeping a file also empties its path: true from keepAside means the caller may now write
        // there.
        EXPECT_FALSE (file.exists());
    }
    EXPECT_EQ (dir.getChildFile ("Map.xml.bad").loadFileAsString(), "first");
    EXPECT_EQ (dir.getChildFile ("Map.xml.bad 2").loadFileAsString(), "second");
    EXPECT_EQ (dir.getChildFile ("Map.xml.bad 3").loadFileAsString(), "third");

    // Bytes already kept are not kept twice; the path is still cleared.
    ASSERT_TRUE (file.replaceWithText ("second"));
    // "second" equals generation 2, not the newest one, so the search for a duplicate has to look
    // at every kept generation and not just at the last.
    ASSERT_TRUE (vell::keepAside (file, "bad", 1024));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (vell::testkit::keptGenerations (file, "bad").size(), 3);

    // Another word starts its own line of generations.
    ASSERT_TRUE (file.replaceWithText ("first"));
    // "first" is already held as Map.xml.bad, yet it is kept again here: duplicates are looked for
    // only among generations of the same word.
    ASSERT_TRUE (vell::keepAside (file, "bak", 1024));
    EXPECT_EQ (dir.getChildFile ("Map.xml.bak").loadFileAsString(), "first");

    // A FIFO is moved like a file; a folder never is.
    ASSERT_TRUE (vell::testkit::makeFifo (file));
    // Plain, 2 and 3 are taken, so the FIFO becomes generation 4. It must be moved without being
    // opened for a comparison of bytes, since that open would wait for a writer.
    ASSERT_TRUE (vell::keepAside (file, "bad", 1024));
    EXPECT_TRUE (vell::testkit::isFifo (dir.getChildFile ("Map.xml.bad 4")));
    ASSERT_TRUE (file.createDirectory());
    // The refusal leaves the folder where it was, so a caller that gets false must not go on to
    // write at this path.
    EXPECT_FALSE (vell::keepAside (file, "bad", 1024));
    EXPECT_TRUE (file.isDirectory());
    EXPECT_TRUE (vell::keepAside (dir.getChildFile ("nothing.xml"), "bad", 1024)) << "nothing there, nothing to keep";
}

TEST (OutsideFiles, OnlyWhatCannotBeUsedIsKeptBeforeAWrite)
{
    const auto dir = freshFolder ("outside-clear");
    const auto file = dir.getChildFile ("List.xml");
    // Stands in for the caller's own parser: clearForWriting hands it the bytes and keeps the file
    // aside only when it says no.
    const auto usable = [] (const juce::MemoryBlock& b) { return b.toString().startsWith ("GOOD"); };

    const struct
    {
        const char* content; // nullptr: no file
        // Whether List.xml.bad must exist afterwards.
        bool kept;
    } cases[] = {
        { nullptr, false },
        { "", false },          // nothing to lose
        { "GOOD list", false }, // read and used: the new file carries it on
        { "BAD list", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content == nullptr ? "none" : c.content);
        // Emptied for each case, so a List.xml.bad from one case can't be counted for the next.
        dir.deleteRecursively();
        dir.createDirectory();
        if (c.content != nullptr)
        {
            ASSERT_TRUE (file.replaceWithText (c.content));
        }

        EXPECT_TRUE (vell::clearForWriting (file, "bad", 1024, usable));
        EXPECT_EQ (dir.getChildFile ("List.xml.bad").existsAsFile(), c.kept);
        // A file that is empty or usable stays in place for the coming write to replace; only the
        // one that was kept has left its path.
        EXPECT_EQ (file.existsAsFile(), c.content != nullptr && ! c.kept);
    }

    // 300 times "GOOD" is 1200 bytes, over the bound of 1024. The text would pass usable, so its
    // size alone is what gets it moved.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("GOOD", 300)));
    EXPECT_TRUE (vell::clearForWriting (file, "bad", 1024, usable)) << "too large to read: kept, never judged";
    EXPECT_FALSE (file.exists());

    ASSERT_TRUE (file.createDirectory());
    EXPECT_FALSE (vell::clearForWriting (file, "bad", 1024, usable)) << "a folder in the way: no write";
}

TEST (OutsideFiles, AWholeWriteKeepsTheModeAndWritesThroughLinks)
{
    const auto dir = freshFolder ("outside-write");
    const auto file = dir.getChildFile ("Mine.xml");
    const auto target = dir.getChildFile ("kept/Target.xml");
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    // Uses lstat, which describes a link itself and not what it leads to, so the checks below can
    // tell a link that survived from a file put in its place. Gives 0 when nothing is there.
    const auto modeOf = [&] (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (path (f).c_str(), &info) == 0 ? (int) info.st_mode : 0;
    };
    // The mask can be read only by setting it, so a value is put in and the old one restored at
    // once. A new file's mode follows from it: with a mask of 022, 0666 becomes 0644.
    const auto umaskNow = [] { const auto m = ::umask (022); ::umask (m); return (int) m; }();

    enum class Before { nothing, file0600, file0640, linkToFile, linkToLink, linkToNothing, linkToItself };
    const struct
    {
        const char* what;
        Before before;
        bool written;
        int mode; // of the file that holds the bytes
    } cases[] = {
        { "no file yet", Before::nothing, true, 0666 & ~umaskNow },
        { "a file only its owner reads", Before::file0600, true, 0600 },
        { "a file its group reads", Before::file0640, true, 0640 },
        { "a link to a file", Before::linkToFile, true, 0600 },
        { "a link to a link to a file", Before::linkToLink, true, 0600 },
        { "a link to a file not made yet", Before::linkToNothing, true, 0666 & ~umaskNow },
        { "a link to itself", Before::linkToItself, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dir.deleteRecursively();
        // Creates the missing parents too, so this one call brings back both the folder just
        // deleted and "kept" inside it.
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        const bool linked = c.before != Before::nothing && c.before != Before::file0600 && c.before != Before::file0640;
        // Where the bytes must end up: behind the link when there is one, even if the file there
        // doesn't exist yet.
        const auto holder = linked ? target : file;
        switch (c.before)
        {
            case Before::nothing: break;
            case Before::file0600:
            case Before::file0640:
                ASSERT_TRUE (file.replaceWithText ("old"));
                // Set explicitly after the write, so the mode to be preserved doesn't depend on
                // the umask.
                ASSERT_EQ (::chmod (path (file).c_str(), c.before == Before::file0600 ? 0600 : 0640), 0);
                break;
            case Before::linkToFile:
            case Before::linkToLink:
                ASSERT_TRUE (target.replaceWithText ("old"));
                ASSERT_EQ (::chmod (path (target).c_str(), 0600), 0);
                if (c.before == Before::linkToFile)
                {
                    ASSERT_EQ (::symlink ("kept/Target.xml", path (file).c_str()), 0); // relative to the link's folder
                }
                else
                {
                    // A chain of two: Mine.xml leads to Middle.xml by a relative path, and that
                    // leads to the target by an absolute one. Both kinds must be followed to the
                    // end.
                    ASSERT_EQ (::symlink (path (target).c_str(), path (dir.getChildFile ("Middle.xml")).c_str()), 0);
                    ASSERT_EQ (::symlink ("Middle.xml", path (file).c_str()), 0);
                }
                break;
            case Before::linkToNothing: ASSERT_EQ (::symlink (path (target).c_str(), path (file).c_str()), 0); break;
            // Following this link never reaches a file, so there is no place to write and the call
            // must give up.
            case Before::linkToItself: ASSERT_EQ (::symlink ("Mine.xml", path (file).c_str()), 0); break;
        }

        EXPECT_EQ (vell::writeWholeFile (file, "new", 3), c.written);
        if (! c.written)
            continue;
        EXPECT_EQ (holder.loadFileAsString(), "new");
        EXPECT_TRUE (S_ISREG (modeOf (holder)));
        // The mask drops the file type bits that st_mode also carries and leaves the permission
        // bits.
        EXPECT_EQ (modeOf (holder) & 07777, c.mode);
        EXPECT_EQ (S_ISLNK (modeOf (file)), linked) << "a link stays a link";
        EXPECT_EQ (file.loadFileAsString(), "new");

        // Nothing else is left in either folder.
        std::vector<juce::String> names;
        // Both folders are listed because a temporary could be left beside the link as well as
        // beside the file it leads to.
        for (const auto& folder : { dir, target.getParentDirectory() })
            vell::listFolder (folder, [&] (const vell::FolderEntry& e) { names.push_back (e.file.getFileName()); return true; });
        // Without a link there are Mine.xml and "kept", 2 names. A link adds Target.xml, making 3,
        // and the link to a link adds Middle.xml, making 4.
        EXPECT_EQ ((int) names.size(), c.before == Before::linkToLink ? 4 : linked ? 3 : 2);
    }

    // A save killed mid-write leaves its temporary, which no listing of
    // presets takes for one: it is hidden and does not end in ".xml". However
    // long the file's name, the temporary's is one the system takes (else the
    // save would fail before its first byte) and a listing reads whole: a
    // letter of the name is never cut in two.
    const auto longName = "x" + juce::String::repeatedString (juce::String::charToString (0x1f600), 62) + ".xml";
    for (const auto& name : { juce::String ("Mine.xml"), longName })
    {
        SCOPED_TRACE (name);
        dir.deleteRecursively();
        ASSERT_TRUE (dir.createDirectory());
        const auto saved = dir.getChildFile (name);
        ASSERT_TRUE (vell::writeWholeFile (saved, "old", 3)); // the framework's own writes take a longer temporary
        const std::vector<char> bytes (64 * 1024, 'x');
        // The limit and the signal must hit a process of their own, or the test program would be
        // killed with the writer.
        const auto child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            ::alarm (20);
            const rlimit small { 1024, 1024 };
            ::setrlimit (RLIMIT_FSIZE, &small); // past it the system kills the writer
            vell::writeWholeFile (saved, bytes.data(), bytes.size());
            ::_exit (0);
        }
        int status = 0;
        ASSERT_EQ (::waitpid (child, &status, 0), child);
        // The alarm also ends the child by a signal, so the signal's number is checked: only
        // SIGXFSZ shows that the write ran into the 1024 byte limit partway through its 64 KiB.
        ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGXFSZ) << "the save was not killed mid-write";

        juce::StringArray left;
        const auto listing = vell::listFolder (dir, [&] (const vell::FolderEntry& e) { left.add (e.file.getFileName()); return true; });
        // A name cut inside a letter would not be valid UTF-8 and would be counted here.
        EXPECT_EQ (listing.skippedNames, 0);
        ASSERT_EQ (left.size(), 2) << "the temporary is left";
        // With the real name removed, the temporary is the one entry left, at index 0.
        left.removeString (name);
        EXPECT_TRUE (left[0].startsWith (".") && left[0].endsWith (".part") && ! left[0].endsWithIgnoreCase (".xml")) << left[0];
        // The old content survives because the new bytes go to the temporary first and reach the
        // real name only once they are complete.
        EXPECT_EQ (saved.loadFileAsString(), "old");
        const auto menu = vell::brisanca::ui::presetMenu ("INIT", dir);
        ASSERT_EQ (menu.files.size(), 1);
        EXPECT_EQ (menu.files[0], saved);
    }
}

// Only a file the program may write is written over: a FIFO, a folder, a
// file made read-only, or a link to one, stays what it was and the write says
// it failed. When the tests run as root, who may write anything, the writes
// are made by a child as the user nobody, in folders nobody owns.
TEST (OutsideFiles, AWholeWriteReplacesOnlyAFileItMayWrite)
{
    const auto dir = freshFolder ("outside-write-refused");
    const auto file = dir.getChildFile ("Mine.xml");
    const auto target = dir.getChildFile ("kept/Target.xml");
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    // Root passes the permission checks on files, so a mode of 0444 would refuse it nothing.
    const bool root = ::geteuid() == 0;
    constexpr uid_t nobody = 65534;
    if (root)
    {
        // 0711 lets others pass through the home directory without listing it. The child needs
        // that to reach the folder by its full path.
        ASSERT_EQ (::chmod (path (dir.getParentDirectory()).c_str(), 0711), 0) << "nobody passes through HOME";
    }

    // Says whether the write succeeded. As root it runs in a forked child, because a process that
    // has given up root can't take it back; exit status 1 carries the true back to the parent.
    const auto writes = [&]
    {
        if (! root)
            return vell::writeWholeFile (file, "new", 3);
        const auto child = ::fork();
        if (child == 0)
        {
            ::alarm (20);
            // The group has to change first: once the user is no longer root, setgid to another
            // group is refused.
            if (::setgid (nobody) != 0 || ::setuid (nobody) != 0)
                ::_exit (2);
            ::_exit (vell::writeWholeFile (file, "new", 3) ? 1 : 0);
        }
        int status = 0;
        return ::waitpid (child, &status, 0) == child && WIFEXITED (status) && WEXITSTATUS (status) == 1;
    };

    enum class Before { fifo, linkToFifo, linkToFolder, readOnlyFile, linkToReadOnlyFile };
    const struct
    {
        const char* what;
        Before before;
    } cases[] = {
        { "a FIFO in its place", Before::fifo },
        { "a link to a FIFO", Before::linkToFifo },
        { "a link to a folder", Before::linkToFolder },
        { "a file no one may write", Before::readOnlyFile },
        { "a link to a file no one may write", Before::linkToReadOnlyFile },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dir.deleteRecursively();
        ASSERT_TRUE (target.getParentDirectory().createDirectory());
        const bool linked = c.before != Before::fifo && c.before != Before::readOnlyFile;
        const auto holder = linked ? target : file;
        switch (c.before)
        {
            case Before::fifo:
            // The owner may write to this FIFO by its mode, so the refusal has to come from its
            // type.
            case Before::linkToFifo: ASSERT_EQ (::mkfifo (path (holder).c_str(), 0666), 0); break;
            case Before::linkToFolder: ASSERT_TRUE (holder.createDirectory()); break;
            case Before::readOnlyFile:
            case Before::linkToReadOnlyFile:
                ASSERT_TRUE (holder.replaceWithText ("old"));
                ASSERT_EQ (::chmod (path (holder).c_str(), 0444), 0);
                break;
        }
        if (linked)
        {
            ASSERT_EQ (::symlink ("kept/Target.xml", path (file).c_str()), 0);
        }
        // The folders and the holder go to nobody, so the child could create and rename files
        // there. What refuses the write is then the holder itself, not the folder around it.
        for (const auto& f : { dir, target.getParentDirectory(), holder })
        {
            if (root)
            {
                ASSERT_EQ (::lchown (path (f).c_str(), nobody, nobody), 0);
            }
        }

        struct stat was {};
        ASSERT_EQ (::lstat (path (holder).c_str(), &was), 0);
        EXPECT_FALSE (writes());

        struct stat now {};
        ASSERT_EQ (::lstat (path (holder).c_str(), &now), 0);
        // A new file renamed into place could have the same mode but not the same inode, so this
        // is what shows that nothing was swapped.
        EXPECT_EQ (now.st_ino, was.st_ino) << "what was there is still there";
        EXPECT_EQ (now.st_mode, was.st_mode);
        // Only a regular file is read back: a folder has no text, and opening the FIFO would wait
        // for a writer.
        if (S_ISREG (now.st_mode))
        {
            EXPECT_EQ (holder.loadFileAsString(), "old");
        }

        // No temporary is left in either folder.
        int names = 0;
        for (const auto& folder : { dir, target.getParentDirectory() })
            vell::listFolder (folder, [&] (const vell::FolderEntry&) { ++names; return true; });
        // Mine.xml and "kept" make 2; with a link, Target.xml is the third. One more would be a
        // leftover temporary.
        EXPECT_EQ (names, linked ? 3 : 2);
    }
}

// Text is accepted only if encoding it again gives the very same bytes. Overlong forms fail that:
// C0 80 would decode to NUL, which is not written back as those two bytes.
TEST (OutsideFiles, OnlyBytesThatSpellTheirTextBackBecomeText)
{
    const struct
    {
        // Some literals below are split after an escape, as in "\xC0\x80" "a.wav", because a hex
        // escape would otherwise swallow the "a" as another digit.
        std::string bytes;
        bool kept;
    } cases[] = {
        { "plain.wav", true },
        { "m\xC3\xBAsica \xE2\x97\x8F.wav", true },
        { "", true },
        { "\xC0\x80" "a.wav", false }, // an overlong NUL
        { "\xC1\xBF" "a.wav", false }, // an overlong DEL
        { "\xE0\x80\x80" "a.wav", false }, // an overlong NUL in three bytes
        { "\xE0\xA0" "a.wav", false }, // a sequence cut off
        { "a\xFF.wav", false }, // a stray byte
        { "\xF4\x90\x80\x80", false }, // past the last code point
    };

    for (const auto& c : cases)
    {
        // Shown as hex, since several of these names can't be printed as text.
        SCOPED_TRACE (juce::String::toHexString (c.bytes.data(), (int) c.bytes.size()));
        const auto text = vell::textFromSystem (c.bytes.data(), c.bytes.size());
        // "(none)" stands for a refusal, which keeps it apart from the empty name: that one is
        // accepted and comes back as empty text.
        EXPECT_EQ (text.value_or ("(none)").toStdString(), c.kept ? c.bytes : "(none)");
    }
}

TEST (OutsideFiles, AListingSkipsAndCountsNamesThatAreNotUtf8)
{
    using vell::testkit::makeRawNamedFile;
    const auto dir = freshFolder ("outside-listing");
    const juce::MemoryBlock someBytes ("x", 1);
    const auto names = vell::testkit::namesNotUtf8 (".wav");
    for (const auto& name : names)
        ASSERT_TRUE (makeRawNamedFile (dir, name, someBytes));
    // A folder with such a name must be skipped and counted as well; it is the + 1 in the expected
    // count below.
    ASSERT_TRUE (vell::testkit::makeRawNamedFolder (dir, vell::testkit::namesNotUtf8 ("")[0]));
    // JUCE takes a path that starts with "~" for an absolute one, so joining "~home.txt" to the
    // folder with getChildFile would lead elsewhere. The parent check in the callback catches
    // that.
    for (const char* name : { "ok.wav", "~home.txt", ".hidden" })
        ASSERT_TRUE (makeRawNamedFile (dir, name, someBytes));
    ASSERT_TRUE (dir.getChildFile ("sub").createDirectory());
    // Links are reported by what they lead to: "folder link" must come out as a folder and "file
    // link" as a file.
    ASSERT_TRUE (dir.getChildFile ("sub").createSymbolicLink (dir.getChildFile ("folder link"), true));
    ASSERT_TRUE (dir.getChildFile ("ok.wav").createSymbolicLink (dir.getChildFile ("file link"), true));

    std::map<juce::String, bool> seen; // name: is a folder
    const auto listing = vell::listFolder (dir, [&] (const vell::FolderEntry& entry)
    {
        EXPECT_EQ (entry.file.getParentDirectory(), dir);
        // emplace says false for a name already in the map, so an entry reported twice fails here.
        // The map also sorts the names, so the order in which the system lists them doesn't
        // matter.
        EXPECT_TRUE (seen.emplace (entry.file.getFileName(), entry.isFolder).second);
        return true;
    });
    EXPECT_TRUE (listing.opened);
    EXPECT_FALSE (listing.stopped);
    EXPECT_EQ (listing.skippedNames, (int) names.size() + 1);
    const std::map<juce::String, bool> expected { { "ok.wav", false },  { "~home.txt", false },   { ".hidden", false },
                                                  { "file link", false }, { "folder link", true }, { "sub", true } };
    EXPECT_EQ (seen, expected);

    int visited = 0;
    // The callback's false ends the listing: the first entry gives 1 < 2 and goes on, the second
    // gives 2 < 2 and stops, with four of the six entries never visited.
    EXPECT_TRUE (vell::listFolder (dir, [&] (const vell::FolderEntry&) { return ++visited < 2; }).stopped);
    EXPECT_EQ (visited, 2);

    // A missing path and a plain file both give opened as false, which a caller can tell from a
    // folder that is merely empty.
    for (const auto& notAFolder : { dir.getChildFile ("missing"), dir.getChildFile ("ok.wav") })
        EXPECT_FALSE (vell::listFolder (notAFolder, [] (const vell::FolderEntry&) { return true; }).opened);
}

// The framework's own listings (its directory iterators, and the file browser's
// list built on them) read the same folder: they pass over the names that are
// not UTF-8 instead of copying them past a String's buffer.
TEST (OutsideFiles, TheFrameworksListingsPassOverNamesThatAreNotUtf8)
{
    const auto dir = freshFolder ("outside-framework-listing");
    const juce::MemoryBlock someBytes ("x", 1);
    for (const auto& name : vell::testkit::namesNotUtf8 (".txt"))
        ASSERT_TRUE (vell::testkit::makeRawNamedFile (dir, name, someBytes));
    for (const char* name : { "a.wav", "b.txt" })
        ASSERT_TRUE (vell::testkit::makeRawNamedFile (dir, name, someBytes));
    const juce::StringArray expected { "a.wav", "b.txt" };

    juce::StringArray iterated;
    for (const auto& entry : juce::RangedDirectoryIterator (dir, false, "*", juce::File::findFilesAndDirectories))
        iterated.add (entry.getFile().getFileName());
    // The iterator gives names in whatever order the file system holds them, so they are sorted
    // before the comparison.
    iterated.sort (false);
    EXPECT_EQ (iterated, expected);

    // The list scans its folder on this thread, so the thread must be running before the wait
    // below can end. Declared before the list, it also outlives it.
    juce::TimeSliceThread thread ("listing");
    thread.startThread();
    juce::DirectoryContentsList browserList (nullptr, thread);
    browserList.setDirectory (dir, true, true);
    // The scan runs in the background, and counting the files before it is done could give only
    // part of them.
    ASSERT_TRUE (vell::testkit::waitUntil ([&] { return ! browserList.isStillLoading(); }));
    juce::StringArray browsed;
    for (int i = 0; i < browserList.getNumFiles(); ++i)
        browsed.add (browserList.getFile (i).getFileName());
    browsed.sort (false);
    EXPECT_EQ (browsed, expected);
}
