// Files in the instrument's own folders: where a file really lies once links
// are resolved, and new files that never replace or write through what
// already holds their name.

#include "shore/OwnedFiles.h"
#include "tests/OutsideFixtures.h"
#include "tests/SoundFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vell::brisanca;

namespace
{
void link (const juce::String& target, const juce::File& at)
{
    // The target need not exist, which lets the tests make dangling links. This overload throws on
    // failure, so a test can't carry on without its link.
    std::filesystem::create_symlink (target.toStdString(), at.getFullPathName().toStdString());
}
} // namespace

TEST (OwnedFiles, AFileLiesInsideWhereItsLinksLead)
{
    const auto base = vell::testkit::fixtureFolder ("owned-inside");
    const auto owned = base.getChildFile ("Takes");
    const auto outside = base.getChildFile ("elsewhere");
    owned.getChildFile ("sub").createDirectory();
    outside.createDirectory();
    owned.getChildFile ("take.wav").replaceWithText ("take");
    owned.getChildFile ("sub/deep.wav").replaceWithText ("deep");
    outside.getChildFile ("precious.wav").replaceWithText ("precious");

    link (outside.getFullPathName(), owned.getChildFile ("linked folder"));
    link (outside.getChildFile ("precious.wav").getFullPathName(), owned.getChildFile ("linked.wav"));
    link (owned.getChildFile ("take.wav").getFullPathName(), owned.getChildFile ("same.wav"));
    link (base.getChildFile ("nothing.wav").getFullPathName(), owned.getChildFile ("dangling.wav"));
    // The owned folder reached through a link of its own is still the owned folder.
    link (owned.getFullPathName(), base.getChildFile ("Takes link"));

    // A link counts by where it leads, not where it sits: same.wav leads back into Takes and is
    // inside, while linked.wav sits in Takes but leads to elsewhere. Whatever does not exist is
    // not inside, be it a dangling link or a missing name, and a folder is not inside itself.
    const std::pair<juce::File, bool> cases[] = {
        { owned.getChildFile ("take.wav"), true },
        { owned.getChildFile ("sub/deep.wav"), true },
        { owned.getChildFile ("same.wav"), true },
        { base.getChildFile ("Takes link/take.wav"), true },
        { owned.getChildFile ("linked folder/precious.wav"), false },
        { owned.getChildFile ("linked.wav"), false },
        { owned.getChildFile ("dangling.wav"), false },
        { owned.getChildFile ("missing.wav"), false },
        { owned, false },
        { outside.getChildFile ("precious.wav"), false },
        { juce::File(), false },
    };
    for (const auto& [file, inside] : cases)
        EXPECT_EQ (liesReallyInside (file, owned), inside) << file.getFullPathName();

    // The folder argument is resolved as well: "Takes link" becomes Takes before the two are
    // compared. A folder that does not exist holds nothing.
    EXPECT_TRUE (liesReallyInside (owned.getChildFile ("take.wav"), base.getChildFile ("Takes link")));
    EXPECT_FALSE (liesReallyInside (owned.getChildFile ("take.wav"), base.getChildFile ("no such folder")));
    // Here the link is in the middle of the path, so every part has to be resolved, not just the
    // last.
    EXPECT_EQ (realPath (owned.getChildFile ("linked folder/precious.wav")), outside.getChildFile ("precious.wav").getFullPathName());
}

