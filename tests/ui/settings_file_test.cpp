// The editor's settings file: whatever lies in its place, the editor opens
// with its defaults at once and the user's bytes survive the next save.
#include "tests/EditorTestKit.h"
#include "tests/OutsideFixtures.h"
#include "tests/StateFixtures.h"
#include "tests/XmlCostShapes.h"
#include "ui/editor/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vell::brisanca;
using vell::testkit::editorSettingsFile;

namespace
{
// Each call builds a new object that reads the file from disk, through the same route and options
// as the editor.
std::unique_ptr<juce::PropertiesFile> open() { return ui::openSettingsFile (VellBrisancaEditor::settingsOptions()); }

// Describes the settings file to the shared checks as a pair of functions, one that opens it and
// counts its entries and one that opens, changes and saves it. Both open the file afresh, so each
// run meets whatever bytes lie there at that moment.
vell::testkit::FileReader settingsReader()
{
    return { editorSettingsFile(), "PROPERTIES", {}, [] { return open()->getAllProperties().size(); },
             []
             {
                 auto settings = open();
                 settings->setValue ("skin", 0);
                 settings->save();
             } };
}

// For bytes that are not valid UTF-8 and so cannot pass through a juce::String. The length comes
// from strlen, so the literal must not contain a zero byte.
juce::MemoryBlock raw (const char* bytes) { return { bytes, std::strlen (bytes) }; }

// Removes what earlier cases or tests had set aside. Without this, a kept file left over from one
// case could be taken for the result of the next.
void clearKept()
{
    for (const auto& kept : vell::testkit::keptGenerations (editorSettingsFile(), "bad"))
        kept.deleteRecursively();
}
} // namespace

