// The LOAD menu: the recent sounds it captures and their ids, what it
// disables, and what each id asks for.

#include "tests/MenuOutline.h"
#include "tests/SoundFixtures.h"
#include "ui/editor/LoadMenu.h"

#include <gtest/gtest.h>

using namespace vell::brisanca::ui;
using namespace vell::testkit;

namespace
{
struct Settings
{
    // The folder comes first because members are initialised in the order they are declared, and
    // the settings file's path is built from it.
    juce::File folder = fixtureFolder ("load-menu");
    juce::PropertiesFile file { folder.getChildFile ("Test.settings"), juce::PropertiesFile::Options() };

    juce::File touch (const juce::String& name) const
    {
        auto f = folder.getChildFile (name);
        // One byte is enough: the menu is expected to list these files, so a recent sound is
        // judged by its path and presence, not by whether it decodes.
        f.replaceWithText ("x");
        return f;
    }
};
} // namespace

TEST (LoadMenu, CapturesTheRecentSoundsThatStillExist)
{
    Settings s;
    const auto rain = s.touch ("rain on tin.aif");
    const auto gone = s.folder.getChildFile ("gone.wav");
    const auto bell = s.touch ("Bell.WAV");
    // A directory named like a sound exists on disk, so a bare test for existence would let it
    // through.
    s.folder.getChildFile ("a folder.wav").createDirectory();
    // Six lines go in, one of them empty, and only the first and last may survive. Ids count the
    // survivors and not the lines, so Bell, sixth in the list, gets 101.
    s.file.setValue ("recent", rain.getFullPathName() + "\n" + gone.getFullPathName() + "\n\nrelative/x.wav\n"
                                   + s.folder.getChildFile ("a folder.wav").getFullPathName() + "\n"
                                   + bell.getFullPathName());

    const auto built = loadMenu (&s.file, true);
    EXPECT_EQ (built.paths, juce::StringArray (rain.getFullPathName(), bell.getFullPathName()));
    EXPECT_EQ (outline (built.menu), "[1] OPEN A SOUND...\n"
                                     "[>] RECENT\n"
                                     "    [100] rain on tin\n"
                                     "    [101] Bell\n"
                                     "----\n"
                                     "[2] DETECT ROOT KEY  (the sound's own pitch, START .. END)\n");

    // The handler's own copy holds: a later change of the settings moves nothing.
    s.file.setValue ("recent", gone.getFullPathName());
    // Recent ids start at 100, so 101 - 100 = 1 picks the second captured path.
    const auto third = loadChoice (101, built.paths);
    EXPECT_EQ (third.kind, LoadChoice::recent);
    EXPECT_EQ (third.path, bell.getFullPathName());
    EXPECT_EQ (loadChoice (100, built.paths).path, rain.getFullPathName());
    EXPECT_EQ (s.file.getValue ("recent"), gone.getFullPathName()); // missing paths stay in the settings
}

TEST (LoadMenu, DisablesWhatItCannotDo)
{
    const auto noSettings = loadMenu (nullptr, false);
    EXPECT_TRUE (noSettings.paths.isEmpty());
    const auto lines = menuLines (noSettings.menu);
    // An assertion, because the next line dereferences the pointer that findLine returns.
    ASSERT_NE (findLine (lines, "RECENT"), nullptr);
    EXPECT_FALSE (findLine (lines, "RECENT")->enabled);
    EXPECT_FALSE (findLine (lines, "DETECT ROOT KEY  (the sound's own pitch, START .. END)")->enabled);
    EXPECT_TRUE (findLine (lines, "OPEN A SOUND...")->enabled);

    Settings s; // a settings file whose recent files are all gone
    // The stored list is not empty here, so RECENT must be enabled by the paths left after
    // filtering and not by the raw setting.
    s.file.setValue ("recent", s.folder.getChildFile ("gone.wav").getFullPathName());
    EXPECT_FALSE (findLine (menuLines (loadMenu (&s.file, true).menu), "RECENT")->enabled);
}

TEST (LoadMenu, ChoicesAskForTheChooserARecentSoundOrDetection)
{
    const juce::StringArray paths { "/a.wav", "/b.wav" };
    EXPECT_EQ (loadChoice (1, paths).kind, LoadChoice::open);
    EXPECT_EQ (loadChoice (2, paths).kind, LoadChoice::detect);
    EXPECT_EQ (loadChoice (101, paths).kind, LoadChoice::recent);
    // 0 is what JUCE reports for a menu closed without a choice. 3 and 99 lie just outside the gap
    // between the commands and the recent sounds, and 102 is index 2, one past the two paths.
    for (int id : { 0, 3, 99, 102, -1 })
        EXPECT_EQ (loadChoice (id, paths).kind, LoadChoice::nothing) << id;
}
