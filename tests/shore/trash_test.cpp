// The home Trash: where it lies, the folders it makes, the info file a file
// manager reads to put a file back, numbered and shortened names, and what it
// refuses: a copy across disks that is not whole, what is not a regular file,
// a file whose folder does not really lie where it should.

#include "shore/TakeFiles.h"
#include "shore/Trash.h"
#include "tests/SmallDisk.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace vell::brisanca;

namespace
{
// juce::Time counts months from zero, so 2 is March, and the info file below must read
// "2026-03-04".
const juce::Time deleted (2026, 2, 4, 5, 6, 7); // 4 March 2026, 05:06:07 local time

// Makes the missing parent folders first, and hands the file back so that a call can stand right
// inside moveIntoTrash's arguments.
juce::File writtenFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

// Keeps only the permission bits. When stat fails it gives -1, which no real mode equals, so a
// missing folder cannot pass a comparison.
int modeOf (const juce::File& f)
{
    struct stat st;
    return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 ? (int) (st.st_mode & 0777) : -1;
}

// The test's HOME, where every fixture folder lies.
juce::File home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

// Puts XDG_DATA_HOME back as it was when the test ends.
struct DataHomeScope
{
    // An unset variable is saved as empty text, and the destructor then sets it to empty instead
    // of unsetting it. That comes to the same for homeTrashFolder, which falls back to
    // ~/.local/share in both cases.
    DataHomeScope() : saved (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})) {}
    ~DataHomeScope() { setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1); }
    juce::String saved;
};
} // namespace

