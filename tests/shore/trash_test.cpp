// The home Trash: where it lies, the folders it makes, the info file a file
// manager reads to put a file back, numbered names on a clash, and what it
// refuses.

#include "shore/Trash.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vell::brisanca;

namespace
{
const juce::Time deleted (2026, 2, 4, 5, 6, 7); // 4 March 2026, 05:06:07 local time

juce::File writtenFile (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

int modeOf (const juce::File& f)
{
    struct stat st;
    return ::stat (f.getFullPathName().toRawUTF8(), &st) == 0 ? (int) (st.st_mode & 0777) : -1;
}

// Puts XDG_DATA_HOME back as it was when the test ends.
struct DataHomeScope
{
    DataHomeScope() : saved (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})) {}
    ~DataHomeScope() { setenv ("XDG_DATA_HOME", saved.toRawUTF8(), 1); }
    juce::String saved;
};
} // namespace

TEST (Trash, HomeTrashFollowsXdgDataHome)
{
    DataHomeScope scope;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    setenv ("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ (homeTrashFolder(), juce::File ("/somewhere/data/Trash"));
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
    ASSERT_FALSE (trash.exists());

    ASSERT_TRUE (moveIntoTrash (file, trash, deleted));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (trash.getChildFile ("files/INPUT 1 BAR 120 BPM.wav").loadFileAsString(), "take");
    EXPECT_EQ (modeOf (trash), 0700);
    EXPECT_EQ (trash.getChildFile ("info/INPUT 1 BAR 120 BPM.wav.trashinfo").loadFileAsString(),
               "[Trash Info]\nPath=" + trashInfoPath (file.getFullPathName()) + "\nDeletionDate=2026-03-04T05:06:07\n");
    EXPECT_EQ (juce::URL::removeEscapeChars (trashInfoPath (file.getFullPathName())), file.getFullPathName());
}

TEST (Trash, PathIsEscapedByteByByte)
{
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
    ASSERT_TRUE (moveIntoTrash (writtenFile (a.getChildFile ("one.wav"), "a"), trash, deleted));
    ASSERT_TRUE (moveIntoTrash (writtenFile (b.getChildFile ("one.wav"), "b"), trash, deleted));
    ASSERT_TRUE (moveIntoTrash (writtenFile (c.getChildFile ("one.wav"), "c"), trash, deleted));
    // A side file: the number goes before its last extension.
    ASSERT_TRUE (moveIntoTrash (writtenFile (a.getChildFile ("one.wav.asd"), "sa"), trash, deleted));
    ASSERT_TRUE (moveIntoTrash (writtenFile (b.getChildFile ("one.wav.asd"), "sb"), trash, deleted));

    const std::pair<const char*, juce::File> expected[] {
        { "one.wav", a.getChildFile ("one.wav") },         { "one.2.wav", b.getChildFile ("one.wav") },
        { "one.4.wav", c.getChildFile ("one.wav") },       { "one.wav.asd", a.getChildFile ("one.wav.asd") },
        { "one.wav.2.asd", b.getChildFile ("one.wav.asd") },
    };
    for (const auto& [name, from] : expected)
    {
        EXPECT_TRUE (trash.getChildFile ("files").getChildFile (name).existsAsFile()) << name;
        EXPECT_TRUE (trash.getChildFile ("info").getChildFile (juce::String (name) + ".trashinfo")
                         .loadFileAsString()
                         .contains ("\nPath=" + trashInfoPath (from.getFullPathName()) + "\n"))
            << name;
    }
    EXPECT_EQ (trash.getChildFile ("files/one.3.wav").loadFileAsString(), "stray");
    EXPECT_FALSE (trash.getChildFile ("info/one.3.wav.trashinfo").exists());
}

TEST (Trash, RefusesWithoutLeavingAnythingBehind)
{
    const auto data = vell::testkit::fixtureFolder ("refusing-data");
    const auto file = writtenFile (vell::testkit::fixtureFolder ("kept").getChildFile ("kept.wav"), "kept");

    // The Trash's place holds a plain file; then its "info" does.
    const auto blocked = writtenFile (data.getChildFile ("Trash"), "not a folder");
    EXPECT_FALSE (moveIntoTrash (file, blocked, deleted));
    blocked.deleteFile();
    writtenFile (data.getChildFile ("Trash/info"), "not a folder");
    EXPECT_FALSE (moveIntoTrash (file, data.getChildFile ("Trash"), deleted));
    EXPECT_EQ (file.loadFileAsString(), "kept");
    EXPECT_EQ (data.getChildFile ("Trash/files").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A file that is not there.
    const auto trash = vell::testkit::fixtureFolder ("missing-data").getChildFile ("Trash");
    EXPECT_FALSE (moveIntoTrash (file.getSiblingFile ("gone.wav"), trash, deleted));
    EXPECT_EQ (trash.getChildFile ("info").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Trash, AFileOnAnotherFileSystemIsCopiedThenRemoved)
{
    // /dev/shm is a memory file system on Linux; the test's HOME is on disk.
    const juce::File shm ("/dev/shm");
    const auto trash = vell::testkit::fixtureFolder ("other-fs-data").getChildFile ("Trash");
    struct stat a, b;
    if (! shm.isDirectory() || ::stat (shm.getFullPathName().toRawUTF8(), &a) != 0
        || ::stat (trash.getParentDirectory().getFullPathName().toRawUTF8(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system to move from";

    const auto name = "vell-trash-test-" + juce::String (getpid()) + ".wav";
    const auto file = writtenFile (shm.getChildFile (name), "far");
    const bool moved = moveIntoTrash (file, trash, deleted);
    const bool stayed = file.exists();
    file.deleteFile(); // nothing is left in /dev/shm, whatever happened
    ASSERT_TRUE (moved);
    EXPECT_FALSE (stayed);
    EXPECT_EQ (trash.getChildFile ("files").getChildFile (name).loadFileAsString(), "far");
    EXPECT_TRUE (trash.getChildFile ("info").getChildFile (name + ".trashinfo").existsAsFile());
}