TEST (OwnedFiles, APathThatIsNotUtf8LiesNowhere)
{
    const auto base = vell::testkit::fixtureFolder ("owned-old-names");
    ASSERT_TRUE (base.getChildFile ("take.wav").replaceWithText ("take"));
    // The plain case first: a path without links comes back unchanged, so the empty results below
    // are due to the bytes in the folder names.
    EXPECT_EQ (realPath (base.getChildFile ("take.wav")), base.getChildFile ("take.wav").getFullPathName());

    // Reached through a link whose own name is plain, so that only the path
    // the system resolves carries the bytes.
    const auto names = vell::testkit::namesNotUtf8 ("");
    for (size_t k = 0; k < names.size(); ++k)
    {
        ASSERT_TRUE (vell::testkit::makeRawNamedFolder (base, names[k]));
        const auto through = base.getChildFile ("link " + juce::String ((int) k));
        // The target is relative, so the system looks it up in the folder that holds the link,
        // which is base.
        std::filesystem::create_symlink (names[k], through.getFullPathName().toStdString());
        const auto file = through.getChildFile ("take.wav");
        // Writing through the link has to work, or the empty path below could simply mean a
        // missing file.
        ASSERT_TRUE (file.replaceWithText ("take"));

        // A resolved path that can't be held as UTF-8 gives an empty string, and the file then
        // counts as outside, even though its folder is in base.
        EXPECT_EQ (realPath (through), juce::String()) << k;
        EXPECT_EQ (realPath (file), juce::String()) << k;
        EXPECT_FALSE (liesReallyInside (file, base)) << k;
    }
}

TEST (OwnedFiles, ANewFileNeverTakesANameThatIsHeld)
{
    const auto folder = vell::testkit::fixtureFolder ("owned-new");
    const auto outside = vell::testkit::fixtureFolder ("owned-new-outside");
    folder.getChildFile ("file.wav").replaceWithText ("kept");
    folder.getChildFile ("folder.wav").createDirectory();
    outside.getChildFile ("target.wav").replaceWithText ("outside");
    link (outside.getChildFile ("target.wav").getFullPathName(), folder.getChildFile ("link.wav"));
    link (outside.getChildFile ("not yet.wav").getFullPathName(), folder.getChildFile ("dangling.wav"));

    // Four ways to hold a name: a file, a folder, a link to a file and a link to nothing. The last
    // is the subtle one, since a check that follows links would find nothing there and take the
    // name as free.
    for (const char* name : { "file.wav", "folder.wav", "link.wav", "dangling.wav" })
    {
        const auto created = createNewFile (folder.getChildFile (name), 64);
        // A refusal has two parts: no stream, and nameTaken to tell the caller that another name
        // could still work.
        EXPECT_EQ (created.stream, nullptr) << name;
        EXPECT_TRUE (created.nameTaken) << name;
    }
    EXPECT_EQ (folder.getChildFile ("file.wav").loadFileAsString(), "kept");
    EXPECT_EQ (outside.getChildFile ("target.wav").loadFileAsString(), "outside");
    EXPECT_FALSE (outside.getChildFile ("not yet.wav").exists()) << "nothing is created through the link";

    // A folder that is not there: no file, and no other name would help.
    const auto nowhere = createNewFile (folder.getChildFile ("missing/x.wav"), 64);
    EXPECT_EQ (nowhere.stream, nullptr);
    EXPECT_FALSE (nowhere.nameTaken);
}

TEST (OwnedFiles, TheNewFileStreamBuffersSeeksAndWritesEverything)
{
    const auto file = vell::testkit::fixtureFolder ("owned-stream").getChildFile ("new.bin");
    {
        // A buffer of 8 bytes makes both paths run: the first 3 bytes fit, the next 13 bring the
        // total to 16 and do not.
        auto created = createNewFile (file, 8);
        ASSERT_NE (created.stream, nullptr);
        auto& out = *created.stream;
        EXPECT_TRUE (out.write ("abc", 3));           // buffered
        EXPECT_TRUE (out.write ("defghijklmnop", 13)); // past the buffer
        EXPECT_EQ (out.getPosition(), 16);
        // Going back to 1 and writing two bytes replaces "bc" with "BC" and leaves the position at
        // 3. The move to 16 then returns to the end, where "q" becomes the 17th byte.
        EXPECT_TRUE (out.setPosition (1));
        EXPECT_TRUE (out.write ("BC", 2));
        EXPECT_EQ (out.getPosition(), 3);
        EXPECT_TRUE (out.setPosition (16));
        EXPECT_TRUE (out.write ("q", 1));
        EXPECT_FALSE (out.failed());
    }
    // Read only after the block above has destroyed the stream, so bytes still in its buffer must
    // have reached the file by then.
    EXPECT_EQ (file.loadFileAsString(), "aBCdefghijklmnopq");
    EXPECT_FALSE (file.isSymbolicLink());
}