TEST (Trash, HomeTrashFollowsXdgDataHome)
{
    // setenv changes the whole process, so the scope must stand before the first change. Its
    // destructor also runs when a check ends the test early.
    DataHomeScope scope;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    setenv ("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ (homeTrashFolder(), juce::File ("/somewhere/data/Trash"));
    // Only an absolute XDG_DATA_HOME counts; an empty or relative one is passed over for the
    // default under HOME.
    for (const char* notAbsolute : { "", "relative/data" })
    {
        setenv ("XDG_DATA_HOME", notAbsolute, 1);
        EXPECT_EQ (homeTrashFolder(), home.getChildFile (".local/share/Trash")) << notAbsolute;
    }
    unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (homeTrashFolder(), home.getChildFile (".local/share/Trash"));
}

TEST (Trash, AFreshTrashGetsItsFoldersAndAnInfoFileToPutTheFileBack)
{
    const auto trash = vell::testkit::fixtureFolder ("fresh-data").getChildFile ("Trash");
    const auto file = writtenFile (vell::testkit::fixtureFolder ("takes").getChildFile ("INPUT 1 BAR 120 BPM.wav"), "take");
    // The Trash must be missing at the start, or the test would not show that moveIntoTrash makes
    // it and its "files" and "info" folders itself.
    ASSERT_FALSE (trash.exists());

    ASSERT_TRUE (moveIntoTrash (file, home(), trash, deleted));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (trash.getChildFile ("files/INPUT 1 BAR 120 BPM.wav").loadFileAsString(), "take");
    // Only the owner may enter a new Trash, since it holds the user's files and the paths they
    // came from.
    EXPECT_EQ (modeOf (trash), 0700);
    // Compared as a whole, so the order counts too: the header, then the escaped path, then the
    // local time without a zone.
    EXPECT_EQ (trash.getChildFile ("info/INPUT 1 BAR 120 BPM.wav.trashinfo").loadFileAsString(),
               "[Trash Info]\nPath=" + trashInfoPath (file.getFullPathName()) + "\nDeletionDate=2026-03-04T05:06:07\n");
    // The escaped path must also read back to the very same path, as that is how the file finds
    // its way home.
    EXPECT_EQ (juce::URL::removeEscapeChars (trashInfoPath (file.getFullPathName())), file.getFullPathName());
}

TEST (Trash, PathIsEscapedByteByByte)
{
    // Letters, digits, "/", "-", "_", "." and "~" stay; other bytes become "%" and two capital hex
    // digits. A letter outside ASCII gives one escape for each UTF-8 byte: c3 ba becomes %C3%BA.
    // "+" is escaped because removeEscapeChars would read a bare one as a space, and "%" because
    // it would look like the start of an escape.
    const std::pair<juce::String, juce::String> cases[] {
        { "/plain/Take_1-2.wav~", "/plain/Take_1-2.wav~" },
        { "/with space/a+b%c#d?e&f.wav", "/with%20space/a%2Bb%25c%23d%3Fe%26f.wav" },
        { juce::String::fromUTF8 ("/m\xc3\xbasica/\xe2\x97\x8f.wav"), "/m%C3%BAsica/%E2%97%8F.wav" },
        { "/quote'\"(x)", "/quote%27%22%28x%29" },
    };
    for (const auto& [path, escaped] : cases)
        EXPECT_EQ (trashInfoPath (path), escaped) << path;
}

TEST (Trash, NameClashesAreNumbered)
{
    const auto trash = vell::testkit::fixtureFolder ("clash-data").getChildFile ("Trash");
    const auto a = vell::testkit::fixtureFolder ("a"), b = vell::testkit::fixtureFolder ("b"),
               c = vell::testkit::fixtureFolder ("c");

    // Same names from three folders; the third finds a stray file (no info) at ".3".
    writtenFile (trash.getChildFile ("files/one.3.wav"), "stray");
    // The order of the moves decides the numbers: a's file gets "one.wav", b's finds that taken
    // and gets ".2", and c's passes over ".2" and the stray ".3" to end at ".4".
    ASSERT_TRUE (moveIntoTrash (writtenFile (a.getChildFile ("one.wav"), "a"), home(), trash, deleted));
    ASSERT_TRUE (moveIntoTrash (writtenFile (b.getChildFile ("one.wav"), "b"), home(), trash, deleted));
    ASSERT_TRUE (moveIntoTrash (writtenFile (c.getChildFile ("one.wav"), "c"), home(), trash, deleted));
    // A side file: the number goes before its last extension.
    ASSERT_TRUE (moveIntoTrash (writtenFile (a.getChildFile ("one.wav.asd"), "sa"), home(), trash, deleted));
    ASSERT_TRUE (moveIntoTrash (writtenFile (b.getChildFile ("one.wav.asd"), "sb"), home(), trash, deleted));

    const std::pair<const char*, juce::File> expected[] {
        { "one.wav", a.getChildFile ("one.wav") },         { "one.2.wav", b.getChildFile ("one.wav") },
        { "one.4.wav", c.getChildFile ("one.wav") },       { "one.wav.asd", a.getChildFile ("one.wav.asd") },
        { "one.wav.2.asd", b.getChildFile ("one.wav.asd") },
    };
    for (const auto& [name, from] : expected)
    {
        EXPECT_TRUE (trash.getChildFile ("files").getChildFile (name).existsAsFile()) << name;
        // The line breaks on both sides make the whole Path line match, so a path that only begins
        // the same does not pass.
        EXPECT_TRUE (trash.getChildFile ("info").getChildFile (juce::String (name) + ".trashinfo")
                         .loadFileAsString()
                         .contains ("\nPath=" + trashInfoPath (from.getFullPathName()) + "\n"))
            << name;
    }
    EXPECT_EQ (trash.getChildFile ("files/one.3.wav").loadFileAsString(), "stray");
    // An info file left over from the try at ".3" would claim that the stray came from c's folder.
    EXPECT_FALSE (trash.getChildFile ("info/one.3.wav.trashinfo").exists());
}

TEST (Trash, RefusesWithoutLeavingAnythingBehind)
{
    const auto data = vell::testkit::fixtureFolder ("refusing-data");
    const auto file = writtenFile (vell::testkit::fixtureFolder ("kept").getChildFile ("kept.wav"), "kept");

    // The Trash's place holds a plain file; then its "info" does.
    const auto blocked = writtenFile (data.getChildFile ("Trash"), "not a folder");
    EXPECT_FALSE (moveIntoTrash (file, home(), blocked, deleted));
    blocked.deleteFile();
    // With the plain file gone, "Trash" can now be made as a folder, but "info" inside it is a
    // file, so no info file can be written.
    writtenFile (data.getChildFile ("Trash/info"), "not a folder");
    EXPECT_FALSE (moveIntoTrash (file, home(), data.getChildFile ("Trash"), deleted));
    EXPECT_EQ (file.loadFileAsString(), "kept");
    // The count is 0 for an empty folder and for a missing one, so it does not matter whether
    // "files" was made before the refusal.
    EXPECT_EQ (data.getChildFile ("Trash/files").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A file that is not there.
    const auto trash = vell::testkit::fixtureFolder ("missing-data").getChildFile ("Trash");
    EXPECT_FALSE (moveIntoTrash (file.getSiblingFile ("gone.wav"), home(), trash, deleted));
    // No info file may stay behind for a file that never arrived.
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Trash, AFileOnAnotherFileSystemIsCopiedThenRemoved)
{
    // /dev/shm is a memory file system on Linux; the test's HOME is on disk.
    const juce::File shm ("/dev/shm");
    const auto trash = vell::testkit::fixtureFolder ("other-fs-data").getChildFile ("Trash");
    // The Trash does not exist yet, so the folder that will hold it is asked for its device. Equal
    // device numbers mean one file system, where a plain rename would do and no copy would be
    // tested.
    struct stat a, b;
    if (! shm.isDirectory() || ::stat (shm.getFullPathName().toRawUTF8(), &a) != 0
        || ::stat (trash.getParentDirectory().getFullPathName().toRawUTF8(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to move from";

    // /dev/shm is shared by the whole machine; the process id keeps two test runs from meeting at
    // one name.
    const auto name = "vell-trash-test-" + juce::String (getpid()) + ".wav";
    const auto file = writtenFile (shm.getChildFile (name), "far");
    // The second argument is the folder the file must lie in, so it is /dev/shm here and not HOME.
    const bool moved = moveIntoTrash (file, shm, trash, deleted);
    // Noted before the clean-up below, which would otherwise make the file look moved in any case.
    // The checks wait until after it, because a failed ASSERT leaves the test at once.
    const bool stayed = file.exists();
    file.deleteFile(); // nothing is left in /dev/shm, whatever happened
    ASSERT_TRUE (moved);
    EXPECT_FALSE (stayed);
    EXPECT_EQ (trash.getChildFile ("files").getChildFile (name).loadFileAsString(), "far");
    EXPECT_TRUE (trash.getChildFile ("info").getChildFile (name + ".trashinfo").existsAsFile());
}

TEST (Trash, AFullTrashOnAnotherDiskRefusesAndTheFileStaysWhole)
{
    vell::testkit::SmallDisk disk ("small-data", 1024);
    if (! disk.mounted)
        GTEST_SKIP() << disk.why;
    const auto trash = disk.folder.getChildFile ("Trash");
    const auto folder = vell::testkit::fixtureFolder ("big-takes");

    // A take twice the size of the Trash's disk: the copy cannot be whole.
    juce::MemoryBlock take (2116844);
    // A changing pattern (0, then 247, then 238 as unsigned bytes) lets the comparison notice a
    // cut, shifted or zeroed copy, which a block of equal bytes could hide.
    for (size_t i = 0; i < take.getSize(); ++i)
        take[i] = (char) (i * 7919 >> 5);
    const auto big = folder.getChildFile ("INPUT 2026-03-04 050607.wav");
    ASSERT_TRUE (big.replaceWithData (take.getData(), take.getSize()));

    EXPECT_FALSE (moveIntoTrash (big, home(), trash, deleted));
    juce::MemoryBlock kept;
    ASSERT_TRUE (big.loadFileAsData (kept));
    EXPECT_EQ (kept, take) << "the original stays, every byte";
    // Neither the part that was copied nor the info file may stay, or the Trash would list a
    // broken take and its disk would remain full.
    EXPECT_EQ (trash.getChildFile ("files").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // What fits crosses whole, in the room the refused copy gave back.
    const juce::MemoryBlock part (take.getData(), 600000);
    const auto small = folder.getChildFile ("INPUT 2026-03-04 050608.wav");
    // 600000 bytes are about 586 KiB, which fit on the 1024 KiB disk only once the refused copy's
    // part is gone.
    ASSERT_TRUE (small.replaceWithData (part.getData(), part.getSize()));
    ASSERT_TRUE (moveIntoTrash (small, home(), trash, deleted));
    EXPECT_FALSE (small.exists());
    juce::MemoryBlock trashed;
    ASSERT_TRUE (trash.getChildFile ("files").getChildFile (small.getFileName()).loadFileAsData (trashed));
    EXPECT_EQ (trashed, part);
}

TEST (Trash, OnlyARegularFileIsMovedNeverALinkADeviceOrAFifo)
{
    // The Trash on another disk, so that a move would have to read the file.
    vell::testkit::SmallDisk disk ("special-data", 256);
    if (! disk.mounted)
        GTEST_SKIP() << disk.why;
    const auto trash = disk.folder.getChildFile ("Trash");
    const auto folder = vell::testkit::fixtureFolder ("special");
    const auto outside = writtenFile (vell::testkit::fixtureFolder ("elsewhere").getChildFile ("x.wav"), "not ours");

    // The link, FIFO and lstat calls want a standard string, so the full path is built here from
    // the bare name.
    const auto at = [&] (const char* name) { return folder.getChildFile (name).getFullPathName().toStdString(); };
    // Reading through this link never ends, so a copy that followed it would run until the disk
    // was full.
    std::filesystem::create_symlink ("/dev/zero", at ("zero.wav.asd"));
    std::filesystem::create_symlink (outside.getFullPathName().toStdString(), at ("outside.wav.asd"));
    // Opening a FIFO to read normally waits for a writer, and none ever comes, so a plain open
    // would hang the test.
    ASSERT_EQ (::mkfifo (at ("fifo.wav.asd").c_str(), 0600), 0);
    folder.getChildFile ("folder.wav").createDirectory();

    for (const char* name : { "zero.wav.asd", "outside.wav.asd", "fifo.wav.asd", "folder.wav" })
    {
        EXPECT_FALSE (moveIntoTrash (folder.getChildFile (name), home(), trash, deleted)) << name;
        struct stat st;
        // lstat looks at the link itself. stat would answer for its target, which exists even when
        // the link has been moved away.
        EXPECT_EQ (::lstat (at (name).c_str(), &st), 0) << name << " stays where it was";
    }
    EXPECT_EQ (outside.loadFileAsString(), "not ours");
    EXPECT_EQ (trash.getChildFile ("files").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Trash, AFileMovesOnlyFromAFolderThatReallyLiesWithin)
{
    const auto trash = vell::testkit::fixtureFolder ("within-data").getChildFile ("Trash");
    const auto within = vell::testkit::fixtureFolder ("within");
    const auto outside = vell::testkit::fixtureFolder ("outside");
    const auto precious = writtenFile (outside.getChildFile ("x.wav"), "precious");

    // A folder inside that is a link out: the file through it is not inside.
    std::filesystem::create_symlink (outside.getFullPathName().toStdString(), within.getChildFile ("out").getFullPathName().toStdString());
    EXPECT_FALSE (moveIntoTrash (within.getChildFile ("out/x.wav"), within, trash, deleted));
    EXPECT_TRUE (precious.existsAsFile());
    // A real subfolder is allowed: "within" covers deeper folders too, and not just files directly
    // in it.
    EXPECT_TRUE (moveIntoTrash (writtenFile (within.getChildFile ("in/x.wav"), "ours"), within, trash, deleted));

    // The folder swapped for that link again and again while files are moved
    // from it: whatever the timing, the file outside never moves.
    const auto swapped = within.getChildFile ("d"), parked = within.getChildFile ("d.real");
    swapped.createDirectory();
    std::atomic<bool> stop { false };
    std::thread swapper ([&]
    {
        const auto d = swapped.getFullPathName().toStdString(), real = parked.getFullPathName().toStdString();
        while (! stop.load())
        {
            // A move that succeeds takes x.wav away, so a new one is written. Both names are
            // looked at because the real folder may be lying under either.
            if (! parked.getChildFile ("x.wav").exists() && ! swapped.getChildFile ("x.wav").exists())
                writtenFile (swapped.getChildFile ("x.wav"), "ours");
            // The real folder must be out of the way first, since create_symlink throws when its
            // name is taken. Until the link is removed, "d/x.wav" names the precious file outside;
            // remove takes away the link and not the folder behind it.
            std::rename (d.c_str(), real.c_str());
            std::filesystem::create_symlink (outside.getFullPathName().toStdString(), d);
            std::this_thread::yield();
            std::filesystem::remove (d);
            std::rename (real.c_str(), d.c_str());
        }
    });

    int escaped = 0;
    for (int attempt = 0; attempt < 400; ++attempt)
    {
        const auto file = swapped.getChildFile ("x.wav");
        // The swap can fall between this check and the move, or inside the move, and that is the
        // moment under test. Moved or refused are both fine here, so the result is not looked at.
        if (liesInFolder (file.getFullPathName(), within))
            moveIntoTrash (file, within, trash, deleted);
        if (! precious.existsAsFile())
        {
            // The lost file is written again so that later attempts have something to lose and the
            // count shows how often it happened.
            ++escaped;
            writtenFile (precious, "precious");
        }
    }
    // The thread uses this test's locals by reference and must be joined before they go. For the
    // same reason no ASSERT, which could return early, stands between its start and here.
    stop = true;
    swapper.join();
    EXPECT_EQ (escaped, 0);
}

TEST (Trash, NamesTooLongForTheirInfoFileAreShortenedInTheTrash)
{
    const auto trash = vell::testkit::fixtureFolder ("long-data").getChildFile ("Trash");
    const auto repeated = [] (const juce::String& s, int n)
    {
        juce::String r;
        for (int i = 0; i < n; ++i)
            r << s;
        return r;
    };

    struct Case
    {
        juce::String name;
        bool keepsItsName;
    };
    // A file name may have 255 bytes and ".trashinfo" takes 10, which leaves 245. "a" has 241 + 4
    // = 245 and fits; "b" has 246, one too many. "c" and "d" are 255 bytes themselves, and the
    // last has 2 * 125 + 4 = 254 bytes in only 129 letters, so the limit must be counted in bytes.
    const Case cases[] = {
        { repeated ("a", 241) + ".wav", true }, // 245 bytes: ".trashinfo" just fits
        { repeated ("b", 242) + ".wav", false },
        { repeated ("c", 251) + ".wav", false },
        { repeated ("d", 247) + ".wav.asd", false },
        { repeated (juce::CharPointer_UTF8 ("\xc3\xa9"), 125) + ".wav", false }, // two bytes a letter
    };
    for (const auto& c : cases)
        for (const char* folder : { "long-a", "long-b" }) // the second takes a numbered name
        {
            // Written in place: the framework's replacing write goes through a longer temporary name.
            const auto file = vell::testkit::fixtureFolder (folder).getChildFile (c.name);
            // The unnamed stream closes at the end of this statement, so the text is on file
            // before the move. That text is the folder's name, which later tells whose copy lies
            // in the Trash.
            std::ofstream (file.getFullPathName().toStdString()) << folder;
            ASSERT_TRUE (moveIntoTrash (file, home(), trash, deleted)) << c.name.getNumBytesAsUTF8();
            EXPECT_FALSE (file.exists());
        }

    const auto infos = trash.getChildFile ("info").findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (infos.size(), 2 * (int) std::size (cases));
    juce::StringArray paths;
    for (const auto& info : infos)
    {
        const auto name = info.getFileName();
        EXPECT_LE (name.getNumBytesAsUTF8(), 255u) << name;
        // Taking ".trashinfo" off the info file's name gives the name in "files"; the two must
        // stay a pair after shortening as well.
        const auto trashed = trash.getChildFile ("files").getChildFile (info.getFileNameWithoutExtension());
        EXPECT_TRUE (trashed.existsAsFile()) << name;
        // The Path line is the second one, after the "[Trash Info]" header.
        const auto path = juce::StringArray::fromLines (info.loadFileAsString())[1].fromFirstOccurrenceOf ("Path=", false, false);
        const auto original = juce::File (juce::URL::removeEscapeChars (path));
        paths.add (original.getFullPathName());
        // The text in the trashed file must fit the folder its info file names, so two shortened
        // names that got mixed up would show here.
        EXPECT_TRUE (original.getParentDirectory().getFileName().startsWith (trashed.loadFileAsString())) << name;
        // Shortening cuts the stem and not the last extension: a ".wav.asd" name still ends in
        // ".asd".
        EXPECT_EQ (trashed.getFileExtension(), original.getFileExtension()) << name;
    }
    for (const auto& c : cases)
    {
        int found = 0;
        for (const auto& path : paths)
            found += juce::File (path).getFileName() == c.name ? 1 : 0;
        // One from each folder. The name in the Trash may be cut, but the path to put the file
        // back to may not.
        EXPECT_EQ (found, 2) << "the info file keeps the whole name of " << c.name.getNumBytesAsUTF8();
        // Where the name fits, the first copy keeps it whole. The second needs a number, which no
        // longer fits into 245 bytes, so even that name is shortened.
        EXPECT_EQ (trash.getChildFile ("files").getChildFile (c.name).existsAsFile(), c.keepsItsName);
    }
}