TEST (SettingsFile, WhatTheFrameworkCannotReadOrSaveSafelyIsKeptAsideFirst)
{
    const auto file = editorSettingsFile();
    const juce::String header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
    // In the file this is one flat attribute of 900,000 characters, 9 for each of the 100,000
    // repeats. Unescaped, it reads as 100,000 opening tags, each inside the one before.
    const auto deepValue = juce::String::repeatedString ("&lt;a&gt;", 100000);

    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        // Whether exactly these bytes must turn up beside the file after opening. False also
        // matters: a readable file must not be set aside.
        bool kept;
    } cases[] = {
        { "the framework's own file", vell::testkit::bytesOf (header + "<PROPERTIES><VALUE name=\"skin\" val=\"0\"/></PROPERTIES>"), false },
        { "an empty file of ours", vell::testkit::bytesOf (header + "<PROPERTIES/>"), false },
        { "one byte flipped in the declaration", vell::testkit::bytesOf ("<?xml version=\"1.0\" encoding=\"UTF-8\">\n<PROPERTIES>"
                                                                        "<VALUE name=\"skin\" val=\"0\"/></PROPERTIES>"), true },
        { "another root", vell::testkit::bytesOf (header + "<SETTINGS><VALUE name=\"skin\" val=\"0\"/></SETTINGS>"), true },
        { "no named entry", vell::testkit::bytesOf (header + "<PROPERTIES><VALUE val=\"0\"/></PROPERTIES>"), true },
        { "a value that nests deep when parsed again on saving",
          vell::testkit::bytesOf (header + "<PROPERTIES><VALUE name=\"x\" val=\"" + deepValue + "\"/></PROPERTIES>"), true },
        { "the framework's binary form", raw ("PROP\xff\xff\xff\x7f"), true },
        { "not UTF-8, as the framework reads the raw bytes", raw ("<PROPERTIES><VALUE name=\"x\" val=\"\xe9\"/></PROPERTIES>"), true },
        { "the root's tag beyond what the framework reads first",
          vell::testkit::bytesOf ("<!--" + juce::String::repeatedString ("-", 9000) + "--><PROPERTIES><VALUE name=\"skin\" val=\"0\"/></PROPERTIES>"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearKept();
        // On a fresh machine the settings folder may not exist, and the write below needs it.
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        // Declared outside the timed lambda, because the object opened there is used for the
        // checks and the save that follow.
        std::unique_ptr<juce::PropertiesFile> settings;
        // CPU time is measured, so a busy machine that merely delays the test does not count
        // against the bound.
        EXPECT_LT (vell::testkit::cpuSecondsFor ([&] { settings = open(); }), vell::testkit::hostileInputBound);
        EXPECT_EQ (vell::testkit::keptBeside (file, "bad", c.bytes), c.kept);
        if (c.kept)
        {
            EXPECT_EQ (settings->getAllProperties().size(), 0) << "the editor opens with its defaults";
        }
        settings->setValue ("skin", 0);
        // Saving has to work in every case, whether the old file stayed in place or was moved
        // away. The kept copy was compared before this, so the save writes to the place the file
        // had.
        EXPECT_TRUE (settings->save());
    }
}

TEST (SettingsFile, NoFileInItsPlaceHoldsTheEditor)
{
    const auto file = editorSettingsFile();
    clearKept();

    // A link to a device that never ends is moved aside, the device untouched.
    file.getParentDirectory().createDirectory();
    // Clears whatever an earlier test left in this place, file or folder, before the link is made.
    file.deleteRecursively();
    // Called on the target, with the link to create as the argument. Reading through it yields
    // zeros without end, so an open that read the whole file would not return.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (file, true));
    std::unique_ptr<juce::PropertiesFile> settings;
    // The open runs under a watch, so one that hangs shows as a failed check and does not stall
    // the whole run.
    EXPECT_TRUE (vell::testkit::returnsByItself (file.getParentDirectory(), [&] { settings = open(); }));
    // The kept entry still points at the device, which shows that the link itself was moved and
    // not a copy of what it leads to.
    EXPECT_EQ (file.getSiblingFile (file.getFileName() + ".bad").getLinkedTarget(), juce::File ("/dev/zero"));
    settings->setValue ("skin", 0);
    EXPECT_TRUE (settings->save());
    EXPECT_TRUE (file.existsAsFile());

    // A folder is neither read nor moved; saving over it fails quietly.
    file.deleteRecursively();
    ASSERT_TRUE (file.createDirectory());
    EXPECT_TRUE (vell::testkit::returnsByItself (file.getParentDirectory(), [&] { settings = open(); }));
    settings->setValue ("skin", 0);
    // The failure is reported through the return value alone, and the folder is still there
    // afterwards.
    EXPECT_FALSE (settings->save());
    EXPECT_TRUE (file.isDirectory());
    // The folder has to go before the pipe check, which needs the same place for itself.
    file.deleteRecursively();

    auto reader = settingsReader();
    vell::testkit::expectFifoHandled (reader);
}

TEST (SettingsFile, HostileOrDamagedFilesLoseNothing)
{
    clearKept();
    auto reader = settingsReader();
    vell::testkit::expectAttacksHandled (reader, 100000);

    {
        // The scope destroys the settings object before the file is read back below, so nothing of
        // it can still write to the file.
        auto settings = open();
        settings->setValue ("skin", 0);
        // The ampersand must be escaped in XML and the value spans two lines, so the saved file
        // offers the fuzzing more than plain text to damage.
        settings->setValue ("recent", "/music/a.wav\n/music/b & c.wav");
        settings->setValue ("random", "50|GRAIN FX");
        settings->setValue ("reset", "PLAY");
        ASSERT_TRUE (settings->save());
    }
    // The seed is a file the editor's own route has just saved, so the fuzzing starts from a valid
    // file with realistic entries.
    ASSERT_TRUE (editorSettingsFile().loadFileAsData (reader.seed));
    vell::testkit::fuzzReader (reader, "editor settings", 915, 400);
}

TEST (SettingsFile, TheEditorOpensWithItsDefaultsOverAFileThatWouldCrashIt)
{
    const auto file = editorSettingsFile();
    clearKept();
    // Takes the second shape of the shared list, so reordering that list changes what this test
    // feeds the editor.
    const auto attack = vell::testkit::bytesOf (vell::testkit::xmlAttacks ("PROPERTIES", 250000)[1].text);
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (attack.getData(), attack.getSize()));

    // The rig is built after the file is in place, because the editor reads its settings as it
    // opens. Built earlier, it would not meet these bytes.
    vell::testkit::EditorRig rig;
    // Space is the skin without any settings, so seeing it here shows that the editor fell back to
    // its defaults.
    EXPECT_EQ (currentSkin(), Skin::space);
    EXPECT_TRUE (vell::testkit::keptBeside (file, "bad", attack));
}

TEST (SettingsFile, AFileEarlierBuildsWroteOpensWithItsValuesAndItsNewestSounds)
{
    // Written as builds before wrote it, by the framework's own properties
    // file, which spells every letter beyond ASCII of a value as "&#1076;".
    // The sounds' paths decide what of the recent list is kept; a file too
    // costly without its list goes aside as any other.
    const auto file = editorSettingsFile();
    const struct
    {
        const char* what;
        int letters;        // in each of the twelve paths
        juce::String reset; // another value, which may be too costly alone
        bool whole;         // all twelve sounds kept
        bool aside;         // the file goes aside, the editor opens with its defaults
    } cases[] = {
        { "paths of 125 Cyrillic letters", 125, "PLAY", true, false },
        { "paths of 250 Cyrillic letters", 250, "PLAY", true, false },
        { "paths of 1000 Cyrillic letters", 1000, "PLAY", false, false },
        { "another value too costly", 20, juce::String::repeatedString ("&", vell::testkit::costlyAmpersands), true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearKept();
        // The framework's properties file loads what it finds on construction, so entries left by
        // the previous case would mix with the ones written below.
        file.deleteFile();
        juce::StringArray recent;
        // Fills the list to its limit, with index 0 as the newest sound. A Cyrillic letter takes 7
        // characters once escaped, so twelve paths of 125 letters need about 10,500 characters for
        // them, and twelve of 1000 about 84,000.
        for (int i = 0; i < ui::maxRecentSounds; ++i)
            recent.add ("/home/user/Music/" + vell::testkit::lettersFrom (0x0430, c.letters) + "/" + juce::String (i) + ".wav");
        {
            // Uses the framework's class directly, bypassing the editor's open, but with the same
            // options, so it writes to the same place.
            juce::PropertiesFile older (VellBrisancaEditor::settingsOptions());
            older.setValue ("skin", 1);
            older.setValue ("recent", recent.joinIntoString ("\n"));
            older.setValue ("random", "50|GRAIN FX");
            older.setValue ("reset", c.reset);
            ASSERT_TRUE (older.save());
        }
        juce::MemoryBlock written;
        ASSERT_TRUE (file.loadFileAsData (written));
        // 1072 is 0x0430, the first letter used in the paths. If the framework did not escape it,
        // the file would be far shorter and the cases would test nothing.
        ASSERT_TRUE (written.toString().contains ("&#1072;"));

        auto settings = open();
        if (c.aside)
        {
            EXPECT_TRUE (vell::testkit::keptBeside (file, "bad", written));
            EXPECT_EQ (settings->getAllProperties().size(), 0);
            continue;
        }
        EXPECT_TRUE (vell::testkit::keptGenerations (file, "bad").isEmpty()) << "nothing goes aside";
        // The fallback of -1 tells a lost entry apart from a stored one.
        EXPECT_EQ (settings->getIntValue ("skin", -1), 1);
        EXPECT_EQ (settings->getValue ("random"), "50|GRAIN FX");
        EXPECT_EQ (settings->getValue ("reset"), c.reset);

        // The newest sounds, in their order; the oldest give way.
        const auto opened = juce::StringArray::fromLines (settings->getValue ("recent"));
        // An empty list would pass the loop below without comparing anything. Even the longest
        // paths must leave at least one sound.
        ASSERT_FALSE (opened.isEmpty());
        // Compares two truths: the sizes match exactly when the case expects all twelve sounds.
        // How many remain otherwise is left open.
        EXPECT_EQ (opened.size() == recent.size(), c.whole);
        // Every kept sound must sit at its old index, so the list may only be cut from its end.
        for (int i = 0; i < opened.size(); ++i)
            EXPECT_EQ (opened[i], recent[i]);

        // Saved again by the framework, the file opens as it is.
        settings->setValue ("skin", juce::var (0));
        ASSERT_TRUE (settings->save());
        const auto again = open();
        EXPECT_EQ (again->getIntValue ("skin", -1), 0);
        // Opening the saved file a second time must not shorten the list further.
        EXPECT_EQ (juce::StringArray::fromLines (again->getValue ("recent")), opened);
        EXPECT_TRUE (vell::testkit::keptGenerations (file, "bad").isEmpty());
    }
}
